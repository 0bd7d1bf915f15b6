#pragma once
// "Hersteller ABs": the manufacturers' order confirmations of one
// document or purchase order, with adding, opening, saving and removing;
// and the small dialog that asks for the data of a newly added file.

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

#include "UnitDMHerstAB.h"
#include "UnitDialogHelpers.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace kelmoria {

class TFrameAdressSuche;

class TDMMain;

class TFormHerstABVorgangEdit : public QDialog {
  Q_OBJECT
 public:
  TFormHerstABVorgangEdit(TDMMain& dm, QWidget* parent = nullptr);
  void SetFile(const std::string& path);
  TDateTime GetDatum() const;
  std::string GetNummer() const;
  std::string GetHerstellerKey() const;
  std::string GetKommentar() const;
  // OK: the number and the manufacturer are required.
  void BitBtn1Click();

  QLineEdit* EditDateiname;
  QDateEdit* DateTimePicker1;
  QLabel* LabelABNummer;
  QLineEdit* EditABNummer;
  QLabel* LabelHersteller;
  TFrameAdressSuche* FrameAdressSuche1;  // the suppliers
  QPlainTextEdit* Memo1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
};

class TFormHerstABVorgang : public QDialog {
  Q_OBJECT
 public:
  explicit TFormHerstABVorgang(TDMMain& dm, QWidget* parent = nullptr);
  void SetVorgangOrBL(const std::string& projID, const std::string& vorgangID, const std::string& nummer,
                      const std::string& blID);

  void A_AddHerstABExecute();
  void A_RemoveHerstABExecute();
  void A_OpenExecute();
  void A_SaveToFileExecute();

  // The file to add or to save to; empty when cancelled. Tests answer them.
  std::function<QString()> AskOpenFile;
  std::function<QString(const QString& preset)> AskSaveFile;
  std::function<int(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)> Ask;
  // The edit dialog run modally; true for OK.
  std::function<bool(TFormHerstABVorgangEdit& edit)> RunEdit;
  // Hands a written file to the desktop (QDesktopServices only).
  std::function<bool(const QUrl& url)> OpenUrl;

  TDMHerstAB& Module() { return *FHerstAB; }
  void Refresh();

  QTableWidget* wwDBGrid1;
  QToolBar* ToolBar1;
  QMenu* PopupMenu1;
  QAction *A_Close, *A_AddHerstAB, *A_Open, *A_SaveToFile, *A_RemoveHerstAB;

 private:
  void Guarded(const std::function<void()>& work);
  void Reopen();
  bool SelectCurrent();
  // The bytes of the confirmation in the grid's current row; none without.
  const db::TBytes* CurrentFile();

  TDMMain& dm_;
  std::unique_ptr<TDMHerstAB> FHerstAB;
  std::string FProjID, FVorgangID, FBLID;
};

// Shows the dialog modally for a document (project and document keys,
// number) or a purchase order (its key and number).
void ShowHerstABVorgang(TDMMain& dm, const std::string& projID, const std::string& vorgangID,
                        const std::string& nummer, const std::string& blID);

}  // namespace kelmoria
