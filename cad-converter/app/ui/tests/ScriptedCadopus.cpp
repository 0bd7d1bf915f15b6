// The converter program with a user who presses "Übernehmen" once the
// drawing is shown, then "Abbrechen": the child process of the automation
// tests. Messages go to standard error instead of a modal box.
#include <QTimer>

#include <iostream>

#include "CadopusMain.h"
#include "Frm_UserInterface.h"
#include "QtAppHooks.h"

int main(int argc, char** argv) {
  using kelmoria::cadopus::TFormUserInterface;
  TFormUserInterface::MessageHandler() = [](QWidget*, const QString& m) { std::cerr << m.toStdString() << std::endl; };
  // wired as the program wires itself
  const auto wire = [] {
    kelmoria::RegisterQtAppHooks();
    kelmoria::cadopus::RegisterPreviewView();
  };
  return kelmoria::cadopus::CadopusMain(argc, argv, wire, [](TFormUserInterface& w) {
    auto* t = new QTimer(&w);
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, &w, [&w, t] {
      if (!w.A_Use->isEnabled()) return;
      t->stop();
      w.A_Use->trigger();
      w.AExit->trigger();
    });
    t->start();
  });
}
