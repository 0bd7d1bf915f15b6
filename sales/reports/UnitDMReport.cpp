/*
 * Keeps the reports (T_REP) and their layouts (T_REP_BIN) as two in-memory lists with a current
 * row each, prints or mails the current layout, and installs the shipped layouts into a tenant.
 * Opening a list stores its filter, so Refresh can commit and read the same selection again;
 * DSRepDataChange then moves the layout list to the layout of the current report. The actions
 * write straight to the tables and refresh afterwards. PrintReport takes its output device, names
 * and data pipelines from members that must be set before the call. The install functions stand
 * outside the class and work in the transaction they are given.
 */
#include "UnitDMReport.h"

#include <optional>

#include <spawn.h>
#include <sys/wait.h>


#include <filesystem>
#include <fstream>

#include "Registry.h"
#include "Translation.h"
#include "UnitBlanks.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitMailVersand.h"
#include "templates/StandardReports.h"

// DefaultRun passes it on, so the mail program gets this process's environment.
extern char** environ;

namespace kelmoria {

using report::EReportError;
using report::FormatMsg;

namespace {

// OpenReports reads these columns by position, so both change together. The where clause already
// in place lets each filter begin with "and".
constexpr const char* kRepColumns =
    "select ID, REP_FORM_ID, REP_BIN_ID, REP_NAME, REP_BESCHREIBUNG, REP_LISTENDRUCK, REP_DEFAULT, REP_TARVIK, "
    "REP_VORGANGSART from T_REP where ID is not null ";
constexpr const char* kBinColumns =
    "select ID, REP_BIN_NAME, REP_BIN_BLOB, REP_BIN_TARVIK from T_REP_BIN where ID is not null ";

void Bind(db::TStatement& s, const std::vector<db::TValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) s.Param(i).SetValue(values[i]);
}

// Ends the wait on every way out, exceptions included. Waits nest: PrintReport holds one while
// SendReportMail opens its own, so the UI sees two begins before the first end.
struct TWait {
  TReportStoreUI* ui;
  explicit TWait(TReportStoreUI* u) : ui(u) { if (ui) ui->BeginWait(); }
  ~TWait() { if (ui) ui->EndWait(); }
};

// Starts the program without a shell, so blanks and quotes in subject or path need no escaping,
// and blocks until it has ended. argv must hold at least the program name.
void DefaultRun(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
    throw EReportError(FormatMsg(_("Das E-Mail-Programm „%1“ kann nicht gestartet werden."), {argv[0]}));
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program ended by a signal has no exit code and is reported with -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw EReportError(FormatMsg(_("Das E-Mail-Programm „%1“ hat die Mail nicht angenommen (Rückgabewert %2)."),
                                 {argv[0], std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1)}));
}

}  // namespace

// Actions that work on a current report begin disabled; DSRepDataChange enables them. Without a UI
// the object still reads its lists and prints to files, while the actions that ask the user do
// nothing.
TDMReport::TDMReport(TDMMain& dm, TReportStoreUI* ui) : TCustomDataModul(dm), ui_(ui) {
  A_Report_New = {_("Neu"), _("Neuen Report erstellen"), true};
  A_Report_Edit = {_("Bearbeiten"), _("Report bearbeiten"), false};
  A_Report_Delete = {_("Löschen"), _("Report löschen"), true};
  A_Kopieren = {_("Kopieren"), _("Report kopieren"), false};
  A_Neu_Zuweisen = {_("Neu"), {}, true};
  A_Delete = {_("Löschen"), _("Report löschen"), false};
  A_DeleteComplete = {_("Löschen"), _("Report löschen"), false};
  RunMailProgram = DefaultRun;
}

TDMReport::~TDMReport() = default;

// The pointer leads into reports_ and is void after the next OpenReports or Refresh.
const TRepRow* TDMReport::CurrentReport() const {
  return rep_ >= 0 && rep_ < static_cast<int>(reports_.size()) ? &reports_[rep_] : nullptr;
}

const TRepBinRow* TDMReport::CurrentBin() const {
  return bin_ >= 0 && bin_ < static_cast<int>(bins_.size()) ? &bins_[bin_] : nullptr;
}

