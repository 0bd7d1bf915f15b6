// The article list and the project list printed through their report
// dialogs on a real tenant: the detail pipelines follow the list's row,
// and the maker's layouts print to PDF.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include <filesystem>

#include "OrdersTestSupport.h"
#include "MemTable.h"
#include "ReportTestSupport.h"
#include "UnitBlanks.h"
#include "SalesMasterdataSlots.h"
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "UnitDMProjekte.h"
#include "UnitDMReport.h"
#include "UnitOrdersReports.h"
#include "UnitReportListen.h"
#include "templates/StandardReports.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
namespace rt = kelmoria::report::testsupport;

namespace {

// Runs the article and project report dialogs against a seeded tenant and checks that their detail
// pipelines move with the row of the list they were given. SetUp writes the rows, installs the
// standard reports and fills a small memory list. The tests wrap that list, or an opened project
// list, in a pipeline, pass it to Execute and then read the form's detail pipelines through Text
// and Column. The print tests go on to ToPdf, which sets the dialog and reads the pages back. Text
// gives an empty string for a value that is neither a string nor a 32-bit integer.
std::string Text(const db::TValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return blanks::TrimRight(*s);
  if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  return {};
}

// Rewinds the pipeline itself and leaves it at its end, so a caller that still needs the current
// row must read it first. An empty pipeline gives an empty vector.
std::vector<std::string> Column(report::TReportPipeline& p, const std::string& field) {
  std::vector<std::string> out;
  for (p.First(); !p.Eof(); p.Next()) out.push_back(Text(p.Value(field)));
  return out;
}

// a2 has a store row and two suppliers, each with its own delivery and
// invoice address; a1 has neither stores nor suppliers.
class ReportListenTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    // The rows are built so that a mix-up shows. The five store quantities 4, 3, 2, 1 and 7 are
    // all different, 'an-l2-li' is flagged for delivery only and 'an-l2-re' for invoices only, and
    // one supplier condition carries DEFAULTL 'J' while the other carries 'N'. Rows come after the
    // ones whose ID they name.
    Exec(tenant_,
         {"update T_ADR set INFO2 = 'Zweitinfo' where ID = 'lief'",
          "update T_ADR_ANSCHRIFTEN set E_MAIL1 = 'kunde@example.de' where ID = 'an-kunde'",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', 'HOLZ', 'N')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-l2-li', 'lief2', 'Firma', 'Holz Lager', 'o1', 'N', 'J')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-l2-re', 'lief2', 'Firma', 'Holz Buchhaltung', 'o1', 'J', 'N')",
          "insert into T_ART_LAGER (ID, NAME, DEFAULTL) values ('l1', 'Hauptlager', 'N')",
          "insert into T_BESTELL_LAGER (ID, LAGER_ID, ADR_ID, ART_ID, ZBM, BEM, GEM, ZLM, LAM) values ('bl1', 'l1', "
          "'own', 'a2', 4, 3, 2, 1, 7)",
          "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK) values ('kd1', 'L', 'LISTEN_PREIS', 30)",
          "insert into T_ART_KONDITIONEN (ID, ART_ID, KONDITION_ID, ADR_ID, ARTIKELNUMMER, PREIS_EK, PREIS_LISTE, "
          "DEFAULTL) values ('ak1', 'a2', 'kd1', 'lief', 'L1-STUHL', 35, 49.99, 'J')",
          "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, ARTIKELNUMMER, PREIS_EK, DEFAULTL) values ('ak2', 'a2', "
          "'lief2', 'L2-STUHL', 33, 'N')",
          "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, ARCHIV) values ('p3', 'P-3', 'LEER', 'N')"});
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    InstallStandardReports(t);
    // The commit makes the report templates visible to transactions started later; uncommitted
    // rows stay hidden from them.
    t.Commit();
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("kelmoria-listen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    artikel_.AddField({"ID", memtable::TFieldKind::String, 30, true});
    artikel_.AddField({"ARTIKELNUMMER_E", memtable::TFieldKind::String, 50, false});
    artikel_.CreateDataSet();
    // Only the ID is posted and ARTIKELNUMMER_E stays unset, so an article number seen in a detail
    // pipeline must have been looked up in the tenant. a2 goes in before a1, which makes the list
    // order differ from the order of the IDs.
    for (const char* id : {"a2", "a1"}) {
      artikel_.Append();
      artikel_.SetValue("ID", std::string(id));
      artikel_.Post();
    }
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    OrdersDbTest::TearDown();
  }
  // Sets the dialog in the order a user would: device, file name, format, OK. Checking a button
  // from code emits no clicked signal, so the handlers are called by hand. The error check doesn't
  // stop the test, so a failed output also shows up in the caller's check for pages.
  static std::vector<std::string> ToPdf(TCustomReportForm& f, const std::filesystem::path& pdf) {
    f.RadioGroupGeraeteClick(3);
    f.Edit1->setText(QString::fromStdString(pdf.string()));
    f.RadioGroupFormate->button(2)->setChecked(true);
    f.RadioGroupFormateClick(2);
    f.BitBtn1Click();
    EXPECT_EQ(f.LastError, "");
    return rt::PdfPages(pdf.string());
  }
  std::filesystem::path dir_;
  memtable::TMemTable artikel_;
};

