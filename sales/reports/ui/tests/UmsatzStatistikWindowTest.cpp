// The statistics window on a real tenant: its periods, its choosers, and
// each statistic printed to PDF (and one to .xlsx) and read back.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "UmsatzStatistikTestSupport.h"
#include "ReportTestSupport.h"
#include "UnitChildFormAuswertung.h"
#include "UnitDMReport.h"
#include "UnitJournalListModel.h"
#include "UnitReportUmsatz.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
namespace rt = kelmoria::report::testsupport;

namespace {

// Runs the statistics window with a fixed clock and checks its periods, sums, messages and how
// often it queries. Window() replaces the hooks for the time, error messages and the output
// dialog, so Ausgabe() runs through without a user. The replaced dialog chooses a file and a
// format, starts the output and notes its title and error in the fixture. Tests select a statistic
// in ListBox1, set period and filter and call Ausgabe(), then read the file back or look at the
// collected errors.
class UmsatzWindowTest : public UmsatzDbTest {
 protected:
  void SetUp() override {
    UmsatzDbTest::SetUp();
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    InstallStandardReports(t);
    t.Commit();
    // The process id keeps the folders of parallel test processes apart.
    dir_ = std::filesystem::temp_directory_path() / ("kelmoria-umsatz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    UmsatzDbTest::TearDown();
  }
  // The window with its clock in mid 2026; outputs go to the file.
  std::unique_ptr<TChildFormAuswertung> Window(const std::filesystem::path& file, int format = 2) {
    auto w = std::make_unique<TChildFormAuswertung>(*dm_);
    // With a real clock the expected period texts and the sums of the current and the last year
    // would change as time passes.
    w->Now = [] { return TDateTime(2026, 7, 1, 12, 0); };
    // The hooks hold a pointer to the fixture, so the window must not outlive it.
    w->ShowError = [this](const std::string& t) { errors_.push_back(t); };
    // File and format are copied because the parameters are gone by the time the dialog runs.
    w->RunDialog = [this, file, format](TCustomReportFormAuswertung& f) {
      ++dialogs_;
      title_ = f.windowTitle().toStdString();
      f.RadioGroupGeraeteClick(3);
      f.Edit1->setText(QString::fromStdString(file.string()));
      f.RadioGroupFormate->button(format)->setChecked(true);
      f.RadioGroupFormateClick(format);
      f.BitBtn1Click();
      // Errors of the dialog land in the same list as those of the window, so an empty list stands
      // for a clean run from start to end.
      if (!f.LastError.empty()) errors_.push_back(f.LastError);
    };
    return w;
  }
  // Choosing an index from code doesn't emit the signal for a user's choice, so the handler is
  // called by hand. The enum value serves as the index, so the entries must stand in the order of
  // the enum.
  static void Period(TChildFormAuswertung& w, TZeitraumArt art) {
    w.ComboZeitraum->setCurrentIndex(int(art));
    w.ZeitraumChange(int(art));
  }
  // Gives -1 when no entry carries the data.
  static int Index(QComboBox* c, const QString& data) { return c->findData(data); }
  std::filesystem::path dir_;
  std::vector<std::string> errors_;
  int dialogs_ = 0;
  std::string title_;
};

TEST_F(UmsatzWindowTest, PeriodEntriesSetAndLockThePickers) {
  auto w = Window(dir_ / "x.pdf");
  // opened on the current year
  EXPECT_EQ(w->ComboZeitraum->currentText(), "aktuelles Jahr");
  EXPECT_EQ(w->GetZeitraumText(), "vom 01.01.2026 bis 31.12.2026");
  EXPECT_FALSE(w->DateVon->isEnabled());
  // The cases run one after another on the same window, whose clock says 1 July 2026. Last month
  // is therefore June with its 30 days, and the manual period runs from the start of the year to
  // the day of the clock.
  struct {
    TZeitraumArt art;
    bool enabled;
    const char* text;
  } cases[] = {
      {TZeitraumArt::Unbegrenzt, false, "unbegrenzt"},
      {TZeitraumArt::Manuell, true, "vom 01.01.2026 bis 01.07.2026"},
      {TZeitraumArt::LetztesJahr, false, "vom 01.01.2025 bis 31.12.2025"},
      {TZeitraumArt::LetzterMonat, false, "vom 01.06.2026 bis 30.06.2026"},
      {TZeitraumArt::AktuellerMonat, false, "vom 01.07.2026 bis 31.07.2026"},
  };
  for (const auto& c : cases) {
    Period(*w, c.art);
    EXPECT_EQ(w->DateVon->isEnabled(), c.enabled) << c.text;
    EXPECT_EQ(w->DateBis->isEnabled(), c.enabled) << c.text;
    EXPECT_EQ(w->GetZeitraumText(), c.text);
  }
  // the list's entries show their pages; the representatives of the employees' contacts
  w->ListBox1->setCurrentRow(3);
  EXPECT_EQ(w->PageControl1->currentWidget()->objectName(), "TabSheet4");
  EXPECT_GE(Index(w->ComboVertreter, "m1"), 1) << "Anna's own contact";
  EXPECT_EQ(Index(w->ComboVertreter, "m3"), -1) << "document copies are no choice";
  EXPECT_GE(Index(w->ComboWarengruppe, "gA1"), Index(w->ComboWarengruppe, "gA") + 1) << "a group below its parent";
}

TEST_F(UmsatzWindowTest, EveryStatisticPrintsItsSumsToPdf) {
  if (!rt::HavePdfToText()) GTEST_SKIP() << "pdftotext missing";
  const auto pdf = dir_ / "umsatz.pdf";
  // Each case is printed by a window of its own. The texts are searched in order on the first
  // page, so a sum counts only when it follows its rows.
  struct {
    const char* why;
    int seite;
    std::function<void(TChildFormAuswertung&)> setup;
    const char* title;
    std::vector<std::string> texts;  // in reading order
  } cases[] = {
      {"every address, no period: credit notes count against", 0,
       [](TChildFormAuswertung& w) { Period(w, TZeitraumArt::Unbegrenzt); }, "Adressumsatz drucken",
       {"Umsatzliste pro Adresse", "unbegrenzt", "Datum", "Beleg", "Kunde", "Netto", "Brutto", "MwSt.", "Roherlös", "r1", "Kunde KG", "1.000,00", "g1", "-400,00", "Summe", "1.650,00",
        "1.963,50", "313,50", "670,00"}},
      {"one address in the current year", 0,
       [](TChildFormAuswertung& w) { w.EditAdressnummer->setText("K-1"); }, "Adressumsatz drucken",
       {"vom 01.01.2026 bis 31.12.2026", "g1", "r3", "Summe", "350,00", "416,50", "66,50", "150,00"}},
      {"articles last year", 1, [](TChildFormAuswertung& w) { Period(w, TZeitraumArt::LetztesJahr); },
       "Artikelumsatz drucken",
       {"Artikelnummer", "Bezeichnung", "Menge", "EK", "VK netto", "VK brutto", "Roherlös", "A-1", "5", "600,00", "1.000,00", "1.190,00", "400,00", "A-2", "3", "180,00", "300,00", "357,00", "120,00",
        "Summe", "8", "780,00", "1.300,00", "1.547,00", "520,00"}},
      {"one project, no period", 2,
       [](TChildFormAuswertung& w) {
         // The project's three documents add up to the expected net sum: r1 1.000 less the credit
         // note g1 of 400 plus r3 750 makes 1.350,00.
         Period(w, TZeitraumArt::Unbegrenzt);
         w.EditProjektnummer->setText("P-1");
       },
       "Projektumsatz drucken", {"g1", "P-1", "r1", "r3", "Summe", "1.350,00", "550,00"}},
      {"a group with its subgroups: the credited pieces are taken off", 3,
       [](TChildFormAuswertung& w) {
         Period(w, TZeitraumArt::Unbegrenzt);
         // The subgroups are included without touching the check box: 3 pieces of the group and 1
         // of the subgroup make 4, and 360 + 300 gives 660,00.
         w.ComboWarengruppe->setCurrentIndex(w.ComboWarengruppe->findData("gA"));
       },
       "Warengruppenumsatz drucken",
       {"Tische", "3", "360,00", "600,00", "714,00", "240,00", "Tische Schreib", "1", "300,00", "Summe", "4",
        "660,00", "1.100,00", "1.309,00", "440,00"}},
      {"the group alone", 3,
       [](TChildFormAuswertung& w) {
         Period(w, TZeitraumArt::Unbegrenzt);
         w.ComboWarengruppe->setCurrentIndex(w.ComboWarengruppe->findData("gA"));
         // With the subgroups off, the sum falls from 4 pieces and 660,00 to the group's own 3
         // pieces and 360,00.
         w.CheckUntergruppen->setChecked(false);
       },
       "Warengruppenumsatz drucken", {"Tische", "3", "360,00", "Summe", "3", "360,00", "600,00"}},
      {"a representative with a credit note", 4,
       [](TChildFormAuswertung& w) {
         Period(w, TZeitraumArt::Unbegrenzt);
         w.ComboVertreter->addItem("Name m1", "m1");  // a document contact as a choice
         // The added entry stands last, so count minus one selects it. Its commission is 5 percent
         // of the net amounts: 50,00 on 1.000,00 and -20,00 on the credit note of 400, which makes
         // 30,00.
         w.ComboVertreter->setCurrentIndex(w.ComboVertreter->count() - 1);
       },
       "Vertreterumsatz drucken",
       {"r1", "1.000,00", "nach Umsatz", "50,00", "g1", "-400,00", "nach Umsatz", "-20,00", "Summe", "600,00",
        "Provision", "30,00"}},
      {"a representative whose document has two commission rows", 4,
       [](TChildFormAuswertung& w) {
         Period(w, TZeitraumArt::Unbegrenzt);
         w.ComboVertreter->addItem("Name m3", "m3");
         // r3 has two commission rows, 15,00 and 31,00, which add up to 46,00. Its net amount of
         // 750,00 must enter the sum once and not once per row.
         w.ComboVertreter->setCurrentIndex(w.ComboVertreter->count() - 1);
       },
       "Vertreterumsatz drucken",
       {"r3", "nach Umsatz", "15,00", "nach Roherlös", "31,00", "Summe", "750,00", "Provision", "46,00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Every case writes to the same path, so a file left from the case before could otherwise pass
    // for the new output.
    std::filesystem::remove(pdf);
    errors_.clear();
    auto w = Window(pdf);
    // The statistic is selected before the case sets its filters.
    w->ListBox1->setCurrentRow(c.seite);
    c.setup(*w);
    w->Ausgabe();
    // The text behind the check is built only when the check fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_EQ(title_, c.title);
    const auto pages = rt::PdfPages(pdf.string());
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(rt::InOrder(pages.front(), c.texts)) << pages.front();
    // a copy to look at, when asked for
    if (const char* shots = std::getenv("KELMORIA_SCREENSHOT_DIR"))
      std::filesystem::copy_file(pdf, std::filesystem::path(shots) / ("umsatz-" + std::to_string(c.seite) + ".pdf"),
                                 std::filesystem::copy_options::overwrite_existing);
  }
}

// Rows of the day sums (what the article statistic reads) this connection
// has read so far.
std::int64_t ZeilenGelesen(db::TAttachment& a) {
  db::TTransaction t(&a);
  t.Start();  // the monitoring tables are a snapshot per transaction
  db::TStatement s(&t,
                   "select coalesce(sum(r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS), 0) from MON$TABLE_STATS ts "
                   "join MON$RECORD_STATS r on r.MON$STAT_ID = ts.MON$RECORD_STAT_ID join MON$ATTACHMENTS a on "
                   "a.MON$STAT_ID = ts.MON$STAT_ID where a.MON$ATTACHMENT_ID = current_connection and "
                   "ts.MON$TABLE_NAME = 'T_UMSATZ_TAG'");
  return s.Open() ? s.Field(0).AsInt64() : -1;
}

TEST_F(UmsatzWindowTest, AnArticleOutputRunsItsStatementOnce) {
  // over a year of lines the statement is the whole time of the output
  auto& a = dm_->IBDatabase1;
  // folded already: the output's own folding finds nothing new
  ASSERT_TRUE(VerdichteUmsatzTage(a));
  std::int64_t vorher = ZeilenGelesen(a);
  {
    const auto q = ArtikelUmsatzAbfrage("", {});
    db::TTransaction t(&a);
    t.Start();
    db::TStatement s(&t);
    // The callback does nothing, but it makes the loop fetch the whole result; rows never fetched
    // might not be counted as read.
    masterdata::ForEachRow(s, q.Sql, q.Params, [](db::TStatement&) {});
  }
  const std::int64_t einmal = ZeilenGelesen(a) - vorher;
  // Without any reads the comparison at the end would be 0 against 0 and prove nothing.
  ASSERT_GT(einmal, 0);
  auto w = Window(dir_ / "artikel.pdf");
  w->ListBox1->setCurrentRow(1);
  // No limit on the period, to match the direct run above with its empty arguments.
  Period(*w, TZeitraumArt::Unbegrenzt);
  vorher = ZeilenGelesen(a);
  w->Ausgabe();
  ASSERT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(dialogs_, 1);
  // Equal and not just similar: a second run of the statement during the output would double the
  // difference.
  EXPECT_EQ(ZeilenGelesen(a) - vorher, einmal);
}

TEST_F(UmsatzWindowTest, EveryStatisticRunsItsStatementOncePerOutput) {
  // the pipeline binds its parameters each time it runs the statement; the
  // output lays every page out twice (counting, then drawing)
  struct {
    const char* why;
    int seite;
    std::function<void(TChildFormAuswertung&)> setup;
  } cases[] = {
      {"addresses", 0, [](TChildFormAuswertung& w) { Period(w, TZeitraumArt::Unbegrenzt); }},
      {"articles", 1, [](TChildFormAuswertung& w) { Period(w, TZeitraumArt::Unbegrenzt); }},
      {"projects", 2, [](TChildFormAuswertung& w) { Period(w, TZeitraumArt::Unbegrenzt); }},
      {"article groups", 3,
       [](TChildFormAuswertung& w) {
         Period(w, TZeitraumArt::Unbegrenzt);
         w.ComboWarengruppe->setCurrentIndex(w.ComboWarengruppe->findData("gA"));
       }},
      {"representatives", 4,
       [](TChildFormAuswertung& w) {
         Period(w, TZeitraumArt::Unbegrenzt);
         w.ComboVertreter->addItem("Name m1", "m1");
         w.ComboVertreter->setCurrentIndex(w.ComboVertreter->count() - 1);
       }},
  };
  // 2 writes a PDF and 1 an .xlsx, so both ways of output have to manage with a single run.
  for (int format : {2, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.why) + " format " + std::to_string(format));
      errors_.clear();
      dialogs_ = 0;
      auto w = Window(dir_ / (std::to_string(c.seite) + (format == 2 ? ".pdf" : ".xlsx")), format);
      int laeufe = 0;
      // Keeps the window's own binding and calls it from the counting one; without that call the
      // statement would run with its parameters unset.
      const auto bind = w->FStatistik.Bind;
      w->FStatistik.Bind = [&laeufe, bind](db::TStatement& s) {
        ++laeufe;
        bind(s);
      };
      w->ListBox1->setCurrentRow(c.seite);
      c.setup(*w);
      w->Ausgabe();
      ASSERT_TRUE(errors_.empty()) << errors_.front();
      EXPECT_EQ(dialogs_, 1);
      EXPECT_EQ(laeufe, 1);
    }
  }
}

TEST_F(UmsatzWindowTest, TheAddressStatisticInXlsxHoldsTheExactSums) {
  const auto file = dir_ / "umsatz.xlsx";
  auto w = Window(file, 1);
  Period(*w, TZeitraumArt::Unbegrenzt);
  w->Ausgabe();
  ASSERT_TRUE(errors_.empty()) << errors_.front();
  const auto script = dir_ / "x.py";
  {
    std::ofstream s(script);
    // The script prints the plain numeric cells. Cells marked t="s" are left out because they hold
    // an index into the shared strings, which could look like one of the sums.
    s << "import sys,zipfile,re\n"
         "z=zipfile.ZipFile(sys.argv[1])\n"
         "sh=z.read('xl/worksheets/sheet1.xml').decode('utf-8')\n"
         "print(' '.join(v for a,v in re.findall(r'<c r=\"[A-Z]+[0-9]+\"([^>]*)><v>([^<]*)</v></c>', sh) "
         "if 't=\"s\"' not in a))\n";
  }
  // The blanks at both ends and in place of the line break let each number be searched as a whole
  // word. " 1000 " then doesn't match inside a longer number, and the first and last cells are
  // found too.
  std::string out = " " + rt::RunOutput("python3 '" + script.string() + "' '" + file.string() + "'") + " ";
  std::replace(out.begin(), out.end(), '\n', ' ');
  // The cells hold bare numbers, 1963.5 where the page shows 1.963,50.
  for (const char* v : {" 1000 ", " -400 ", " 1650 ", " 1963.5 ", " 313.5 ", " 670 "})
    EXPECT_NE(out.find(v), std::string::npos) << v << " in" << out;
}

TEST_F(UmsatzWindowTest, BadChoicesGiveGermanMessagesAndOpenNothing) {
  struct {
    const char* why;
    int seite;
    std::function<void(TChildFormAuswertung&)> setup;
    const char* text;
  } cases[] = {
      {"no representative", 4, [](TChildFormAuswertung&) {}, "Es wurde kein Vertreter ausgewählt!"},
      {"to before from", 0,
       [](TChildFormAuswertung& w) {
         Period(w, TZeitraumArt::Manuell);
         // The manual period starts on 01.01.2026, so this end lies one day before it.
         w.DateBis->setDate(QDate(2025, 12, 31));
       },
       "Der Zeitraum umfasst keinen Tag: das Bis-Datum liegt vor dem Von-Datum."},
      {"to before from, article groups", 3,
       [](TChildFormAuswertung& w) {
         Period(w, TZeitraumArt::Manuell);
         w.DateVon->setDate(QDate(2026, 5, 2));
         w.DateBis->setDate(QDate(2026, 5, 1));
       },
       "Der Zeitraum umfasst keinen Tag: das Bis-Datum liegt vor dem Von-Datum."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    errors_.clear();
    dialogs_ = 0;
    auto w = Window(dir_ / "nie.pdf");
    w->ListBox1->setCurrentRow(c.seite);
    c.setup(*w);
    w->Ausgabe();
    // Compares the whole list, so a second message or a different one fails too.
    EXPECT_EQ(errors_, std::vector<std::string>{c.text});
    EXPECT_EQ(dialogs_, 0);
  }
  // All cases share this name, so one look at the end covers them together.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nie.pdf"));
}

TEST_F(UmsatzWindowTest, ChoosersFillTheirNumbers) {
  auto w = Window(dir_ / "x.pdf");
  w->ChooseAdresse = [] { return std::string("K-2"); };
  w->ChooseProjekt = [] { return std::string(); };  // cancelled: the number stays
  w->EditProjektnummer->setText("P-1");
  // A disabled button ignores click(), so it is enabled first.
  w->ButtonAdresse->setEnabled(true);
  w->ButtonAdresse->click();
  w->ButtonProjekt->click();
  EXPECT_EQ(w->EditAdressnummer->text(), "K-2");
  // The project chooser returned an empty string, which must not overwrite the number typed
  // before.
  EXPECT_EQ(w->EditProjektnummer->text(), "P-1");
}

}  // namespace
