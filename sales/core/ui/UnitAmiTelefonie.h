#pragma once
// The program's telephone line: the office telephone system's manager
// interface, set up on the options' telephony page, read on the main
// thread by a timer.

namespace kelmoria {

// Fills TSalesCoreSlots::TapiLine.
void RegisterAmiTelefonie();

}  // namespace kelmoria
