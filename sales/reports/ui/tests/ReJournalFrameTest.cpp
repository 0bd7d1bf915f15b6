// The invoice journal window over a real tenant: the default period, the
// sort by a column title, and the messages of bad input.
#include <gtest/gtest.h>

#include <QLocale>

#include <QApplication>
#include <QDate>
#include <QDateEdit>

#include <cstdlib>
#include <filesystem>

#include "OrdersTestSupport.h"
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "UnitDMReport.h"
#include "VorgangTestSupport.h"
#include "UnitFrameReJournal.h"
#include "UnitReportReJournal.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Opens the journal window on a tenant with two booked invoices and a booked credit note, dated
// relative to today so that the default period takes in two of the three. The tests act through
// the frame's own handlers and date fields and read the result from its model. The frame's hooks
// for errors, the export file and the report dialog are replaced by lambdas, so no test waits for
// a user. Errors are collected in order, and the later checks rely on the running count.
class ReJournalFrameTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    // Creates p1 and kunde, which the rows below refer to.
    OrdersDbTest::SetUp();
    // RE-2 is dated today, RE-1 three weeks ago; both are booked
    Exec(tenant_,
         {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV, DATUM) values ('re1', "
          "'p1', 'kunde', -5, 'RE-1', 'N', current_date - 21)",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV, DATUM) values ('re2', "
          "'p1', 'kunde', -5, 'RE-2', 'N', current_date)",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV, DATUM) values ('gs3', "
          "'p1', 'kunde', -6, 'GS-3', 'N', current_date)",
          "insert into T_VORGANG_MWST (ID, VORGANG_ID, MWST, GESAMTNETTO, GESAMTBRUTTO, RABATT, GESAMTNETTO_R, "
          "GESAMTBRUTTO_R) values ('m2', 're2', 19, 1000, 1190, 0, 1000, 1190)",
          "insert into T_RE_JOURNAL (VORGANG_ID) values ('re1')", "insert into T_RE_JOURNAL (VORGANG_ID) values ('re2')",
          "insert into T_RE_JOURNAL (VORGANG_ID) values ('gs3')"});
  }
  static QStringList Column(TFrameReJournal& f, int column) {
    // Reads by model position, not by title: 1 is the document number, 3 its kind and 7 the gross
    // amount.
    QStringList out;
    for (int r = 0; r < f.Model->rowCount(); ++r) out << f.Model->index(r, column).data().toString();
    return out;
  }
};

TEST_F(ReJournalFrameTest, OpensOnTheLastTwoWeeksAndSortsByTitle) {
  TChildFormReJournal form(*dm_);
  TFrameReJournal& f = *form.Frame;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Rechnungsausgangsjournal"));
  EXPECT_EQ(f.DateTimePickerVon->date(), QDate::currentDate().addDays(-14));
  EXPECT_EQ(f.DateTimePickerBis->date(), QDate::currentDate());
  // The two left are RE-2 and GS-3, both dated today; RE-1 is 21 days old and the period reaches
  // back 14.
  EXPECT_EQ(Column(f, 1).size(), 2) << "RE-1 lies before the period";
  EXPECT_TRUE(Column(f, 3).contains(QStringLiteral("Gutschrift"))) << Column(f, 3).join(",").toStdString();
  EXPECT_EQ(f.Model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Kundenummer\nMatchcode"));
  // each booking with its amounts, in the marks of the locale (German here)
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(f.Model->headerData(6, Qt::Horizontal).toString().trimmed(), QStringLiteral("Netto"));
  // The row is looked up by its number because no sort has been chosen yet. If RE-2 is missing,
  // the empty string fails the comparison instead of indexing with -1.
  EXPECT_EQ(Column(f, 1).indexOf("RE-2") >= 0 ? Column(f, 7)[Column(f, 1).indexOf("RE-2")] : QString(),
            QStringLiteral("1.190,00"));
  // The default locale belongs to the whole process; left German, it would change number texts in
  // later tests.
  QLocale::setDefault(QLocale::c());

  // The first click on a title sorts ascending, a second on the same title reverses the order.
  f.TitleClicked(1);
  EXPECT_EQ(Column(f, 1), (QStringList{"GS-3", "RE-2"}));
  f.TitleClicked(1);
  EXPECT_EQ(Column(f, 1), (QStringList{"RE-2", "GS-3"}));
  f.TitleClicked(5);  // the address is no sort column: nothing changes
  EXPECT_EQ(Column(f, 1), (QStringList{"RE-2", "GS-3"}));

  // No explicit refresh follows: setting the date alone must run the query again. Thirty days back
  // takes in RE-1.
  f.DateTimePickerVon->setDate(QDate::currentDate().addDays(-30));
  EXPECT_EQ(Column(f, 1).size(), 3) << "a date change requeries";
  // Only saves a picture when the variable names a folder; nothing is checked here.
  if (const char* shots = std::getenv("KELMORIA_SHOTS")) {
    form.resize(900, 360);
    form.show();
    QApplication::processEvents();
    form.grab().save(QString::fromUtf8(shots) + QStringLiteral("/rechnungsjournal.png"));
  }
}

TEST_F(ReJournalFrameTest, BadInputShowsAMessageAndKeepsTheList) {
  TChildFormReJournal form(*dm_);
  TFrameReJournal& f = *form.Frame;
  std::vector<std::string> errors;
  f.ShowError = [&](const std::string& t) { errors.push_back(t); };
  ASSERT_EQ(f.Model->rowCount(), 2);

  // The end is still today, so the period is reversed. The query is refused and the two rows
  // already loaded stay.
  f.DateTimePickerVon->setDate(QDate::currentDate().addDays(5));  // after "bis"
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Zeitraum"), std::string::npos) << errors[0];
  EXPECT_EQ(f.Model->rowCount(), 2);

  // The process id keeps parallel runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("kelmoria-rejournal-ui-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The subfolder is never created, so opening the file fails and adds the second message.
  f.AskExportFile = [&] { return QString::fromStdString((dir / "fehlt" / "x.csv").string()); };
  f.A_ExportExecute();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("nicht geschrieben"), std::string::npos) << errors[1];

  f.AskExportFile = [&] { return QString::fromStdString((dir / "x.csv").string()); };
  f.A_ExportExecute();
  // Still two: a successful export reports nothing through ShowError, even though the reversed
  // period is still set in the date fields.
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(dir / "x.csv"));
  // A null string is how the file question reports a cancel; it must not be taken for a file name.
  f.AskExportFile = [] { return QString(); };  // cancelled: nothing happens
  f.A_ExportExecute();
  EXPECT_EQ(errors.size(), 2u);
  std::filesystem::remove_all(dir);
}

