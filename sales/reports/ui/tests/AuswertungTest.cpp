// The evaluation lists over a real tenant: every list opens, each list's
// rule of what it holds, the default periods, and the spreadsheet export
// read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "OrdersTestSupport.h"
#include "AppHooks.h"
#include "SharedSlots.h"
#include "ResultSetModel.h"
#include "UnitFormAuswertungEinfach.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

using L = TAuswertungsListe;

// Drives the evaluation window against a tenant whose documents each fall on one side of a list's
// rule, and checks the period and SYLK helpers without a database. Each fixture test builds a form
// on the shared data module, calls Setup with a list and then reads the model through the grid's
// columns, or reads back the file that Export wrote. SetUp points TMPDIR at a private folder and
// replaces the desktop's open call with a recorder; both are process-wide, so TearDown has to put
// them back.
class AuswertungTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    // The rows refer to p1, kunde, k-vertr and an-lief, which are not inserted here, so the base
    // SetUp has to run first. VORGANGSART -1 is a quote, -5 an invoice and -6 a credit note;
    // VORGANGSSTATUS 3 means printed.
    Exec(tenant_,
         {// ab1 archived, ab2 not; an-x an archived quote; re-p printed, re-o not; gs a credit note
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VERTRETER_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, "
          "ARCHIV) values ('ab1', 'p1', 'kunde', 'k-vertr', -2, 'AB-1', 'ALT', 'J')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('ab2', 'p1', "
          "'kunde', -2, 'AB-2', 'N')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('an-x', 'p1', "
          "'kunde', -1, 'AN-X', 'J')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV, VORGANGSSTATUS) values "
          "('re-p', 'p1', 'kunde', -5, 'RE-P', 'N', 3)",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV, VORGANGSSTATUS) values "
          "('re-o', 'p1', 'kunde', -5, 'RE-O', 'N', 1)",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('gs', 'p1', "
          "'kunde', -6, 'GS-1', 'N')",
          "insert into T_VORGANG_MWST (VORGANG_ID, MWST, GESAMTNETTO) values ('re-p', 19, 100)",
          "insert into T_VORGANG_MWST (VORGANG_ID, MWST, GESAMTNETTO) values ('re-o', 19, 40)",
          "insert into T_VORGANG_MWST (VORGANG_ID, MWST, GESAMTNETTO) values ('gs', 19, 30)",
          "insert into T_RE_JOURNAL (VORGANG_ID) values ('re-p')", "insert into T_RE_JOURNAL (VORGANG_ID) values ('gs')",
          // the supplier's postal address has three contacts
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, GESPERRT) values ('kl1', 'an-lief', 'Eins', 'N')",
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, GESPERRT) values ('kl2', 'an-lief', 'Zwei', 'N')",
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, GESPERRT) values ('kl3', 'an-lief', 'Drei', 'N')"});
    // The process id keeps test runs in parallel processes out of each other's folders. The folder
    // must exist before an export, which throws when TMPDIR names a missing one.
    tmp_ = std::filesystem::temp_directory_path() / ("kelmoria-auswertung-" + std::to_string(::getpid()));
    std::filesystem::create_directories(tmp_);
    // Copied into a string because the pointer from getenv may no longer hold the old value after
    // setenv. An unset and an empty TMPDIR are both kept as "", and TearDown unsets the variable
    // in either case.
    oldTmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    SharedSlots().App.ShellOpen = [this](const std::string& target) { return opened_.push_back(target), true; };
  }
  void TearDown() override {
    // The recorder captures this fixture, so it has to leave the shared slots before the fixture
    // is destroyed.
    SharedSlots().App.ShellOpen = nullptr;
    if (oldTmp_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    std::filesystem::remove_all(tmp_);
    OrdersDbTest::TearDown();
  }
  // The values of the shown column with the title, row by row.
  static QStringList Spalte(TFormAuswertungEinfach& f, const QString& titel) {
    // A missing or hidden title gives an empty list, so a comparison with expected values fails
    // instead of reading a wrong column. Rows come in model order, which lets the tests check
    // sorting too.
    QStringList out;
    for (int c = 0; c < f.Model->columnCount(); ++c)
      if (!f.wwDBGrid1->isColumnHidden(c) && f.Model->headerData(c, Qt::Horizontal).toString() == titel)
        for (int r = 0; r < f.Model->rowCount(); ++r) out << f.Model->index(r, c).data().toString();
    return out;
  }
  std::filesystem::path tmp_;
  std::string oldTmp_;
  // The targets passed to ShellOpen, in call order; an export that fails must leave it empty.
  std::vector<std::string> opened_;
};

