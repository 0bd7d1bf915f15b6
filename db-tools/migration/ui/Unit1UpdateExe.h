#pragma once
// Pfadix's window: shortly after it opens it works out, for every tenant of
// the local tenant list, the file of the same name in the program's folder
// on this host, shows the paths it would write and asks; only on Yes are
// they written. A path whose file is missing on this host is not written.
// A failure is shown and the window stays.

#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "TenantPathUpdater.h"

namespace kelmoria {

class TForm1 : public QDialog {
 public:
  // By default those of the installation and a message box; the tests
  // set their own.
  struct THooks {
    std::function<std::vector<dbtools::TTenantPathChange>()> Plan;
    std::function<void(const std::vector<dbtools::TTenantPathChange>&)> Write;
    std::function<bool(const QString& text)> Ask;       // Yes/No
    std::function<void(const QString& text)> Inform;    // OK
  };
  explicit TForm1(THooks hooks = {}, QWidget* parent = nullptr);

  QLabel* Label1;
  QTimer* Timer1;

  void Timer1Timer();
  void UpdateTenantPaths();
  // MandantDBLokal of the installation.
  static std::string GetClientDatabase();
  // The program's folder with a trailing "/".
  static std::string ProgramFolder();
  // The question listing what will be written.
  static QString ChangesText(const std::vector<dbtools::TTenantPathChange>& changes);
  // Set when the update failed; the message shown.
  const QString& LastError() const { return lastError_; }

 private:
  THooks hooks_;
  QString lastError_;
};

}  // namespace kelmoria
