/*
 * Tests the dialog with recording hooks in place of a tenant list. TRun supplies the plan and the
 * answer and notes each question, information and write. The tests call Timer1Timer directly
 * instead of waiting for the tick, and then look at the record and at the window. The failure test
 * throws from Plan and meets the real error box, which CloseMessageBoxSoon closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <stdexcept>

#include "Unit1UpdateExe.h"

using kelmoria::TForm1;
using kelmoria::dbtools::TPathCheck;
using kelmoria::dbtools::TTenantPathChange;

namespace {
// Closes the message box the failing update shows.
void CloseMessageBoxSoon() {
  // The shot fires inside the event loop that the modal box runs, so it has to be set up before
  // the call that opens the box.
  QTimer::singleShot(50, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w)) box->accept();
  });
}

// Plan, answer and write of one run, recorded.
struct TRun {
  std::vector<TTenantPathChange> plan;
  bool answer = false;
  std::vector<QString> asked, informed;
  int writes = 0;
  // The hooks keep a pointer to this TRun, so it has to outlive the form that holds them; the
  // tests declare it before the form.
  TForm1::THooks Hooks() {
    return {[this] { return plan; }, [this](const std::vector<TTenantPathChange>&) { ++writes; },
            [this](const QString& t) {
              asked.push_back(t);
              return answer;
            },
            [this](const QString& t) { informed.push_back(t); }};
  }
};
}  // namespace

TEST(Pfadix, StartsByItselfAndClosesWhenDone) {
  TRun run;
  run.plan = {{"1", "srv:/daten/m1.fdb", "ws01:/opt/k/m1.fdb", TPathCheck::Exists}};
  run.answer = true;
  TForm1 form(run.Hooks());
  EXPECT_EQ(form.windowTitle(), "Datenbank - Update Kelmoria");
  EXPECT_EQ(form.size(), QSize(289, 67));
  EXPECT_EQ(form.Label1->text(), "Aktualisiere Datenbank...");
  // The timer already runs after construction, before the window is shown.
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 1000);
  form.show();
  form.Timer1Timer();
  EXPECT_EQ(run.writes, 1);
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_FALSE(form.isVisible());
}

TEST(Pfadix, ShowsThePathsAndWritesOnlyWhenTheUserAgrees) {
  const TTenantPathChange there{"1", "srv:/daten/m1.fdb", "ws01:/opt/k/m1.fdb", TPathCheck::Exists};
  const TTenantPathChange missing{"2", "srv:/daten/m2.fdb", "ws01:/opt/k/m2.fdb", TPathCheck::Missing};
  const TTenantPathChange remote{"3", "srv:/daten/m3.fdb", "ws02:/opt/k/m3.fdb", TPathCheck::Unchecked};
  // In the first row one existing file is enough for the question to come, and the missing one is
  // listed with its note. In the fourth no question may come, although the answer would be yes.
  struct Case {
    const char* what;
    std::vector<TTenantPathChange> plan;
    bool answer;
    bool asks, writes;
    const char* shown;  // part of the question or the information
  } cases[] = {
      {"yes writes", {there, missing}, true, true, true, "dieser Pfad bleibt unverändert"},
      {"no leaves the list alone", {there}, false, true, false, "ws01:/opt/k/m1.fdb"},
      {"another server is said to be unchecked", {remote}, true, true, true, "kann nicht geprüft werden"},
      {"no file there: nothing to ask", {missing}, true, false, false, "Keine der Dateien ist vorhanden"},
      {"no tenants", {}, true, false, false, "keine Mandanten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRun run;
    run.plan = c.plan;
    run.answer = c.answer;
    TForm1 form(run.Hooks());
    form.show();
    form.Timer1Timer();
    EXPECT_EQ(run.asked.size(), c.asks ? 1u : 0u);
    EXPECT_EQ(run.writes, c.writes ? 1 : 0);
    // Exactly one text is expected, the question where one is asked and the information otherwise;
    // at(0) needs it to be there.
    const QString text = c.asks ? run.asked.at(0) : run.informed.at(0);
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.toStdString();
    // For the row without tenants the plan is empty and this loop checks nothing.
    for (const auto& ch : c.plan) EXPECT_TRUE(text.contains(QString::fromStdString(ch.NewPath))) << text.toStdString();
    EXPECT_FALSE(form.isVisible());
  }
}

TEST(Pfadix, AFailureIsShownAndTheWindowStays) {
  TForm1::THooks hooks;
  // The return type has to be written out: for a lambda that only throws, void would be deduced,
  // and that does not fit the hook.
  hooks.Plan = []() -> std::vector<TTenantPathChange> { throw std::runtime_error("Verbindung abgelehnt"); };
  // Ask and Inform stay empty and get the form's defaults. Neither is reached, as Plan throws
  // first.
  hooks.Write = [](const std::vector<TTenantPathChange>&) {};
  TForm1 form(hooks);
  form.show();
  CloseMessageBoxSoon();
  form.Timer1Timer();
  EXPECT_EQ(form.LastError(), "Verbindung abgelehnt");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Label1->text(), "Aktualisiere Datenbank...");
}
