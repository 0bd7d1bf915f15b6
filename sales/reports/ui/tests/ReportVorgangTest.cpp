// The document report window on a real tenant: every document kind to
// PDF, the line files, the merge choice, and the bad inputs (a damaged
// template, an unwritable target) with a German message and no file.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ReportsTestSupport.h"
#include "VorgangTestSupport.h"
#include "TextCodec.h"
#include "UnitDMMain.h"
#include "UnitReportLight.h"
#include "UnitReportVorgang.h"
#include "templates/StandardReports.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
namespace fs = std::filesystem;

namespace {

// Runs the document report window for the document 'v1' and checks the files it writes, the texts
// in them and the messages it gives. Form() builds the window on a transaction and a main pipeline
// that the fixture owns, and Close() takes the three down again. Tests change rows through Exec
// first and call Form() afterwards, so that the new transaction reads the changed document.
// ChooseFile sets device, target and format, and BitBtn1Click starts the output. The last test
// covers the small print choice window, which needs no tenant.
class ReportVorgangTest : public VorgangTenantTest {
 protected:
  void SetUp() override {
    VorgangTenantTest::SetUp();
    // These three lines are the base for the merge test, which adds two more and counts five.
    Zeilen(3);
    Install();
  }
  void TearDown() override {
    // The window and its transaction work on the tenant's database, so they have to go before the
    // base class takes that down.
    Close();
    VorgangTenantTest::TearDown();
  }
  // Takes things down from the user to the used: the form holds the pipeline, and the pipeline
  // reads through the transaction. Committing or freeing the transaction earlier would leave them
  // pointing at something finished. Calling it twice is harmless, since an empty caller_ is
  // skipped.
  void Close() {
    form_.reset();
    haupt_.reset();
    if (caller_) caller_->Commit();
    caller_.reset();
  }
  // Ends the previous window first, so a reference from an earlier call is dead once this runs
  // again. The pipeline must be open before Execute, because the document kind passed there is
  // read from its current row.
  TFormReportVorgang& Form() {
    Close();
    caller_ = std::make_unique<db::TTransaction>(&dm_->IBDatabase1);
    caller_->Start();
    haupt_ = std::make_unique<report::TQueryPipeline>("HAUPTDATEN", "select * from T_VORGANG where ID = 'v1'");
    haupt_->SetTransaction(caller_.get());
    haupt_->Open();
    form_ = std::make_unique<TFormReportVorgang>(*dm_, nullptr, &answers_);
    form_->Execute(haupt_.get(), VorgangFormularID, caller_.get(), ValueInt(haupt_->Value("VORGANGSART")));
    return *form_;
  }
  // The target is typed before the format handler runs, because that handler adjusts the ending to
  // the format: "lines" becomes "lines.csv" and "bp.rtf" becomes "bp.txt". The caller passes the
  // edit, as the line formats have their own.
  static void ChooseFile(TFormReportVorgang& f, int format, QLineEdit* edit, const fs::path& file) {
    f.RadioGroupGeraeteClick(3);
    edit->setText(QString::fromStdString(file.string()));
    f.RadioGroupFormate->button(format)->setChecked(true);
    f.RadioGroupFormateClick(format);
  }
  // Passed to each window by address and not reset by Close(), so it spans several windows of one
  // test. Being declared first, it is also destroyed last.
  TStoreAnswers answers_;
  std::unique_ptr<db::TTransaction> caller_;
  std::unique_ptr<report::TQueryPipeline> haupt_;
  std::unique_ptr<TFormReportVorgang> form_;
};

// Reads in binary so that the \r\n line ends survive, then converts to UTF-8 so that umlauts
// compare equal to the literals here. A file that can't be opened gives an empty text.
std::string ReadAnsi(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return Cp1252ToUtf8(ss.str());
}

}  // namespace

