/*
 * Provides the output window for reports: the user picks a report, a device and a format, and the
 * window prints, previews, exports or designs through FReport. A caller runs Execute first, which
 * sets the transaction, the data pipelines and the list of reports. FReport announces changes
 * through OnDataChange, and ReportDataChange then refreshes the list, the buttons and the
 * settings. Printer, format and file name are kept per report in the registry. The flag filling_
 * separates changes made by the code from choices made by the user.
 */
#include "UnitCustomReportForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QRegularExpression>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <set>

#include "UnitDialogHelpers.h"
#include "Registry.h"
#include "ReportEditor.h"
#include "ReportPreview.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitDMReportAdressen.h"
#include "QtText.h"

namespace kelmoria {

namespace {


// Prefix of the registry path; SettingsKey appends the report's id, so each report has settings of
// its own.
constexpr const char* kReportKey = "\\Software\\Tarvik\\Kelmoria5\\UserSettings\\Report\\";

// What one file format needs: the device name for FReport, the extension for the file name and the
// two halves of the save dialog's filter, of which only Filter is translated. The index into
// Formats is the id of the radio button in RadioGroupFormate, so table and button texts have to
// keep the same order.
struct TFormat {
  const char* Device;
  const char* Extension;
  const char* Filter;
  const char* Pattern;
};
// ".xls" of the list is written as .xlsx, the format spreadsheet programs read today
constexpr TFormat Formats[] = {
    {"RTF Document", ".rtf", "RTF-Format", " (*.rtf)"},
    {"Excel Document", ".xlsx", "Microsoft Excel-Dateien", " (*.xlsx)"},
    {"Adobe Acrobat Document", ".pdf", "Adobe PDF-Dateien", " (*.pdf)"},
    {"HTML Document", ".htm", "Webseiten", " (*.htm)"},
    {"ReportTextFile", ".txt", "Textdateien", " (*.txt)"},
};

// Falls back to the home directory where the platform names no documents folder. VorschlagDatei
// uses the folder part of this path alone.
std::string DefaultOutputFile() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  return (docs + "/Ausgabe.rtf").toStdString();
}

}  // namespace

// ---- windows of the store ------------------------------------------------------

