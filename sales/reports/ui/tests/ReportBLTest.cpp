// The purchase order report on a real tenant: lines at 19 % and 7 %
// printed to PDF, each rate with its own tax, in the chosen line order.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdlib>
#include <filesystem>

#include "ReportsTestSupport.h"
#include "TestEnvironment.h"
#include "VorgangTestSupport.h"
#include "UnitDMBL.h"
#include "UnitReportBL.h"
#include "UnitReportVorgangBL.h"
#include "templates/StandardReports.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
namespace fs = std::filesystem;

namespace {

// Prints purchase orders to PDF and checks the extracted text, or reads the report's pipelines
// directly. One document with four lines, tables at 19 % and chairs at 7 %, feeds two routes:
// TFormReportBL prints the stored order bl1, while TFormReportVorgangBL splits the document by the
// default suppliers of its articles. For both, Execute has to come first, then the choice of
// device, file and format, and BitBtn1Click last, with LastError telling whether the output
// worked.
class ReportBLTest : public VorgangTenantTest {
 protected:
  void SetUp() override {
    VorgangTenantTest::SetUp();
    // The lines have to exist before the insert below, which derives the purchase lines from them;
    // without them the order would be empty.
    Zeilen(4);  // Tisch 19 % x1, Stuhl 7 % x2, Tisch x3, Stuhl x1
    Install();
    // the purchase order of all lines: tables at 100.00, chairs at 50.00
    Exec(tenant_,
         {"insert into T_BL (ID, ADR_ID, BESTELLNUMMER, BESTELLER) values ('bl1', 'lief', 'BL-1', 'anna')",
          "insert into T_BL_ZEILEN (BL_ID, VORGANGZEILE_ID, MENGE, PREIS_EK) select 'bl1', vz.ID, vz.MENGE, "
          "iif(a.PROZ_MWST = 19, 100, 50) from T_VORGANGSZEILEN vz join T_ART a on a.ID = vz.ART_ID "
          "where vz.VORGANG_ID = 'v1' and vz.TYP = 0"});
  }
  // Prints the current purchase order of the module to the PDF file; its text.
  std::string Drucke(int sort, const fs::path& pdf, std::string* documentName = nullptr) {
    // A module and a form of its own for each call, so one print's sort choice cannot reach the
    // next through the widgets.
    TDMBL bl(*dm_);
    // Narrows the module to bl1; the size check below makes sure the current record is the one
    // meant.
    bl.SetFilter("bl1", "", "", TDateTime(), TDateTime(), "");
    bl.OpenBL("");
    EXPECT_EQ(bl.DSBL.size(), 1u);
    TFormReportBL f(*dm_, nullptr, &answers_);
    f.Execute(bl, reports::BestellungOwnerNumber);
    EXPECT_FALSE(f.FReport->Reports().empty());
    // 0 takes the line order of the customer document, 1 that of the purchase order itself.
    f.RadioGroupSort->button(sort)->setChecked(true);
    f.RadioGroupGeraeteClick(3);
    f.Edit1->setText(QString::fromStdString(pdf.string()));
    // setChecked emits no click, so the format handler is called explicitly before printing.
    f.RadioGroupFormate->button(2)->setChecked(true);
    f.RadioGroupFormateClick(2);
    f.BitBtn1Click();
    EXPECT_EQ(f.LastError, "");
    if (documentName) *documentName = f.FReport->DocumentName;
    return Shell("pdftotext -layout '" + pdf.string() + "' -");
  }
  // Handed by pointer to each form; as a member it outlives all of them.
  TStoreAnswers answers_;
};

TEST_F(ReportBLTest, TotalsPerRateOnThePrintedOrder) {
  std::string name;
  const fs::path pdf = dir_ / "bestellung.pdf";
  // Tables: 1 + 3 = 4 at 100.00 gives 400.00 net and 76.00 tax. Chairs: 2 + 1 = 3 at 50.00 gives
  // 150.00 net and 10.50 tax. Together that is 550.00 net and 636.50 gross.
  const std::string text = Drucke(0, pdf, &name);
  EXPECT_EQ(name, "Kelmoria sales Bestellung BL-1");
  EXPECT_NE(text.find("Bestellung"), std::string::npos) << text;
  EXPECT_NE(text.find("BL-1"), std::string::npos) << text;
  EXPECT_NE(text.find("Lieferant"), std::string::npos) << "the supplier's address\n" << text;
  // net 400.00 at 19 % and 150.00 at 7 %: each rate its own tax, not 19 % on all
  for (const char* s : {"400,00 €", "76,00 €", "150,00 €", "10,50 €", "550,00 €", "636,50 €"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  // 654.50 is 550.00 with 19 % on everything, the sum to expect if the rate were not taken per
  // line.
  EXPECT_EQ(text.find("654,50"), std::string::npos) << "the first rate applied to every line";
  EXPECT_NE(text.find("AN-1"), std::string::npos) << "the customer document's group";
  if (const char* shots = std::getenv("KELMORIA_SHOTS"))
    Shell("pdftoppm -png -r 80 -singlefile '" + pdf.string() + "' '" + std::string(shots) + "/bestellung'");
}

TEST_F(ReportBLTest, LineOrderFollowsTheChoice) {
  // the document's order is the reverse of the purchase lines' keys
  Exec(tenant_, {"execute block as begin rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', '1'); "
                 "update T_VORGANGSZEILEN vz set P_POS_ORDER = 100 - (select count(*) from T_BL_ZEILEN b2 where "
                 "b2.ID <= (select b.ID from T_BL_ZEILEN b where b.VORGANGZEILE_ID = vz.ID)) where vz.VORGANG_ID = 'v1' "
                 "and vz.TYP = 0; end"});
  const std::string ausVorgang = Drucke(0, dir_ / "a.pdf"), ausBestellwesen = Drucke(1, dir_ / "b.pdf");
  // Reduces the page text to one letter per article line: Tisch, Stuhl, Tisch, Stuhl becomes
  // "TSTS". Other words with a T or S are passed over because the five letters are compared. An
  // alternating sequence is no palindrome, so ignoring the choice cannot look like a reversal.
  auto order = [](const std::string& t) {
    std::string seq;
    for (std::size_t p = 0; (p = t.find_first_of("TS", p)) != std::string::npos; ++p)
      if (t.compare(p, 5, "Tisch") == 0 || t.compare(p, 5, "Stuhl") == 0) seq += t[p];
    return seq;
  };
  const std::string a = order(ausVorgang), b = order(ausBestellwesen);
  // Guards the comparison below, which two empty sequences would also pass.
  ASSERT_EQ(a.size(), 4u) << ausVorgang;
  EXPECT_EQ(a, std::string(b.rbegin(), b.rend()));
}

TEST_F(ReportBLTest, PicturesAndMergingOfTheLinesAsChosenAndKeptPerReport) {
  // The content does not matter, since the test only asks whether the picture column is empty.
  Exec(tenant_, {"update T_ART set BILD = x'FFD8FFE0' where VORGANGZEILE_ID is not null"});
  TDMBL bl(*dm_);
  bl.SetFilter("bl1", "", "", TDateTime(), TDateTime(), "");
  bl.OpenBL("");
  struct Case {
    const char* why;
    // The button id in RadioGroup1: 0 keeps the lines apart, 1 sums equal articles, so tables
    // become 1 + 3 = 4 and chairs 2 + 1 = 3.
    int merge;
    bool pictures;
    const char* lines;  // short text x ordered quantity, picture or not
  } cases[] = {
      {"every line on its own", 0, true, "Tisch 1 B|Stuhl 2 B|Tisch 3 B|Stuhl 1 B"},
      {"equal articles of the document summed", 1, true, "Tisch 4 B|Stuhl 3 B"},
      {"without pictures", 0, false, "Tisch 1 -|Stuhl 2 -|Tisch 3 -|Stuhl 1 -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TFormReportBL f(*dm_, nullptr, &answers_);
    f.Execute(bl, reports::BestellungOwnerNumber);
    ASSERT_FALSE(f.FReport->Reports().empty());
    f.RadioGroup1->button(c.merge)->setChecked(true);
    f.CheckBox4->setChecked(c.pictures);
    // Called for its effect, with the result unused: the choices above have to be made before it
    // and the pipelines opened after it.
    f.ReportPipelines();
    f.ppDBPipelineVorgangDetail.Open();
    f.ppDBPipeline2.First();
    std::string lines;
    for (; !f.ppDBPipeline2.Eof(); f.ppDBPipeline2.Next())
      lines += (lines.empty() ? "" : "|") + ValueText(f.ppDBPipeline2.Value("Kurztext")) + " " +
               ValueText(f.ppDBPipeline2.Value("bestellte Menge")) + " " +
               (ValueText(f.ppDBPipeline2.Value("Bild")).empty() ? "-" : "B");
    EXPECT_EQ(lines, c.lines);
    // Over the three cases the saved pairs are 0 with, 1 with and 0 without pictures, so no fixed
    // default could satisfy all the checks on the next window.
    f.SaveUserSettings();
    // the next window on the same report starts from these choices
    TFormReportBL g(*dm_, nullptr, &answers_);
    // Settings are kept per report, so the report has to be chosen before they are loaded.
    g.Execute(bl, reports::BestellungOwnerNumber);
    g.LoadUserSettings();
    EXPECT_EQ(g.RadioGroup1->checkedId(), c.merge);
    EXPECT_EQ(g.CheckBox4->isChecked(), c.pictures);
  }
}

TEST_F(ReportBLTest, ADocumentPrintsOneOrderPerDefaultSupplier) {
  // tables from the supplier, chairs from a second one
  Exec(tenant_,
       {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', 'ZWEI', 'N')",
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) values "
        "('an-lief2', 'lief2', 'Firma', 'Zweitlieferant', 'o1', 'J', 'J')",
        "delete from T_ART_KONDITIONEN where ART_ID in (select ID from T_ART where VORGANGZEILE_ID is not null)",
        "update T_ART set PREIS_EK = iif(PROZ_MWST = 19, 100, 50) where VORGANGZEILE_ID is not null",
        "insert into T_ART_KONDITIONEN (ART_ID, ADR_ID, DEFAULTL) select ID, iif(PROZ_MWST = 19, 'lief', 'lief2'), "
        "'J' from T_ART where VORGANGZEILE_ID is not null"});
  // Stands for the document editor's open transaction. It stays open until the output is written,
  // because the report reads through it.
  db::TTransaction editor(&dm_->IBDatabase1);
  editor.Start();
  TFormReportVorgangBL f(*dm_, nullptr, &answers_);
  f.Execute("v1", &editor);
  ASSERT_FALSE(f.FReport->Reports().empty());
  const fs::path pdf = dir_ / "lieferanten.pdf";
  f.RadioGroupGeraeteClick(3);
  f.Edit1->setText(QString::fromStdString(pdf.string()));
  f.RadioGroupFormate->button(2)->setChecked(true);
  f.RadioGroupFormateClick(2);
  f.BitBtn1Click();
  EXPECT_EQ(f.LastError, "");
  EXPECT_EQ(f.FReport->DocumentName, "Kelmoria Bestellung Büroeinrichtung Süd");
  editor.Commit();
  const std::string text = Shell("pdftotext -layout '" + pdf.string() + "' -");
  // The second supplier's name marks where its order begins, and the text is cut there. The search
  // for "Lieferant" two lines on cannot be met by "Zweitlieferant", whose l is lower case.
  const auto zweiter = text.find("Zweitlieferant");
  ASSERT_NE(zweiter, std::string::npos) << text;
  ASSERT_NE(text.find("Lieferant"), std::string::npos) << text;
  // each supplier its own lines and totals, the suppliers by key
  const std::string tische = text.substr(0, zweiter), stuehle = text.substr(zweiter);
  EXPECT_EQ(tische.find("Stuhl"), std::string::npos) << text;
  EXPECT_EQ(stuehle.find("Tisch"), std::string::npos) << text;
  // 400 × 1.19 = 476.00 and, for the chairs, 150 × 1.07 = 160.50. A total over the whole document
  // would show neither.
  EXPECT_NE(tische.find("476,00 €"), std::string::npos) << "400 net and 19 %\n" << text;
  EXPECT_NE(stuehle.find("160,50 €"), std::string::npos) << "150 net and 7 %\n" << text;
}

TEST_F(ReportBLTest, BueroPlusWritesTheCurrentSuppliersLines) {
  Exec(tenant_,
       {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', 'ZWEI', 'N')",
        "delete from T_ART_KONDITIONEN where ART_ID in (select ID from T_ART where VORGANGZEILE_ID is not null)",
        "update T_ART set PREIS_EK = iif(PROZ_MWST = 19, 100, 50) where VORGANGZEILE_ID is not null",
        "insert into T_ART_KONDITIONEN (ART_ID, ADR_ID, DEFAULTL) select ID, iif(PROZ_MWST = 19, 'lief', 'lief2'), "
        "'J' from T_ART where VORGANGZEILE_ID is not null"});
  db::TTransaction editor(&dm_->IBDatabase1);
  editor.Start();
  TFormReportVorgangBL f(*dm_, nullptr, &answers_);
  f.Execute("v1", &editor);
  f.RadioGroupGeraeteClick(3);
  // Deliberately a name with another extension, to see it replaced when the text format is chosen.
  f.Edit1->setText(QString::fromStdString((dir_ / "bestellung.rtf").string()));
  // Fatal, because the next line dereferences the button.
  ASSERT_NE(f.RadioGroupFormate->button(TFormReportVorgangBL::kFormatBP), nullptr);
  f.RadioGroupFormate->button(TFormReportVorgangBL::kFormatBP)->setChecked(true);
  f.RadioGroupFormateClick(TFormReportVorgangBL::kFormatBP);
  // the Büro Plus page with the file name ending in .txt
  EXPECT_FALSE(f.TabSheetBP->isHidden());
  if (const char* shots = std::getenv("KELMORIA_SCREENSHOT_DIR"))
    f.grab().save(QString::fromUtf8(shots) + QStringLiteral("/bestellung-bueroplus.png"));
  // The file is written under the name in this field, not the one in Edit1, so it is also the path
  // read back below.
  const std::string file = f.EditBPFile->text().toStdString();
  EXPECT_EQ(file, (dir_ / "bestellung.txt").string());
  f.EditBPVorgangsname->setText("Bestellung");
  f.BitBtn1Click();
  EXPECT_EQ(f.LastError, "");
  editor.Commit();
  const std::string text = kelmoria::testing::ReadFile(file);
  // the first supplier (by key) is the current one: its tables, not the other's chairs
  EXPECT_NE(text.find("Tisch"), std::string::npos) << text;
  // One text file holds one supplier's lines, unlike the PDF, which runs through all suppliers.
  EXPECT_EQ(text.find("Stuhl"), std::string::npos) << text;
  // quantity 3 at the purchase price 100, the line's purchase total 300
  EXPECT_NE(text.find(";Tisch;;;3;100;0;100;A-1;300;"), std::string::npos) << text;
}

}  // namespace
