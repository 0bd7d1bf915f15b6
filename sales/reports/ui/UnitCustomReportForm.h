#pragma once
// The modal window through which every report is chosen and produced:
// the owner's reports from the report store, the device (screen,
// printer, mail, file) and the file format, remembered per report in the
// user settings.

#include <QDialog>

#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "UnitDMReport.h"
#include "UnitDMReportAdressen.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace kelmoria {

// The store's questions and windows as message boxes, preview, printer and editor.
class TReportWindows : public TReportStoreUI {
 public:
  explicit TReportWindows(QWidget* parent) : parent_(parent) {}
  bool ConfirmYesNo(const std::string& text) override;
  TConfirmAnswer ConfirmYesNoAbort(const std::string& text) override;
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override;
  void Preview(report::TReportEngine& engine, const std::string& documentName) override;
  void Print(report::TReportEngine& engine, const std::string& printerName, bool showDialog,
             std::string& usedPrinter) override;
  std::optional<report::TReportTemplate> Design(const report::TReportTemplate& templ, bool canSave,
                                                const std::vector<report::TReportPipeline*>& pipelines) override;
  void BeginWait() override;
  void EndWait() override;

 private:
  QWidget* parent_;
};

class TCustomReportForm : public QDialog {
  Q_OBJECT
 public:
  explicit TCustomReportForm(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  ~TCustomReportForm() override;

  // mainData: the caller's records (named "HAUPTDATEN" here); transaction:
  // the caller's or none (the window's own); vorgangsart 0: all kinds.
  virtual void Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction, int vorgangsart);
  virtual void LoadUserSettings();
  virtual void SaveUserSettings();
  virtual void FillEMailCombo();
  void FillEMailAdressen(const std::vector<std::string>& adressIDs);

  void WriteReportSetting(const std::string& name, const std::string& value);
  void WriteReportSettingInteger(const std::string& name, int value);
  void WriteReportSettingBool(const std::string& name, bool value);
  std::string ReadReportSetting(const std::string& name);
  int ReadReportSettingInteger(const std::string& name);
  bool ReadReportSettingBool(const std::string& name);
  bool HasReportSetting(const std::string& name);

  void RadioGroupGeraeteClick(int index);
  virtual void RadioGroupFormateClick(int index);
  virtual void BitBtn1Click();  // "Ausgabe"
  virtual void BitBtn3Click();  // "Layout"
  void SpeedButton1Click();

  // every pipeline a report of this window reads
  virtual std::vector<report::TReportPipeline*> ReportPipelines();

  std::unique_ptr<TDMReport> FReport;
  std::unique_ptr<TDMReportAdressen> FEigeneAdresse;
  db::TTransaction IBT;
  db::TTransaction* FTransaction;
  report::TReportPipeline* ppDBPipeline1 = nullptr;

  QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
  QButtonGroup *RadioGroupGeraete, *RadioGroupFormate;
  QGroupBox* RadioGroupFormateBox;
  QStackedWidget* JvPageControl1;
  QLabel* Label1;
  QComboBox* ComboBox1;
  QLineEdit* Edit1;
  QToolButton *SpeedButton1, *ToolButton1, *ToolButton2;
  QTabWidget* PageControl1;
  QListWidget* wwDBGrid1;
  QTextEdit* wwDBRichEdit1;
  QListWidget* JvFileListBox1;
  // The last error shown by "Ausgabe" (tests read it).
  std::string LastError;
  // The question before an existing file is written over (true: write), and the closing message naming the file
  // written; tests answer. Null: message boxes while the window is on screen (off screen: write, no message).
  std::function<bool(const QString& text)> AskUeberschreiben;
  std::function<void(const QString& text)> Info;
  std::string LastInfo;

 protected:
  void ReportDataChange();
  // Keeps the message in LastError and shows it while the window is on screen.
  void ShowError(const std::exception& e);
  // the folder of the file reports
  std::string ReportFolder() const;
  // The name the file output proposes when none is stored, without folder and extension: the report's name and
  // today's date ("Rechnungsjournal 2026-12-29"), so that one list does not take another's file.
  std::string DateiVorschlag();
  // That name in the documents folder, as an RTF file ("Ausgabe.rtf" without a current report).
  std::string VorschlagDatei();
  // The name as a file of its own: no folder separators, no characters the file systems refuse.
  static std::string AlsDateiname(std::string name);
  TDMMain& dm_;

 private:
  void FillReportList();
  void FillFileList();
  std::string SettingsKey() const;
  std::unique_ptr<TReportWindows> windows_;
  bool filling_ = false;
};

}  // namespace kelmoria
