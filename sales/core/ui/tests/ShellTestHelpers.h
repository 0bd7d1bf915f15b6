#pragma once
// Helpers of the shell's widget tests: answering modal dialogs while the
// code under test waits in them, and a settings object for the process.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "UnitConfig.h"

namespace kelmoria::testing {

inline void EnsureConfig() {
  if (!qvoConfig) InitUnitConfig("/nonexistent-locale");
  qvoConfig->ForceSalesLight = false;
  qvoConfig->OpenFile.clear();
}

// Answers every modal dialog that opens while it lives: message boxes with
// the given button, other dialogs by their handler (or rejects them).
class TModalAnswerer {
 public:
  explicit TModalAnswerer(QMessageBox::StandardButton Button = QMessageBox::Ok,
                          std::function<void(QDialog*)> OnDialog = {})
      : FButton(Button), FOnDialog(std::move(OnDialog)) {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }

  // Texts of the message boxes answered, in order.
  std::vector<std::string> Texts;
  std::vector<QString> CheckBoxTexts;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      Texts.push_back(box->text().toStdString());
      if (QAbstractButton* b = box->button(FButton))
        b->click();
      else
        box->close();
    } else if (auto* dlg = qobject_cast<QDialog*>(modal)) {
      if (FOnDialog)
        FOnDialog(dlg);
      else
        dlg->reject();
    }
  }

  QTimer FTimer;
  QMessageBox::StandardButton FButton;
  std::function<void(QDialog*)> FOnDialog;
};

}  // namespace kelmoria::testing
