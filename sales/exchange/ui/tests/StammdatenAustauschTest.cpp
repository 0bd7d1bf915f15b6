// The address import and export dialogs on a real tenant: a 10,000-address
// file imported with the bar moving and cancelled at half (nothing stays),
// the saving question, a failing line, the format choice's options, the
// export, and the texts in English.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <shapefil.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DMMainTestSupport.h"
#include "StammdatenTestSupport.h"
#include "TestEnvironment.h"
#include "UnitExcelExport.h"
#include "UnitFormImportExport.h"
#include "UnitImportExportMaps.h"

namespace kelmoria {
namespace {

using namespace testsupport;

// Each test gets its own folder and a new tenant. Questions, errors and messages are caught by
// callbacks and collected in the three lists, which all dialogs of one test share; a test with
// several dialogs has to clear them or count on.
class StammdatenAustauschTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    dir_ = kelmoria::testing::TempDir();
    tenant_ = NewTenant();
    db_.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
  }
  // n addresses of the standard format, one per line.
  std::string WriteAddresses(int n, const std::string& name = "adressen.csv") {
    // Address 7 becomes "K-7;KUNDE7;2;...;Müller 7 GmbH;...;Weg 7;89073;Ulm;D". The ü is written
    // as the single byte FC, so the tests that read the name back also check the conversion of the
    // character set.
    std::ostringstream s;
    for (int i = 1; i <= n; ++i)
      s << "K-" << i << ";KUNDE" << i << ";2;;;;N;;Firma;;M\xFCller " << i << " GmbH;;;Weg " << i
        << ";89073;Ulm;D;;;;;;;;;J;J;;;;;;;\r\n";
    const auto file = dir_ / name;
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // dialog reads it.
    std::ofstream(file, std::ios::binary) << s.str();
    return file.string();
  }
  std::string Count() { return Scalar(tenant_, "select count(*) from T_ADR"); }
  // The dialog shown and answered by the test.
  std::unique_ptr<TFormImport> Dialog(const std::string& file) {
    // Shown without exec, so control returns to the test, and with callbacks in place of boxes
    // that would block. saveAnswer_ is read only when the question comes, so a test may change it
    // after this call.
    auto d = std::make_unique<TFormImport>(db_, TAustauschArt::Adressen);
    d->FrameCSV->Datei->SetFileName(QString::fromStdString(file));
    d->AskYesNo = [this](const std::string& q) { return questions_.push_back(q), saveAnswer_; };
    d->ShowError = [this](const std::string& t) { errors_.push_back(t); };
    d->ShowInfo = [this](const std::string& t) { infos_.push_back(t); };
    d->show();
    QApplication::processEvents();
    return d;
  }
  // Saves a picture of the dialog when the run asks for pictures.
  static void Shot(QWidget* w, const std::string& name) {
    if (const char* d = std::getenv("KELMORIA_SHOT_DIR")) w->grab().save(QString::fromStdString(std::string(d) + "/" + name));
  }
  std::filesystem::path dir_;
  std::string tenant_;
  db::TAttachment db_;
  bool saveAnswer_ = true;
  std::vector<std::string> questions_, errors_, infos_;
};

