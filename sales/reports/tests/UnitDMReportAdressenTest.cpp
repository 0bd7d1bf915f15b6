// The address pipelines on a real embedded tenant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "DMMainTestSupport.h"
#include "UnitDMMain.h"
#include "UnitDMReportAdressen.h"
#include "UnitReportCaptions.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// a1: two delivery addresses (an1 also the invoice address), contacts k1, k2
// at an1 and k3 at an2; a supplier a2 with a condition.
const std::vector<std::string> Addresses = {
    "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '80331', 'München', 'D')",
    "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, INFO1, INFO2, GESPERRT) values ('a1', 2, 'K-1', 'Müller', 'Info eins', 'Info zwei', 'N')",
    "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, TELEFON1, LI_ANSCHRIFT, RE_ANSCHRIFT) values ('an1', 'a1', 'Firma', 'Müller GmbH', 'Hauptstraße 1', 'o1', '  089 1  ', 'J', 'J')",
    "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, LI_ANSCHRIFT, RE_ANSCHRIFT) values ('an2', 'a1', 'Firma', 'Müller Lager', 'Lagerweg 2', 'o1', 'J', 'N')",
    "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, TELEFON, GESPERRT) values ('k1', 'an1', 'Anna', ' 11 ', 'N')",
    "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, GESPERRT) values ('k2', 'an1', 'Bernd', 'N')",
    "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, GESPERRT) values ('k3', 'an2', 'Carla', 'N')",
    "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values ('w1', 'a1', 'EUR', 'Euro', 1, 'J')",
    "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a2', 1, 'L-1', 'Lieferant', 'N')",
    "insert into T_KONDITIONEN (ID, PROZ_EK) values ('c1', 42)",
    "insert into T_ADR_KONDITIONEN (ID, ADR_ID, KONDITION_ID, KUNDENNUMMER) values ('ac1', 'a2', 'c1', 'KD-7')",
};

// Each test gets a fresh tenant holding the rows of Addresses, a TDMMain connected to it and a
// started transaction to hand to LoadAdresse. The pipelines are read while that transaction is
// still open.
class DMReportAdressenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    tenant_ = NewTenant();
    Exec(tenant_, Addresses);
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
    t_ = std::make_unique<db::TTransaction>(&dm_->IBDatabase1);
    t_->Start();
  }
  // t_ was built on the address of dm_'s IBDatabase1, so it has to go first; in the other order
  // the transaction would be left with a dangling pointer.
  void TearDown() override {
    t_.reset();
    dm_.reset();
  }
  // Reads one field over all rows as text, in pipeline order. This moves the cursor and leaves it
  // at Eof, so a test that needs a certain row of a master pipeline has to position it itself with
  // First and Next. A null comes out as an empty string.
  static std::vector<std::string> Column(report::TReportPipeline& p, const std::string& field) {
    std::vector<std::string> v;
    for (p.First(); !p.Eof(); p.Next()) v.push_back(report::FormatValue(p.Value(field), ""));
    return v;
  }
  static std::vector<std::string> Names(const TDMReportAdressen& a) {
    std::vector<std::string> n;
    for (auto* p : a.Pipelines()) n.push_back(p->Name());
    return n;
  }
  std::string tenant_;
  std::unique_ptr<TDMMain> dm_;
  std::unique_ptr<db::TTransaction> t_;
};

