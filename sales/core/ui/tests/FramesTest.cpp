/*
 * Checks the shared base widgets without a database: the read-only switch of frames, the filter
 * grid with its delayed query, the sort indicator and the child form in an MDI area. A small
 * concrete grid frame counts queries and edits and lets the tests call its handlers. Title clicks
 * change a TOrderBy, which holds the sort state, while the header only displays it. Timers fire
 * only while the tests run the event loop, and pending deletions are carried out by hand before a
 * freed object is checked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <typeinfo>

#include "ShellTestHelpers.h"
#include "UnitAbstractChildForm.h"
#include "UnitAbstractFrameFilterGrid.h"
#include "UnitOrderBy.h"
#include "UnitSortIndicator.h"

namespace kelmoria {
namespace {

TEST(AbstractFrameTest, NurLesenSwitchesTheFramesOwnControlsOnly) {
  TAbstractFrame frame;
  auto* edit = new QLineEdit(&frame);
  auto* combo = new QComboBox(&frame);
  auto* spin = new QSpinBox(&frame);
  auto* date = new QDateEdit(&frame);
  auto* memo = new QTextEdit(&frame);
  auto* check = new QCheckBox(&frame);
  auto* speed = new QToolButton(&frame);
  auto* inner = new TAbstractFrame(&frame);
  auto* innerEdit = new QLineEdit(inner);

  EXPECT_FALSE(frame.NurLesen());
  // True comes twice to show that repeating a value changes nothing.
  for (bool value : {true, true, false}) {
    frame.SetNurLesen(value);
    EXPECT_EQ(frame.NurLesen(), value);
    EXPECT_EQ(edit->isReadOnly(), value);
    EXPECT_EQ(spin->isReadOnly(), value);
    EXPECT_EQ(date->isReadOnly(), value);
    EXPECT_EQ(memo->isReadOnly(), value);
    // Qt gives combo boxes, check boxes and tool buttons no read-only state, so they are disabled
    // instead. The text, number and date fields become read-only.
    EXPECT_EQ(combo->isEnabled(), !value);
    EXPECT_EQ(check->isEnabled(), !value);
    EXPECT_EQ(speed->isEnabled(), !value);
    EXPECT_FALSE(innerEdit->isReadOnly()) << "a nested frame keeps its state";
  }
}

TEST(AbstractFrameTest, SettingTheSameValueLeavesControlsAlone) {
  TAbstractFrame frame;
  auto* speed = new QToolButton(&frame);
  frame.SetNurLesen(true);
  speed->setEnabled(true);  // changed by someone else meanwhile
  // The value is already true, so the call must leave the controls untouched. Applying it again
  // would disable the button.
  frame.SetNurLesen(true);
  EXPECT_TRUE(speed->isEnabled());
}

class TListFrame : public TAbstractFrameFilterGrid {
 public:
  using TAbstractFrameFilterGrid::TAbstractFrameFilterGrid;
  QString GetFilterCondition() override { return QStringLiteral("1=1"); }
  int Queries = 0;
  int Edits = 0;
  void ClickTitle(const QString& f) { wwDBGrid1TitleButtonClick(f); }
  void CloseParent() { A_CloseExecute(); }

 protected:
  void Timer1Timer() override {
    // The base handler runs first, so each counted query has also done the frame's real work.
    TAbstractFrameFilterGrid::Timer1Timer();
    ++Queries;
  }
  void A_EditExecute() override { ++Edits; }
};

// Unlike a sleep, this keeps handling events, so timers can fire during the wait.
void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(FilterGridTest, BurstOfRestartsGivesOneQuery) {
  TListFrame frame;
  frame.SetEditMode(true, true);
  Wait(300);
  // Starting a running QTimer begins its interval anew. Some 600 ms pass in two waits without a
  // query, and only the full interval after the last start brings the single one.
  frame.Timer1->start();
  Wait(300);
  frame.Timer1->start();
  EXPECT_EQ(frame.Queries, 0);
  Wait(kFilterGridRequeryMs + 300);
  EXPECT_EQ(frame.Queries, 1);
  EXPECT_FALSE(frame.Timer1->isActive());
}

TEST(FilterGridTest, TitleClickOnlyForKnownColumns) {
  TListFrame frame;
  frame.ClickTitle(QStringLiteral("NAME"));  // no sort order yet
  EXPECT_FALSE(frame.Timer1->isActive());
  int images = 0;
  TOrderBy order(&images);
  order.AddVariant("NAME", "order by NAME1");
  frame.SetSortOrder(&order);
  // "ORT" has no variant in the sort order, so neither the current column nor the timer may
  // change.
  frame.ClickTitle(QStringLiteral("ORT"));
  EXPECT_EQ(order.CurrentColumn(), "");
  EXPECT_FALSE(frame.Timer1->isActive());
  QStandardItemModel model(1, 2);
  // "NAME" is the second title, which is why the indicator is expected at section 1 below.
  model.setHorizontalHeaderLabels({QStringLiteral("ORT"), QStringLiteral("NAME")});
  frame.wwDBGrid1->setModel(&model);
  EXPECT_FALSE(frame.wwDBGrid1->horizontalHeader()->isSortIndicatorShown());
  frame.ClickTitle(QStringLiteral("NAME"));
  EXPECT_EQ(order.CurrentColumn(), "NAME");
  EXPECT_TRUE(frame.Timer1->isActive());
  EXPECT_TRUE(frame.wwDBGrid1->horizontalHeader()->isSortIndicatorShown()) << "the grid shows the sort order";
  EXPECT_EQ(frame.wwDBGrid1->horizontalHeader()->sortIndicatorSection(), 1);
}

// A real click on a title: press and release on the header's viewport.
void ClickSection(QHeaderView* header, int section) {
  // Aims at the middle of the title, because a press near its edge would start resizing the
  // column.
  const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // On release the left button is the cause of the event but no longer held down, as with a real
    // mouse. sendEvent delivers at once, so the order has changed when this function returns.
    QMouseEvent e(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &e);
  }
}

TEST(SortIndicatorTest, TitleClicksWalkTheSortOrderAndTheHeaderShowsIt) {
  QTableView grid;
  QStandardItemModel model(1, 3);
  const char* fields[] = {"MATCHCODE", "NAME", "ORT"};
  for (int i = 0; i < 3; ++i) {
    // The visible title gets a "~" that the field name in Qt::UserRole lacks. The indicator can
    // thus find its column only through the role, not the text.
    model.setHeaderData(i, Qt::Horizontal, QString::fromLatin1(fields[i]) + QStringLiteral("~"));
    model.setHeaderData(i, Qt::Horizontal, QString::fromLatin1(fields[i]), Qt::UserRole);
  }
  grid.setModel(&model);
  grid.resize(600, 200);
  grid.show();
  int images = 0;
  TOrderBy order(&images);
  order.Select("MATCHCODE");  // what a data module sorts by at first
  order.AddVariant("MATCHCODE", "order by MATCHCODE");
  order.AddVariant("NAME", "order by NAME1");
  // A second variant for the same column. Clicks on NAME go through NAME1 up, NAME1 down, NAME2
  // with NAME3 up, the same down, and then back to NAME1 up.
  order.AddVariant("NAME", "order by NAME2, NAME3");
  QHeaderView* header = grid.horizontalHeader();
  TSortIndicator indicator(header, &order);
  int changes = 0;
  QObject::connect(&indicator, &TSortIndicator::SortChanged, [&] { ++changes; });
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  struct Step {
    // Each row starts from the state the row before left behind, so the order of the rows matters.
    // In a descending variant with two fields, "desc" has to follow each of them.
    int click;
    int section;  // of the indicator afterwards
    Qt::SortOrder direction;
    const char* orderBy;
    bool changed;
  } steps[] = {
      {0, 0, Qt::DescendingOrder, "order by MATCHCODE desc", true},
      {1, 1, Qt::AscendingOrder, "order by NAME1", true},
      {1, 1, Qt::DescendingOrder, "order by NAME1 desc", true},
      {1, 1, Qt::AscendingOrder, "order by NAME2, NAME3", true},
      {2, 1, Qt::AscendingOrder, "order by NAME2, NAME3", false},  // no variants: nothing moves
      {1, 1, Qt::DescendingOrder, "order by NAME2 desc, NAME3 desc", true},
      {1, 1, Qt::AscendingOrder, "order by NAME1", true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string("click on ") + fields[s.click]);
    const int before = changes;
    ClickSection(header, s.click);
    EXPECT_EQ(header->sortIndicatorSection(), s.section);
    EXPECT_EQ(header->sortIndicatorOrder(), s.direction);
    EXPECT_EQ(order.GetOrderBy(), s.orderBy);
    // SortChanged must come once for a real change and not at all for a title without variants.
    EXPECT_EQ(changes - before, s.changed ? 1 : 0);
  }

  // New columns after a query: the indicator follows the field.
  model.insertColumn(0);
  model.setHeaderData(0, Qt::Horizontal, QStringLiteral("ID"), Qt::UserRole);
  // The new first column moves NAME from section 1 to 2.
  EXPECT_EQ(header->sortIndicatorSection(), 2);
  // A sort order whose column no title shows: no indicator.
  TOrderBy other(&images);
  other.AddVariant("PLZ", "order by PLZ");
  other.Select("PLZ");
  indicator.SetOrderBy(&other);
  EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST(FilterGridTest, EditModeShowsToolBarMenuAndDoubleClick) {
  TListFrame frame;
  frame.show();
  QStandardItemModel model(2, 1);
  frame.wwDBGrid1->setModel(&model);
  for (bool edit : {true, false}) {
    // The first argument is the opposite of the second, which shows that the second alone decides
    // about tool bar, menu and double click.
    frame.SetEditMode(!edit, edit);
    EXPECT_EQ(frame.ToolBar1->isVisible(), edit);
    EXPECT_EQ(frame.Panel3->isVisible(), !edit);
    EXPECT_EQ(frame.wwDBGrid1->contextMenuPolicy(), edit ? Qt::CustomContextMenu : Qt::NoContextMenu);
    const int before = frame.Edits;
    emit frame.wwDBGrid1->doubleClicked(model.index(0, 0));
    EXPECT_EQ(frame.Edits, before + (edit ? 1 : 0));
  }
  const auto items = frame.JvPopupMenu1->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0], frame.A_New);
  EXPECT_EQ(items[1], frame.A_Edit);
  EXPECT_TRUE(items[2]->isSeparator());
  EXPECT_EQ(items[3], frame.A_Delete);
}

TEST(FilterGridTest, CloseNeedsAFormAsParent) {
  QWidget plain;
  auto* frame = new TListFrame(&plain);
  // The parent is neither a dialog nor another form that can be closed, so the cast to one throws.
  EXPECT_THROW(frame->CloseParent(), std::bad_cast);

  // Created with new, because WA_DeleteOnClose makes the dialog delete itself.
  auto* dialog = new QDialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QDialog> guard(dialog);
  auto* inDialog = new TListFrame(dialog);
  dialog->show();
  inDialog->CloseParent();
  // No event loop of the application is running here, so the deferred deletion has to be triggered
  // explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(guard);
}

TEST(ChildFormTest, IsMaximisedAgainWhenActivatedAndFreedWhenClosed) {
  QMdiArea area;
  area.resize(900, 700);
  area.show();
  auto* first = new TAbstractChildForm(&area);
  auto* second = new TAbstractChildForm(&area);
  // The form has put itself into a sub-window of the area, which is now its parent.
  QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(first->parentWidget());
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinMaxButtonsHint);
  area.setActiveSubWindow(frame);
  frame->showNormal();
  // Activating the other form first makes the return to this one a real change of activation; that
  // change must maximise it again.
  area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
  area.setActiveSubWindow(frame);
  EXPECT_TRUE(frame->isMaximized());

  QPointer<TAbstractChildForm> guard(first);
  frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(guard);
}

}  // namespace
}  // namespace kelmoria