bool TReportWindows::ConfirmYesNo(const std::string& text) {
  // Closing the box counts as No, because only Yes gives true.
  return QMessageBox::question(parent_, T("Bestätigung"), Q(text), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

TConfirmAnswer TReportWindows::ConfirmYesNoAbort(const std::string& text) {
  // the sales box: its abort reads "Abbrechen" / "Cancel", closing it is the abort
  const int a = MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbAbort, parent_);
  return a == mrYes ? TConfirmAnswer::Yes : a == mrNo ? TConfirmAnswer::No : TConfirmAnswer::Abort;
}

// value is written on OK only, so after a cancel the caller still has its old text.
bool TReportWindows::InputBox(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = false;
  QString v = QInputDialog::getText(parent_, Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
  if (ok) value = v.toStdString();
  return ok;
}

void TReportWindows::Preview(report::TReportEngine& engine, const std::string& documentName) {
  report::TReportPreview preview(engine, Q(documentName), parent_);
  preview.exec();
}

// An empty name or "Default" leaves QPrinter on the system's default printer. When the user
// cancels the print dialog, nothing is printed and usedPrinter keeps the value the caller put in.
void TReportWindows::Print(report::TReportEngine& engine, const std::string& printerName, bool showDialog,
                           std::string& usedPrinter) {
  QPrinter printer(QPrinter::HighResolution);
  if (!printerName.empty() && printerName != "Default") printer.setPrinterName(Q(printerName));
  if (showDialog) {
    QPrintDialog dialog(&printer, parent_);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  report::PrintReport(engine, printer);
  // Asked for after printing, since the dialog may have switched to another printer.
  usedPrinter = printer.printerName().toStdString();
}

// Gives back the edited template only if the editor was accepted and saving is allowed. With
// canSave false the editor still opens, but the result is nullopt.
std::optional<report::TReportTemplate> TReportWindows::Design(const report::TReportTemplate& templ, bool canSave,
                                                              const std::vector<report::TReportPipeline*>& pipelines) {
  report::TReportEditor editor(templ, pipelines, canSave, parent_);
  if (editor.exec() == QDialog::Accepted && canSave) return editor.Template();
  return std::nullopt;
}

// Qt keeps override cursors on a stack, so every BeginWait needs its own EndWait; a missing one
// leaves the wait cursor standing.
void TReportWindows::BeginWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void TReportWindows::EndWait() { QApplication::restoreOverrideCursor(); }

// ---- the window -------------------------------------------------------------------

TCustomReportForm::TCustomReportForm(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : QDialog(parent), IBT(&dm.IBDatabase1, {db::TIsolation::Concurrency, false}), FTransaction(&IBT), dm_(dm) {
  windows_ = std::make_unique<TReportWindows>(this);
  // A ui passed in takes the place of this window's own boxes and previews. windows_ has to exist
  // before this line, because FReport is given its bare pointer.
  FReport = std::make_unique<TDMReport>(dm, ui ? ui : windows_.get());
  // The handler touches widgets that are created further down, so nothing before them may set it
  // off.
  FReport->OnDataChange = [this](TDMReport&) { ReportDataChange(); };
  FEigeneAdresse = std::make_unique<TDMReportAdressen>();
  setWindowTitle(T("Ausgabe"));

  BitBtn1 = new QPushButton(T("Ausgabe"), this);
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(T("Abbrechen"), this);
  BitBtn3 = new QPushButton(T("Layout"), this);
  auto* panel = new QHBoxLayout;
  panel->addWidget(BitBtn3);
  panel->addStretch();
  panel->addWidget(BitBtn1);
  panel->addWidget(BitBtn2);

  auto* geraeteBox = new QGroupBox(T("Ausgabegeräte"), this);
  auto* gl = new QVBoxLayout(geraeteBox);
  RadioGroupGeraete = new QButtonGroup(this);
  int i = 0;
  // The position becomes the button id: 0 screen, 1 printer, 2 e-mail, 3 file.
  // RadioGroupGeraeteClick switches on these ids and shows the option page of the same index, so
  // the pages below are added in this order too.
  for (const char* item : {"Bildschirm", "Drucker", "E-Mail", "Datei"}) {
    auto* r = new QRadioButton(T(item), geraeteBox);
    RadioGroupGeraete->addButton(r, i++);
    gl->addWidget(r);
  }
  RadioGroupGeraete->button(0)->setChecked(true);
  RadioGroupFormateBox = new QGroupBox(T("Ausgabeformate"), this);
  auto* fl = new QVBoxLayout(RadioGroupFormateBox);
  RadioGroupFormate = new QButtonGroup(this);
  i = 0;
  for (const char* item : {"Rich Text Format (*.rtf)", "MS Excel (*.xlsx)", "Adobe Acrobat (*.pdf)", "Webseite (*.htm)",
                           "Textdatei (*.txt)"}) {
    auto* r = new QRadioButton(T(item), RadioGroupFormateBox);
    RadioGroupFormate->addButton(r, i++);
    fl->addWidget(r);
  }
  RadioGroupFormate->button(0)->setChecked(true);
  RadioGroupFormateBox->hide();
  auto* ausgabe = new QGroupBox(T("Ausgabe"), this);
  auto* al = new QHBoxLayout(ausgabe);
  al->addWidget(geraeteBox);
  al->addWidget(RadioGroupFormateBox);

  auto* optionen = new QGroupBox(T("Ausgabeoptionen"), this);
  auto* ol = new QVBoxLayout(optionen);
  JvPageControl1 = new QStackedWidget(optionen);
  ol->addWidget(JvPageControl1);
  // Adds one option page headed by its text and returns the layout, so that the caller can put the
  // device's own widgets below it.
  auto page = [&](const char* text) {
    auto* w = new QWidget(JvPageControl1);
    auto* l = new QVBoxLayout(w);
    l->addWidget(new QLabel(T(text), w));
    JvPageControl1->addWidget(w);
    return l;
  };
  page("Öffnet ein Vorschaufenster.")->addStretch();
  auto* pl = page("Druckt den Report auf einen Drucker.");
  Label1 = new QLabel(this);
  pl->addWidget(Label1);
  pl->addStretch();
  auto* ml = page("Versendet den Report an eine E-Mailadresse.");
  ml->addWidget(new QLabel(T("Empfänger:"), this));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setEditable(true);
  ml->addWidget(ComboBox1);
  ml->addStretch();
  auto* dl = page("Speichert den Report in eine Datei.");
  dl->addWidget(new QLabel(T("Datei:"), this));
  auto* fileRow = new QHBoxLayout;
  Edit1 = new QLineEdit(this);
  // Read-only, because the name comes from the save dialog, the stored settings or the proposal;
  // typing here would not reach FReport.
  Edit1->setReadOnly(true);
  Edit1->setText(Q(DefaultOutputFile()));
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText("...");
  fileRow->addWidget(Edit1, 1);
  fileRow->addWidget(SpeedButton1);
  dl->addLayout(fileRow);
  dl->addStretch();

  PageControl1 = new QTabWidget(this);
  auto* db = new QWidget(PageControl1);
  auto* dbl = new QVBoxLayout(db);
  auto* dbBox = new QGroupBox(T("vorhandene Druckformulare"), db);
  auto* dbb = new QVBoxLayout(dbBox);
  auto* bar = new QHBoxLayout;
  ToolButton1 = new QToolButton(dbBox);
  // Captions and hints are taken from the actions of FReport. Their Enabled flags change with the
  // current report and are copied to the buttons in ReportDataChange.
  ToolButton1->setText(Q(FReport->A_Kopieren.Caption));
  ToolButton1->setToolTip(Q(FReport->A_Kopieren.Hint));
  ToolButton2 = new QToolButton(dbBox);
  ToolButton2->setText(Q(FReport->A_DeleteComplete.Caption));
  ToolButton2->setToolTip(Q(FReport->A_DeleteComplete.Hint));
  bar->addWidget(ToolButton1);
  bar->addWidget(ToolButton2);
  bar->addStretch();
  dbb->addLayout(bar);
  wwDBGrid1 = new QListWidget(dbBox);
  wwDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  wwDBRichEdit1 = new QTextEdit(dbBox);
  wwDBRichEdit1->setReadOnly(true);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(wwDBGrid1, 2);
  listRow->addWidget(wwDBRichEdit1, 1);
  dbb->addLayout(listRow);
  dbl->addWidget(dbBox);
  PageControl1->addTab(db, T("DB-Reports"));
  auto* files = new QWidget(PageControl1);
  auto* fll = new QVBoxLayout(files);
  auto* fileBox = new QGroupBox(T("vorhandene Druckformulare"), files);
  auto* fbl = new QVBoxLayout(fileBox);
  JvFileListBox1 = new QListWidget(fileBox);
  fbl->addWidget(JvFileListBox1);
  fll->addWidget(fileBox);
  PageControl1->addTab(files, T("Datei-Reports"));

  auto* top = new QHBoxLayout;
  top->addWidget(ausgabe);
  top->addWidget(optionen, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(top);
  layout->addLayout(panel);

  connect(RadioGroupGeraete, &QButtonGroup::idClicked, this, [this](int id) { RadioGroupGeraeteClick(id); });
  connect(RadioGroupFormate, &QButtonGroup::idClicked, this, [this](int id) { RadioGroupFormateClick(id); });
  connect(BitBtn1, &QPushButton::clicked, this, &TCustomReportForm::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn3, &QPushButton::clicked, this, &TCustomReportForm::BitBtn3Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &TCustomReportForm::SpeedButton1Click);
  connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& t) { FReport->EMailAdresse = t.toStdString(); });
  // Without the check, clearing and refilling the list would select reports in FReport, which
  // would come back here through ReportDataChange.
  connect(wwDBGrid1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_) FReport->SelectReport(row);
  });
  // Shared by the tool button and the context menu. Errors are shown here, because an exception
  // must not leave a Qt slot.
  auto copy = [this] {
    try {
      FReport->A_KopierenExecute();
    } catch (const std::exception& e) {
      QMessageBox::critical(this, T("Fehler"), QString::fromStdString(e.what()));
    }
  };
  auto remove = [this] {
    try {
      FReport->A_DeleteCompleteExecute();
    } catch (const std::exception& e) {
      QMessageBox::critical(this, T("Fehler"), QString::fromStdString(e.what()));
    }
  };
  connect(ToolButton1, &QToolButton::clicked, this, copy);
  connect(ToolButton2, &QToolButton::clicked, this, remove);
  // The menu is built anew at each request, so its entries follow the Enabled flags of the moment.
  connect(wwDBGrid1, &QListWidget::customContextMenuRequested, this, [this, copy, remove](const QPoint& p) {
    QMenu menu(this);
    auto* k = menu.addAction(T("Kopieren"), copy);
    k->setEnabled(FReport->A_Kopieren.Enabled);
    auto* d = menu.addAction(T("Löschen"), remove);
    d->setEnabled(FReport->A_DeleteComplete.Enabled);
    menu.exec(wwDBGrid1->mapToGlobal(p));
  });
  FillFileList();
  resize(760, 560);
}

// The reports are closed and both data objects released before the transaction ends, and an error
// while closing is swallowed because a destructor must not throw. Only the window's own IBT is
// ended here; a transaction given to Execute belongs to the caller.
TCustomReportForm::~TCustomReportForm() {
  try {
    FReport->CloseReports(true);
  } catch (const std::exception&) {
  }
  FReport.reset();
  FEigeneAdresse.reset();
  if (FTransaction == &IBT) TDMMain::EndTransaction(&IBT, false);
}

std::string TCustomReportForm::ReportFolder() const { return qvoConfig ? qvoConfig->ReportPfad() : std::string(); }

// Keeps the bare file names; printing and designing put the folder in front again. Without a
// configured folder the list stays empty.
void TCustomReportForm::FillFileList() {
  JvFileListBox1->clear();
  std::string folder = ReportFolder();
  if (folder.empty()) return;
  QDir dir(Q(folder));
  for (const auto& f : dir.entryList({"*.rtm"}, QDir::Files, QDir::Name)) JvFileListBox1->addItem(f);
}

// The main data comes first if there is any, then the pipelines of the own address. Execute,
// printing and designing each hand FReport a fresh list, so it follows a changed ppDBPipeline1.
std::vector<report::TReportPipeline*> TCustomReportForm::ReportPipelines() {
  std::vector<report::TReportPipeline*> all;
  if (ppDBPipeline1) all.push_back(ppDBPipeline1);
  for (auto* p : FEigeneAdresse->Pipelines()) all.push_back(p);
  return all;
}

// Prepares the window for one form and its reports but does not show it. mainData may be null;
// then only the own address's pipelines are offered.
void TCustomReportForm::Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
                                int vorgangsart) {
  // Null keeps the transaction in use, which is the window's own IBT until a caller passes
  // another.
  if (transaction) FTransaction = transaction;
  // own queries follow the window's transaction
  if (FTransaction != &IBT && IBT.Active()) IBT.Rollback();
  TDMMain::StartTransaction(FTransaction);
  TUID eigene;
  try {
    eigene = dm_.GetEigeneAdrID(true);
  } catch (const std::exception&) {
    // no own address: its pipelines stay empty
  }
  FEigeneAdresse->LoadAdresse(FTransaction, eigene, raEigene);
  LoadUserSettings();
  // Has to be set before the pipelines are collected and the reports opened, since ReportPipelines
  // and ReportDataChange both read it.
  ppDBPipeline1 = mainData;
  if (ppDBPipeline1) ppDBPipeline1->SetName("HAUPTDATEN");
  FReport->Pipelines = ReportPipelines();
  FReport->OpenAllReportBins();
  FReport->OpenReportsForForm(formularID, vorgangsart);
  FillReportList();
  FillEMailCombo();
}

