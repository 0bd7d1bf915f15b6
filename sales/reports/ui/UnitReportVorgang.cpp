/*
 * Shows the print window for one customer document and sends it either to the reports or to one of
 * two line files. DruckeVorgang opens the document row, hands it to the window's Execute and posts
 * the printing once the user has confirmed. The window collects the line options and the contact
 * person, and FDruck turns them into the addresses and lines that both the reports and the line
 * files read. So each output first runs LoadAdressen and then LoadVorgangsdaten, and only then
 * prints or exports. The base window does the real printing and keeps its own settings, which the
 * overrides here extend. RegisterVorgangDruck makes the same path available to the document list
 * and the document editor.
 */
#include "UnitReportVorgang.h"

#include <QApplication>
#include <QPushButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "QtText.h"
#include "Translation.h"
#include "UnitDMMain.h"
#include "SalesReportsUiSlots.h"
#include "SharedSlots.h"
#include "UnitReportLight.h"
#include "UnitVorgangTypes.h"

namespace kelmoria {

namespace {

// The two formats are button ids in RadioGroupFormate. The device number is both a button id in
// RadioGroupGeraete and the index of the file page in JvPageControl1, so the order of those pages
// must match the ids.
constexpr int kFormatBP = 5, kFormatASCII = 6, kGeraetDatei = 3;

// Falls back to the home folder when the platform reports no documents folder. The .rtf ending is
// only a start value; the line formats replace it with their own.
std::string DefaultFile() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  return (docs + "/Ausgabe.rtf").toStdString();
}

}  // namespace

TFormReportVorgang::TFormReportVorgang(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui), FDruck(std::make_unique<TVorgangDruck>(FTransaction)) {
  setWindowTitle(T("Vorgang drucken"));
  NurPlanung = qvoConfig && qvoConfig->ForceSalesLight;
  // the two line files as further formats
  for (const char* item : {"Büro Plus (*.txt)", "Standard ASCII (*.csv)"}) {
    auto* r = new QRadioButton(T(item), RadioGroupFormateBox);
    // The id is the number of buttons already in the group, so the two get 5 and 6 only while the
    // base window brings exactly five. One format more in the base would shift them away from
    // kFormatBP and kFormatASCII.
    RadioGroupFormate->addButton(r, RadioGroupFormate->buttons().size());
    RadioGroupFormateBox->layout()->addWidget(r);
  }
  auto* filePage = JvPageControl1->widget(kGeraetDatei);
  auto* fileLayout = static_cast<QVBoxLayout*>(filePage->layout());
  CreateBPAusgabe(this, filePage);
  TabSheetASCII = new QGroupBox(T("ASCII qvo"), filePage);
  auto* as = new QFormLayout(TabSheetASCII);
  EditASCIIFile =
      FileRow(as, this, T("CSV-Dateien (*.csv)") + " (*.csv);;" + T("Text-Dateien (*.txt)") + " (*.txt)", "csv");
  EditVorgangsname = new QLineEdit(TabSheetASCII);
  as->addRow(T("Vorgangsname:"), EditVorgangsname);
  EditSammelartikelnummer = new QLineEdit(TabSheetASCII);
  as->addRow(T("Sammelartikelnummer:"), EditSammelartikelnummer);
  CheckBoxKuerzelAdd = new QCheckBox(T("mit Herstellerkürzel ergänzen"), TabSheetASCII);
  CheckBoxArtInText = new QCheckBox(T("Artikelnummer Hersteller in Text"), TabSheetASCII);
  as->addRow(CheckBoxKuerzelAdd);
  as->addRow(CheckBoxArtInText);
  EditTrennzeichenZeilenwechsel = new QLineEdit(",", TabSheetASCII);
  as->addRow(T("Trennzeichen für Zeilenwechsel im Langtext"), EditTrennzeichenZeilenwechsel);
  // Inserted before the last item of the page's layout, so that item stays at the bottom.
  fileLayout->insertWidget(fileLayout->count() - 1, TabSheetASCII);
  TabSheetASCII->hide();

  // the line options beside the reports
  GroupBox4 = new QGroupBox(T("Optionen"), this);
  // the line kinds beside the merge choice: the window keeps to an 800 pixel screen
  auto* oh = new QHBoxLayout(GroupBox4);
  auto* ol = new QVBoxLayout;
  oh->addLayout(ol, 1);
  CheckBox1 = new QCheckBox(T("Titelzeilen ausgeben"), GroupBox4);
  CheckBox2 = new QCheckBox(T("Zwischensummen ausgeben"), GroupBox4);
  CheckBox3 = new QCheckBox(T("Memos ausgeben"), GroupBox4);
  CheckBox4 = new QCheckBox(T("Artikelbilder ausgeben"), GroupBox4);
  CheckBox5 = new QCheckBox(T("Konfigurationsdetails ausgeben"), GroupBox4);
  for (auto* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5}) {
    c->setChecked(true);
    ol->addWidget(c);
  }
  auto* merge = new QGroupBox(T("Zusammenfassen gleicher Artikel"), GroupBox4);
  auto* ml = new QVBoxLayout(merge);
  RadioGroup1 = new QButtonGroup(this);
  int i = 0;
  for (const char* item : {"nicht zusammenfassen", "über Titel zusammenfassen", "komplett zusammenfassen"}) {
    auto* r = new QRadioButton(T(item), merge);
    // The ids 0, 1 and 2 follow the list order. RadioGroup1Click, the kModus table and the stored
    // "Merge" setting all depend on it, so a new choice belongs at the end.
    RadioGroup1->addButton(r, i++);
    ml->addWidget(r);
  }
  RadioGroup1->button(0)->setChecked(true);
  auto* hint = new QLabel(T("Artikel werden nur zusammengefasst, wenn sie die gleiche Artikelnummer, den gleichen "
                            "VK-Preis und den gleichen EK-Preis besitzen!"),
                          merge);
  hint->setWordWrap(true);
  hint->setMinimumHeight(hint->fontMetrics().lineSpacing() * 4);  // wrapped, it needs its lines
  ml->addWidget(hint);
  ml->addStretch();
  oh->addWidget(merge, 1);
  LabelKontakte = new QLabel(T("Ansprechparter (Kunde):"), GroupBox4);
  ComboBoxKontakte = new QComboBox(GroupBox4);
  ol->addWidget(LabelKontakte);
  ol->addWidget(ComboBoxKontakte);
  ol->addStretch();
  // Hidden until Execute knows that the document has at least two contacts to choose from.
  LabelKontakte->hide();
  ComboBoxKontakte->hide();
  auto* dbPage = PageControl1->widget(0);
  static_cast<QVBoxLayout*>(dbPage->layout())->addWidget(GroupBox4);
  // idClicked comes from user clicks, not from setChecked. Code that changes the choice must call
  // RadioGroup1Click itself, as LoadUserSettings does.
  connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int id) { RadioGroup1Click(id); });
}

