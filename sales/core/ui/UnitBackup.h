#pragma once
// The window "Datenbank sichern": backup and restore of a tenant database
// through the Firebird services. While it is open the main data module's
// connections are closed; closing it connects the tenant database again.

#include <QStringList>
#include <QWidget>

#include <string>

#include "UnitDialogHelpers.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelmoria {

class TDMMain;

// The titles of the windows other than except that hold unsaved changes
// (Qt's window-modified mark).
QStringList WindowsWithUnsavedChanges(const QWidget* except = nullptr);

// Registers the window as the view of the action A_IBBackup (a maximised
// child of the main window's work area) unless another view is registered.
void RegisterBackupView();

class TFormBackup : public QWidget {
  Q_OBJECT
 public:
  // Raises an error naming the first window that holds unsaved changes:
  // closing the connections would commit them.
  explicit TFormBackup(TDMMain& dm, QWidget* parent = nullptr);
  ~TFormBackup() override;

  // The handlers; Backup and Restore raise what the services raise.
  void wwDBComboBox1Change();
  void CheckBox1Click();
  void Backup();
  void Restore();
  void TextNotify(const std::string& text);

  const std::string& Server() const { return FServer; }
  const std::string& DatabasePath() const { return FDatabasePath; }

  QLabel* Label1;
  QComboBox* wwDBComboBox1;
  QLabel* Label4;
  QLineEdit* Edit2;
  QLabel* Label2;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QPushButton* Button2;
  QCheckBox* CheckBox1;
  QLabel* Label3;
  QPlainTextEdit* Memo1;

 protected:
  // Message boxes (tests answer them).
  virtual int Ask(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);
  virtual void ShowError(const std::exception& e);
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void RefuseWithUnsavedChanges() const;
  TDMMain& dm_;
  std::string FServer = "Localhost";
  std::string FDatabasePath;
  bool reconnected_ = false;
};

}  // namespace kelmoria
