#pragma once
// The reminder dialog that offers the maker's newsletter and sends the
// subscription as a mail (through the installation's SMTP server, or the
// desktop mail client when none is set).

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "UnitMailVersand.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kelmoria {

class TDMMain;

class TFormNewsletterAnmeldung : public QDialog {
  Q_OBJECT
 public:
  explicit TFormNewsletterAnmeldung(TDMMain& DM, QWidget* Owner = nullptr);

  void CheckBox1Click();
  void ButtonAbonnierenClick();
  void ButtonAbortClick();

  // The mail as it would be sent with the current input.
  TMailMessage BuildMessage() const;

  // Hands the message to the desktop mail client; the default starts xdg-email.
  std::function<void(const std::vector<std::string>& Arguments)> StartMailClient;

  QPlainTextEdit* Memo2 = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* ComboBoxEMail = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* ButtonAbort = nullptr;
  QPushButton* ButtonAbonnieren = nullptr;
  QLabel* Label3 = nullptr;
  TMailSettings MailSettings;

 public slots:
  void done(int Result) override;

 private:
  void FillFromOwnAddress();
  TDMMain& FDM;
};

// The maker's information-service page. Without a browser engine in the
// program the page opens in the desktop browser from here.
class TFormWebsite : public QDialog {
  Q_OBJECT
 public:
  explicit TFormWebsite(QWidget* Owner = nullptr);
  // "/infoservice/index.php" for a German interface, else "/infoservice/index_en.php".
  QString PageUrl() const;
  void Button1Click();

  QLabel* WebBrowser1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* Button1 = nullptr;

 public slots:
  void done(int Result) override;
};

// Creates the dialog, shows it modally and frees it.
void ShowNewsletterAnmeldung();
void ShowInfoService();
// Registers it as the main window's one-shot reminder.
void RegisterNewsletterAnmeldung();

}  // namespace kelmoria