// an1 is flagged as delivery and invoice address, an2 as delivery address alone. The delivery
// pipeline therefore has two rows to step through and the invoice pipeline one.
TEST_F(DMReportAdressenTest, CustomerRoleWithTheCaptionsAndContactsPerPostalAddress) {
  TDMReportAdressen a;
  a.LoadAdresse(t_.get(), "a1", raKunde);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"Adresskopf_Kunde", "Lieferanschrift_Kunde", "Rechnungsanschrift_Kunde",
                                                "Kontakte_zur_Lieferanschrift_Kunde", "Kontakte_zur_Rechnungsanschrift_Kunde",
                                                "Waehrung_Kunde", "Zahlungsbedingungen_Kunde"}));
  // The trailing blank is part of the field name. CaptionColumns refuses such a caption as an
  // alias, see the cases further down, so this name has to reach the pipeline another way.
  EXPECT_EQ(Column(*a.ppDBPipelineAdressKopf, "Infotext 2 "), (std::vector<std::string>{"Info zwei"}));
  // the head's field names are the first captions of the start-up table
  const auto& captions = ReportFieldCaptions();
  EXPECT_EQ(a.ppDBPipelineAdressKopf->FieldNames(), std::vector<std::string>(captions.begin(), captions.begin() + 6));
  EXPECT_EQ(Column(*a.ppDBPipelineRechnungsanschrift, "Name 1"), (std::vector<std::string>{"Müller GmbH"}));
  // TELEFON1 is stored as '  089 1  '; the outer blanks are dropped and the inner one stays.
  EXPECT_EQ(Column(*a.ppDBPipelineRechnungsanschrift, "Tel.1"), (std::vector<std::string>{"089 1"}));
  EXPECT_EQ(Column(*a.ppDBPipelineRechnungsanschrift, "Wohnort"), (std::vector<std::string>{"München"}));
  EXPECT_EQ(Column(*a.ppDBPipelineWaehrung, "Waehrungskuerzel"), (std::vector<std::string>{"EUR"}));
  // moving the delivery pipeline to the second postal address reloads its contacts
  auto& li = *a.ppDBPipelineLieferanschrift;
  // Puts the master on an1, whose contacts are k1 and k2. Reading the contact pipeline to its end
  // does not move the master, so the Next below goes from an1 to an2 and the contacts change to
  // k3.
  li.First();
  EXPECT_EQ(Column(*a.ppDBPipelineKontakteLiefer, "Name 1"), (std::vector<std::string>{"Anna", "Bernd"}));
  EXPECT_EQ(Column(*a.ppDBPipelineKontakteLiefer, "Tel.1"), (std::vector<std::string>{"11", ""}));
  li.Next();
  EXPECT_EQ(report::FormatValue(li.Value("Name 1"), ""), "Müller Lager");
  EXPECT_EQ(Column(*a.ppDBPipelineKontakteLiefer, "Name 1"), (std::vector<std::string>{"Carla"}));

  // one contact asked for: both contact pipelines hold only it; role 0 clears that
  a.FKontaktID = TUID("k2");
  // FKontaktID is set before the load, which applies it. k2 belongs to an1, so without the filter
  // both contact pipelines would hold Anna and Bernd here.
  a.LoadAdresse(t_.get(), "a1", raKunde);
  EXPECT_EQ(Column(*a.ppDBPipelineKontakteLiefer, "Name 1"), (std::vector<std::string>{"Bernd"}));
  EXPECT_EQ(Column(*a.ppDBPipelineKontakteRechnug, "Name 1"), (std::vector<std::string>{"Bernd"}));
  a.LoadAdresse(t_.get(), "a1", raEigene);
  EXPECT_TRUE(a.FKontaktID.empty());
  EXPECT_EQ(Column(*a.ppDBPipelineKontakteRechnug, "Name 1"), (std::vector<std::string>{"Anna", "Bernd"}));
  // The same pipeline object is renamed at each load: the suffix follows the role, so
  // Adresskopf_Kunde has become Adresskopf_Eigene.
  EXPECT_EQ(a.ppDBPipelineAdressKopf->Name(), "Adresskopf_Eigene");
}

TEST_F(DMReportAdressenTest, RepresentativeRoleShowsTheContactsPostalAddress) {
  TDMReportAdressen a;
  // In this role the key is that of a contact, not of an address. k3 leads to its postal address
  // an2 and from there to the head a1 with number K-1. an2 appears as invoice address too,
  // although its RE_ANSCHRIFT is 'N'.
  a.LoadAdresse(t_.get(), "k3", raVertreter);
  EXPECT_EQ(Column(*a.ppDBPipelineLieferanschrift, "Name 1"), (std::vector<std::string>{"Müller Lager"}));
  EXPECT_EQ(Column(*a.ppDBPipelineRechnungsanschrift, "Name 1"), (std::vector<std::string>{"Müller Lager"}));
  EXPECT_EQ(Column(*a.ppDBPipelineKontakteLiefer, "Name 1"), (std::vector<std::string>{"Carla"}));
  EXPECT_EQ(Column(*a.ppDBPipelineKontakteRechnug, "Name 1"), (std::vector<std::string>{"Carla"}));
  EXPECT_EQ(Column(*a.ppDBPipelineAdressKopf, "Adressnummer"), (std::vector<std::string>{"K-1"}));
  EXPECT_EQ(Names(a).size(), 5u);

  // An unknown key raises no error. The rows of the load before must be gone as well, or a report
  // would show k3's address under another person.
  a.LoadAdresse(t_.get(), "gibt-es-nicht", raBearbeiter);
  EXPECT_TRUE(Column(*a.ppDBPipelineLieferanschrift, "Name 1").empty());
  EXPECT_TRUE(Column(*a.ppDBPipelineKontakteLiefer, "Name 1").empty());
  EXPECT_TRUE(Column(*a.ppDBPipelineAdressKopf, "Adressnummer").empty());
}

