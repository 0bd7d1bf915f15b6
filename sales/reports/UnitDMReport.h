#pragma once
// The report store: owners, reports and templates of the tenant database,
// copy and delete of reports, and the output of one report to preview,
// printer, a file or a mail with a PDF attachment. Every output dialog
// owns one; the windows it needs (preview, printer, designer, questions)
// come through TReportStoreUI.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReportEngine.h"
#include "UnitCustomDataModul.h"

namespace kelmoria {

struct TRepRow {
  TUID ID, REP_FORM_ID, REP_BIN_ID;
  std::string REP_NAME, REP_BESCHREIBUNG;
  std::string REP_LISTENDRUCK, REP_DEFAULT, REP_TARVIK;
  std::optional<int> REP_VORGANGSART;
};

struct TRepBinRow {
  TUID ID;
  std::string REP_BIN_NAME;
  db::TBytes REP_BIN_BLOB;
  std::string REP_BIN_TARVIK;
};

struct TRepFormRow {
  TUID ID;
  int REP_FORM_ID = 0;
  std::string REP_FORM_NAME, REP_FORM_BEZ;
};

// An action of the store: its caption, hint and whether it may run now.
struct TReportAction {
  std::string Caption, Hint;
  bool Enabled = false;
};

enum class TConfirmAnswer { Yes, No, Abort };

class TReportStoreUI {
 public:
  virtual ~TReportStoreUI() = default;
  virtual bool ConfirmYesNo(const std::string& text) = 0;
  virtual TConfirmAnswer ConfirmYesNoAbort(const std::string& text) = 0;
  // false: cancelled
  virtual bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  virtual void Preview(report::TReportEngine& engine, const std::string& documentName) = 0;
  virtual void Print(report::TReportEngine& engine, const std::string& printerName, bool showDialog,
                     std::string& usedPrinter) = 0;
  // The editor on a template; returns the template to save (when saving is
  // allowed and the user saved) or nothing.
  virtual std::optional<report::TReportTemplate> Design(const report::TReportTemplate& templ, bool canSave,
                                                        const std::vector<report::TReportPipeline*>& pipelines) = 0;
  virtual void BeginWait() {}
  virtual void EndWait() {}
};

class TDMReport : public TCustomDataModul {
 public:
  explicit TDMReport(TDMMain& dm, TReportStoreUI* ui = nullptr);
  ~TDMReport() override;

  // ---- rows
  // filter: conditions beginning with "and", their values in params.
  void OpenReports(const std::string& filter, const std::string& id, const std::vector<db::TValue>& params = {});
  void OpenReportsForForm(int formularID, int vorgangsart);
  void OpenAll() override;  // OpenAllReports
  void OpenAllReports() { OpenAll(); }
  void OpenReportByID(const std::string& id);
  void OpenReportBins(const std::string& filter, const std::string& id, const std::vector<db::TValue>& params = {});
  void OpenAllReportBins();
  void CloseReports(bool commit);
  TUID CopyReport(const std::string& id, const std::string& neuerName);

  const std::vector<TRepRow>& Reports() const { return reports_; }
  const std::vector<TRepBinRow>& ReportBins() const { return bins_; }
  const TRepRow* CurrentReport() const;
  const TRepBinRow* CurrentBin() const;
  void SelectReport(int index);  // -1: none
  int CurrentReportIndex() const { return rep_; }
  bool LocateBin(const std::string& id);
  // The owners listed as printable, by class name.
  std::vector<TRepFormRow> Owners();

  // ---- TCustomDataModul slots
  void OpenQuery(const std::string& filter, const std::string& id) override { OpenReports(filter, id); }
  TUID CopyRecord(const std::string& id, const std::string& neuerName) override { return CopyReport(id, neuerName); }
  void OpenRecord(const std::string& id) override { OpenReportByID(id); }
  void Save(bool commit) override { CloseReports(commit); }
  bool IsModified() override { return false; }
  TUID GetRecordID() override { return GetReportID(); }
  TUID GetReportID() const;

  // ---- output
  // The pipelines the report reads (the dialog's main data, addresses ...).
  std::vector<report::TReportPipeline*> Pipelines;
  // The current template, or the template file of that path.
  report::TReportTemplate LoadTemplate(const std::string& fileName);
  void PrintReport(const std::string& fileName);
  void SendReportMail(const std::string& recipient, const std::string& pdf, const std::string* body);
  void DesignReport(const std::string& fileName);

  // ---- actions
  void A_KopierenExecute();
  void A_DeleteCompleteExecute();
  void A_DeleteExecute();
  void A_Neu_ZuweisenExecute();
  void A_Report_DeleteExecute();
  void A_Report_NewExecute();

  TReportAction A_Report_New, A_Report_Edit, A_Report_Delete, A_Kopieren, A_Neu_Zuweisen, A_Delete, A_DeleteComplete;

  // ---- properties
  std::function<void(TDMReport&)> OnDataChange;
  std::string TextFileName;
  bool AllowPrintToFile = false;
  bool ShowPrintDialog = true;
  std::string EMailAdresse;
  std::string PrinterName = "Default";
  std::string DeviceType = "Screen";
  std::string DocumentName = "Kelmoria sales";
  std::string Author;  // of PDF, HTML and RTF output
  // Where the mail attachment goes (tests look at it).
  std::string LastAttachment;
  // The mail command run for the desktop mail program (tests replace it).
  std::function<void(const std::vector<std::string>& argv)> RunMailProgram;

 private:
  void DSRepDataChange();
  void Refresh();
  void SaveDesigned(const report::TReportTemplate& t, bool asNew);

  TReportStoreUI* ui_;
  std::vector<TRepRow> reports_;
  std::vector<TRepBinRow> bins_;
  int rep_ = -1, bin_ = -1;
  std::string repFilter_, binFilter_;
  std::vector<db::TValue> repParams_, binParams_;
  bool binsOpen_ = false;
  bool repsOpen_ = false;
  bool designNew_ = false;
};

// Writes a template row and its report row of the maker (flags "J"), or
// refreshes the layout of an existing one; the owner row is created when
// the class name has none.
void InstallMakerReport(db::TTransaction& t, const std::string& key, const std::string& ownerClass, int ownerNumber,
                        const std::string& ownerName, std::optional<int> vorgangsart, const std::string& name,
                        const std::string& layout);
// The standard templates shipped in the program.
void InstallStandardReports(db::TTransaction& t);
// Only those of them the tenant lacks (a tenant made at the current
// version never ran the updater that installs them); existing ones,
// maker's or changed by the dealer, stay as they are.
void InstallMissingStandardReports(db::TTransaction& t);
// Lets every tenant connection put in the missing ones, in a transaction
// of its own.
void RegisterStandardReportInstall();

}  // namespace kelmoria
