#pragma once
// The address and article import and export dialogs: one page per file
// kind with its file and options, a progress bar and a cancel button. An
// import runs in one transaction of the dialog: a failure or a cancel
// leaves nothing imported; a finished import is kept only on "Ja".

#include <QDialog>

#include <functional>
#include <string>

#include "Database.h"
#include "UnitCSVImportExport.h"
#include "UnitDMAdr.h"
#include "UnitDBaseImport.h"
#include "UnitExcelImport.h"
#include "UnitSpicersImport.h"
#include "UnitVCardImport.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kelmoria {

enum class TAustauschArt { Adressen, Artikel };

// "Dateiname:", the file's edit and the "..." button with the format's
// file filter; import frames open, export frames save.
class TFrameDatei : public QWidget {
 public:
  TFrameDatei(QWidget* parent, bool speichern, QString filter, QString suffix);
  std::string FileName() const;
  void SetFileName(const QString& name);
  QLineEdit* Edit1;
  QPushButton* SpeedButton1;

 private:
  void Waehlen();
  bool speichern_;
  QString filter_, suffix_;
};

class TFrameImportCSV : public QWidget {
 public:
  explicit TFrameImportCSV(QWidget* parent);
  TFrameDatei* Datei;
  QLineEdit* EditTrennzeichen;
  QCheckBox* CheckBoxSkip;
  // The map chosen on the page's format choice.
  void ImportDataSet(db::TStatement& dataSet, const TMapRecordArray& map, bool replace, const TImportExportStep& step);
  // The lines the last import executed.
  int Zeilen() const { return import_.Zeilen; }

 private:
  TCSVImport import_;
};

class TFrameExportCSV : public QWidget {
 public:
  explicit TFrameExportCSV(QWidget* parent);
  TFrameDatei* Datei;
  QLineEdit* EditTrennzeichen;
  QCheckBox* CheckBoxHeader;
  void ExportDataSet(db::TStatement& dataSet, const TMapRecordArray& map, const TImportExportStep& step);

 private:
  TCSVExport export_;
};

// The panel with OK, cancel and the progress of a run.
class TAbstractFormImportExport : public QDialog {
 public:
  TAbstractFormImportExport(db::TAttachment& database, QWidget* parent);
  QTabWidget* PageControl1;
  QProgressBar* ProgressBar;
  QPushButton* BitBtn1;  // OK
  QPushButton* BitBtn2;  // "Abbrechen": closes, or stops a running import or export
  // The boxes of the dialog; tests answer them. Null: message boxes.
  std::function<bool(const std::string& question)> AskYesNo;
  std::function<void(const std::string& text)> ShowError;
  std::function<void(const std::string& text)> ShowInfo;

 protected:
  // Moves the bar and lets the window react, at most once per step of the
  // bar; false once the user cancelled.
  bool Fortschritt(std::int64_t position, std::int64_t total);
  void BeginRun();
  void EndRun();
  bool Frage(const std::string& text);
  void Fehler(const std::string& text);
  void Info(const std::string& text);
  void Abbrechen();
  db::TAttachment& database_;
  db::TTransaction IBT;
  bool running_ = false;
  bool abort_ = false;
};

class TFormImport : public TAbstractFormImportExport, public TAdressImportDialog {
 public:
  TFormImport(db::TAttachment& database, TAustauschArt art, QWidget* parent = nullptr);
  // Modal; true when an import was kept.
  bool Execute() override;
  // OK: runs the import of the current page.
  void Import();
  TFrameImportCSV* FrameCSV;
  QButtonGroup* FormatCSV;  // "Sales CSV", for addresses also "Outlook Express CSV"
  QCheckBox* CheckBoxReplace = nullptr;  // articles: "existierende Einträge ersetzen"
  // addresses: the contacts of the mail program as a vCard file
  QWidget* TabSheetKontakte = nullptr;
  TFrameDatei* FrameKontakte = nullptr;
  // dBase tables: the standard layout or the old DOS program's
  QWidget* TabSheetDBase = nullptr;
  TFrameDatei* FrameDBase = nullptr;
  QButtonGroup* FormatDBase = nullptr;
  QCheckBox* CheckBoxAdrNr = nullptr;  // addresses: "Adr.Nr. beibehalten?"
  // the first sheet of a workbook, .xlsx or .xls
  QWidget* TabSheetExcel = nullptr;
  TFrameDatei* FrameExcel = nullptr;
  QCheckBox* CheckBoxExcelSkip = nullptr;  // row 1 holds the titles
  QButtonGroup* FormatExcel = nullptr;     // "Sales", for articles also "Spicers"
  // articles: the Spicers text file
  QWidget* TabSheetSpicers = nullptr;
  TFrameDatei* FrameSpicers = nullptr;
  bool Gespeichert() const { return gespeichert_; }

 private:
  TAustauschArt art_;
  TOutlookImport kontakte_;
  TSpicersImport spicers_;
  TDBaseImport dbase_;
  TExcelImport excel_;
  bool gespeichert_ = false;
};

class TFormExport : public TAbstractFormImportExport, public TAdressExportDialog {
 public:
  TFormExport(db::TAttachment& database, TAustauschArt art, QWidget* parent = nullptr);
  void Execute() override;
  // OK: writes the file of the current page; true when it was written.
  bool Export();
  TFrameExportCSV* FrameCSV;
  // the workbook: file, header, where pictures go
  QWidget* TabSheetExcel = nullptr;
  TFrameDatei* FrameExcel = nullptr;
  QCheckBox* CheckBoxExcelHeader = nullptr;
  QRadioButton* RadioBilderDatei = nullptr;  // "als sep. Datei"
  // articles: the master-data file
  QWidget* TabSheetXML = nullptr;
  TFrameDatei* FrameXML = nullptr;

 private:
  TAustauschArt art_;
};

// Fills the address list's and article list's import and export slots.
void RegisterStammdatenAustausch();

}  // namespace kelmoria