TFormReportVorgang::~TFormReportVorgang() = default;

// mainData is kept as a plain pointer and read again on each output, so the caller must keep it
// alive as long as the window is in use. It is stored before the base's Execute runs so that
// overrides called from there already find the row.
void TFormReportVorgang::Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
                                 int vorgangsart) {
  main_ = mainData;
  TCustomReportForm::Execute(mainData, formularID, transaction, vorgangsart);
  // FDruck got its transaction in the constructor; it must read through the one that is in force
  // after the base's Execute.
  FDruck->SetTransaction(FTransaction);
  // the contacts of the document's own copy of the customer address
  FKontakte.clear();
  ComboBoxKontakte->clear();
  if (Loaded()) {
    for (const auto& [id, text] : VorgangDruckKontakte(*FTransaction, ValueText(mainData->Value("ID")))) {
      FKontakte.emplace_back(TUID(id), text);
      ComboBoxKontakte->addItem(Q(text));
    }
    // The first contact is selected even when the box stays hidden, so a document with a single
    // contact still prints with that one.
    if (!FKontakte.empty()) ComboBoxKontakte->setCurrentIndex(0);
  }
  LabelKontakte->setVisible(FKontakte.size() >= 2);
  ComboBoxKontakte->setVisible(FKontakte.size() >= 2);
  FReport->Pipelines = ReportPipelines();
}

// False before Execute and when the main query has no current row; the methods that read main_ ask
// here first.
bool TFormReportVorgang::Loaded() { return main_ && !main_->Eof(); }

TVorgangDruckOptionen TFormReportVorgang::Optionen() const {
  TVorgangDruckOptionen o;
  o.Titelzeilen = CheckBox1->isChecked();
  o.Zwischensummen = CheckBox2->isChecked();
  o.Memos = CheckBox3->isChecked();
  o.Artikelbilder = CheckBox4->isChecked();
  o.Konfigurationsdetails = CheckBox5->isChecked();
  // "über Titel" is the builder's mode 2, "komplett" its mode 1
  static const int kModus[] = {0, 2, 1};
  // The button order differs from the builder's numbering: button 1 gives mode 2 and button 2
  // gives mode 1. With no button checked the id is -1, which max turns into 0, no merging.
  o.Zusammenfassen = kModus[std::max(0, RadioGroup1->checkedId())];
  const int k = ComboBoxKontakte->currentIndex();
  // With no contacts the index is -1, and KontaktID keeps its initial value.
  if (k >= 0 && static_cast<std::size_t>(k) < FKontakte.size())
    o.KontaktID = FKontakte[static_cast<std::size_t>(k)].first;
  return o;
}