TUID TDMReport::GetReportID() const { return CurrentReport() ? CurrentReport()->ID : TUID(); }

// The filter is put into the statement as text and must begin with "and"; values belong in params,
// one for each question mark in order. No transaction is started here. An id that is not found
// leaves the first row current.
void TDMReport::OpenReports(const std::string& filter, const std::string& id, const std::vector<db::TValue>& params) {
  repFilter_ = filter;
  repParams_ = params;
  reports_.clear();
  rep_ = -1;
  db::TStatement s(Transaction(), std::string(kRepColumns) + filter + " order by REP_NAME");
  s.Prepare();
  Bind(s, params);
  s.Execute();
  while (s.Fetch()) {
    TRepRow r;
    // Trailing blanks of the keys go, since the searches by id and by layout compare exactly.
    r.ID = blanks::TrimRight(s.Field(0).AsString());
    r.REP_FORM_ID = blanks::TrimRight(s.Field(1).AsString());
    r.REP_BIN_ID = blanks::TrimRight(s.Field(2).AsString());
    r.REP_NAME = s.Field(3).AsString();
    r.REP_BESCHREIBUNG = s.Field(4).AsString();
    r.REP_LISTENDRUCK = s.Field(5).AsString();
    r.REP_DEFAULT = s.Field(6).AsString();
    r.REP_TARVIK = s.Field(7).AsString();
    if (!s.Field(8).IsNull()) r.REP_VORGANGSART = s.Field(8).AsInt32();
    reports_.push_back(std::move(r));
  }
  repsOpen_ = true;
  int at = reports_.empty() ? -1 : 0;
  if (!id.empty())
    for (std::size_t i = 0; i < reports_.size(); ++i)
      if (reports_[i].ID == id) at = static_cast<int>(i);
  // the coupling runs once when the list is back, whatever row is current
  rep_ = at;
  DSRepDataChange();
}

// formularID is the number of the owner, not its key; the subselect finds the key that T_REP
// stores. A vorgangsart of 0 stands for every kind, while any other value leaves out reports whose
// kind is null.
void TDMReport::OpenReportsForForm(int formularID, int vorgangsart) {
  StartTransaction(Transaction());
  std::string filter = "and REP_FORM_ID in (select f.ID from T_REP_FORM f where f.REP_FORM_ID = ?)";
  std::vector<db::TValue> params;
  params.emplace_back(std::int32_t(formularID));
  if (vorgangsart != 0) {
    filter += " and REP_VORGANGSART = ?";
    params.emplace_back(std::int32_t(vorgangsart));
  }
  OpenReports(filter, {}, params);
}

void TDMReport::OpenAll() {
  StartTransaction(Transaction());
  OpenReports({}, {});
}

void TDMReport::OpenReportByID(const std::string& id) {
  StartTransaction(Transaction());
  OpenReports("and ID = ?", {}, {std::string(id)});
}

// The layouts come whole into memory, and LoadTemplate reads them from there: a blob changed in
// the table counts only after the list is opened again.
void TDMReport::OpenReportBins(const std::string& filter, const std::string& id, const std::vector<db::TValue>& params) {
  binFilter_ = filter;
  binParams_ = params;
  bins_.clear();
  bin_ = -1;
  db::TStatement s(Transaction(), std::string(kBinColumns) + filter + " order by REP_BIN_NAME");
  s.Prepare();
  Bind(s, params);
  s.Execute();
  while (s.Fetch()) {
    TRepBinRow b;
    b.ID = blanks::TrimRight(s.Field(0).AsString());
    b.REP_BIN_NAME = s.Field(1).AsString();
    b.REP_BIN_BLOB = s.Field(2).AsBytes();
    b.REP_BIN_TARVIK = s.Field(3).AsString();
    bins_.push_back(std::move(b));
  }
  binsOpen_ = true;
  bin_ = bins_.empty() ? -1 : 0;
  if (!id.empty()) LocateBin(id);
}