TEST_F(DMReportAdressenTest, SupplierConditionsOnlyInTheSupplierRole) {
  TDMReportAdressen a;
  a.LoadAdresse(t_.get(), "a2", raLieferant);
  auto names = Names(a);
  EXPECT_NE(std::find(names.begin(), names.end(), "Lieferantenkonditionen_Lieferant"), names.end());
  // The customer number comes from T_ADR_KONDITIONEN and the percentage from T_KONDITIONEN, joined
  // by KONDITION_ID: ac1 gives KD-7 and its condition c1 gives 42.
  EXPECT_EQ(Column(*a.ppDBPipelineLieferantenKonditionen, "KundenNr"), (std::vector<std::string>{"KD-7"}));
  EXPECT_EQ(Column(*a.ppDBPipelineLieferantenKonditionen, "proz. EK"), (std::vector<std::string>{"42"}));
  // Reloading the same address on the same object shows that the role decides whether the
  // conditions are listed, not whether the address has any.
  a.LoadAdresse(t_.get(), "a2", raKunde);
  names = Names(a);
  EXPECT_EQ(std::find(names.begin(), names.end(), "Lieferantenkonditionen_Kunde"), names.end());
  a.SetPipelinesVisible(false);
  EXPECT_TRUE(a.Pipelines().empty());
}

// A column is an SQL expression with a position in the caption table, counted from 0. Position -1
// keeps the column's own name; a position past the table or a caption that cannot serve as an
// alias throws.
TEST(CaptionColumnsTest, ColumnsAreNamedByTheCaptionTable) {
  struct {
    const char* why;
    std::initializer_list<TCaptionColumn> columns;
    const char* sql;  // empty: refused
  } cases[] = {
      {"by position", {{"an.NAME1", 10}, {"o.ORT", 23}}, "an.NAME1 as \"Name 1\", o.ORT as \"Wohnort\""},
      {"own name kept", {{"k.VORNAME", -1}, {"w.KUERZEL", 34}}, "k.VORNAME, w.KUERZEL as \"Waehrungskuerzel\""},
      {"a spelling as it stands", {{"k.PROZ_EK", 156}}, "k.PROZ_EK as \"proz. EK PReis\""},
      {"trailing blank: no alias carries it", {{"a.INFO2", 4}}, ""},
      {"past the table", {{"a.X", 251}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (*c.sql)
      EXPECT_EQ(CaptionColumns(c.columns), c.sql);
    else
      EXPECT_ANY_THROW(CaptionColumns(c.columns));
  }
}

// The captions of the table that a source spells out as a column alias of
// its own instead of taking them from the table.
std::vector<std::string> OwnCaptionAliases(const std::string& source) {
  const auto& table = ReportFieldCaptions();
  const std::set<std::string> captions(table.begin(), table.end());
  // Matches an alias as it stands in C++ source, with a backslash before each quote. An alias
  // taken from the table at run time has no such text and is not found.
  static const std::regex alias(R"re(as \\"([^"\\]+)\\")re");
  std::vector<std::string> found;
  // Keeps source order and duplicates. In the first fixture it finds "Vorgangszeile ID" and then
  // "Vorgangszeilentyp"; "Parent" in the second matches the pattern but is dropped, as the table
  // has no such caption.
  for (std::sregex_iterator it(source.begin(), source.end(), alias), end; it != end; ++it)
    if (captions.count((*it)[1])) found.push_back((*it)[1]);
  return found;
}

TEST(CaptionColumnsTest, NoPipelineKeepsItsOwnCopyOfACaption) {
  struct {
    const char* why;
    std::string source;
    std::vector<std::string> found;
  } fixtures[] = {
      {"a literal alias", R"("select p.ID as \"Vorgangszeile ID\", p.TYP as \"Vorgangszeilentyp\" from X")",
       {"Vorgangszeile ID", "Vorgangszeilentyp"}},
      {"a name the table does not have", R"({"p.PARENT as \"Parent\"", -1})", {}},
      {"through the table", R"(CaptionColumns({{"p.ID", 229}}))", {}},
  };
  // The fixtures come first to show that the scan finds something; otherwise the empty results
  // over the real sources would prove nothing.
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.why);
    EXPECT_EQ(OwnCaptionAliases(f.source), f.found);
  }
  namespace fs = std::filesystem;
  const fs::path root(KELMORIA_SOURCE_DIR);
  std::vector<fs::path> sources{root / "sales/core/ui/UnitOptionen.cpp"};
  for (const auto& e : fs::recursive_directory_iterator(root / "sales/reports")) {
    const auto& p = e.path();
    // Tests are left out because they may spell captions on purpose: the first fixture above would
    // be reported as a finding.
    if (p.string().find("/tests/") != std::string::npos) continue;
    if (p.extension() == ".cpp" || p.extension() == ".h") sources.push_back(p);
  }
  // Guards against a scan that passes because it met hardly any files.
  ASSERT_GT(sources.size(), 10u);
  for (const auto& p : sources) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(OwnCaptionAliases(text.str()), std::vector<std::string>{}) << p;
  }
}

}  // namespace