TEST_F(ReJournalFrameTest, OutputPrintsTheListWithCreditNotesReducingTheSums) {
  Exec(tenant_, {"insert into T_VORGANG_MWST (VORGANG_ID, MWST, GESAMTNETTO) values ('re2', 19, 100)",
                 "insert into T_VORGANG_MWST (VORGANG_ID, MWST, GESAMTNETTO) values ('gs3', 19, 30)"});
  {
    // Committed before the window is built, so that the reports are visible to whatever
    // transaction it reads them in.
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    InstallStandardReports(t);
    t.Commit();
  }
  TChildFormReJournal form(*dm_);
  TFrameReJournal& f = *form.Frame;
  std::vector<std::string> errors;
  f.ShowError = [&](const std::string& t) { errors.push_back(t); };
  ASSERT_TRUE(f.BitBtnAusgabe->isEnabled());
  const auto pdf = std::filesystem::temp_directory_path() / ("kelmoria-rejournal-" + std::to_string(::getpid()) + ".pdf");
  // A starting value that is not empty: if the dialog never runs, the check for "" below fails
  // instead of passing unnoticed.
  std::string lastError = "not run";
  f.RunDialog = [&](TFormReportReJournal& r) {
    // A failed ASSERT leaves only this lambda, not the test; lastError then keeps "not run" and
    // the outer check reports it.
    ASSERT_FALSE(r.FReport->Reports().empty());
    r.RadioGroupGeraeteClick(3);
    r.Edit1->setText(QString::fromStdString(pdf.string()));
    // setChecked does not emit clicked, so the handler for format 2, PDF, is called by hand
    // afterwards. Device 3 above is the output to a file.
    r.RadioGroupFormate->button(2)->setChecked(true);
    r.RadioGroupFormateClick(2);
    r.BitBtn1Click();
    lastError = r.LastError;
  };
  f.A_AusgabeExecute();
  EXPECT_EQ(lastError, "");
  EXPECT_TRUE(errors.empty());
  // With "-" as its target pdftotext writes to standard output, so the PDF can be deleted before
  // the text is checked.
  const std::string text = Shell("pdftotext -layout '" + pdf.string() + "' -");
  std::filesystem::remove(pdf);
  EXPECT_NE(text.find("RE-2"), std::string::npos) << text;
  // The credit note is stored with a positive 30; the minus sign has to come from the report.
  EXPECT_NE(text.find("-30,00"), std::string::npos) << "the credit note negative\n" << text;
  EXPECT_NE(text.find("70,00"), std::string::npos) << "100 less 30\n" << text;
}

}  // namespace
