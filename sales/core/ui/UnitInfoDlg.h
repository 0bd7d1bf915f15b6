#pragma once
// The "Info" dialog: version strings of the program file, the maker's
// contact links and the versions of database server and tenant database.

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QGroupBox;

#include "MakerContact.h"

namespace kelmoria {

class TInfoDlg : public QDialog {
  Q_OBJECT
 public:
  using TVersionSource = std::function<std::string()>;

  // ProgramFile: the file whose version block is shown (the running
  // program when empty). The sources give the server's and the tenant
  // database's version; a failing or missing source leaves its row empty.
  explicit TInfoDlg(QWidget* Owner = nullptr, std::string ProgramFile = {}, TVersionSource ServerVersion = {},
                    TVersionSource DBVersion = {});

  // The element counter row; the main window's "Info" hides it.
  void SetElemente(int Count);
  void SetElementeVisible(bool Visible);

  QLabel* Image1 = nullptr;
  QLabel* L_Firma = nullptr;
  QLabel* L_Produkt = nullptr;
  QLabel* L_Version = nullptr;
  QLabel* L_Datei = nullptr;
  QLabel* L_Dateiversion = nullptr;
  QLabel* L_Copyright = nullptr;
  QLabel* LabelElemente = nullptr;
  QLabel* Label13 = nullptr;  // mail link
  QLabel* Label14 = nullptr;  // web site link
  QLabel* Label_Server = nullptr;
  QLabel* Label_DBVersion = nullptr;
  QLabel* Label_ComServer = nullptr;

  std::string ServiceMail() const { return FServiceMail; }
  std::string Webseite() const { return FWebseite; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void Label13Click();
  void Label14Click();

  std::string FProgramFile;
  TVersionSource FServerVersion;
  TVersionSource FDBVersion;
  std::string FServiceMail;
  std::string FWebseite;
  QWidget* FElementeRow = nullptr;
};

}  // namespace kelmoria