// Runs the same dialog twice: the first run is cancelled and must leave no address, the second
// goes through and must store all 10,000. That also shows that a cancelled dialog can be used
// again.
TEST_F(StammdatenAustauschTest, CancelAtHalfLeavesNothingAndARunToTheEndIsKept) {
  auto d = Dialog(WriteAddresses(10000));
  std::vector<int> seen;
  QObject::connect(d->ProgressBar, &QProgressBar::valueChanged, [&](int v) {
    seen.push_back(v);
    // The bar ends at 1000, so 500 is half. The "cut" property makes sure that Cancel is pressed
    // once, although the bar may report further values before the run stops.
    if (v >= 500 && !d->property("cut").toBool()) {
      d->setProperty("cut", true);
      EXPECT_FALSE(d->BitBtn1->isEnabled());  // no second run while one runs
      Shot(d.get(), "adressimport-de.png");
      // Clicked from inside the progress signal, that is while the import is still on the stack,
      // as a user would do it during a run.
      d->BitBtn2->click();
    }
  });
  d->BitBtn1->click();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_GT(seen[seen.size() / 2], 0);  // the bar moved on the way
  // Looks at the value before the last one. The limit of 600 leaves the run a tenth of the bar to
  // react to the cancel at 500.
  EXPECT_LT(seen[seen.size() - 2], 600);  // and stopped near half
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(infos_, std::vector<std::string>{"Der Import wurde abgebrochen. Es wurden keine Daten importiert."});
  // A cancelled run must not ask whether to save.
  EXPECT_TRUE(questions_.empty());
  EXPECT_TRUE(d->isVisible());  // the user may start again
  EXPECT_TRUE(d->BitBtn1->isEnabled());

  d->setProperty("cut", true);  // no cancel this time
  d->BitBtn1->click();
  EXPECT_EQ(questions_, std::vector<std::string>{"Importierte Daten speichern?"});
  EXPECT_TRUE(d->Gespeichert());
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(Count(), "10000");
  EXPECT_EQ(d->ProgressBar->value(), 1000);
  // An address near the end of the file, which shows that the late lines arrived and that the byte
  // FC came back as ü.
  EXPECT_EQ(Scalar(tenant_, "select NAME1 from T_ADR_ANSCHRIFTEN a join T_ADR r on r.ID = a.ADR_ID "
                            "where r.ADRESSNUMMER = 'K-9999'"),
            "Müller 9999 GmbH");
}

// Two ways to end with an empty table: the user declines to save, or a line is refused in the
// middle of the file.
TEST_F(StammdatenAustauschTest, NoToTheQuestionOrAFailingLineKeepsNothing) {
  saveAnswer_ = false;
  auto d = Dialog(WriteAddresses(20));
  d->BitBtn1->click();
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_EQ(Count(), "0");
  EXPECT_FALSE(d->Gespeichert());

  // line 3 lacks its town: the run stops there and the two before go too
  const auto file = dir_ / "kaputt.csv";
  std::string lines = "A-1;A;;;;;;;;;Name;;;;1;Ulm\r\nA-2;B;;;;;;;;;Name;;;;1;Ulm\r\nA-3;C;;;;;;;;;Name;;;;1;\r\n";
  std::ofstream(file, std::ios::binary) << lines;
  // Back to yes, so that the empty table at the end can only come from the failing line and not
  // from the answer.
  saveAnswer_ = true;
  auto e = Dialog(file.string());
  e->BitBtn1->click();
  EXPECT_EQ(errors_, std::vector<std::string>{"Zeile 3 : ORT ist ein Pflichtfeld"});
  EXPECT_EQ(questions_.size(), 1u);  // not asked again
  EXPECT_EQ(Count(), "0");
  // Unlike a cancelled run, one that stopped at an error closes the dialog.
  EXPECT_EQ(e->result(), QDialog::Accepted);
}

// Choosing the format presets the separator and the skipped header line once; what the user
// changes afterwards must stay.
TEST_F(StammdatenAustauschTest, OutlookFormatSetsItsOptionsThatStayEditable) {
  auto d = Dialog("");
  d->FrameCSV->EditTrennzeichen->setText(",");
  EXPECT_FALSE(d->FrameCSV->CheckBoxSkip->isChecked());
  // Sets the button without a click, so the options have to follow the change of state itself.
  static_cast<QRadioButton*>(d->FormatCSV->button(1))->setChecked(true);
  EXPECT_EQ(d->FrameCSV->EditTrennzeichen->text(), ";");
  EXPECT_TRUE(d->FrameCSV->CheckBoxSkip->isChecked());
  d->FrameCSV->EditTrennzeichen->setText("\t");
  d->FrameCSV->CheckBoxSkip->setChecked(false);
  EXPECT_EQ(d->FrameCSV->EditTrennzeichen->text(), "\t");
  EXPECT_FALSE(d->FrameCSV->CheckBoxSkip->isChecked());
  // The dialog was made with an empty file name, so the start is refused with a message and the
  // dialog remains for another try.
  d->BitBtn1->click();  // no file chosen
  EXPECT_EQ(errors_, std::vector<std::string>{"Bitte wählen Sie eine Datei aus."});
  EXPECT_TRUE(d->isVisible());
}

