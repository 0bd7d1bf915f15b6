#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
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
  for (bool value : {true, true, false}) {
    frame.SetNurLesen(value);
    EXPECT_EQ(frame.NurLesen(), value);
    EXPECT_EQ(edit->isReadOnly(), value);
    EXPECT_EQ(spin->isReadOnly(), value);
    EXPECT_EQ(date->isReadOnly(), value);
    EXPECT_EQ(memo->isReadOnly(), value);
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
  frame.SetNurLesen(true);
  EXPECT_TRUE(speed->isEnabled());
}

class TSortOrder : public IFilterGridSortOrder {
 public:
  bool HasColumn(const QString& f) const override { return f == QStringLiteral("NAME"); }
  void Select(const QString& f) override { Selected.push_back(f); }
  void DrawTitleCell(QPainter*, const QRect&, const QString&) const override {}
  std::vector<QString> Selected;
};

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
    TAbstractFrameFilterGrid::Timer1Timer();
    ++Queries;
  }
  void A_EditExecute() override { ++Edits; }
};

void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(FilterGridTest, BurstOfRestartsGivesOneQuery) {
  TListFrame frame;
  frame.SetEditMode(true, true);
  Wait(300);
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
  TSortOrder order;
  frame.SetSortOrder(&order);
  frame.ClickTitle(QStringLiteral("ORT"));
  EXPECT_TRUE(order.Selected.empty());
  EXPECT_FALSE(frame.Timer1->isActive());
  frame.ClickTitle(QStringLiteral("NAME"));
  EXPECT_EQ(order.Selected, std::vector<QString>{QStringLiteral("NAME")});
  EXPECT_TRUE(frame.Timer1->isActive());
}

TEST(FilterGridTest, EditModeShowsToolBarMenuAndDoubleClick) {
  TListFrame frame;
  frame.show();
  QStandardItemModel model(2, 1);
  frame.wwDBGrid1->setModel(&model);
  for (bool edit : {true, false}) {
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
  EXPECT_THROW(frame->CloseParent(), std::bad_cast);

  auto* dialog = new QDialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QDialog> guard(dialog);
  auto* inDialog = new TListFrame(dialog);
  dialog->show();
  inDialog->CloseParent();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(guard);
}

TEST(ChildFormTest, IsMaximisedAgainWhenActivatedAndFreedWhenClosed) {
  QMdiArea area;
  area.resize(900, 700);
  area.show();
  auto* first = new TAbstractChildForm(&area);
  auto* second = new TAbstractChildForm(&area);
  QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(first->parentWidget());
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinMaxButtonsHint);
  area.setActiveSubWindow(frame);
  frame->showNormal();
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