void TDMReport::OpenAllReportBins() {
  StartTransaction(Transaction());
  OpenReportBins({}, {});
}

// Without a match the current layout stays as it was.
bool TDMReport::LocateBin(const std::string& id) {
  for (std::size_t i = 0; i < bins_.size(); ++i)
    if (bins_[i].ID == id) {
      bin_ = static_cast<int>(i);
      return true;
    }
  return false;
}

void TDMReport::SelectReport(int index) {
  rep_ = index >= 0 && index < static_cast<int>(reports_.size()) ? index : -1;
  DSRepDataChange();
}

// Brings the actions and the layout list in line with the current report. The listener is told
// last, when the layout list has already moved. A_Delete is enabled for the maker's reports too;
// its execution refuses them.
void TDMReport::DSRepDataChange() {
  const TRepRow* r = CurrentReport();
  A_Kopieren.Enabled = A_Delete.Enabled = A_Report_Edit.Enabled = r != nullptr;
  A_DeleteComplete.Enabled = r && r->REP_TARVIK == "N";
  if (r && binsOpen_) LocateBin(r->REP_BIN_ID);
  if (OnDataChange) OnDataChange(*this);
}

void TDMReport::CloseReports(bool commit) {
  // rows are written at once; only the transaction is left to end
  EndTransaction(Transaction(), commit);
  // The rows stay in memory; the cleared flags keep Refresh from reading them again.
  repsOpen_ = binsOpen_ = false;
}

std::vector<TRepFormRow> TDMReport::Owners() {
  StartTransaction(Transaction());
  std::vector<TRepFormRow> out;
  db::TStatement s(Transaction(),
                   "select ID, REP_FORM_ID, REP_FORM_NAME, REP_FORM_BEZ from T_REP_FORM where REP_FORM_DRUCKBAR = ? "
                   "order by REP_FORM_NAME");
  s.Param(0).SetString("J");
  s.Execute();
  while (s.Fetch())
    out.push_back({TUID(blanks::TrimRight(s.Field(0).AsString())), s.Field(1).AsInt32(), s.Field(2).AsString(), s.Field(3).AsString()});
  return out;
}

// The stored procedure makes the copy and returns its key, which is read before Close. Nothing is
// committed here; A_KopierenExecute leaves that to Refresh.
TUID TDMReport::CopyReport(const std::string& id, const std::string& neuerName) {
  StartTransaction(Transaction());
  auto proc = db::TStatement::StoredProc(Transaction(), "P_COPY_REPORT");
  proc->Param("ALT_REP_NR").SetString(id);
  proc->Param("NEU_REP_NAME").SetString(neuerName);
  proc->Execute();
  TUID key(blanks::TrimRight(proc->Field("NEU_REP_NR").AsString()));
  proc->Close();
  return key;
}

// Commits and keeps the transaction open, then reads the layouts before the reports: OpenReports
// ends in DSRepDataChange, which looks for the report's layout in the new list. No id is passed,
// so the first report becomes current.
void TDMReport::Refresh() {
  if (Transaction()->Active()) Transaction()->CommitRetaining();
  if (binsOpen_) OpenReportBins(binFilter_, {}, binParams_);
  if (repsOpen_) OpenReports(repFilter_, {}, repParams_);
}

void TDMReport::A_KopierenExecute() {
  const TRepRow* r = CurrentReport();
  if (!r || !ui_) return;
  std::string name = _("Neuer Report");
  if (!ui_->InputBox(_("Reportnamen eingeben:"), _("Eingabe des neuen Reportnamen:"), name)) return;
  CopyReport(r->ID, name);
  Refresh();
}

void TDMReport::A_DeleteCompleteExecute() {
  const TRepRow* r = CurrentReport();
  if (!r || r->REP_TARVIK == "J") return;
  std::string q = _("Möchten Sie den Report \"%s\" wirklich löschen?");
  // Only the first %s is replaced, and a translation has to keep it: without it replace throws
  // std::out_of_range.
  q.replace(q.find("%s"), 2, r->REP_NAME);
  if (!ui_ || !ui_->ConfirmYesNo(q)) return;
  std::string id = r->ID, binId = r->REP_BIN_ID;
  // The report goes first, as it refers to the layout by REP_BIN_ID.
  ExecSQL("delete from T_REP where ID = ?", {id});
  ExecSQL("delete from T_REP_BIN where ID = ?", {binId});
  Refresh();
}

