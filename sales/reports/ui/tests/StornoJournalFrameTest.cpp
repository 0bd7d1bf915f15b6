// The cancellation journal window: it fills after the pause, typing
// requeries after the pause, and the title "Datum" sorts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QElapsedTimer>

#include "OrdersTestSupport.h"
#include "UnitFrameStornoJournal.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Checks when the journal window queries and which rows it shows in which order. SetUp adds three
// entries dated yesterday (RE-1), today (BL-2) and 30 days ago (RE-3), so date range and sorting
// give different results. The tests change a field or click a title, let Pause() run the event
// loop and then read the first column through Nummern.
class StornoJournalFrameTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    Exec(tenant_, {"insert into T_STORNO_JOURNAL (NUMMER, TITEL, DATUM, BENUTZER) values ('RE-1', 'a', current_date - "
                   "1, 'anna')",
                   "insert into T_STORNO_JOURNAL (NUMMER, TITEL, DATUM, BENUTZER) values ('BL-2', 'b', current_date, "
                   "'anna')",
                   "insert into T_STORNO_JOURNAL (NUMMER, TITEL, DATUM, BENUTZER) values ('RE-3', 'c', current_date - "
                   "30, 'anna')"});
  }
  static QStringList Nummern(TFrameStornoJournal& f) {
    QStringList out;
    for (int r = 0; r < f.Model->rowCount(); ++r) out << f.Model->index(r, 0).data().toString();
    return out;
  }
  // waits out the re-query pause
  static void Pause() {
    // Processes events while waiting, since the delayed query needs a running event loop; a plain
    // sleep would hold it back. The extra 200 ms are a margin.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kFilterGridRequeryMs + 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
};

TEST_F(StornoJournalFrameTest, FillsAfterThePauseAndFiltersAsTyped) {
  TChildFormStornoJournal form(*dm_);
  TFrameStornoJournal& f = *form.Frame;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Storno - Journal"));
  EXPECT_EQ(f.Model->rowCount(), 0) << "nothing before the pause";
  Pause();
  EXPECT_EQ(Nummern(f), (QStringList{"BL-2", "RE-1"})) << "the last two weeks, by number";

  f.EditNummer->setText(QStringLiteral("r"));
  f.EditNummer->setText(QStringLiteral("re"));
  // Both rows are still listed, although "re" matches just one of them.
  EXPECT_EQ(Nummern(f).size(), 2) << "typing waits for the pause";
  Pause();
  EXPECT_EQ(Nummern(f), QStringList{"RE-1"});

  f.EditNummer->clear();
  // 40 days back takes in RE-3, which is 30 days old.
  f.DateTimePickerVon->setDate(QDate::currentDate().addDays(-40));
  Pause();
  f.TitleClicked(QStringLiteral("DATUM"));
  Pause();
  // The first click sorts from the oldest date, the second turns the order round.
  EXPECT_EQ(Nummern(f), (QStringList{"RE-3", "RE-1", "BL-2"}));
  f.TitleClicked(QStringLiteral("DATUM"));
  Pause();
  EXPECT_EQ(Nummern(f), (QStringList{"BL-2", "RE-1", "RE-3"}));
}

}  // namespace