TEST_F(AuswertungTest, EveryListOpensWithItsCaptionAndFilter) {
  struct {
    L liste;
    const char* titel;
    // Whether the list has a period, and so shows the filter group.
    bool zeitraum;
    const char* ersteSpalte;
  } cases[] = {
      {L::Vorlaufliste, "Vorlaufliste", false, "Vorgangsart"},
      {L::Wochenzahlen, "Wochenzahlen", true, "Vorgangsnummer"},
      {L::ErweiterteWochenzahlen, "erweiterte Wochenzahlen", true, "Vorgangsnummer"},
      {L::Kundenumsatzliste, "Kundenumsatzliste", true, "Kundennummer"},
      {L::OffeneAngebote, "offene Angebote", true, "Vorgangsnummer"},
      {L::AdressenAnsprechpartner, "Adressen + Ansprechpartner", false, "ADRESSNUMMER"},
      {L::ArtikelLagermengen, "Artikel - Lagermengen", false, "Artikelnummer"},
  };
  for (const auto& c : cases) {
    TFormAuswertungEinfach f(*dm_);
    // Fatal on purpose: the checks below need a model that Setup has filled.
    ASSERT_NO_THROW(f.Setup(c.liste)) << c.titel;
    EXPECT_EQ(f.windowTitle().toStdString(), c.titel);
    // The form is never shown, so isVisible would be false for every list; isVisibleTo asks
    // whether the group would appear if the form did.
    EXPECT_EQ(f.GroupBoxFilter->isVisibleTo(&f), c.zeitraum) << c.titel;
    EXPECT_FALSE(f.LabelBeschreibung->text().isEmpty()) << c.titel;
    // Translates the first visual position into a model column, so the check follows the grid's
    // order even where it differs from the model's.
    const int first = f.wwDBGrid1->horizontalHeader()->logicalIndex(0);
    EXPECT_EQ(f.Model->headerData(first, Qt::Horizontal).toString().toStdString(), c.ersteSpalte) << c.titel;
  }
}

TEST_F(AuswertungTest, EachListHoldsWhatItsRuleSays) {
  {
    TFormAuswertungEinfach f(*dm_);
    // GS-1 is neither archived nor printed and is still absent, so credit notes do not belong to
    // this list either.
    f.Setup(L::Vorlaufliste);
    // archived AB-1 and printed RE-P are left out; the quote is no later stage
    EXPECT_EQ(Spalte(f, "Vorgangsnummer"), (QStringList{"AB-2", "RE-O"}));
    const int rows = f.Model->rowCount();
    f.Aktualisieren();  // no period: nothing changes
    EXPECT_EQ(f.Model->rowCount(), rows);
  }
  {
    TFormAuswertungEinfach f(*dm_);
    f.Setup(L::Wochenzahlen);
    // The matchcode follows in brackets only where there is one: AB-1 has ALT, AB-2 has none. The
    // inserts set no DATUM, yet both rows fall into the default week, which holds today.
    EXPECT_EQ(Spalte(f, "Vorgangsnummer"), (QStringList{"AB-1 (ALT)", "AB-2"})) << "archived ones included";
    // AB-2 has no VERTRETER_ID; it must stay in the list with an empty cell instead of being
    // dropped.
    EXPECT_EQ(Spalte(f, "Vertreter"), (QStringList{"Herr Vertreter", ""}));
    // The default week ends at most six days from now, so a start ten days ahead leaves both
    // documents outside the period.
    f.DateTimePicker1->setDate(QDate::currentDate().addDays(10));
    f.DateTimePicker2->setDate(QDate::currentDate().addDays(20));
    f.Aktualisieren();
    EXPECT_EQ(f.Model->rowCount(), 0);
  }
  {
    TFormAuswertungEinfach f(*dm_);
    f.Setup(L::ErweiterteWochenzahlen);
    // Neither order has a row in T_VORGANG_MWST, so the share would be a division by zero; the
    // cell stays empty instead.
    EXPECT_EQ(Spalte(f, "Erlös (%)"), (QStringList{"", ""})) << "a net total of 0 has no share";
  }
  {
    TFormAuswertungEinfach f(*dm_);
    f.Setup(L::OffeneAngebote);
    // AN-1 is not among the rows of this SetUp but part of the base data.
    EXPECT_EQ(Spalte(f, "Vorgangsnummer"), (QStringList{"AN-1 (ANG)"})) << "the archived quote is left out";
  }
  {
    TFormAuswertungEinfach f(*dm_);
    f.Setup(L::Kundenumsatzliste);
    // only RE-P: the credit note and the invoice outside the journal do not count
    EXPECT_EQ(Spalte(f, "Kundennummer"), QStringList{"K-1"});
    // Replacing the comma makes the check independent of the locale's decimal mark. Counting RE-O
    // as well would give 140.00, and subtracting the credit note 70.00.
    EXPECT_EQ(Spalte(f, "Netto").join("").replace(",", "."), QStringLiteral("100.00"));
  }
  {
    TFormAuswertungEinfach f(*dm_);
    f.Setup(L::AdressenAnsprechpartner);
    const QStringList nummern = Spalte(f, "ADRESSNUMMER");
    EXPECT_EQ(nummern.count("L-1"), 3) << "once per contact";
    // An address without contacts must survive the join to the contacts table.
    EXPECT_EQ(nummern.count("K-2"), 1) << "no contact: once";
  }
}