// Removes the assignment only; the layout stays in T_REP_BIN and can be assigned again.
void TDMReport::A_DeleteExecute() {
  const TRepRow* r = CurrentReport();
  if (!r || r->REP_TARVIK == "J") return;
  ExecSQL("delete from T_REP where ID = ?", {std::string(r->ID)});
  Refresh();
}

// Works on the current layout, not on the current report. The maker's layouts are refused.
void TDMReport::A_Report_DeleteExecute() {
  const TRepBinRow* b = CurrentBin();
  if (!b || b->REP_BIN_TARVIK == "J") return;
  ExecSQL("delete from T_REP_BIN where ID = ?", {std::string(b->ID)});
  Refresh();
}

// Assigns the current layout to the owner of the current report; what is missing becomes null. r
// and b lead into the lists and are not used after Refresh. The second OpenReports makes the new
// row current.
void TDMReport::A_Neu_ZuweisenExecute() {
  StartTransaction(Transaction());
  const TRepBinRow* b = binsOpen_ ? CurrentBin() : nullptr;
  const TRepRow* r = CurrentReport();
  std::string id = dm_.GetNewID();
  ExecSQL("insert into T_REP (ID, REP_FORM_ID, REP_BIN_ID, REP_NAME, REP_LISTENDRUCK, REP_DEFAULT, REP_TARVIK) "
          "values (?, ?, ?, ?, 'J', 'N', 'N')",
          {id, r ? db::TValue(std::string(r->REP_FORM_ID)) : db::TValue{},
           b ? db::TValue(std::string(b->ID)) : db::TValue{}, b ? db::TValue(b->REP_BIN_NAME) : db::TValue{}});
  Refresh();
  OpenReports(repFilter_, id, repParams_);
}

// A file name wins over the current layout, and without either an error is thrown.
report::TReportTemplate TDMReport::LoadTemplate(const std::string& fileName) {
  if (!fileName.empty()) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EReportError(FormatMsg(_("Die Vorlage „%1“ kann nicht geöffnet werden."), {fileName}));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return report::ParseTemplate(bytes, std::filesystem::path(fileName).filename().string());
  }
  const TRepBinRow* b = CurrentBin();
  if (!b) throw EReportError(_("Es ist kein Report ausgewählt."));
  return report::ParseTemplate(
      std::string_view(reinterpret_cast<const char*>(b->REP_BIN_BLOB.data()), b->REP_BIN_BLOB.size()), b->REP_BIN_NAME);
}

// DeviceType is compared exactly and chooses the output. Mail, screen and printer have the
// template validated here before anything is produced; the file formats go straight to their
// writers. Without a UI, screen and printer end after the validation.
void TDMReport::PrintReport(const std::string& fileName) {
  // with no report in the list no template is chosen: the first one by name is not printed instead
  if (fileName.empty() && !CurrentReport()) throw EReportError(_("Es ist kein Report ausgewählt."));
  TWait wait(ui_);
  auto templ = LoadTemplate(fileName);  // the document name stays ours
  report::TReportEngine engine(templ, Pipelines);
  report::TDocumentInfo info{DocumentName, Author, "Kelmoria"};
  if (DeviceType == "EMail") {
    engine.Validate();
    std::string pdf = report::PdfBytes(engine, {"Kelmoria", Author, "Kelmoria"});
    SendReportMail(EMailAdresse, pdf, nullptr);
    return;
  }
  if (DeviceType == "Screen") {
    engine.Validate();
    if (ui_) ui_->Preview(engine, DocumentName);
  } else if (DeviceType == "Printer") {
    engine.Validate();
    // Starts with the wanted printer. If the UI puts another name in, that becomes the printer of
    // the next call; an empty one is ignored.
    std::string used = PrinterName;
    if (ui_) ui_->Print(engine, PrinterName, ShowPrintDialog, used);
    if (!used.empty()) PrinterName = used;
  } else if (DeviceType == "RTF Document") {
    report::WriteRtf(engine, TextFileName, {"Kelmoria sales", Author, "Merkant.exe"});
  } else if (DeviceType == "Excel Document") {
    report::WriteXlsx(engine, TextFileName, info);
  } else if (DeviceType == "Adobe Acrobat Document") {
    report::WritePdf(engine, TextFileName, {"Kelmoria", Author, "Kelmoria"});
  } else if (DeviceType == "HTML Document") {
    report::WriteHtml(engine, TextFileName, info);
  } else if (DeviceType == "ReportTextFile") {
    report::WriteText(engine, TextFileName);
  } else {
    throw EReportError(FormatMsg(_("Unbekanntes Ausgabegerät „%1“."), {DeviceType}));
  }
}