// Each document proposes its own file, named by its number, in the folder
// used last: the invoice's PDF does not go where the quote's went.
TEST_F(ReportVorgangTest, TheFileIsNamedByTheDocument) {
  auto& f = Form();
  f.RadioGroupGeraeteClick(3);
  f.RadioGroupFormate->button(2)->setChecked(true);
  f.RadioGroupFormateClick(2);
  // with "Datei" chosen the window fits a 1280 x 800 screen
  QStringList gemeldet;
  // Collects the message in place of showing it, so the test can count the messages and look for
  // the file name.
  f.Info = [&](const QString& t) { gemeldet << t; };
  f.AskUeberschreiben = [](const QString&) { return true; };
  f.show();
  f.adjustSize();
  // 760 leaves 40 of the 800 pixels free.
  EXPECT_LE(f.height(), 760);
  EXPECT_LE(f.width(), 1280);
  if (const char* shots = std::getenv("KELMORIA_SCREENSHOT_DIR"))
    f.grab().save(QString::fromUtf8(shots) + QStringLiteral("/ausgabe-datei.png"));
  EXPECT_TRUE(f.Edit1->text().endsWith(QStringLiteral("/AN-1.pdf"))) << f.Edit1->text().toStdString();
  EXPECT_EQ(f.FReport->TextFileName, f.Edit1->text().toStdString()) << "what it shows is what it writes";
  const fs::path anderswo = dir_ / "ablage" / "irgendwas.pdf";
  // The folder has to exist before the output; a missing one makes it fail, as
  // BadInputsNameWhatFailed checks.
  fs::create_directories(anderswo.parent_path());
  ChooseFile(f, 2, f.Edit1, anderswo);
  f.BitBtn1Click();
  ASSERT_EQ(f.LastError, "");
  EXPECT_TRUE(fs::exists(anderswo)) << "the chosen name is used";
  ASSERT_EQ(gemeldet.size(), 1);
  EXPECT_TRUE(gemeldet[0].contains(QString::fromStdString(anderswo.string()))) << "the message names the file";
  // The slash would split the name into a folder and a file, so the proposed name has an
  // underscore there: RE/7 becomes RE_7.pdf.
  Exec(tenant_, {"update T_VORGANG set VORGANGSNUMMER = 'RE/7' where ID = 'v1'"});
  // This destroys the window behind f, so only g may be used from here on.
  auto& g = Form();
  g.RadioGroupGeraeteClick(3);
  EXPECT_EQ(g.Edit1->text().toStdString(), (dir_ / "ablage" / "RE_7.pdf").string()) << "next document, same folder";
}

// What a printout must show: the user who made the document as
// "Bearbeiter", a line's discount and unit; an invoice also the delivery
// date, the payment terms and, from the dealer's own address, the tax
// number and bank it keeps in its info texts. A quote shows none of those.
TEST_F(ReportVorgangTest, PrintoutsShowClerkDiscountUnitAndAnInvoiceItsLegalData) {
  // Each value comes back in the form it is printed in: PROZ_VK 10 as "Rabatt 10,00 %", the date
  // 2027-01-15 as "15.01.2027", and the two name fields joined as "Anna Berger".
  Exec(tenant_, {"update T_ADR_KONTAKT set VORNAME = 'Anna', NAME1 = 'Berger' where ID = 'k-anna'",
                 "update T_ADR set INFO1 = 'USt-IdNr. DE123456789', INFO2 = 'IBAN DE02 1203 0000 0000 2020 51' "
                 "where ID = 'own'",
                 "insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, ADR_ID) values ('zb', '14 Tage netto', 'kunde')",
                 "update T_VORGANG set LIEFERTERMIN = '2027-01-15' where ID = 'v1'",
                 "update T_VORGANGSZEILEN set MENGENEINHEIT = 'Stück' where VORGANG_ID = 'v1'",
                 "update T_ART set PROZ_VK = 10 where VORGANGZEILE_ID in (select ID from T_VORGANGSZEILEN where "
                 "VORGANG_ID = 'v1')"});
  // The same data is printed as a quote (-1) and as an invoice (-5), so a difference between the
  // two texts comes from the document kind alone.
  struct {
    int art;
    bool rechnung;
  } cases[] = {{-1, false}, {-5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.art);
    Exec(tenant_, {"update T_VORGANG set VORGANGSART = " + std::to_string(c.art) + " where ID = 'v1'"});
    auto& f = Form();
    // The kinds are negative, so the sign is turned for the file name: -5 gives pflicht5.pdf.
    const fs::path pdf = dir_ / ("pflicht" + std::to_string(-c.art) + ".pdf");
    ChooseFile(f, 2, f.Edit1, pdf);
    f.BitBtn1Click();
    ASSERT_EQ(f.LastError, "");
    const std::string text = Shell("pdftotext -layout '" + pdf.string() + "' -");
    // a copy to look at, when asked for
    if (const char* shots = std::getenv("KELMORIA_SCREENSHOT_DIR"))
      fs::copy_file(pdf, fs::path(shots) / pdf.filename(), fs::copy_options::overwrite_existing);
    EXPECT_NE(text.find("Anna Berger"), std::string::npos) << "the clerk by name\n" << text;
    EXPECT_EQ(text.find("Wir GmbH Bearbeiter"), std::string::npos);
    EXPECT_NE(text.find("Rabatt 10,00 %"), std::string::npos) << text;
    EXPECT_NE(text.find("Stück"), std::string::npos) << text;
    // Whether the text is found is compared with rechnung, so one loop demands these texts on the
    // invoice and forbids them on the quote.
    for (const char* pflicht : {"Lieferdatum:", "15.01.2027", "Zahlungsbedingungen:", "14 Tage netto",
                                "USt-IdNr. DE123456789", "IBAN DE02 1203 0000 0000 2020 51"})
      EXPECT_EQ(text.find(pflicht) != std::string::npos, c.rechnung) << pflicht << "\n" << text;
    // Ends the window and its transaction before the next pass updates the same document row.
    Close();
  }
}