// The contact is set on the customer's address before the load, so the choice made in the window
// counts for this output. Without a document row nothing is loaded.
void TFormReportVorgang::LoadAdressen() {
  if (!Loaded()) return;
  const TVorgangDruckOptionen o = Optionen();
  FDruck->FKunde->FKontaktID = o.KontaktID;
  FDruck->LoadAdressen(*main_, NurPlanung);
}

void TFormReportVorgang::LoadVorgangsdaten() {
  if (!Loaded()) return;
  FDruck->LoadVorgangsdaten(TUID(ValueText(main_->Value("ID"))), Optionen());
  // Read after the load, because the name comes from the document just loaded.
  FReport->DocumentName = FDruck->DocumentName();
}

// The added pipelines belong to FDruck; the list only points to them and must not outlive the
// window.
std::vector<report::TReportPipeline*> TFormReportVorgang::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  for (auto* p : FDruck->Pipelines()) all.push_back(p);
  return all;
}

// Offers the addresses of the customer, the representative and the clerk, in that order, after the
// base's own entries. Roles without an ID are left out; one address in two roles is passed on
// twice.
void TFormReportVorgang::FillEMailCombo() {
  TCustomReportForm::FillEMailCombo();
  if (!Loaded()) return;
  std::vector<std::string> ids;
  for (const char* f : {"KUNDEN_ID", "VERTRETER_ID", "BEARBEITER_ID"}) {
    const std::string id = ValueText(main_->Value(f));
    if (!id.empty()) ids.push_back(id);
  }
  FillEMailAdressen(ids);
}

// Keeps the line kinds in step with the merge choice. Merging across titles forces the title lines
// on and locks them; merging completely turns titles and subtotals off and locks both. Going back
// to no merging only unlocks the boxes: after a complete merge they stay unchecked until the user
// sets them.
void TFormReportVorgang::RadioGroup1Click(int index) {
  if (auto* b = RadioGroup1->button(index)) b->setChecked(true);
  switch (index) {
    case 1:
      CheckBox1->setChecked(true);
      CheckBox1->setEnabled(false);
      CheckBox2->setEnabled(true);
      break;
    case 2:
      CheckBox1->setChecked(false);
      CheckBox2->setChecked(false);
      CheckBox1->setEnabled(false);
      CheckBox2->setEnabled(false);
      break;
    default:
      CheckBox1->setEnabled(true);
      CheckBox2->setEnabled(true);
      break;
  }
}

// Shows the page of the chosen line format and gives its path to the report; the other formats go
// to the base. On a device other than the file device both pages are hidden and no path is
// touched.
void TFormReportVorgang::RadioGroupFormateClick(int index) {
  const bool datei = RadioGroupGeraete->checkedId() == kGeraetDatei;
  TabSheetBP->setVisible(datei && index == kFormatBP);
  TabSheetASCII->setVisible(datei && index == kFormatASCII);
  if (!datei) return;
  auto withExtension = [](QLineEdit* edit, const char* ext) {
    std::string name = edit->text().toStdString();
    // A path ending in a separator names a folder but no file, so it is replaced as a whole.
    // "/out/" becomes Ausgabe.txt in the documents folder, while "/out/A1.rtf" becomes
    // "/out/A1.txt" for Büro Plus.
    if (name.empty() || std::filesystem::path(name).filename().empty()) name = DefaultFile();
    edit->setText(Q(std::filesystem::path(name).replace_extension(ext).string()));
  };
  if (index == kFormatBP) {
    withExtension(EditBPFile, ".txt");
    FReport->TextFileName = EditBPFile->text().toStdString();
  } else if (index == kFormatASCII) {
    withExtension(EditASCIIFile, ".csv");
    FReport->TextFileName = EditASCIIFile->text().toStdString();
  } else {
    TCustomReportForm::RadioGroupFormateClick(index);
  }
}