// Goes through four exports in a row: a CSV file with header, a typed file name, the Excel page
// and a place that cannot be written.
TEST_F(StammdatenAustauschTest, ExportWritesTheFileWithItsHeader) {
  auto imp = Dialog(WriteAddresses(3));
  imp->BitBtn1->click();
  ASSERT_EQ(Count(), "3");

  TFormExport d(db_, TAustauschArt::Adressen);
  d.ShowInfo = [this](const std::string& t) { infos_.push_back(t); };
  d.ShowError = [this](const std::string& t) { errors_.push_back(t); };
  const auto file = dir_ / "export.csv";
  d.FrameCSV->Datei->SetFileName(QString::fromStdString(file.string()));
  d.FrameCSV->CheckBoxHeader->setChecked(true);
  d.show();
  d.BitBtn1->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // Read as binary, so a carriage return would stay at the end of each line; the checks below
  // therefore compare only the beginnings.
  std::ifstream in(file, std::ios::binary);
  std::string header, first;
  std::getline(in, header);
  std::getline(in, first);
  // 27 and, below, 22 are the lengths of the expected texts and have to change together with them.
  EXPECT_EQ(header.substr(0, 27), "\"ADRESSNUMMER\";\"MATCHCODE\";");
  EXPECT_EQ(first.substr(0, 22), "\"K-1\";\"KUNDE1\";\"2\";\"\";");  // empty values quoted too
  EXPECT_EQ(d.ProgressBar->value(), 1000);
  EXPECT_EQ(infos_.back(), "Der Export wurde in der Datei \"" + file.string() + "\" gespeichert.");

  // a name typed into the field, without extension, is taken and gets the format's
  TFormExport getippt(db_, TAustauschArt::Adressen);
  getippt.ShowInfo = [this](const std::string& t) { infos_.push_back(t); };
  EXPECT_FALSE(getippt.FrameCSV->Datei->Edit1->isReadOnly());
  // The two blanks at the end must be dropped before the extension is added: "getippt  " becomes
  // "getippt.csv", not "getippt  .csv".
  getippt.FrameCSV->Datei->Edit1->setText(QString::fromStdString((dir_ / "getippt").string()) + "  ");
  getippt.show();
  getippt.BitBtn1->click();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "getippt.csv"));
  EXPECT_EQ(infos_.back(), "Der Export wurde in der Datei \"" + (dir_ / "getippt.csv").string() + "\" gespeichert.");

  // the Excel page: header ticked to start with, the workbook written
  TFormExport x(db_, TAustauschArt::Adressen);
  x.ShowInfo = [this](const std::string& t) { infos_.push_back(t); };
  x.ShowError = [this](const std::string& t) { errors_.push_back(t); };
  EXPECT_TRUE(x.CheckBoxExcelHeader->isChecked());
  EXPECT_FALSE(x.RadioBilderDatei->isChecked());
  x.show();
  // The page in front decides what the start button does, so it is chosen before the click.
  x.PageControl1->setCurrentWidget(x.TabSheetExcel);
  x.FrameExcel->SetFileName(QString::fromStdString((dir_ / "adressen.xlsx").string()));
  x.BitBtn1->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  std::ifstream xlsx(dir_ / "adressen.xlsx", std::ios::binary);
  std::string magic(2, ' ');
  xlsx.read(magic.data(), 2);
  EXPECT_EQ(magic, "PK");  // a zip: the workbook

  // a place that cannot be written: the box names the file, the dialog stays
  TFormExport bad(db_, TAustauschArt::Adressen);
  bad.ShowInfo = [this](const std::string& t) { infos_.push_back(t); };
  bad.ShowError = [this](const std::string& t) { errors_.push_back(t); };
  // The folder "fehlt" does not exist, so the file cannot be created.
  bad.FrameCSV->Datei->SetFileName(QString::fromStdString((dir_ / "fehlt" / "x.csv").string()));
  bad.show();
  bad.BitBtn1->click();
  // Exactly one, because the exports before it left the shared list empty.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("x.csv"), std::string::npos);
  EXPECT_TRUE(bad.isVisible());
}

