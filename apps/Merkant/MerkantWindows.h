#pragma once
// The windows of the sales program's parts fill their slots here, once at
// start, before the main window is made. Tests of the windows' actions run
// the same registration.

namespace kelmoria {

void RegisterMerkantWindows();

}  // namespace kelmoria