void TFormReportVorgang::LoadUserSettings() {
  TCustomReportForm::LoadUserSettings();
  // each document its own file: the document's number in the folder used last, so printing the invoice
  // does not write over the quote's file
  std::string nummer;
  try {
    if (Loaded()) nummer = ValueText(main_->Value("VORGANGSNUMMER"));
  } catch (const std::exception&) {
    // a main row without the number keeps the stored name
  }
  {
    // Characters that separate folders or are not allowed in file names become underscores, so
    // "RE/24:7" gives "RE_24_7" and not a file in a folder "RE".
    for (char& c : nummer)
      if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
        c = '_';
    if (!nummer.empty()) {
      const std::string alt = Edit1->text().toStdString();
      // Folder and ending come from the stored path, the name from the document: "/out/A1.pdf" and
      // number "R-12" give "/out/R-12.pdf". With nothing stored it is the documents folder and
      // .rtf.
      const std::filesystem::path ordner =
          alt.empty() ? std::filesystem::path(DefaultFile()).parent_path() : std::filesystem::path(alt).parent_path();
      const std::string ext = alt.empty() ? ".rtf" : std::filesystem::path(alt).extension().string();
      Edit1->setText(Q((ordner / (nummer + ext)).string()));
      // The base's version is named on purpose: it takes over the new path in Edit1. The override
      // runs at the end of this method, when the paths of the line files are loaded too.
      TCustomReportForm::RadioGroupFormateClick(RadioGroupFormate->checkedId());
    }
  }
  RadioGroup1Click(ReadReportSettingInteger("Merge"));
  const char* const boxes[] = {"Titel_Out", "Sum_Out", "Memo_Out", "Image_Out", "Config_Out"};
  QCheckBox* const checks[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5};
  // stored states win over the merge choice; a report never used keeps every line kind
  for (int i = 0; i < 5; ++i)
    if (HasReportSetting(boxes[i])) checks[i]->setChecked(ReadReportSettingBool(boxes[i]));
  LoadBPAusgabe(*this);
  EditASCIIFile->setText(Q(ReadReportSetting("ASCII_file")));
  EditVorgangsname->setText(Q(ReadReportSetting("ASCII_vname")));
  EditSammelartikelnummer->setText(Q(ReadReportSetting("ASCII_sammelartikel")));
  const std::string trenner = ReadReportSetting("ASCII_trenner");
  // An empty separator cannot be kept: a field saved empty shows a comma again next time.
  EditTrennzeichenZeilenwechsel->setText(trenner.empty() ? QStringLiteral(",") : Q(trenner));
  CheckBoxKuerzelAdd->setChecked(ReadReportSettingBool("ASCII_addkuerzel"));
  CheckBoxArtInText->setChecked(ReadReportSettingBool("ASCII_artintext"));
  // Must come last, since it reads the paths loaded above and changes their endings to fit the
  // format.
  RadioGroupFormateClick(RadioGroupFormate->checkedId());
}

// The keys must be the same as in LoadUserSettings, or a setting silently falls back to its
// default there.
void TFormReportVorgang::SaveUserSettings() {
  TCustomReportForm::SaveUserSettings();
  WriteReportSettingInteger("Merge", RadioGroup1->checkedId());
  WriteReportSettingBool("Titel_Out", CheckBox1->isChecked());
  WriteReportSettingBool("Sum_Out", CheckBox2->isChecked());
  WriteReportSettingBool("Memo_Out", CheckBox3->isChecked());
  WriteReportSettingBool("Image_Out", CheckBox4->isChecked());
  WriteReportSettingBool("Config_Out", CheckBox5->isChecked());
  SaveBPAusgabe(*this);
  WriteReportSetting("ASCII_file", EditASCIIFile->text().toStdString());
  WriteReportSetting("ASCII_vname", EditVorgangsname->text().toStdString());
  WriteReportSetting("ASCII_sammelartikel", EditSammelartikelnummer->text().toStdString());
  WriteReportSetting("ASCII_trenner", EditTrennzeichenZeilenwechsel->text().toStdString());
  WriteReportSettingBool("ASCII_addkuerzel", CheckBoxKuerzelAdd->isChecked());
  WriteReportSettingBool("ASCII_artintext", CheckBoxArtInText->isChecked());
}