TEST_F(ReportListenTest, ArticleDetailsFollowTheListRow) {
  TMemTablePipeline list("Artikel", artikel_);
  TFormReportArtikel form(*dm_);
  artikel_.First();
  form.Execute(&list, reports::ArtikellisteOwnerNumber, nullptr, 0);
  // the dialog starts on the chosen row
  EXPECT_EQ(Text(form.ppArtikeldetails.Value("Artikelnummer")), "A-2");
  EXPECT_EQ(Text(form.ppArtikeldetails.Value("Kurztext")), "Stuhl");
  // the two columns under one caption keep apart; the first keeps the caption
  EXPECT_EQ(Text(form.ppStammlager.Value("zu liefernde Menge")), "4");
  EXPECT_EQ(Text(form.ppStammlager.Value("zu liefernde Menge_1")), "1");
  EXPECT_EQ(Text(form.ppStammlager.Value("Lagername")), "Hauptlager");
  // each supplier with its own addresses, the default one first
  std::vector<std::string> lieferung, rechnung, info2;
  // The address pipelines are read inside the loop because they show the supplier the outer
  // pipeline stands on. Reading them after the loop would not give one entry per supplier.
  for (form.ppArtikelLieferant.First(); !form.ppArtikelLieferant.Eof(); form.ppArtikelLieferant.Next()) {
    lieferung.push_back(Text(form.ppLieferanschriftLieferant.Value("Name 1")));
    rechnung.push_back(Text(form.ppRechnungsanschriftLieferant.Value("Name 1")));
    // The trailing blank belongs to the field name.
    info2.push_back(Text(form.ppAdresskopfLieferant.Value("Infotext 2 ")));
  }
  EXPECT_EQ(lieferung, (std::vector<std::string>{"Lieferant", "Holz Lager"}));
  EXPECT_EQ(rechnung, (std::vector<std::string>{"Lieferant", "Holz Buchhaltung"}));
  // SetUp gives INFO2 to 'lief' only, so the second entry is empty. A pipeline left on the first
  // supplier would repeat "Zweitinfo".
  EXPECT_EQ(info2, (std::vector<std::string>{"Zweitinfo", ""}));
  // the next row: an article without stores and suppliers
  list.Next();
  EXPECT_EQ(Text(form.ppArtikeldetails.Value("Artikelnummer")), "A-1");
  EXPECT_TRUE(form.ppStammlager.Eof());
  EXPECT_TRUE(form.ppArtikelLieferant.Eof());
  EXPECT_TRUE(form.ppAdresskopfLieferant.Eof()) << "the supplier's address pipelines follow to nothing";
}

TEST_F(ReportListenTest, TheArticleListPrintsEveryArticleWithStoresAndSuppliers) {
  if (!rt::HavePdfToText()) GTEST_SKIP() << "pdftotext missing";
  TMemTablePipeline list("Artikel", artikel_);
  TFormReportArtikel form(*dm_);
  form.Execute(&list, reports::ArtikellisteOwnerNumber, nullptr, 0);
  // Stops here when no report was found, as the next line reads through the pointer.
  ASSERT_NE(form.FReport->CurrentReport(), nullptr);
  EXPECT_EQ(form.FReport->CurrentReport()->REP_NAME, "Artikelliste mit Lager (qvo)");
  // Makes the output run over the whole list; the texts expected below include A-1 as well as the
  // first row, A-2.
  form.ppDBPipeline1->AllRecords = true;
  const auto pages = ToPdf(form, dir_ / "artikel.pdf");
  ASSERT_FALSE(pages.empty());
  // The texts must follow one another on the first page. The 7 is LAM of bl1 and 35,00 is PREIS_EK
  // of ak1. A-1 has no stores or suppliers, yet its heading "Lager und Lieferanten" is still
  // expected.
  EXPECT_TRUE(rt::InOrder(pages.front(), {"Artikelliste", "A-2", "Stuhl", "Lager und Lieferanten", "Hauptlager", "7",
                                          "L-1", "L1-STUHL", "35,00", "Lieferung: Lieferant", "L-2", "L2-STUHL",
                                          "Lieferung: Holz Lager", "Rechnung: Holz Buchhaltung", "A-1", "Tisch",
                                          "Lager und Lieferanten"}))
      << pages.front();
}

