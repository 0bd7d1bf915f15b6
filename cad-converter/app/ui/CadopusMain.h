#pragma once
// The program start of Cadopus: the application, the main window and, with
// the automation switch, the automation object on standard input/output.

#include <functional>

namespace kelmoria::cadopus {

class TFormUserInterface;

// aWire fills the slots once the application object exists (the program's
// wiring); aWindowCreated runs once the window exists (test programs
// script it).
int CadopusMain(int argc, char** argv, const std::function<void()>& aWire,
                const std::function<void(TFormUserInterface&)>& aWindowCreated = {});

}  // namespace kelmoria::cadopus
