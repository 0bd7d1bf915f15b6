#include "ActionTable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <stdexcept>

#include "ActionTableChecks.h"

namespace kelmoria {
namespace {

// A window of four commands: one not built, one with a rule, one checked.
struct TWindow {
  QWidget w;
  TActionTable table;
  int runs = 0;
  bool allowed = false;
  void Build(TActionLook Look = {}) {
    table.Build(&w,
                {{"A_New", "Neu", "neue Planung", "Ctrl+N", nullptr, [this] { ++runs; }},
                 {"A_Later", "Später", "", "Ctrl+L"},
                 {"A_Ruled", "Geregelt", nullptr, nullptr, nullptr, [this] { runs += 10; }, [this] { return allowed; }},
                 {"A_Shown", "Anzeigen", nullptr, nullptr, nullptr, [] {}, {}, false, true}},
                std::move(Look));
  }
};

TEST(ActionTable, BuildsActionsWithTheirStateFromTheRows) {
  TWindow t;
  t.Build();
  const struct {
    const char* name;
    bool enabled, checkable, checked;
    const char* tip;
    const char* key;
  } rows[] = {
      {"A_New", true, false, false, "neue Planung", "Ctrl+N"},
      // no handler: its part is missing, whatever else the row says
      {"A_Later", false, false, false, "Später", "Ctrl+L"},
      // the rule decides once there is a handler, from the first Refresh
      {"A_Ruled", false, false, false, "Geregelt", ""},
      // checked implies checkable
      {"A_Shown", true, true, true, "Anzeigen", ""},
  };
  ASSERT_EQ(t.table.Names(), (std::vector<std::string>{"A_New", "A_Later", "A_Ruled", "A_Shown"}));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QAction* a = t.table.Find(r.name);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->objectName(), r.name);
    EXPECT_EQ(a->parent(), &t.w);
    EXPECT_TRUE(t.w.actions().contains(a));
    EXPECT_EQ(a->isEnabled(), r.enabled);
    EXPECT_EQ(a->isCheckable(), r.checkable);
    EXPECT_EQ(a->isChecked(), r.checked);
    EXPECT_EQ(a->toolTip(), QString::fromUtf8(r.tip));
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.key)));
  }
  EXPECT_FALSE(t.table.Find("A_None"));
  EXPECT_TRUE(t.table.Actions() == (std::vector<QAction*>{t.table.Find("A_New"), t.table.Find("A_Later"),
                                                          t.table.Find("A_Ruled"), t.table.Find("A_Shown")}));
  EXPECT_TRUE(testing::ActionTableFaults(t.table, t.w).empty());
}

TEST(ActionTable, RefreshFollowsTheRulesAndKeepsMissingPartsOff) {
  TWindow t;
  t.allowed = true;
  t.Build();
  EXPECT_FALSE(t.table.Find("A_Ruled")->isEnabled()) << "the window may not be ready for its rules";
  // someone switched on what has no handler
  t.table.Find("A_Later")->setEnabled(true);
  // a row without a rule keeps what its window set
  t.table.Find("A_New")->setEnabled(false);
  t.table.Refresh();
  EXPECT_TRUE(t.table.Find("A_Ruled")->isEnabled());
  EXPECT_FALSE(t.table.Find("A_Later")->isEnabled());
  EXPECT_FALSE(t.table.Find("A_New")->isEnabled());
  t.allowed = false;
  t.table.Refresh();
  EXPECT_FALSE(t.table.Find("A_Ruled")->isEnabled());
}

TEST(ActionTable, TriggerAndRunGoThroughTheWindowsGuard) {
  TWindow t;
  int guarded = 0;
  TActionLook look;
  look.Run = [&](const std::function<void()>& Handler) {
    ++guarded;
    Handler();
  };
  look.Text = [](const char* s) { return QString::fromUtf8(s).toUpper(); };
  t.Build(std::move(look));
  EXPECT_EQ(t.table.Find("A_New")->text(), "NEU");
  EXPECT_EQ(t.table.Find("A_New")->toolTip(), "NEUE PLANUNG");
  t.table.Find("A_New")->trigger();
  EXPECT_EQ(t.runs, 1);
  // Run does what a trigger would, also while the rule keeps the action off
  EXPECT_TRUE(t.table.Run("A_Ruled"));
  EXPECT_EQ(t.runs, 11);
  EXPECT_FALSE(t.table.Run("A_Later"));
  EXPECT_FALSE(t.table.Run("A_None"));
  EXPECT_EQ(guarded, 2);
}

TEST(ActionTable, TheChecksFindWhatAWindowMustNotShow) {
  QWidget w;
  TActionTable table;
  // a name twice would leave one action out of reach
  EXPECT_THROW(table.Build(&w, {{"A_X", "X", nullptr, nullptr, nullptr, [] {}}, {"A_X", "Y"}}), std::logic_error);

  QWidget window;
  TActionTable t;
  t.Build(&window, {{"A_One", "Eins", nullptr, "Ctrl+E", nullptr, [] {}},
                    {"A_Two", "Eins", nullptr, "Ctrl+E", nullptr, [] {}},
                    {"A_Off", "Aus"}});
  t.Find("A_Off")->setEnabled(true);
  auto* menu = new QMenu(QStringLiteral("Datei"), &window);
  menu->addAction(t.Find("A_One"));
  menu->addAction(t.Find("A_Two"));
  const std::vector<std::string> faults = testing::ActionTableFaults(t, window);
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0], "Ctrl+E on A_One and A_Two");
  EXPECT_EQ(faults[1], "A_Off: enabled without a handler");
  EXPECT_EQ(faults[2], "Datei: \"Eins\" on A_One and A_Two");
}

}  // namespace
}  // namespace kelmoria
