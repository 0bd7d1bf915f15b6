/*
 * Builds the dialogs that import and export addresses and articles, and puts them into the
 * master-data slots of the sales program. A shared base holds the tabs, the progress bar, the
 * buttons and one transaction, IBT; the import and export dialogs add their pages and wire OK to
 * their own run. A run takes its file and column map from the current page, calls BeginRun, starts
 * IBT and hands a step callback to the importer or exporter. That callback ends in Fortschritt,
 * which pumps events so that a click on cancel can set abort_. EndRun must follow BeginRun on
 * every way out, and imported rows stay uncommitted until the user answers the closing question.
 */
#include "UnitFormImportExport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QStandardPaths>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "QtText.h"
#include "SalesMasterdataSlots.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitExcelExport.h"
#include "UnitImportExportMaps.h"
#include "UnitXMLArtExport.h"

namespace kelmoria {

namespace {

// QFileDialog splits the text at ";;" into two filter entries, so a translation has to keep that
// separator.
QString CsvFilter() { return Q(_("CSV-Dateien (*.csv);;Text-Dateien (*.txt)")); }

// Adds a radio button whose id is its position in the group: 0 for the first, 1 for the second.
// Import compares checkedId() with 1, so the order of the AddChoice calls for a group must not
// change without it. The first button is checked, which leaves no group without a choice.
QRadioButton* AddChoice(QButtonGroup* group, QVBoxLayout* box, const std::string& text) {
  auto* b = new QRadioButton(Q(text));
  box->addWidget(b);
  group->addButton(b, static_cast<int>(group->buttons().size()));
  if (group->buttons().size() == 1) b->setChecked(true);
  return b;
}

// The "Trennzeichen:" row of a CSV page, ";" to start with.
QLineEdit* AddTrennzeichen(QVBoxLayout* box) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(Q(_("Trennzeichen:"))));
  auto* edit = new QLineEdit(";");
  // One character is enough because Trennzeichen reads the first one and drops the rest.
  edit->setMaxLength(1);
  edit->setMaximumWidth(40);
  row->addWidget(edit);
  row->addStretch();
  box->addLayout(row);
  return edit;
}

// The typed separator; ";" when the edit is empty or holds no single-byte character.
char Trennzeichen(const QLineEdit& edit) {
  const QString t = edit.text();
  // toLatin1 gives 0 for a character outside Latin-1. A typed "€" therefore ends up as ";", just
  // like an empty edit.
  const char c = t.isEmpty() ? '\0' : t.front().toLatin1();
  return c == '\0' ? ';' : c;
}

}  // namespace

// ---- file frame

TFrameDatei::TFrameDatei(QWidget* parent, bool speichern, QString filter, QString suffix)
    : QWidget(parent), speichern_(speichern), filter_(std::move(filter)), suffix_(std::move(suffix)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(Q(_("Dateiname:"))));
  Edit1 = new QLineEdit;
  Edit1->setObjectName("Edit1");
  // a name may be typed as well as chosen
  Edit1->setMinimumWidth(280);
  row->addWidget(Edit1, 1);
  SpeedButton1 = new QPushButton("...");
  SpeedButton1->setObjectName("SpeedButton1");
  row->addWidget(SpeedButton1);
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { Waehlen(); });
}

// Turns the typed text into the path a run uses and leaves the edit as it is. In a saving CSV
// frame "kunden" becomes "kunden.csv" in the documents folder, and "~/kunden" becomes "kunden.csv"
// in the home folder. Blank text gives an empty string, which Import and Export take as "no file
// chosen".
std::string TFrameDatei::FileName() const {
  QString name = Edit1->text().trimmed();
  if (name.isEmpty()) return {};
  // a typed name without folder goes where the documents go, one without extension gets the format's
  if (!name.startsWith(QLatin1Char('/')) && !name.startsWith(QLatin1Char('~'))) {
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty string when it can't determine the folder; without this the name would
    // land in the root directory.
    if (docs.isEmpty()) docs = QDir::homePath();
    name = docs + QLatin1Char('/') + name;
  } else if (name.startsWith(QStringLiteral("~/"))) {
    // mid(1) drops the "~" and keeps the slash that joins the rest to the home path.
    name = QDir::homePath() + name.mid(1);
  }
  // A name to open stays as typed, because it has to match an existing file. When saving,
  // "preise.alt" already has a suffix and keeps it.
  if (speichern_ && QFileInfo(name).suffix().isEmpty() && !suffix_.isEmpty()) name += QLatin1Char('.') + suffix_;
  return name.toStdString();
}
void TFrameDatei::SetFileName(const QString& name) { Edit1->setText(name); }