TEST(AuswertungZeitraum, DefaultPeriods) {
  // The week around this Wednesday runs from 28 December to 3 January, so the weekly lists must
  // cross the year's end while the yearly ones stay in 2026.
  const TDateTime mittwoch(2026, 12, 30, 15, 0);
  struct {
    L liste;
    TDateTime von, bis;
  } cases[] = {
      {L::Wochenzahlen, TDateTime(2026, 12, 28), TDateTime(2027, 1, 3, 23, 59, 59)},
      {L::ErweiterteWochenzahlen, TDateTime(2026, 12, 28), TDateTime(2027, 1, 3, 23, 59, 59)},
      {L::Kundenumsatzliste, TDateTime(2026, 1, 1), TDateTime(2026, 12, 31, 23, 59, 59)},
      {L::OffeneAngebote, TDateTime(2026, 1, 1), TDateTime(2026, 12, 30, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    TDateTime von, bis;
    DefaultZeitraum(c.liste, mittwoch, von, bis);
    // FormatDate gives the day alone, so a time of day in the start would go unnoticed here.
    EXPECT_EQ(von.FormatDate(), c.von.FormatDate());
    EXPECT_EQ(bis.Decode(), c.bis.Decode()) << c.bis.FormatDate();
  }
  TDateTime von, bis;
  DefaultZeitraum(L::Wochenzahlen, TDateTime(2026, 12, 28), von, bis);  // a Monday
  EXPECT_EQ(von.FormatDate(), "28.12.2026");
  // Sunday closes the week begun six days earlier; counting weeks from Sunday would return
  // 03.01.2027.
  DefaultZeitraum(L::Wochenzahlen, TDateTime(2027, 1, 3), von, bis);  // a Sunday
  EXPECT_EQ(von.FormatDate(), "28.12.2026");
}

TEST_F(AuswertungTest, ExportWritesASpreadsheetTheDesktopOpens) {
  TFormAuswertungEinfach f(*dm_);
  f.Setup(L::Vorlaufliste);
  const std::string path = f.Export();
  // The file has a fixed name but lies in a subfolder of the temporary folder, hence two steps up.
  EXPECT_EQ(std::filesystem::path(path).parent_path().parent_path(), tmp_);
  EXPECT_EQ(std::filesystem::path(path).filename(), "tmp.slk");
  EXPECT_EQ(opened_, std::vector<std::string>{path});

  // Binary, so that the CR LF line ends reach the reader unchanged.
  std::ifstream in(path, std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  // Cells are keyed by row and column, both from 1, with the titles in row 1. The first record is
  // therefore row 2.
  const TSylkSheet s = ReadSylk(raw.str());
  // titles in the list's order, then one row per record
  EXPECT_EQ(std::get<std::string>(s.Cells.at({1, 1})), "Vorgangsart");
  EXPECT_EQ(std::get<std::string>(s.Cells.at({1, 2})), "Vorgangsnummer");
  EXPECT_EQ(std::get<std::string>(s.Cells.at({1, 9})), "Erlös");
  EXPECT_EQ(std::get<std::string>(s.Cells.at({2, 2})), "AB-2");
  EXPECT_EQ(std::get<std::string>(s.Cells.at({3, 2})), "RE-O");
  // std::get throws if the cell was read back as text, so this also proves the type. The 40 is
  // RE-O's only net amount.
  EXPECT_DOUBLE_EQ(std::get<double>(s.Cells.at({3, 7})), 40.0) << "the net total as a number";
  EXPECT_EQ(s.Formats.at({3, 7}), "0.00");
  EXPECT_EQ(s.Formats.at({3, 3}), "dd.mm.yyyy") << "the date as a date";
  EXPECT_DOUBLE_EQ(std::get<double>(s.Cells.at({3, 3})), TDateTime::Date().Value());
  // Two records end at row 3; nothing such as a totals row may follow.
  EXPECT_EQ(s.Cells.count({4, 1}), 0u);
  EXPECT_GT(s.Widths.at(6), s.Widths.at(3)) << "the address column is wider than the date";

  // a second export replaces the file
  Exec(tenant_, {"update T_VORGANG set VORGANGSSTATUS = 3 where ID = 're-o'"});
  // RE-O now counts as printed and drops out. A new form is needed for the fresh query, and
  // reading the old path again shows that the same file was rewritten without leftovers of the
  // longer list.
  TFormAuswertungEinfach g(*dm_);
  g.Setup(L::Vorlaufliste);
  g.Export();
  std::ifstream again(path, std::ios::binary);
  std::stringstream raw2;
  raw2 << again.rdbuf();
  EXPECT_EQ(ReadSylk(raw2.str()).Cells.count({3, 2}), 0u);

  // a folder that cannot be written: a message and nothing opened
  ::setenv("TMPDIR", (tmp_ / "fehlt").c_str(), 1);
  // Cleared first, since the successful exports above have already recorded their paths.
  opened_.clear();
  EXPECT_THROW(f.Export(), std::runtime_error);
  EXPECT_TRUE(opened_.empty());
}

TEST(Sylk, TextsWithSeparatorsAndUmlautsRoundTrip) {
  TSylkTable t;
  // The semicolon separates fields in SYLK, so the title has to be escaped to come back whole.
  t.Columns = {{"Text; mit Trenner", 20, TSylkFormat::Text}, {"Zahl", 8, TSylkFormat::General}};
  t.Rows = {{std::string("Müller; \"Süd\"\r\nzweite Zeile"), 1.5}, {TSylkValue(), -2.0}};
  const std::string text = WriteSylk(t);
  EXPECT_EQ(text.substr(0, 3), "ID;");
  EXPECT_EQ(text.substr(text.size() - 3), "E\r\n");
  // In cp1252 the ü is the single byte FC; UTF-8 would write two bytes and this search would fail.
  EXPECT_NE(text.find("M\xFCller"), std::string::npos) << "cp1252";
  const TSylkSheet s = ReadSylk(text);
  EXPECT_EQ(std::get<std::string>(s.Cells.at({1, 1})), "Text; mit Trenner");
  // A cell cannot hold a line break here: CR and LF each become a space, hence the two spaces.
  EXPECT_EQ(std::get<std::string>(s.Cells.at({2, 1})), "Müller; \"Süd\"  zweite Zeile");
  EXPECT_DOUBLE_EQ(std::get<double>(s.Cells.at({2, 2})), 1.5);
  // An empty value writes no cell but still takes its place, so -2.0 stays in column 2 of row 3.
  EXPECT_EQ(s.Cells.count({3, 1}), 0u);
  EXPECT_DOUBLE_EQ(std::get<double>(s.Cells.at({3, 2})), -2.0);
  EXPECT_EQ(s.Widths.at(1), 20);
  // Input that does not start as SYLK is refused with an exception, not returned as an empty
  // sheet.
  EXPECT_THROW(ReadSylk("kein SYLK\r\n"), std::runtime_error);
}

}  // namespace