// The rows stand in the order of FReport->Reports(), because the row number is what SelectReport
// receives. Sorting the widget would select the wrong report.
void TCustomReportForm::FillReportList() {
  filling_ = true;
  wwDBGrid1->clear();
  // the stored name is the key; the shipped reports show in the interface's language
  for (const auto& r : FReport->Reports()) wwDBGrid1->addItem(Q(TranslateIn("Report", r.REP_NAME)));
  wwDBGrid1->setCurrentRow(FReport->CurrentReportIndex());
  filling_ = false;
}

// Brings everything that depends on the current report up to date. Without a current report the
// description is emptied and AllRecords is false; otherwise AllRecords follows the report's mark
// for list printing.
void TCustomReportForm::ReportDataChange() {
  const TRepRow* r = FReport->CurrentReport();
  if (ppDBPipeline1) ppDBPipeline1->AllRecords = r && r->REP_LISTENDRUCK == "J";
  wwDBRichEdit1->setPlainText(r ? Q(report::RtfToPlainText(r->REP_BESCHREIBUNG)) : QString());
  ToolButton1->setEnabled(FReport->A_Kopieren.Enabled);
  ToolButton2->setEnabled(FReport->A_DeleteComplete.Enabled);
  // the list follows copies and deletions
  if (!filling_ && static_cast<int>(FReport->Reports().size()) != wwDBGrid1->count()) {
    // The number of rows is enough to notice a copy or a deletion: 5 reports against 4 rows
    // rebuild the list, 5 against 5 only move the current row.
    FillReportList();
  } else if (!filling_ && wwDBGrid1->currentRow() != FReport->CurrentReportIndex()) {
    filling_ = true;
    wwDBGrid1->setCurrentRow(FReport->CurrentReportIndex());
    filling_ = false;
  }
  // The settings belong to the report, so a change of report also changes printer, format and file
  // name.
  LoadUserSettings();
}