// The exported file read back in: an address import never replaces an
// address, so a number already there stops the run at its line with a
// German message naming the number, and nothing of the run stays; a file
// with its header line only says there is nothing to import and asks nothing.
TEST_F(StammdatenAustauschTest, AReimportOfExistingNumbersAndAHeaderOnlyFileSaySo) {
  auto imp = Dialog(WriteAddresses(2));
  imp->BitBtn1->click();
  ASSERT_EQ(Count(), "2");
  TFormExport d(db_, TAustauschArt::Adressen);
  d.ShowInfo = [this](const std::string& t) { infos_.push_back(t); };
  const auto file = dir_ / "zurueck.csv";
  d.FrameCSV->Datei->SetFileName(QString::fromStdString(file.string()));
  d.FrameCSV->CheckBoxHeader->setChecked(true);
  d.show();
  d.BitBtn1->click();
  ASSERT_TRUE(std::filesystem::exists(file));

  // The first import left its saving question in the shared list; without clearing, the check for
  // no question would fail.
  errors_.clear();
  questions_.clear();
  auto wieder = Dialog(file.string());
  wieder->FrameCSV->CheckBoxSkip->setChecked(true);
  wieder->BitBtn1->click();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Zeile 1 : Die Adressnummer \"K-1\" ist bereits vorhanden. Ein Adressimport ersetzt keine "
                        "vorhandene Adresse.");
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(Count(), "2");

  // the header line alone
  std::string header;
  // Takes over the header as the export wrote it; only the line feed is lost in reading and is put
  // back when the new file is written.
  std::getline(std::ifstream(file, std::ios::binary), header);
  const auto nurKopf = dir_ / "kopf.csv";
  std::ofstream(nurKopf, std::ios::binary) << header << "\n";
  errors_.clear();
  infos_.clear();
  auto leer = Dialog(nurKopf.string());
  leer->FrameCSV->CheckBoxSkip->setChecked(true);
  leer->BitBtn1->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(infos_, std::vector<std::string>{"Die Datei enthält keine Zeilen zum Importieren. Es wurden keine Daten "
                                             "importiert."});
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(Count(), "2");
}

// The file holds a group card and a person. The group is passed over and counted, the person is
// imported, and the user learns of the omission before deciding whether to save.
TEST_F(StammdatenAustauschTest, ContactPageSaysWhatWasPassedOverBeforeTheQuestion) {
  TDMMain dm;
  dm.ConnectMandant(tenant_);
  // Points to a module local to this test, so it is cleared again after the run, before the module
  // goes.
  DMMain = &dm;
  const auto file = dir_ / "kontakte.vcf";
  std::ofstream(file, std::ios::binary) << "BEGIN:VCARD\r\nKIND:group\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Berg;Lena\r\nEND:VCARD\r\n";
  TFormImport d(dm.IBDatabase1, TAustauschArt::Adressen);
  std::vector<std::string> boxes;
  // Message and question go into one list, because their order is what is tested.
  d.ShowInfo = [&](const std::string& t) { boxes.push_back(t); };
  d.AskYesNo = [&](const std::string& q) { return boxes.push_back(q), true; };
  d.show();
  d.PageControl1->setCurrentWidget(d.TabSheetKontakte);
  d.FrameKontakte->SetFileName(QString::fromStdString(file.string()));
  d.BitBtn1->click();
  DMMain = nullptr;
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "1 Einträge waren keine Kontakte (z.B. Verteilerlisten) und wurden übersprungen.",
                       "Importierte Daten speichern?"}));
  EXPECT_TRUE(d.Gespeichert());
  // The name field "Berg;Lena" gives the match code: surname, comma, first name.
  EXPECT_EQ(Scalar(tenant_, "select MATCHCODE from T_ADR"), "Berg, Lena");
}

