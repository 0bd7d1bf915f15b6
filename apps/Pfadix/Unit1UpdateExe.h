#pragma once
// Pfadix's window: shortly after it opens it points every tenant of the
// local tenant list to the file of the same name in the program's folder
// on this host, then closes. A failure is shown and the window stays.

#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <string>

namespace kelmoria {

class TForm1 : public QDialog {
 public:
  // The update to run; by default the one of the installation.
  using TUpdate = std::function<void()>;
  explicit TForm1(TUpdate update = {}, QWidget* parent = nullptr);

  QLabel* Label1;
  QTimer* Timer1;

  void Timer1Timer();
  void UpdateTenantPaths();
  // MandantDBLokal of the installation.
  static std::string GetClientDatabase();
  // The program's folder with a trailing "/".
  static std::string ProgramFolder();
  // Set when the update failed; the message shown.
  const QString& LastError() const { return lastError_; }

 private:
  TUpdate update_;
  QString lastError_;
};

}  // namespace kelmoria
