// The grid widgets on a data set in memory: cell editors by column kind,
// choice lists that show a text and store a value, check boxes, the
// navigator's buttons and a refused post while moving through the grid.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include "DBGrid.h"

using namespace kelmoria;
using namespace kelmoria::db;

namespace {

// Key code 0 leaves the widget nothing but the event's text to go by. sendEvent delivers directly
// and returns after handling, so no keyboard focus or event loop is needed and the text can be
// checked right afterwards.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

// Takes widget coordinates and delivers a whole left click synchronously. The release carries
// NoButton as its set of held buttons, because at that moment the left button is already up.
void Click(QWidget* w, QPoint at) {
  const QPointF p(at), g(w->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Two rows without any SQL statement behind them. The tests address columns by position: 0 NAME, 1
// STD, 2 TYP, 3 ANZ, 4 AB. NAME is required, and the second row has a null date.
std::unique_ptr<TDataSetModel> Lager() {
  auto m = std::make_unique<TDataSetModel>();
  m->SetColumns({{"NAME", "Name", TColumnKind::Text, true, 5, 2, true},
                 {"STD", "Standard", TColumnKind::Check},
                 {"TYP", "Typ", TColumnKind::Choice},
                 {"ANZ", "Anzahl", TColumnKind::Integer},
                 {"AB", "ab", TColumnKind::Date}});
  m->OpenRows({"NAME", "STD", "TYP", "ANZ", "AB"},
              {{std::string("A"), std::string("N"), std::string("1"), std::int32_t(3), TDateTime(2024, 5, 17)},
               {std::string("B"), std::string("J"), std::string("2"), std::int32_t(4), TValue{}}});
  return m;
}

TEST(DBGrid, EditorsFollowTheColumnKind) {
  auto m = Lager();
  QStandardItemModel choices;
  for (auto [text, value] : {std::pair{"Lieferant", "1"}, std::pair{"Kunde", "2"}}) {
    auto* item = new QStandardItem(QString::fromUtf8(text));
    // The value sits in its own role next to the display text, so the delegate can show "Kunde"
    // and store "2".
    item->setData(QString::fromUtf8(value), Qt::UserRole + 1);
    choices.appendRow(item);
  }
  TDBGrid grid;
  grid.SetDataSet(m.get());
  grid.FieldDelegate()->SetChoices(2, &choices);
  grid.resize(500, 200);
  // Showing the grid at a fixed size gives its cells a layout, which the clicks on the check box
  // column below depend on.
  grid.show();
  TFieldDelegate* d = grid.FieldDelegate();
  QStyleOptionViewItem opt;

  // text: length limit and upper case
  std::unique_ptr<QWidget> e(d->createEditor(&grid, opt, m->index(0, 0)));
  auto* edit = qobject_cast<QLineEdit*>(e.get());
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->maxLength(), 5);
  d->setEditorData(edit, m->index(0, 0));
  // setEditorData has filled in "A". Without clearing, only four more characters would fit under
  // the limit of five and the expected "ABCDE" could not come out.
  edit->clear();
  Type(edit, QStringLiteral("abcdefg"));
  EXPECT_EQ(edit->text(), QStringLiteral("ABCDE"));
  d->setModelData(edit, m.get(), m->index(0, 0));
  EXPECT_EQ(m->FieldText("NAME"), "ABCDE");
  m->Post();

  // choice: the text is shown, the value stored
  EXPECT_EQ(d->ChoiceText(2, QStringLiteral("2")), QStringLiteral("Kunde"));
  // reset deletes the line edit, so `edit` must not be used from here on. The holder is declared
  // after the grid and therefore dies first; the other way round, the grid would delete its child
  // and the holder would delete it again.
  e.reset(d->createEditor(&grid, opt, m->index(0, 2)));
  auto* box = qobject_cast<QComboBox*>(e.get());
  ASSERT_TRUE(box);
  d->setEditorData(box, m->index(0, 2));
  EXPECT_EQ(box->currentText(), QStringLiteral("Lieferant"));
  // Index 1 is the second item appended above, "Kunde" with the value "2".
  box->setCurrentIndex(1);
  d->setModelData(box, m.get(), m->index(0, 2));
  EXPECT_EQ(m->FieldText("TYP"), "2");

  // whole numbers and dates
  e.reset(d->createEditor(&grid, opt, m->index(0, 3)));
  ASSERT_TRUE(qobject_cast<QSpinBox*>(e.get()));
  e.reset(d->createEditor(&grid, opt, m->index(0, 4)));
  auto* date = qobject_cast<QDateEdit*>(e.get());
  ASSERT_TRUE(date);
  d->setEditorData(date, m->index(0, 4));
  EXPECT_EQ(date->date(), QDate(2024, 5, 17));
  date->setDate(QDate(2025, 1, 2));
  d->setModelData(date, m.get(), m->index(0, 4));
  EXPECT_EQ(m->FieldText("AB"), "02.01.2025");

  // check box: no editor; a click toggles "J"/"N"
  EXPECT_EQ(d->createEditor(&grid, opt, m->index(0, 1)), nullptr);
  // visualRect answers in viewport coordinates, so the click has to go to the viewport and not to
  // the grid itself.
  const QRect cell = grid.visualRect(m->index(0, 1));
  Click(grid.viewport(), cell.center());
  EXPECT_EQ(m->FieldText("STD"), "J");
  Click(grid.viewport(), cell.center());
  EXPECT_EQ(m->FieldText("STD"), "N");
}

TEST(DBGrid, NavigatorAndRefusedPostWhileMoving) {
  auto m = Lager();
  TDBGrid grid;
  grid.SetDataSet(m.get());
  std::vector<std::string> errors;
  // Refusals arrive here as calls and not as exceptions. Grid and navigator share this one list,
  // so the counts checked below run across both.
  grid.OnError = [&](const std::exception& e) { errors.push_back(e.what()); };
  TDBNavigator nav;
  nav.SetDataSet(m.get());
  nav.OnError = grid.OnError;
  auto enabled = [&](TNavigateButton b) { return nav.Button(b)->isEnabled(); };

  // Row 0 of two in browse state: there is nothing before it, one row after it and nothing to
  // post.
  EXPECT_FALSE(enabled(TNavigateButton::First));
  EXPECT_TRUE(enabled(TNavigateButton::Next));
  EXPECT_FALSE(enabled(TNavigateButton::Post));
  nav.Click(TNavigateButton::Last);
  EXPECT_EQ(m->CurrentRow(), 1);
  EXPECT_EQ(grid.currentIndex().row(), 1);
  EXPECT_FALSE(enabled(TNavigateButton::Next));

  // The new row goes in after the current row 1 and becomes row 2. It is the last one, so Next is
  // off.
  nav.Click(TNavigateButton::Insert);
  EXPECT_EQ(m->State(), TDataSetState::Insert);
  EXPECT_TRUE(enabled(TNavigateButton::Post));
  EXPECT_TRUE(enabled(TNavigateButton::Cancel));
  EXPECT_FALSE(enabled(TNavigateButton::Next));
  // the required name is missing: moving away in the grid is refused and reported
  grid.setCurrentIndex(m->index(0, 0));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Feld 'Name' muss einen Wert haben.");
  EXPECT_EQ(m->CurrentRow(), 2);
  // The grid must not run ahead of the model: after the refusal its current index is back on row
  // 2.
  EXPECT_EQ(grid.currentIndex().row(), 2);
  // Same refusal by the other way, this time reported through the navigator's handler, which makes
  // it the second entry.
  nav.Click(TNavigateButton::Post);
  EXPECT_EQ(errors.size(), 2u);
  m->SetFieldValue("NAME", std::string("C"));
  nav.Click(TNavigateButton::Post);
  EXPECT_EQ(m->State(), TDataSetState::Browse);
  EXPECT_EQ(m->RecordCount(), 3);

  bool asked = false;
  nav.ConfirmDelete = [&] {
    asked = true;
    return false;
  };
  // The confirmation answers false, so the row has to stay: still three records.
  nav.Click(TNavigateButton::Delete);
  EXPECT_TRUE(asked);
  EXPECT_EQ(m->RecordCount(), 3);

  nav.SetButtons({TNavigateButton::Post, TNavigateButton::Cancel});
  // isHidden and not isVisible, because the navigator itself is not shown here and isVisible would
  // be false for the buttons that were kept as well.
  EXPECT_TRUE(nav.Button(TNavigateButton::First)->isHidden());
  EXPECT_FALSE(nav.Button(TNavigateButton::Post)->isHidden());
}

}  // namespace