// A null body means no text; over SMTP a given one is sent as HTML. The PDF lands under a fixed
// name in the temp directory, where each mail replaces the last. It is not removed here, because
// the external mail program is given only its path.
void TDMReport::SendReportMail(const std::string& recipient, const std::string& pdf, const std::string* body) {
  TWait wait(ui_);
  std::filesystem::path dir = TqvoConfig::GetTempDir();
  auto path = dir / "Anhang.pdf";
  auto tmp = dir / "Anhang.pdf.tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    if (!out) throw EReportError(FormatMsg(_("Die Datei „%1“ kann nicht geschrieben werden: %2"), {path.string(), "I/O"}));
  }
  std::filesystem::rename(tmp, path);
  LastAttachment = path.string();
  // the installation's mail account, as for every mail of the program
  const TMailSettings s = ReadMailSettings();
  // With a mail server set the program sends by itself and needs a recipient; otherwise the
  // desktop's mail program is called, where the recipient may be left out.
  if (!s.Server.empty()) {
    if (recipient.empty()) throw EReportError(_("Für den Versand über SMTP ist ein Empfänger nötig."));
    TMailMessage m;
    m.FromAddress = s.SenderAddress;
    m.FromName = s.SenderName;
    m.To = {recipient};
    m.Subject = DocumentName;
    if (body) {
      m.Body = *body;
      m.HtmlBody = true;
    }
    m.Attachments.push_back({path.filename().string(), "application/pdf", pdf});
    // the program sends it itself: the user sees it first, as in a mail program
    if (ui_ && !ui_->ConfirmYesNo(MailVorschau(m))) return;
    try {
      SendMailSMTP(s, m);
    } catch (const EMailError& e) {
      throw EReportError(e.what());
    }
    return;
  }
  std::vector<std::string> argv{"xdg-email", "--utf8", "--subject", DocumentName};
  if (body) argv.insert(argv.end(), {"--body", *body});
  argv.insert(argv.end(), {"--attach", path.string()});
  // a recipient that looks like an option would be taken as one
  if (!recipient.empty()) {
    if (recipient.front() == '-') throw EReportError(FormatMsg(_("„%1“ ist keine E-Mail-Adresse."), {recipient}));
    argv.push_back(recipient);
  }
  RunMailProgram(argv);
}

// A new layout gets REP_BIN_TARVIK N, so it can be edited and deleted later, but no T_REP row:
// A_Neu_ZuweisenExecute makes that one. Otherwise the current layout is overwritten and keeps its
// name, and the maker's are left alone.
void TDMReport::SaveDesigned(const report::TReportTemplate& t, bool asNew) {
  std::string xml = report::WriteTemplate(t);
  db::TBytes bytes(xml.begin(), xml.end());
  StartTransaction(Transaction());
  if (asNew) {
    std::string id = dm_.GetNewID();
    ExecSQL("insert into T_REP_BIN (ID, REP_BIN_NAME, REP_BIN_BLOB, REP_BIN_TARVIK) values (?, ?, ?, 'N')",
            {id, t.Name, bytes});
  } else {
    const TRepBinRow* b = CurrentBin();
    if (!b || b->REP_BIN_TARVIK == "J") return;
    ExecSQL("update T_REP_BIN set REP_BIN_BLOB = ? where ID = ?", {bytes, std::string(b->ID)});
  }
  // Does what Refresh does but keeps the current report; its key is taken before the lists are
  // read again.
  std::string keep = GetReportID();
  if (Transaction()->Active()) Transaction()->CommitRetaining();
  if (binsOpen_) OpenReportBins(binFilter_, {}, binParams_);
  if (repsOpen_) OpenReports(repFilter_, keep, repParams_);
}