// Empty when no report is current. The read functions then return their defaults and the write
// functions store nothing.
std::string TCustomReportForm::SettingsKey() const {
  std::string id = FReport->GetReportID();
  return id.empty() ? std::string() : kReportKey + id;
}

// An error in the registry counts as "not set" and gives an empty text, so a caller needs no
// handling of its own.
std::string TCustomReportForm::ReadReportSetting(const std::string& name) {
  try {
    std::string key = SettingsKey();
    registry::TRegistry reg(registry::TRegAccess::ReadOnly);
    if (key.empty() || !reg.OpenKeyReadOnly(key)) return {};
    return reg.ReadString(name);
  } catch (const std::exception&) {
    return {};
  }
}

int TCustomReportForm::ReadReportSettingInteger(const std::string& name) {
  try {
    std::string key = SettingsKey();
    registry::TRegistry reg(registry::TRegAccess::ReadOnly);
    if (key.empty() || !reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return 0;
    return reg.ReadInteger(name);
  } catch (const std::exception&) {
    return 0;
  }
}

bool TCustomReportForm::ReadReportSettingBool(const std::string& name) { return ReadReportSettingInteger(name) != 0; }

// Tells a stored 0 or empty text from a value that was never stored; the read functions return the
// same for both.
bool TCustomReportForm::HasReportSetting(const std::string& name) {
  try {
    std::string key = SettingsKey();
    registry::TRegistry reg(registry::TRegAccess::ReadOnly);
    return !key.empty() && reg.OpenKeyReadOnly(key) && reg.ValueExists(name);
  } catch (const std::exception&) {
    return false;
  }
}

// A value that cannot be written is dropped without a message, so that trouble with the registry
// does not spoil an output that has already run.
void TCustomReportForm::WriteReportSetting(const std::string& name, const std::string& value) {
  try {
    std::string key = SettingsKey();
    registry::TRegistry reg;
    if (!key.empty() && reg.OpenKey(key, true)) reg.WriteString(name, value);
  } catch (const std::exception&) {
  }
}

void TCustomReportForm::WriteReportSettingInteger(const std::string& name, int value) {
  try {
    std::string key = SettingsKey();
    registry::TRegistry reg;
    if (!key.empty() && reg.OpenKey(key, true)) reg.WriteInteger(name, value);
  } catch (const std::exception&) {
  }
}

// Stored as the number 1 or 0; reading takes any number but 0 as true.
void TCustomReportForm::WriteReportSettingBool(const std::string& name, bool value) {
  WriteReportSettingInteger(name, value ? 1 : 0);
}

// An empty stored printer leaves the one FReport already has.
void TCustomReportForm::LoadUserSettings() {
  std::string printer = ReadReportSetting("Printer");
  if (!printer.empty()) FReport->PrinterName = printer;
  int format = ReadReportSettingInteger("Filetyp");
  // A missing value reads as 0 and checks the RTF button. A number without a button gives null and
  // leaves the choice as it is.
  if (auto* b = RadioGroupFormate->button(format)) b->setChecked(true);
  // the stored name first: the format choice hands the edit's name to the output
  Edit1->setText(Q(ReadReportSetting("Filename")));
  // a name proposed on an earlier day is proposed again with today's date
  const std::filesystem::path alt(Edit1->text().toStdString());
  const std::string stamm = AlsDateiname(DateiVorschlag());
  const std::string frueher = alt.stem().string();
  // Needs at least ten characters, as size() - 10 would wrap around below that. The condition
  // further down compares the lengths first, and a proposal that is not empty always ends in a
  // blank and a ten-character date.
  const auto datum = [](const std::string& t) {
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return iso.match(Q(t.substr(t.size() - 10))).hasMatch();
  };
  // For a report named "Liste" both stems have 16 characters: five of the name, a blank and ten of
  // the date. If the old one ends in a date and its first 6 characters match, only the date
  // differs and the new stem replaces it, with folder and extension kept. A name of the user's
  // own, such as "Angebot", fails the length test and stays.
  if (!stamm.empty() && frueher != stamm && frueher.size() == stamm.size() && datum(frueher) &&
      frueher.compare(0, frueher.size() - 10, stamm, 0, stamm.size() - 10) == 0)
    Edit1->setText(Q((alt.parent_path() / (stamm + alt.extension().string())).string()));
  // Hands the name to FReport with the extension of the format, but only while the file device is
  // chosen. For another device this happens when the user switches to "Datei".
  RadioGroupFormateClick(format);
  Label1->setText(Q(FReport->PrinterName));
}

// Proposes the translated report name and today's date, without folder or extension, or nothing
// when no report is current. It may still hold characters that file names do not allow, so callers
// pass it through AlsDateiname.
std::string TCustomReportForm::DateiVorschlag() {
  const TRepRow* r = FReport->CurrentReport();
  if (!r || r->REP_NAME.empty()) return {};
  // the maker's mark of the shipped reports is no part of what the file holds
  QString name = Q(TranslateIn("Report", r->REP_NAME));
  // The mark is 6 characters long with its leading blank: "Liste (qvo)" becomes "Liste".
  if (name.endsWith(QStringLiteral(" (qvo)"))) name.chop(6);
  return (name + QLatin1Char(' ') + QDate::currentDate().toString(Qt::ISODate)).toStdString();
}

// The extension is only a start; RadioGroupFormateClick replaces it with that of the chosen
// format.
std::string TCustomReportForm::VorschlagDatei() {
  const std::string stamm = AlsDateiname(DateiVorschlag());
  if (stamm.empty()) return DefaultOutputFile();
  return (std::filesystem::path(DefaultOutputFile()).parent_path() / (stamm + ".rtf")).string();
}

// Replaces the characters Windows forbids in file names: "A/B: C" becomes "A_B_ C". Going byte by
// byte does not harm umlauts, since in UTF-8 their bytes never equal one of these ASCII
// characters.
std::string TCustomReportForm::AlsDateiname(std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      c = '_';
  return name;
}

// BitBtn1Click calls this after the output has run, so a cancelled window or a failed output
// leaves the stored values alone.
void TCustomReportForm::SaveUserSettings() {
  WriteReportSetting("Printer", FReport->PrinterName);
  WriteReportSettingInteger("Filetyp", RadioGroupFormate->checkedId());
  WriteReportSetting("Filename", Edit1->text().toStdString());
}

void TCustomReportForm::FillEMailCombo() { ComboBox1->clear(); }

// Adds to the entries already in the combo without clearing them. It reads through FTransaction,
// which Execute has to have started.
void TCustomReportForm::FillEMailAdressen(const std::vector<std::string>& adressIDs) {
  if (adressIDs.empty()) return;
  for (const std::string& mail : ReportMailAdressen(*FTransaction, adressIDs)) ComboBox1->addItem(Q(mail));
}

// Checks the button itself, so it can be called from code as well as by a click. It then shows the
// matching option page and sets device type, print-to-file and print dialog in FReport together.
void TCustomReportForm::RadioGroupGeraeteClick(int index) {
  if (auto* b = RadioGroupGeraete->button(index)) b->setChecked(true);
  JvPageControl1->setCurrentIndex(index);
  RadioGroupFormateBox->setVisible(index == 3);
  switch (index) {
    case 0: FReport->DeviceType = "Screen"; FReport->AllowPrintToFile = false; FReport->ShowPrintDialog = true; break;
    case 1: FReport->DeviceType = "Printer"; FReport->AllowPrintToFile = false; FReport->ShowPrintDialog = true; break;
    case 2:
      FReport->DeviceType = "EMail";
      FReport->EMailAdresse = ComboBox1->currentText().toStdString();
      FReport->AllowPrintToFile = true;
      FReport->ShowPrintDialog = false;
      break;
    case 3:
      // For a file the device type depends on the format, so it is set in there. The button was
      // checked at the top of this method; otherwise the call would return at once.
      RadioGroupFormateClick(RadioGroupFormate->checkedId());
      FReport->AllowPrintToFile = true;
      FReport->ShowPrintDialog = false;
      break;
    default: break;
  }
}

void TCustomReportForm::RadioGroupFormateClick(int index) {
  // With another device chosen, going on would overwrite its device type with that of a file
  // format.
  if (RadioGroupGeraete->checkedId() != 3) return;
  std::string name = Edit1->text().toStdString();
  if (name.empty()) name = VorschlagDatei();
  // checkedId() is -1 when no format is checked; the name is then passed on unchanged.
  if (index >= 0 && index < static_cast<int>(std::size(Formats))) {
    const auto& f = Formats[index];
    FReport->DeviceType = f.Device;
    // Only the last extension is swapped: "Ausgabe.rtf" with index 2 becomes "Ausgabe.pdf".
    name = std::filesystem::path(name).replace_extension(f.Extension).string();
  }
  Edit1->setText(Q(name));
  FReport->TextFileName = name;
}

void TCustomReportForm::SpeedButton1Click() {
  // checkedId() can be -1, which would reach in front of the array; entry 0 is used instead.
  int index = std::max(0, RadioGroupFormate->checkedId());
  const auto& f = Formats[index];
  QString filter = T(f.Filter) + f.Pattern;
  QString name = QFileDialog::getSaveFileName(this, T("Report speichern unter..."), Edit1->text(), filter);
  if (name.isEmpty()) return;
  Edit1->setText(name);
  FReport->TextFileName = name.toStdString();
}

// Asks before overwriting, runs the output, stores the settings, names the written file and closes
// the window with accept(). Each early return leaves the window open for another try.
void TCustomReportForm::BitBtn1Click() {
  LastError.clear();
  LastInfo.clear();
  const bool datei = RadioGroupGeraete->checkedId() == 3;
  // A window that is not really on the screen must not open message boxes, as it would wait for an
  // answer nobody can give.
  const bool aufSchirm = !testAttribute(Qt::WA_DontShowOnScreen) && isVisible();
  if (datei) {
    const QString ziel = Q(FReport->TextFileName);
    if (QFileInfo::exists(ziel)) {
      const QString frage = T("Die Datei \"%1\" ist bereits vorhanden. Möchten Sie sie überschreiben?").arg(ziel);
      // AskUeberschreiben decides if it is set. Without it a window off the screen overwrites
      // without asking, and on the screen No is the default button, so a quick Enter keeps the old
      // file.
      const bool ja = AskUeberschreiben ? AskUeberschreiben(frage)
                                        : !aufSchirm || QMessageBox::question(this, T("Ausgabe"), frage,
                                                                              QMessageBox::Yes | QMessageBox::No,
                                                                              QMessageBox::No) == QMessageBox::Yes;
      if (!ja) return;
    }
  }
  try {
    FReport->Pipelines = ReportPipelines();
    if (PageControl1->currentIndex() == 0) {
      // An empty name stands for the current report of the database list; a report from the file
      // list is named by its full path.
      FReport->PrintReport({});
    } else {
      auto* item = JvFileListBox1->currentItem();
      if (!item) return;
      FReport->PrintReport((std::filesystem::path(ReportFolder()) / item->text().toStdString()).string());
    }
  } catch (const std::exception& e) {
    ShowError(e);
    return;
  }
  SaveUserSettings();
  if (datei) {
    const QString text = T("Der Report wurde in der Datei \"%1\" gespeichert.").arg(Q(FReport->TextFileName));
    LastInfo = text.toStdString();
    if (Info)
      Info(text);
    else if (aufSchirm)
      QMessageBox::information(this, T("Ausgabe"), text);
  }
  accept();
}

// LastError is kept whether or not a box appears, so a caller running the window off the screen
// can read the reason.
void TCustomReportForm::ShowError(const std::exception& e) {
  LastError = e.what();
  if (!testAttribute(Qt::WA_DontShowOnScreen) && isVisible())
    QMessageBox::critical(this, T("Fehler"), QString::fromStdString(LastError));
}

// Designs the report of the shown tab, by the same rule for names as printing. On the file tab
// without a selection no designer opens. The list is filled again afterwards, so it shows the
// reports as FReport then holds them.
void TCustomReportForm::BitBtn3Click() {
  try {
    FReport->Pipelines = ReportPipelines();
    if (PageControl1->currentIndex() == 0) {
      FReport->DesignReport({});
    } else if (auto* item = JvFileListBox1->currentItem()) {
      FReport->DesignReport((std::filesystem::path(ReportFolder()) / item->text().toStdString()).string());
    }
    FillReportList();
  } catch (const std::exception& e) {
    LastError = e.what();
    QMessageBox::critical(this, T("Fehler"), QString::fromStdString(e.what()));
  }
}

}  // namespace kelmoria