// Imports the same article three times: "alt" is stored, "neu" without the box changes nothing,
// "neu" with the box replaces the text and the price.
TEST_F(StammdatenAustauschTest, ArticleDialogReplacesOnlyWithTheBoxTicked) {
  const auto file = dir_ / "spicers.txt";
  // Builds one record of 255 characters with fixed positions. Each replacement is as long as what
  // it covers, so the length stays. The digits "001000" at offset 82 arrive as the purchase price
  // 10.00, with the last two as decimals.
  const auto satz = [&](const std::string& text) {
    std::string s(255, ' ');
    s.replace(0, 6, "100001");
    s.replace(24, text.size(), text);
    s.replace(82, 6, "001000");
    std::ofstream(file, std::ios::binary) << s;
  };
  const auto run = [&](bool replace) {
    TFormImport d(db_, TAustauschArt::Artikel);
    d.AskYesNo = [](const std::string&) { return true; };
    d.ShowError = [this](const std::string& t) { errors_.push_back(t); };
    EXPECT_TRUE(d.CheckBoxReplace->isChecked());  // ticked when the dialog opens
    // The box starts ticked, so a run without replacing has to clear it each time on its new
    // dialog.
    d.CheckBoxReplace->setChecked(replace);
    d.show();
    d.PageControl1->setCurrentWidget(d.TabSheetSpicers);
    d.FrameSpicers->SetFileName(QString::fromStdString(file.string()));
    d.BitBtn1->click();
    // Also holds for the run that leaves the existing article alone: passing over an article is
    // not a failure.
    EXPECT_TRUE(d.Gespeichert()) << (errors_.empty() ? "" : errors_.back());
  };
  satz("alt");
  run(false);
  satz("neu");
  run(false);
  EXPECT_EQ(Scalar(tenant_, "select trim(KURZTEXT) from T_ART"), "alt");
  run(true);
  // Text and price are joined in the query, so one comparison covers both: "neu" and 10.00.
  EXPECT_EQ(Scalar(tenant_, "select trim(KURZTEXT) || PREIS_EK from T_ART"), "neu10.00");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(StammdatenAustauschTest, ArticleExportWritesTheXMLPage) {
  // One supplier, one article and the default condition that links them. The article takes the
  // lowest existing product group, so no group key has to be known here.
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('l', 1, 'L-1', 'L', 'N')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, WARENGRUPPE, KURZTEXT) select 'a1', 'A-1', 1, "
                 "min(ID), 'Tisch' from T_ART_WARENGRUPPE",
                 "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('k1', 'a1', 'l', 'J')"});
  TFormExport d(db_, TAustauschArt::Artikel);
  d.ShowInfo = [this](const std::string& t) { infos_.push_back(t); };
  d.ShowError = [this](const std::string& t) { errors_.push_back(t); };
  d.show();
  d.PageControl1->setCurrentWidget(d.TabSheetXML);
  const auto file = dir_ / "artikel.xml";
  d.FrameXML->SetFileName(QString::fromStdString(file.string()));
  d.BitBtn1->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("<KURZTEXT>Tisch</KURZTEXT>"), std::string::npos) << text.str();
}

// The table has one record with a number and one without. Keeping the numbers fails at the second
// record and leaves nothing; drawing new ones stores both and gives even "D-1" another number.
TEST_F(StammdatenAustauschTest, DOSAddressTableKeepsOrDrawsNumbers) {
  TDMMain dm;
  dm.ConnectMandant(tenant_);
  DMMain = &dm;
  const auto file = (dir_ / "adressen.dbf").string();
  DBFHandle h = DBFCreate(file.c_str());
  // Makes 28 text fields, F0 to F27, each 20 characters wide. They have no telling names; the test
  // fills the first with the number and the third with the name.
  for (int i = 0; i < 28; ++i) DBFAddField(h, ("F" + std::to_string(i)).c_str(), FTString, 20, 0);
  for (int r = 0; r < 2; ++r) {
    // Writes every field as empty first, so that only the two set below carry a value.
    for (int i = 0; i < 28; ++i) DBFWriteStringAttribute(h, r, i, "");
    DBFWriteStringAttribute(h, r, 0, r == 0 ? "D-1" : "");  // the second has no number
    DBFWriteStringAttribute(h, r, 2, "Name");
  }
  // Closing writes the pending record and the header, so it has to come before the first import.
  DBFClose(h);
  const auto run = [&](bool keep) {
    TFormImport d(dm.IBDatabase1, TAustauschArt::Adressen);
    d.AskYesNo = [](const std::string&) { return true; };
    d.ShowError = [this](const std::string& t) { errors_.push_back(t); };
    d.show();
    d.PageControl1->setCurrentWidget(d.TabSheetDBase);
    d.FrameDBase->SetFileName(QString::fromStdString(file));
    static_cast<QRadioButton*>(d.FormatDBase->button(1))->setChecked(true);
    d.CheckBoxAdrNr->setChecked(keep);
    d.BitBtn1->click();
  };
  // This run has to come first, as it expects an empty table and the second one leaves two
  // addresses.
  run(true);
  EXPECT_EQ(errors_, std::vector<std::string>{"Zeile 2 : ADRESSNUMMER ist ein Pflichtfeld"});
  EXPECT_EQ(Count(), "0");
  run(false);
  // Still the one error of the first run, so the second ended without any.
  EXPECT_EQ(errors_.size(), 1u);
  // Counts different numbers other than "D-1": 2 means that both addresses have a new number and
  // that the numbers differ.
  EXPECT_EQ(Scalar(tenant_, "select count(distinct ADRESSNUMMER) from T_ADR where ADRESSNUMMER <> 'D-1'"), "2");
  DMMain = nullptr;
}