void TDMReport::DesignReport(const std::string& fileName) {
  if (!ui_) return;
  if (!fileName.empty()) {
    auto t = LoadTemplate(fileName);
    if (auto saved = ui_->Design(t, true, Pipelines)) {
      std::string xml = report::WriteTemplate(*saved);
      // a file template is written back in place, through a temporary file
      auto tmp = fileName + ".tmp";
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << xml;
      // Closing first flushes the buffer, so a full disk shows in the check below and the old file
      // stays as it was.
      out.close();
      if (!out) throw EReportError(FormatMsg(_("Die Datei „%1“ kann nicht geschrieben werden: %2"), {fileName, "I/O"}));
      std::filesystem::rename(tmp, fileName);
    }
    return;
  }
  const TRepBinRow* b = CurrentBin();
  if (!b) return;
  // The maker's layouts open after a question and are never saved: Design gets false as its second
  // argument, and a result is dropped even if there is one.
  bool maker = b->REP_BIN_TARVIK == "J";
  if (maker) {
    std::string text = _("Kelmoria Standardformulare können nicht geändert werden! Um ein Formular über den Report "
                         "Designer bearbeiten zu können, muss das Standardlayout kopiert werden. ") +
                       "\n\r" + _("Möchten Sie das Standardformular trotzdem öffnen?");
    if (ui_->ConfirmYesNoAbort(text) != TConfirmAnswer::Yes) return;
  }
  auto t = LoadTemplate({});
  if (auto saved = ui_->Design(t, !maker, Pipelines); saved && !maker) SaveDesigned(*saved, false);
}

void TDMReport::A_Report_NewExecute() {
  if (!ui_) return;
  report::TReportTemplate t;
  t.Name = _("Neuer Report");
  t.Detail = report::TBand{report::TBandKind::Detail, 6, {}, {}};
  if (auto saved = ui_->Design(t, true, Pipelines)) SaveDesigned(*saved, true);
}

// ---- maker's templates -----------------------------------------------------

namespace {
// The owner row of a class name, made when missing; its key.
std::string EnsureReportOwner(db::TTransaction& t, const std::string& ownerClass, int ownerNumber,
                              const std::string& ownerName) {
  // The class name is the search key. An owner that exists keeps its number and name.
  auto find = [&] {
    db::TStatement s(&t, "select ID from T_REP_FORM where REP_FORM_NAME = ?");
    s.Param(0).SetString(ownerClass);
    return s.Open() ? blanks::TrimRight(s.Field(0).AsString()) : std::string();
  };
  std::string ownerKey = find();
  if (ownerKey.empty()) {
    // the key comes from the table's insert trigger
    db::TStatement ins(&t, "insert into T_REP_FORM (REP_FORM_ID, REP_FORM_NAME, REP_FORM_BEZ, REP_FORM_DRUCKBAR) "
                           "values (?, ?, ?, 'J')");
    ins.Param(0).SetInt32(ownerNumber);
    ins.Param(1).SetString(ownerClass);
    ins.Param(2).SetString(ownerName);
    ins.Execute();
    ownerKey = find();
  }
  return ownerKey;
}
}  // namespace