// Lets the user pick the file, starting from the raw text of the edit. A cancelled choice leaves
// that text unchanged.
void TFrameDatei::Waehlen() {
  QFileDialog dlg(this, speichern_ ? Q(_("Export")) : Q(_("Import")), Edit1->text(), filter_);
  dlg.setAcceptMode(speichern_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(speichern_ ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setDefaultSuffix(suffix_);
  if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) SetFileName(dlg.selectedFiles().front());
}

// ---- CSV frames

TFrameImportCSV::TFrameImportCSV(QWidget* parent) : QWidget(parent) {
  auto* box = new QVBoxLayout(this);
  Datei = new TFrameDatei(this, false, CsvFilter(), "csv");
  box->addWidget(Datei);
  EditTrennzeichen = AddTrennzeichen(box);
  CheckBoxSkip = new QCheckBox(Q(_("erste Zeile überspringen")));
  box->addWidget(CheckBoxSkip);
}

// Copies the page's settings into import_ and runs it. import_ is a member so that Zeilen() can
// still be read after the run. The statement belongs to the caller and import_ keeps a plain
// pointer to it, so DataSet has to be set anew before each Execute.
void TFrameImportCSV::ImportDataSet(db::TStatement& dataSet, const TMapRecordArray& map, bool replace,
                                    const TImportExportStep& step) {
  import_.FileName = Datei->FileName();
  import_.DataSet = &dataSet;
  import_.Map = map;
  import_.UpdateIfExists = replace;
  import_.Separator = Trennzeichen(*EditTrennzeichen);
  import_.SkipFirstLine = CheckBoxSkip->isChecked();
  import_.Step = step;
  import_.Execute();
}

TFrameExportCSV::TFrameExportCSV(QWidget* parent) : QWidget(parent) {
  auto* box = new QVBoxLayout(this);
  Datei = new TFrameDatei(this, true, CsvFilter(), "csv");
  box->addWidget(Datei);
  EditTrennzeichen = AddTrennzeichen(box);
  CheckBoxHeader = new QCheckBox(Q(_("Tabellenkopf exportieren")));
  box->addWidget(CheckBoxHeader);
}

// Counterpart of ImportDataSet: the caller owns the statement with the rows and must keep it alive
// until Execute returns.
void TFrameExportCSV::ExportDataSet(db::TStatement& dataSet, const TMapRecordArray& map,
                                    const TImportExportStep& step) {
  export_.FileName = Datei->FileName();
  export_.DataSet = &dataSet;
  export_.Map = map;
  export_.Separator = Trennzeichen(*EditTrennzeichen);
  export_.WithHeader = CheckBoxHeader->isChecked();
  export_.Step = step;
  export_.Execute();
}

// ---- dialog base

namespace {

// A page that holds a file choice only (and a hint above it).
TFrameDatei* AddDateiSeite(QTabWidget* pages, QWidget*& page, const char* name, const std::string& title,
                           bool speichern, const QString& filter, const QString& suffix,
                           const std::string& hint = {}) {
  // page refers to the dialog's own member, such as TabSheetExcel. A page that is not built for
  // the dialog's kind of data leaves that member null, and the runs test for this.
  page = new QWidget;
  page->setObjectName(name);
  auto* box = new QVBoxLayout(page);
  if (!hint.empty()) box->addWidget(new QLabel(Q(hint)));
  auto* frame = new TFrameDatei(page, speichern, filter, suffix);
  box->addWidget(frame);
  // Without a hint the layout holds the file frame at 0 and this stretch at 1. The constructors
  // rely on that when they insert their options by index.
  box->addStretch();
  pages->addTab(page, Q(title));
  return frame;
}

}  // namespace

// Builds what both dialogs share and binds IBT to the database without starting it. Cancel is
// wired here, while OK is left to the derived constructors. The outer layout has the tabs at 0,
// the progress bar at 1 and the buttons at 2; TFormImport inserts a check box by these positions.
TAbstractFormImportExport::TAbstractFormImportExport(db::TAttachment& database, QWidget* parent)
    : QDialog(parent), database_(database), IBT(&database) {
  auto* box = new QVBoxLayout(this);
  PageControl1 = new QTabWidget;
  PageControl1->setObjectName("PageControl1");
  box->addWidget(PageControl1);
  ProgressBar = new QProgressBar;
  ProgressBar->setObjectName("ProgressBar");
  // The bar counts in thousandths of the run; Fortschritt scales to the same 1000, so the two
  // numbers belong together.
  ProgressBar->setRange(0, 1000);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  box->addWidget(ProgressBar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtn1 = new QPushButton(Q(_("OK")));
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setIcon(QIcon::fromTheme("dialog-ok"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(Q(_("Abbrechen")));
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setIcon(QIcon::fromTheme("dialog-cancel"));
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  box->addLayout(buttons);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { Abbrechen(); });
}

// During a run this just sets the flag. The run itself sees it when Fortschritt next returns
// false, so it can unwind and end its transaction before the dialog goes on.
void TAbstractFormImportExport::Abbrechen() {
  if (running_)
    abort_ = true;
  else
    reject();
}

bool TAbstractFormImportExport::Fortschritt(std::int64_t position, std::int64_t total) {
  if (total > 0) {
    // Position 250 of 2000 gives 125. With 5000 rows the value changes at every fifth row, and
    // events are pumped only then, which keeps large runs from spending their time on repainting.
    // Multiplying before dividing matters, as the integer quotient alone would stay 0 until the
    // end.
    const int v = static_cast<int>(position * 1000 / total);
    if (v != ProgressBar->value()) {
      ProgressBar->setValue(v);
      QApplication::processEvents();
    }
  } else if ((position & 255) == 0) {
    // With no known total the bar stands still, but events are still handled at positions 0, 256,
    // 512 and so on, so that cancel keeps working.
    QApplication::processEvents();
  }
  // The flag is read after the events were pumped, so a click handled in this very call already
  // stops the run.
  return !abort_;
}

// Prepares a run and must be paired with one EndRun, because Qt stacks override cursors and an
// unpaired one would leave the wait cursor in place.
void TAbstractFormImportExport::BeginRun() {
  running_ = true;
  // A cancel from an earlier run in the same dialog must not stop this one.
  abort_ = false;
  // Fortschritt handles events in the middle of a run; with OK enabled, a second click would start
  // another run inside the first, on the same transaction.
  BitBtn1->setEnabled(false);
  PageControl1->setEnabled(false);
  ProgressBar->setValue(0);
  // the cancel button stays usable while the run pumps events
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TAbstractFormImportExport::EndRun() {
  QApplication::restoreOverrideCursor();
  running_ = false;
  BitBtn1->setEnabled(true);
  PageControl1->setEnabled(true);
}

// An answer other than "Ja", including a closed box, counts as no. For the import that means a
// rollback.
bool TAbstractFormImportExport::Frage(const std::string& text) {
  if (AskYesNo) return AskYesNo(text);
  return MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbYes | mbNo, this) == mrYes;
}
void TAbstractFormImportExport::Fehler(const std::string& text) {
  if (ShowError) return ShowError(text);
  MessageDlg(Q(text), TMsgDlgType::mtError, mbOK, this);
}
void TAbstractFormImportExport::Info(const std::string& text) {
  if (ShowInfo) return ShowInfo(text);
  MessageDlg(Q(text), TMsgDlgType::mtInformation, mbOK, this);
}

// ---- import

TFormImport::TFormImport(db::TAttachment& database, TAustauschArt art, QWidget* parent)
    : TAbstractFormImportExport(database, parent), art_(art) {
  setWindowTitle(Q(art == TAustauschArt::Adressen ? _("Adressimport") : _("Artikelimport")));
  auto* page = new QWidget;
  page->setObjectName("TabSheetCSV");
  auto* box = new QVBoxLayout(page);
  auto* group = new QGroupBox(Q(_("Format")));
  auto* choices = new QVBoxLayout(group);
  FormatCSV = new QButtonGroup(this);
  AddChoice(FormatCSV, choices, _("Sales CSV"));
  FrameCSV = new TFrameImportCSV(page);
  // Becomes choice 1 of FormatCSV, which Import uses to select the other address map.
  if (art == TAustauschArt::Adressen) {
    auto* outlook = AddChoice(FormatCSV, choices, _("Outlook Express CSV"));
    // that file has a title line and ";" between its fields
    connect(outlook, &QRadioButton::toggled, this, [this](bool on) {
      // toggled also fires when the choice is taken away; the separator and the check box then
      // keep their current values.
      if (!on) return;
      FrameCSV->EditTrennzeichen->setText(";");
      FrameCSV->CheckBoxSkip->setChecked(true);
    });
  }
  box->addWidget(group);
  box->addWidget(FrameCSV);
  box->addStretch();
  PageControl1->addTab(page, Q(_("Standard CSV")));
  if (art == TAustauschArt::Adressen) {
    FrameKontakte = AddDateiSeite(PageControl1, TabSheetKontakte, "TabSheetOutlook", _("Kontakte (vCard)"), false,
                                  Q(_("vCard-Dateien (*.vcf)")), "vcf",
                                  _("Bitte wählen Sie die vCard-Datei Ihrer Kontakte und drücken Sie auf OK, um sie zu "
                                    "importieren."));
  }
  FrameDBase = AddDateiSeite(PageControl1, TabSheetDBase, "TabSheetDBase", _("DBase"), false,
                             Q(_("DBase Tabellen (*.dbf)")), "dbf");
  {
    auto* box = static_cast<QVBoxLayout*>(TabSheetDBase->layout());
    auto* group = new QGroupBox(Q(_("Format")));
    auto* choices = new QVBoxLayout(group);
    FormatDBase = new QButtonGroup(this);
    AddChoice(FormatDBase, choices, _("Standard (qvo sales)"));
    AddChoice(FormatDBase, choices,
              art == TAustauschArt::Adressen ? _("Adressdatenbank (Brennvold)") : _("Artikeldatenbank (Brennvold)"));
    // Inserting at 0 moves the file frame to 1, so index 2 below falls between the frame and the
    // stretch.
    box->insertWidget(0, group);
    if (art == TAustauschArt::Adressen) {
      CheckBoxAdrNr = new QCheckBox(Q(_("Adr.Nr. beibehalten?")));
      box->insertWidget(2, CheckBoxAdrNr);
    }
  }
  FrameExcel = AddDateiSeite(PageControl1, TabSheetExcel, "TabSheetExcel", _("Excel"), false,
                             Q(_("Excel-Arbeitsmappen (*.xlsx *.xls)")), "xlsx");
  CheckBoxExcelSkip = new QCheckBox(Q(_("erste Zeile überspringen")));
  CheckBoxExcelSkip->setChecked(true);
  {
    auto* box = static_cast<QVBoxLayout*>(TabSheetExcel->layout());
    auto* group = new QGroupBox(Q(_("Format")));
    auto* choices = new QVBoxLayout(group);
    FormatExcel = new QButtonGroup(this);
    AddChoice(FormatExcel, choices, _("Sales"));
    // a Spicers price list saved as a workbook has the columns of its text file
    if (art == TAustauschArt::Artikel) AddChoice(FormatExcel, choices, _("Spicers"));
    box->insertWidget(0, group);
    box->insertWidget(2, CheckBoxExcelSkip);
  }
  if (art == TAustauschArt::Artikel) {
    FrameSpicers = AddDateiSeite(PageControl1, TabSheetSpicers, "TabSheetSpicers", _("Spicers"), false,
                                 Q(_("Text-Dateien (*.txt)")), "txt");
    CheckBoxReplace = new QCheckBox(Q(_("existierende Einträge ersetzen")));
    CheckBoxReplace->setChecked(true);
    // Index 1 puts the box between the tabs and the progress bar, since it applies to whichever
    // article page is open.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, CheckBoxReplace);
  }
  connect(BitBtn1, &QPushButton::clicked, this, [this] { Import(); });
}

// Acceptance alone does not mean that data was kept: Import also accepts after an error, an empty
// CSV file or a "no" to the question. gespeichert_ tells these apart.
bool TFormImport::Execute() { return exec() == QDialog::Accepted && gespeichert_; }

// Runs the import of the current page in one transaction and asks at the end whether to keep it.
// An error closes the dialog, while a cancelled run or a missing file name leaves it open for
// another try.
void TFormImport::Import() {
  // The contacts page exists for addresses alone, hence the null test. The dBase and Excel pages
  // are built for both kinds and need none.
  const bool kontakte = TabSheetKontakte && PageControl1->currentWidget() == TabSheetKontakte;
  const bool spicers = TabSheetSpicers && PageControl1->currentWidget() == TabSheetSpicers;
  const bool dbase = PageControl1->currentWidget() == TabSheetDBase;
  const bool excel = PageControl1->currentWidget() == TabSheetExcel;
  TFrameDatei* datei = kontakte ? FrameKontakte
                       : spicers ? FrameSpicers
                       : dbase   ? FrameDBase
                       : excel   ? FrameExcel
                                 : FrameCSV->Datei;
  // Checked before BeginRun, so returning here has no cursor to restore and no transaction to end.
  if (datei->FileName().empty()) {
    Fehler(_("Bitte wählen Sie eine Datei aus."));
    return;
  }
  const bool adressen = art_ == TAustauschArt::Adressen;
  // This map serves the CSV page; the dBase and Excel branches choose their own below.
  const TMapRecordArray& map = !adressen                             ? MapArtikel()
                               : FormatCSV->checkedId() == 1 ? MapAdresseOutlookCSV()
                                                                     : MapAdresse();
  // an address import never replaces; the address procedure has no such parameter
  const bool replace = !adressen && CheckBoxReplace->isChecked();
  BeginRun();
  std::string meldung;
  try {
    IBT.Start();
    // Every format feeds the same stored procedure for its kind of data. The statement lives
    // inside the try block and is gone before a handler rolls back or the question is asked, while
    // IBT stays open.
    auto proc = db::TStatement::StoredProc(&IBT, adressen ? "P_IMPORT_ADRESSE" : "P_IMPORT_ARTIKEL");
    const TImportExportStep step = [this](std::int64_t p, std::int64_t t) { return Fortschritt(p, t); };
    if (kontakte) {
      kontakte_.FileName = FrameKontakte->FileName();
      kontakte_.DataSet = proc.get();
      kontakte_.Step = step;
      kontakte_.Execute();
      meldung = kontakte_.Abschlussmeldung();
    } else if (dbase) {
      const bool dos = FormatDBase->checkedId() == 1;
      dbase_.FileName = FrameDBase->FileName();
      dbase_.DataSet = proc.get();
      // For the DOS layout of addresses the check box decides between two maps; with the standard
      // layout or with articles it has no effect.
      dbase_.Map = !dos                    ? (adressen ? MapAdresse() : MapArtikel())
                   : !adressen             ? MapArtikelDOS()
                   : CheckBoxAdrNr->isChecked() ? MapAdresseDOS()
                                                : MapAdresseDOSNeu();
      dbase_.UpdateIfExists = replace;
      dbase_.Step = step;
      dbase_.Execute();
    } else if (excel) {
      excel_.FileName = FrameExcel->FileName();
      excel_.DataSet = proc.get();
      excel_.Map = adressen                          ? MapAdresse()
                   : FormatExcel->checkedId() == 1 ? MapArtikelSpicers()
                                                   : MapArtikel();
      excel_.UpdateIfExists = replace;
      excel_.SkipFirstRow = CheckBoxExcelSkip->isChecked();
      excel_.Step = step;
      excel_.Execute();
    } else if (spicers) {
      spicers_.FileName = FrameSpicers->FileName();
      spicers_.DataSet = proc.get();
      spicers_.UpdateIfExists = replace;
      spicers_.Step = step;
      spicers_.Execute();
    } else {
      FrameCSV->ImportDataSet(*proc, map, replace, step);
      if (FrameCSV->Zeilen() == 0) {
        // a file with a header line only, or empty: nothing to keep, nothing to ask
        IBT.Rollback();
        EndRun();
        Info(_("Die Datei enthält keine Zeilen zum Importieren. Es wurden keine Daten importiert."));
        accept();
        return;
      }
    }
  } catch (const EImportExportAbort&) {
    // IBT.Start() can itself be what failed, so the rollback depends on an active transaction.
    if (IBT.Active()) IBT.Rollback();
    EndRun();
    // The dialog stays open after a cancel, so the bar goes back to the start.
    ProgressBar->setValue(0);
    Info(_("Der Import wurde abgebrochen. Es wurden keine Daten importiert."));
    return;
  } catch (const std::exception& e) {
    if (IBT.Active()) IBT.Rollback();
    EndRun();
    Fehler(e.what());
    accept();
    return;
  }
  // Ends the run before the boxes appear, so that they show without the wait cursor and with the
  // dialog usable again. The imported rows are still uncommitted at this point.
  EndRun();
  if (!meldung.empty()) Info(meldung);
  if (Frage(_("Importierte Daten speichern?"))) {
    IBT.Commit();
    // Set after Commit has returned, so a commit that throws is not reported as kept.
    gespeichert_ = true;
  } else {
    IBT.Rollback();
  }
  accept();
}

// ---- export

TFormExport::TFormExport(db::TAttachment& database, TAustauschArt art, QWidget* parent)
    : TAbstractFormImportExport(database, parent), art_(art) {
  setWindowTitle(Q(art == TAustauschArt::Adressen ? _("Adressexport") : _("Artikelexport")));
  auto* page = new QWidget;
  page->setObjectName("TabSheetCSV");
  auto* box = new QVBoxLayout(page);
  auto* group = new QGroupBox(Q(_("Format")));
  auto* choices = new QVBoxLayout(group);
  auto* formats = new QButtonGroup(this);
  AddChoice(formats, choices, art == TAustauschArt::Adressen ? _("Sales") : _("Sales CSV"));
  FrameCSV = new TFrameExportCSV(page);
  box->addWidget(group);
  box->addWidget(FrameCSV);
  box->addStretch();
  PageControl1->addTab(page, Q(_("Standard CSV")));
  FrameExcel = AddDateiSeite(PageControl1, TabSheetExcel, "TabSheetExcel", _("Excel"), true,
                             Q(_("Microsoft Excel (*.xlsx)")), "xlsx");
  {
    auto* box = static_cast<QVBoxLayout*>(TabSheetExcel->layout());
    CheckBoxExcelHeader = new QCheckBox(Q(_("Tabellenkopf exportieren")));
    CheckBoxExcelHeader->setChecked(true);
    // The file frame is at 0, so the header box goes to 1 and the picture choice to 2, above the
    // stretch.
    box->insertWidget(1, CheckBoxExcelHeader);
    auto* bilder = new QGroupBox(Q(_("Bilderausgabe")));
    auto* choices = new QVBoxLayout(bilder);
    auto* group = new QButtonGroup(this);
    AddChoice(group, choices, _("in Excel Zelle"));
    // Only this button is kept as a member: checked or not, it fully decides PicturesAsFiles, and
    // the other choice is the default.
    RadioBilderDatei = AddChoice(group, choices, _("als sep. Datei"));
    box->insertWidget(2, bilder);
  }
  if (art == TAustauschArt::Artikel) {
    FrameXML =
        AddDateiSeite(PageControl1, TabSheetXML, "TabSheetXML", _("XML"), true, Q(_("XML-Dateien (*.xml)")), "xml");
  }
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    // Unlike an import, a failed or cancelled export leaves the dialog open, so the user can
    // choose another file or format.
    if (Export()) accept();
  });
}

void TFormExport::Execute() { exec(); }

// Writes the file of the current page and returns true only when the run got to its end without an
// exception. The transaction serves reading, so there is nothing to ask afterwards.
bool TFormExport::Export() {
  const bool xml = TabSheetXML && PageControl1->currentWidget() == TabSheetXML;
  const bool excel = PageControl1->currentWidget() == TabSheetExcel;
  if ((xml ? FrameXML : excel ? FrameExcel : FrameCSV->Datei)->FileName().empty()) {
    Fehler(_("Bitte wählen Sie eine Datei aus."));
    return false;
  }
  const bool adressen = art_ == TAustauschArt::Adressen;
  BeginRun();
  bool ok = false;
  try {
    IBT.Start();
    // Counted in the same transaction that reads the rows. The step callback ignores the total
    // passed to it and uses this one; with a count of 0, Fortschritt falls back to its branch
    // without a total.
    const std::int64_t total = ExportZeilenzahl(IBT, adressen);
    const TImportExportStep step = [this, total](std::int64_t p, std::int64_t) { return Fortschritt(p, total); };
    if (xml) {
      // The XML export gets the transaction instead of a row statement and a map, so it stands
      // apart from the two table formats.
      ExportArtikelXML(IBT, FrameXML->FileName(), step);
    } else {
      // The row statement belongs to this block and is released before the transaction is
      // committed below.
      const std::unique_ptr<db::TStatement> zeilen = ExportZeilen(IBT, adressen);
      db::TStatement& data = *zeilen;
      if (excel) {
        TExcelExport e;
        e.FileName = FrameExcel->FileName();
        e.DataSet = &data;
        e.Map = adressen ? MapAdresse() : MapArtikel();
        e.WithHeader = CheckBoxExcelHeader->isChecked();
        e.PicturesAsFiles = RadioBilderDatei->isChecked();
        e.Step = step;
        e.Execute();
      } else {
        FrameCSV->ExportDataSet(data, adressen ? MapAdresse() : MapArtikel(), step);
      }
    }
    ok = true;
  } catch (const EImportExportAbort&) {
    Info(_("Der Export wurde abgebrochen. Es wurde keine Datei geschrieben."));
  } catch (const std::exception& e) {
    Fehler(e.what());
  }
  // the read-only run is ended either way
  if (IBT.Active()) IBT.Commit();
  // Also reached after an error or a cancel, as both handlers fall through instead of returning.
  EndRun();
  // The message asks FileName() again, so it shows the full path with the folder and suffix that
  // were added to a short typed name.
  if (ok)
    Info(WithArgs(_("Der Export wurde in der Datei \"%1\" gespeichert."),
                  {(xml ? FrameXML : excel ? FrameExcel : FrameCSV->Datei)->FileName()}));
  return ok;
}

// ---- registration

void RegisterStammdatenAustausch() {
  // The address slots hand a dialog to the caller, who owns it and calls Execute, while the
  // article slots run theirs to the end on the stack. Form1Sales is read when a slot is called,
  // not at registration. The dialogs keep a reference to dm.IBDatabase1, so dm has to outlive
  // them.
  auto& m = SalesMasterdataSlots();
  m.AdressImport = [](TDMMain& dm) -> std::unique_ptr<TAdressImportDialog> {
    return std::make_unique<TFormImport>(dm.IBDatabase1, TAustauschArt::Adressen, Form1Sales);
  };
  m.AdressExport = [](TDMMain& dm) -> std::unique_ptr<TAdressExportDialog> {
    return std::make_unique<TFormExport>(dm.IBDatabase1, TAustauschArt::Adressen, Form1Sales);
  };
  m.Artikel.Importieren = [](TDMMain& dm) {
    TFormImport dialog(dm.IBDatabase1, TAustauschArt::Artikel, Form1Sales);
    // True when the import was kept, so the caller can tell whether the articles changed.
    return dialog.Execute();
  };
  m.Artikel.Exportieren = [](TDMMain& dm) {
    TFormExport dialog(dm.IBDatabase1, TAustauschArt::Artikel, Form1Sales);
    dialog.Execute();
  };
}

}  // namespace kelmoria