TEST_F(StammdatenAustauschTest, ExcelPageReadsTheExportedWorkbookOrSaysWhyNot) {
  // The dialog is not kept: it lives until the end of this statement, which is long enough for the
  // whole import.
  Dialog(WriteAddresses(300))->BitBtn1->click();
  const auto book = dir_ / "adressen.xlsx";
  TExcelExport e;
  e.FileName = book.string();
  e.Map = MapAdresse();
  // Writes the workbook directly from the export query, without the export dialog.
  RunExport(tenant_, "select * from P_EXPORT_ADRESSE", e);

  // A second tenant, because the first already holds these numbers and an address import refuses
  // numbers that exist.
  const std::string ziel = NewTenant("ziel");
  db::TAttachment zielDb;
  zielDb.Connect({ziel, "SYSDBA", "", "", "ISO8859_1"});
  // Returns whether the run was saved and the highest value the bar reached; the maximum is kept
  // because the bar might go back after the run.
  const auto run = [&](const std::filesystem::path& file) {
    TFormImport d(zielDb, TAustauschArt::Adressen);
    d.AskYesNo = [](const std::string&) { return true; };
    d.ShowError = [this](const std::string& t) { errors_.push_back(t); };
    d.show();
    d.PageControl1->setCurrentWidget(d.TabSheetExcel);
    d.FrameExcel->SetFileName(QString::fromStdString(file.string()));
    int bar = 0;
    QObject::connect(d.ProgressBar, &QProgressBar::valueChanged, [&](int v) { bar = std::max(bar, v); });
    d.BitBtn1->click();
    return std::make_pair(d.Gespeichert(), bar);
  };
  const auto [kept, bar] = run(book);
  EXPECT_TRUE(kept);
  EXPECT_GT(bar, 0);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Scalar(ziel, "select count(*) from T_ADR"), "300");
  EXPECT_EQ(Scalar(ziel, "select NAME1 from T_ADR_ANSCHRIFTEN a join T_ADR k on k.ID = a.ADR_ID where k.ADRESSNUMMER = 'K-7'"),
            "Müller 7 GmbH");

  // a CSV file under a workbook's name: the message, nothing more kept
  const auto csv = dir_ / "keine.xlsx";
  // The other name keeps WriteAddresses from overwriting adressen.csv; the copy then carries the
  // workbook's extension over plain text.
  std::filesystem::copy_file(WriteAddresses(3, "drei.csv"), csv);
  EXPECT_FALSE(run(csv).first);
  EXPECT_EQ(errors_, std::vector<std::string>{"Zeile 2 : Die Datei „" + csv.string() +
                                              "“ ist keine lesbare Excel-Arbeitsmappe."});
  // The 300 of the first run are untouched by the failed one.
  EXPECT_EQ(Scalar(ziel, "select count(*) from T_ADR"), "300");
}