// Loads the document afresh with the options now set, because exports and reports alike read
// FDruck. On a failure the error is shown and the window stays open for another try.
void TFormReportVorgang::BitBtn1Click() {
  LastError.clear();
  const bool datei = RadioGroupGeraete->checkedId() == kGeraetDatei;
  const int format = RadioGroupFormate->checkedId();
  try {
    LoadAdressen();
    LoadVorgangsdaten();
    if (datei && format == kFormatBP) {
      TBPOptionen o{EditBPVorgangsname->text().toStdString(), EditBPArtikel->text().toStdString(),
                    CheckBoxBPArtInText->isChecked(), CheckBoxBPKuerzel->isChecked()};
      FDruck->ExportBueroPlus(EditBPFile->text().toStdString(), o);
    } else if (datei && format == kFormatASCII) {
      TASCIIOptionen o{EditVorgangsname->text().toStdString(), EditSammelartikelnummer->text().toStdString(),
                       EditTrennzeichenZeilenwechsel->text().toStdString(), CheckBoxKuerzelAdd->isChecked(),
                       CheckBoxArtInText->isChecked()};
      FDruck->ExportASCII(EditASCIIFile->text().toStdString(), o);
    } else {
      TCustomReportForm::BitBtn1Click();
      // The base finishes its own formats; the save and accept below belong to the two line files
      // alone.
      return;
    }
  } catch (const std::exception& e) {
    ShowError(e);
    return;
  }
  SaveUserSettings();
  accept();
}

// Needs the same two loads as BitBtn1Click, or the base would work with the data of an earlier
// choice of options.
void TFormReportVorgang::BitBtn3Click() {
  try {
    LoadAdressen();
    LoadVorgangsdaten();
  } catch (const std::exception& e) {
    ShowError(e);
    return;
  }
  TCustomReportForm::BitBtn3Click();
}

bool DruckeVorgang(QWidget* parent, TDMMain& dm, const TUID& vorgangID, db::TTransaction* editor) {
  try {
    // An editor's transaction is used only while it is active. Otherwise a transaction of this
    // function's own is started, and committed further down.
    const bool own = !editor || !editor->Active();
    db::TTransaction mine(&dm.IBDatabase1);
    db::TTransaction& t = own ? mine : *editor;
    if (own) t.Start();
    report::TQueryPipeline haupt("HAUPTDATEN", "select * from T_VORGANG where ID = ?");
    haupt.SetTransaction(&t);
    haupt.Bind = [&](db::TStatement& s) { s.Param(0).SetString(vorgangID.str()); };
    haupt.Open();
    // The row is fetched once; going back to the first record does not run the statement again.
    haupt.ReopenOnFirst = false;
    if (haupt.Eof()) return false;
    TFormReportVorgang form(dm, parent);
    form.Execute(&haupt, VorgangFormularID, &t, ValueInt(haupt.Value("VORGANGSART")));
    const bool ok = form.exec() == QDialog::Accepted;
    // Committed after a cancel as well, and before the postings start. An editor's transaction
    // stays open, since its owner decides about it.
    if (own) t.Commit();
    if (ok)
      VorgangGedruckt(dm, vorgangID, editor, [parent](const std::string& frage) {
        return QMessageBox::question(parent, T("Bestätigung"), Q(frage), QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
      });
    return ok;
  } catch (const std::exception& e) {
    QMessageBox::critical(parent, T("Fehler"), QString::fromStdString(e.what()));
    return false;
  }
}

namespace {

// The document editor's print, through the document reports.
class TReportVorgangDruck : public IReportVorgang {
 public:
  // The two numbers passed in are ignored, since DruckeVorgang reads the kind from the document
  // row. Without the main data module nothing is printed.
  bool Execute(const std::string& vorgangID, int, db::TTransaction* transaction, int) override {
    if (!DMMain) return false;
    return DruckeVorgang(QApplication::activeWindow(), *DMMain, TUID(vorgangID), transaction);
  }
  TDruckWahl WaehleDruck(bool bestellungMoeglich) override {
    TFormReportLight form(QApplication::activeWindow());
    form.BitBtn2->setEnabled(bestellungMoeglich);
    if (form.exec() != QDialog::Accepted) return TDruckWahl::Keine;
    // The invoice is asked first, so it wins if both flags are set; OK with neither counts as no
    // choice.
    if (form.FFaktura) return TDruckWahl::Faktura;
    return form.FBestellung ? TDruckWahl::Bestellung : TDruckWahl::Keine;
  }
};

}  // namespace

void RegisterVorgangDruck() {
  SalesReportsUiSlots().DruckeVorgang = DruckeVorgang;
  // the document editor prints through the planner seam's report
  SharedSlots().Report = [] {
    // One object for the whole run, created at the first call. Callers get a plain pointer and
    // must not delete it.
    static TReportVorgangDruck report;
    return static_cast<IReportVorgang*>(&report);
  };
}

}  // namespace kelmoria