TEST_F(ReportListenTest, ProjectDetailsDocumentsAndAddressesFollowTheListRow) {
  TDMProjekte projekte(*dm_);
  projekte.Open("", "", {}, reports::ProjektlisteOwnerNumber);
  // The row is located before the pipeline is built, so the form starts on p1 and not on the first
  // project.
  ASSERT_TRUE(projekte.Locate("p1"));
  TProjektListePipeline list(projekte);
  TFormReportProjekte form(*dm_);
  form.Execute(&list, projekte.FormularID(), nullptr, 0);
  EXPECT_EQ(Text(form.ppProjektDetail.Value("Projektnummer")), "P-1");
  EXPECT_EQ(Column(form.ppVorgangDetail, "Vorgangsnummer"), (std::vector<std::string>{"AN-1"}));
  EXPECT_EQ(Text(form.FKunde->ppDBPipelineRechnungsanschrift->Value("Name 1")), "Kunde KG");
  // the recipients: the project's customer, representative and clerk
  EXPECT_GE(form.ComboBox1->findText("kunde@example.de"), 0);
  // a project without documents prints its details with empty documents
  ASSERT_TRUE(projekte.Locate("p3"));
  // The second project gets its own pipeline and form, so nothing loaded for P-1 can stand in for
  // the empty results expected here.
  TProjektListePipeline leer(projekte);
  TFormReportProjekte form2(*dm_);
  form2.Execute(&leer, projekte.FormularID(), nullptr, 0);
  EXPECT_EQ(Text(form2.ppProjektDetail.Value("Projektnummer")), "P-3");
  EXPECT_TRUE(Column(form2.ppVorgangDetail, "Vorgangsnummer").empty());
  EXPECT_EQ(Text(form2.FKunde->ppDBPipelineRechnungsanschrift->Value("Name 1")), "");
  EXPECT_EQ(projekte.GetProjektnummer(), "P-3") << "the window's list keeps its row";
}

TEST_F(ReportListenTest, TheProjectListPrintsEachProjectWithItsDocuments) {
  if (!rt::HavePdfToText()) GTEST_SKIP() << "pdftotext missing";
  TDMProjekte projekte(*dm_);
  projekte.Open("", "", {}, reports::ProjektlisteOwnerNumber);
  TProjektListePipeline list(projekte);
  TFormReportProjekte form(*dm_);
  form.Execute(&list, projekte.FormularID(), nullptr, 0);
  ASSERT_NE(form.FReport->CurrentReport(), nullptr);
  // No project is located in this test, so both P-1 and P-3 can reach the page only if the output
  // covers more than one row.
  form.ppDBPipeline1->AllRecords = true;
  const auto pages = ToPdf(form, dir_ / "projekte.pdf");
  ASSERT_FALSE(pages.empty());
  const std::string& text = pages.front();
  EXPECT_TRUE(rt::InOrder(text, {"Projektliste", "P-1", "PROJ", "Kunde KG", "Vorgänge", "AN-1", "ANG"})) << text;
  // A second search from the top of the page: P-3 needs its own details in order, but its place
  // before or after P-1 is left open. Its heading "Vorgänge" is expected although it has no
  // documents.
  EXPECT_TRUE(rt::InOrder(text, {"P-3", "LEER", "Vorgänge"})) << text;
}

TEST_F(ReportListenTest, TheListWindowsPrintThroughTheirHooks) {
  RegisterListenDruck();
  RegisterOrdersReports();
  EXPECT_TRUE(bool(SalesMasterdataSlots().Artikel.Drucken));
  EXPECT_TRUE(bool(SalesOrdersUiSlots().ProjekteDrucken));
  // The slots are shared by the whole process, so the hooks are taken out again or later tests in
  // the same run would find them set. The checks above don't end the test when they fail, so this
  // point is reached either way.
  SalesMasterdataSlots().Artikel.Drucken = nullptr;
  SalesOrdersUiSlots() = {};
}

}  // namespace