// The key serves as the ID of both the layout and the report. An existing layout gets the new blob
// and keeps its name; an existing report row is not touched, so a changed owner, name or default
// stays.
void InstallMakerReport(db::TTransaction& t, const std::string& key, const std::string& ownerClass, int ownerNumber,
                        const std::string& ownerName, std::optional<int> vorgangsart, const std::string& name,
                        const std::string& layout) {
  db::TBytes bytes(layout.begin(), layout.end());
  const std::string ownerKey = EnsureReportOwner(t, ownerClass, ownerNumber, ownerName);
  db::TStatement up(&t, "update T_REP_BIN set REP_BIN_BLOB = ? where ID = ?");
  up.Param(0).SetBytes(bytes);
  up.Param(1).SetString(key);
  up.Execute();
  if (up.RowsAffected() == 0) {
    db::TStatement ins(&t, "insert into T_REP_BIN (ID, REP_BIN_NAME, REP_BIN_BLOB, REP_BIN_TARVIK) values (?, ?, ?, 'J')");
    ins.Param(0).SetString(key);
    ins.Param(1).SetString(name);
    ins.Param(2).SetBytes(bytes);
    ins.Execute();
  }
  db::TStatement has(&t, "select count(*) from T_REP where ID = ?");
  has.Param(0).SetString(key);
  if (has.Open() && has.Field(0).AsInt32() == 0) {
    db::TStatement ins(&t, "insert into T_REP (ID, REP_FORM_ID, REP_BIN_ID, REP_NAME, REP_LISTENDRUCK, REP_DEFAULT, "
                           "REP_TARVIK, REP_VORGANGSART) values (?, ?, ?, ?, 'N', 'J', 'J', ?)");
    ins.Param(0).SetString(key);
    ins.Param(1).SetString(ownerKey);
    ins.Param(2).SetString(key);
    ins.Param(3).SetString(name);
    if (vorgangsart) ins.Param(4).SetInt32(*vorgangsart);
    ins.Execute();
  }
}

// Writes the shipped layouts over those in the tenant; InstallMissingStandardReports leaves
// existing ones alone.
void InstallStandardReports(db::TTransaction& t) {
  for (const auto& r : reports::StandardReports())
    InstallMakerReport(t, r.Key, r.OwnerClass, r.OwnerNumber, r.OwnerName, r.Vorgangsart, r.Name, r.Layout);
}

// Existing layouts are not overwritten; for them only the owner is ensured and a lost link mended.
// A link to an owner that exists stays, even if it is another one.
void InstallMissingStandardReports(db::TTransaction& t) {
  for (const auto& r : reports::StandardReports()) {
    db::TStatement has(&t, "select count(*) from T_REP_BIN where ID = ?");
    has.Param(0).SetString(r.Key);
    if (has.Open() && has.Field(0).AsInt32() > 0) {
      // tenants of earlier builds filed the address list under another class
      // name: the window that prints must find its owner number by its own
      const std::string owner = EnsureReportOwner(t, r.OwnerClass, r.OwnerNumber, r.OwnerName);
      // the schema updater files its layouts under the owner keys of the old
      // initial database; where that owner is not there, no window finds them
      db::TStatement heal(&t, "update T_REP set REP_FORM_ID = ? where ID = ? and (REP_FORM_ID is null or "
                              "not exists (select 1 from T_REP_FORM f where f.ID = T_REP.REP_FORM_ID))");
      heal.Param(0).SetString(owner);
      heal.Param(1).SetString(r.Key);
      heal.Execute();
      continue;
    }
    InstallMakerReport(t, r.Key, r.OwnerClass, r.OwnerNumber, r.OwnerName, r.Vorgangsart, r.Name, r.Layout);
  }
}

// Fills two slots of the core. The first installs what a tenant lacks in one transaction of its
// own, so all of it is committed together. The second answers an unknown key with an empty
// optional.
void RegisterStandardReportInstall() {
  SalesCoreSlots().MandantVerbunden = [](TDMMain& dm) {
    db::TTransaction t(&dm.IBDatabase1);
    t.Start();
    InstallMissingStandardReports(t);
    t.Commit();
  };
  // a tenant made at the current version still lacks the maker's layouts;
  // the updater writes the same shipped layouts, found by their keys
  SalesCoreSlots().StandardLayout = [](const std::string& key) {
    for (const auto& r : reports::StandardReports())
      if (r.Key == key) return std::optional<std::string>(r.Layout);
    return std::optional<std::string>();
  };
}

}  // namespace kelmoria