TEST_F(ReportVorgangTest, EveryKindToPdf) {
  // The number stays AN-1 for all kinds; what changes is the name in front of it. The delivery
  // note is the one kind here without prices.
  struct TKind {
    int art;
    const char* name;
    bool preise;
  } kinds[] = {{-1, "Angebot", true},
               {-2, "Auftragsbestätigung", true},
               {-3, "Bestellung vom Kunden", true},
               {-4, "Lieferschein", false},
               {-5, "Rechnung", true},
               {-6, "Gutschrift", true}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    Exec(tenant_, {"update T_VORGANG set VORGANGSART = " + std::to_string(k.art) + " where ID = 'v1'"});
    auto& f = Form();
    // Must hold before the first report is read, since indexing an empty list is undefined.
    ASSERT_FALSE(f.FReport->Reports().empty());
    EXPECT_EQ(f.FReport->Reports()[0].REP_VORGANGSART, k.art);
    const fs::path pdf = dir_ / (std::string("beleg") + std::to_string(-k.art) + ".pdf");
    ChooseFile(f, 2, f.Edit1, pdf);
    f.BitBtn1Click();
    EXPECT_EQ(f.LastError, "");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const std::string text = Shell("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find(std::string(k.name) + " AN-1"), std::string::npos) << text;
    EXPECT_NE(text.find("Büroeinrichtung Süd"), std::string::npos);
    // Total and euro sign must be there exactly when the kind shows prices, so a delivery note
    // with an amount on it fails just as an invoice without one does.
    EXPECT_EQ(text.find("Gesamtbetrag") != std::string::npos, k.preise) << text;
    EXPECT_EQ(text.find(" €") != std::string::npos, k.preise) << text;
    // Two blanks separate the number from the title.
    EXPECT_EQ(f.FReport->DocumentName, std::string("Kelmoria ") + k.name + " AN-1  Büroeinrichtung Süd");
    Close();
  }
}

TEST_F(ReportVorgangTest, LineFilesAndTheirSettings) {
  auto& f = Form();
  // The semicolon separates the fields of the line file. Inside the name it would shift the fields
  // after it, so the file is expected to hold a comma there: "Angebot, Süd".
  f.EditBPVorgangsname->setText("Angebot; Süd");
  ChooseFile(f, 5, f.EditBPFile, dir_ / "bp.rtf");
  EXPECT_EQ(f.EditBPFile->text().toStdString(), (dir_ / "bp.txt").string());
  EXPECT_TRUE(f.TabSheetBP->isVisibleTo(&f));
  f.BitBtn1Click();
  EXPECT_EQ(f.LastError, "");
  const std::string bp = ReadAnsi(dir_ / "bp.txt");
  // rfind with position 0 can match only at the start, so this checks the beginning of the file
  // without searching the rest.
  EXPECT_EQ(bp.rfind("Angebot, Süd;1;1;Tisch;", 0), 0u) << bp;
  ChooseFile(f, 6, f.EditASCIIFile, dir_ / "lines");
  EXPECT_EQ(f.EditASCIIFile->text().toStdString(), (dir_ / "lines.csv").string());
  f.EditVorgangsname->setText("AN-1");
  f.BitBtn1Click();
  const std::string csv = ReadAnsi(dir_ / "lines.csv");
  EXPECT_NE(csv.find("AN-1;1;1;Artikel;"), std::string::npos) << csv;
  // The number has a decimal point here, unlike the printed pages with their comma, and the line
  // must end in \r\n.
  EXPECT_NE(csv.find(";19.00;EUR;H-1;\r\n"), std::string::npos) << csv;
  // the choices come back with the report
  auto& g = Form();
  EXPECT_EQ(g.EditVorgangsname->text().toStdString(), "AN-1");
  EXPECT_EQ(g.RadioGroupFormate->checkedId(), 6);
}

TEST_F(ReportVorgangTest, MergeChoiceAndLines) {
  Zeilen(2);  // a1 and a2 again, with the same prices
  auto& f = Form();
  // Merge choice 2 clears and locks CheckBox1 and locks CheckBox2; choice 0 further down makes
  // CheckBox1 available again.
  f.RadioGroup1Click(2);
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_FALSE(f.CheckBox1->isEnabled());
  EXPECT_FALSE(f.CheckBox2->isEnabled());
  // The lines are loaded again after each change of the choice, as the row count is taken from the
  // loaded data.
  f.LoadVorgangsdaten();
  // five lines of two articles become two lines
  EXPECT_EQ(f.FDruck->Zeilen.RowCount(), 2u);
  f.RadioGroup1Click(0);
  EXPECT_TRUE(f.CheckBox1->isEnabled());
  f.LoadVorgangsdaten();
  EXPECT_EQ(f.FDruck->Zeilen.RowCount(), 5u);
  // one contact: no list
  EXPECT_FALSE(f.ComboBoxKontakte->isVisibleTo(&f));
}

TEST_F(ReportVorgangTest, BadInputsNameWhatFailed) {
  {
    // The block ends the life of the reference f before Close() destroys its window. The folder
    // "fehlt" is never created, so both targets in it can't be written.
    auto& f = Form();
    const fs::path pdf = dir_ / "fehlt" / "a.pdf";
    ChooseFile(f, 2, f.Edit1, pdf);
    f.BitBtn1Click();
    EXPECT_NE(f.LastError, "");
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_FALSE(fs::exists(pdf));
    // The same window is used again after a failure, now with a line file, and its message has to
    // name the file that could not be written.
    ChooseFile(f, 5, f.EditBPFile, dir_ / "fehlt" / "a.txt");
    f.BitBtn1Click();
    EXPECT_NE(f.LastError.find("a.txt"), std::string::npos) << f.LastError;
  }
  Close();
  // The template text breaks off inside the band tag, so it can't be parsed. The key for -1 picks
  // the quote's template, and the message must name that report.
  Exec(tenant_, {"update T_REP_BIN set REP_BIN_BLOB = '<kelmoria-report version=\"1\"><band' where ID = '" +
                 reports::VorgangReportKey(-1) + "'"});
  auto& f = Form();
  ChooseFile(f, 2, f.Edit1, dir_ / "b.pdf");
  f.BitBtn1Click();
  EXPECT_NE(f.LastError.find("Angebot (qvo)"), std::string::npos) << f.LastError;
  EXPECT_FALSE(fs::exists(dir_ / "b.pdf"));
}

// In the planning-only mode the representative pipelines show the clerk;
// in the sales mode the document's own representative (here none).
TEST_F(ReportVorgangTest, PlanningOnlyModeShowsTheClerkAsRepresentative) {
  for (const bool light : {false, true}) {
    SCOPED_TRACE(light ? "planning only" : "sales");
    // Set before Form(), so that building the window and loading the addresses both run under the
    // same mode.
    qvoConfig->ForceSalesLight = light;
    auto& f = Form();
    f.LoadAdressen();
    auto& vertreter = *f.FDruck->FVertreter->ppDBPipelineAdressKopf;
    auto& bearbeiter = *f.FDruck->FBearbeiter->ppDBPipelineAdressKopf;
    vertreter.First();
    bearbeiter.First();
    // The clerk must be there in both modes. Otherwise two empty pipelines could pass the
    // comparison of the match codes below.
    ASSERT_FALSE(bearbeiter.Eof());
    if (light) {
      ASSERT_FALSE(vertreter.Eof());
      EXPECT_EQ(ValueText(vertreter.Value("Matchcode")), ValueText(bearbeiter.Value("Matchcode")));
    } else {
      EXPECT_TRUE(vertreter.Eof());
    }
  }
  qvoConfig->ForceSalesLight = false;
}

// The planning-only print choice: each button sets its flag alone and
// closes the window with OK; closing it otherwise sets neither.
TEST(ReportLightTest, ChoiceOfThePrint) {
  // One row per way out of the window, with a new window for each, so no flag is carried over from
  // the row before.
  struct TCase {
    int button;  // 1, 2 or 0 for closing
    bool faktura, bestellung;
    int result;
  } cases[] = {{1, true, false, QDialog::Accepted},
               {2, false, true, QDialog::Accepted},
               {0, false, false, QDialog::Rejected}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    TFormReportLight form;
    EXPECT_EQ(form.windowTitle(), "Drucken");
    EXPECT_EQ(form.BitBtn1->text(), "Faktura drucken");
    EXPECT_EQ(form.BitBtn2->toolTip(), "Bestellung an Lieferant drucken.");
    EXPECT_FALSE(form.FFaktura || form.FBestellung);
    // The window is shown first because the last check expects it to be hidden again, which would
    // hold trivially for one that was never shown.
    form.show();
    if (c.button == 1) form.BitBtn1->click();
    if (c.button == 2) form.BitBtn2->click();
    if (c.button == 0) form.reject();
    EXPECT_EQ(form.FFaktura, c.faktura);
    EXPECT_EQ(form.FBestellung, c.bestellung);
    EXPECT_EQ(form.result(), c.result);
    EXPECT_FALSE(form.isVisible());
  }
}
