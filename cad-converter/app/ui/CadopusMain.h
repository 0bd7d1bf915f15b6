#pragma once
// The program start of Cadopus: the application, the main window and, with
// the automation switch, the automation object on standard input/output.

#include <functional>

#include <QString>
#include <QStringList>

namespace kelmoria::cadopus {

class TFormUserInterface;

// aWire fills the slots once the application object exists (the program's
// wiring); aWindowCreated runs once the window exists (test programs
// script it).
// The drawing named on the command line (the first argument that is no
// switch), empty without one.
QString DrawingFromArguments(const QStringList& aArguments);
// Opens it in the window as the open dialog would; a failure is the
// window's message.
void OpenNamedDrawing(TFormUserInterface& aWindow, const QString& aFileName);

int CadopusMain(int argc, char** argv, const std::function<void()>& aWire,
                const std::function<void(TFormUserInterface&)>& aWindowCreated = {});

}  // namespace kelmoria::cadopus