TEST_F(StammdatenAustauschTest, ExcelPageReadsASpicersPriceListWithItsOwnColumns) {
  // the same sheet written by two other programs (openpyxl, xlwt), kept as fixtures
  const auto data = kelmoria::testing::SourceDir() / "sales/exchange/tests/data";
  // The product group is joined in, so one helper can read columns of the article (a.) and of its
  // group (g.).
  const auto art = [this](const std::string& nr, const std::string& column) {
    return Scalar(tenant_, "select " + column + " from T_ART a join T_ART_WARENGRUPPE g on g.ID = a.WARENGRUPPE "
                           "where a.ARTIKELNUMMER_E = '" + nr + "'");
  };
  for (const char* file : {"artikel-spicers.xlsx", "artikel-spicers.xls"}) {
    SCOPED_TRACE(file);
    // Starts each file without articles, so the count and the values below can only come from the
    // file just read.
    Exec(tenant_, {"delete from T_ART"});
    TFormImport d(db_, TAustauschArt::Artikel);
    d.AskYesNo = [](const std::string&) { return true; };
    d.ShowError = [this](const std::string& t) { errors_.push_back(t); };
    d.show();
    d.PageControl1->setCurrentWidget(d.TabSheetExcel);
    ASSERT_EQ(d.FormatExcel->buttons().size(), 2);
    EXPECT_EQ(d.FormatExcel->button(0)->text().toStdString(), "Sales");  // the first choice to start with
    EXPECT_TRUE(d.FormatExcel->button(0)->isChecked());
    // Has to be chosen before the start: the preselected "Sales" would read the sheet with other
    // columns.
    d.FormatExcel->button(1)->click();
    EXPECT_EQ(d.FormatExcel->button(1)->text().toStdString(), "Spicers");
    d.FrameExcel->SetFileName(QString::fromStdString((data / file).string()));
    d.BitBtn1->click();
    EXPECT_TRUE(d.Gespeichert());
    EXPECT_TRUE(errors_.empty()) << ::testing::PrintToString(errors_);
    // only the first sheet, its title row passed over
    EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ART"), "2");
    // The values are compared as the text the database returns, so numbers carry their decimals: a
    // quantity of 1 is "1.00".
    struct Case {
      const char* column;
      const char* full;    // SP-100: every column filled
      const char* sparse;  // SP-200: the map's defaults
    } cases[] = {
        {"a.MATCHCODE", "SP-100", "SP-200"},  // the number also gives the match code
        {"a.KURZTEXT", "Ordner A4 «breit»", "Kugelschreiber"},
        {"a.PROZ_MWST", "19.00", "7.00"},  // VAT key 2 is the full rate
        {"g.NAME", "Ordner", "Spicers"},
        {"a.PREIS_VK", "4.95", "0.99"},
        {"a.PREIS_EK", "2.50", "0.40"},
        {"a.PREIS_LISTE", "2.50", "0.40"},
        {"a.MENGE", "10.00", "1.00"},
        {"a.ARTIKELNUMMER_H", "H-100", "1"},
        {"a.INFO3", "Lager 1", ""},
        {"a.MENGENEINHEIT", "Stück", "1"},
    };
    // Checks both articles column by column; the column's name in the message tells which one
    // differs, and the trace above names the file.
    for (const auto& c : cases) {
      EXPECT_EQ(art("SP-100", c.column), c.full) << c.column;
      EXPECT_EQ(art("SP-200", c.column), c.sparse) << c.column;
    }
  }
  // the address import's Excel page has the one format
  TFormImport adressen(db_, TAustauschArt::Adressen);
  EXPECT_EQ(adressen.FormatExcel->buttons().size(), 1);
}

TEST_F(StammdatenAustauschTest, TextsInEnglish) {
  // Set before the dialog is built, so that its captions are already taken in English; the
  // messages of the run follow the same language.
  TLanguageScope english("en");
  auto d = Dialog(WriteAddresses(4000));
  EXPECT_EQ(d->windowTitle(), "Address import");
  EXPECT_EQ(d->PageControl1->tabText(0), "Standard CSV");
  EXPECT_EQ(d->BitBtn2->text(), "Cancel");
  QObject::connect(d->ProgressBar, &QProgressBar::valueChanged, [&](int v) {
    // Cancels at 400 of 1000, again only once; 4,000 addresses keep the run long enough for the
    // picture and the cancel.
    if (v >= 400 && !d->property("cut").toBool()) {
      d->setProperty("cut", true);
      Shot(d.get(), "adressimport-en.png");
      d->BitBtn2->click();
    }
  });
  d->BitBtn1->click();
  EXPECT_EQ(infos_, std::vector<std::string>{"The import was cancelled. No data was imported."});
  EXPECT_EQ(Count(), "0");
}

}  // namespace
}  // namespace kelmoria
