#pragma once
// The drawing of the wall being drawn: its rectangle and its length.

namespace kelmoria {

// Once per process; the floor editor calls it when it is made.
void RegisterWallHelperDrawer();

}  // namespace kelmoria
