/*
 * Runs the step wizard and the form that can be an MDI child or a dialog through their buttons,
 * handlers and hooks. TTestWizzard builds one page per title and records which steps were left,
 * which were shown and which results reached done(), so the tests can check the order of hooks and
 * page changes. Its public fields make a step refuse, stop or keep the wizard open. Tests that
 * need the modal loop go through RunModal, the others call the wizard without exec().
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

#include "ShellTestHelpers.h"
#include "UnitDialogHelpers.h"
#include "UnitFormWizzard.h"
#include "UnitFrmModalMDI.h"

namespace kelmoria {
namespace {

class TTestWizzard : public TFormWizzard {
 public:
  explicit TTestWizzard(QStringList titles) : FTitles(std::move(titles)) {
    for (int i = 0; i < FTitles.size(); ++i) {
      auto* page = new QFrame(this);
      page->setObjectName(QStringLiteral("PanelStep%1").arg(i));
      Pages.push_back(page);
    }
    // A frame inside a page, for checking that hiding the pages reaches nested frames as well.
    Nested = new QFrame(Pages.front());
    SetPages({Pages.begin(), Pages.end()});
    // InitSteps reads FTitles, which the initialiser list has filled before this body runs.
    FormCreate();
    Pages.front()->show();
  }
  std::vector<QFrame*> Pages;
  QFrame* Nested = nullptr;
  std::vector<int> Shown;
  std::vector<std::pair<int, bool>> Left;
  // Steps count from 1, so 0 matches none and leaves the refusal switched off; StopAt works the
  // same way.
  int RefuseAt = 0;        // LeavingStep raises at this step
  int StopAt = 0;          // "weiter" ends here
  bool RefuseOk = false;   // done(mrOk) keeps the wizard open
  std::vector<int> Results;

  void Next() { BitBtn2->click(); }
  void Back() { BitBtn3->click(); }
  // The handlers without the button's message box.
  void NextRaw() { BitBtn2Click(); }
  void BackRaw() { BitBtn3Click(); }
  int Step() const { return FrameWizzardSteps1->GetCurrentStep(); }
  void done(int r) override {
    Results.push_back(r);
    // The result is recorded first, then the base call is skipped, so the dialog doesn't end.
    if (r == mrOk && RefuseOk) return;
    TFormWizzard::done(r);
  }

 protected:
  void InitSteps() override { FrameWizzardSteps1->SetSteps(FTitles); }
  void LeavingStep(int step, bool forward) override {
    // Recorded before the throw, so refused attempts appear in Left too.
    Left.emplace_back(step, forward);
    if (step == RefuseAt) throw std::runtime_error("Feld muss einen Wert haben.");
  }
  void StepShown(int step) override { Shown.push_back(step); }
  bool StopsAt(int step) const override { return step == StopAt; }

 private:
  QStringList FTitles;
};

int RunModal(TTestWizzard& w, const std::function<void()>& action) {
  // The action is queued now and runs once exec() has started its event loop; it has to end the
  // dialog, or exec() would not return.
  QTimer::singleShot(0, &w, action);
  return w.exec();
}

TEST(WizardTest, OneStepClosesAtOnceEitherWay) {
  struct {
    bool Forward;
    int Result;
  } cases[] = {{true, mrOk}, {false, mrAbort}};
  for (const auto& c : cases) {
    // A single step is first and last at once, so forward finishes with mrOk and back cancels with
    // mrAbort.
    TTestWizzard w({QStringLiteral("Nur")});
    EXPECT_EQ(RunModal(w, [&] { c.Forward ? w.Next() : w.Back(); }), c.Result);
  }
  TTestWizzard w({QStringLiteral("A"), QStringLiteral("B")});
  EXPECT_EQ(RunModal(w, [&] { w.BitBtn1->click(); }), mrAbort) << "Abbrechen";
}

TEST(WizardTest, TicksFollowTheSteps) {
  TTestWizzard w({QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")});
  TFrameWizzardSteps* steps = w.FrameWizzardSteps1;
  ASSERT_EQ(steps->StepCount(), 3);
  // Captions count from 1 while label indexes and object names count from 0: index 2 is "LblStep2"
  // but belongs to step 3.
  EXPECT_EQ(steps->StepLabel(0)->text(), QStringLiteral("1. Eins"));
  EXPECT_EQ(steps->StepLabel(2)->objectName(), QStringLiteral("LblStep2"));
  EXPECT_EQ(steps->StepLabel(1)->pos(), QPoint(36, 64));
  EXPECT_EQ(steps->StepTick(1)->pos(), QPoint(8, 64));
  EXPECT_TRUE(steps->StepLabel(0)->font().bold());

  w.Next();
  w.Next();
  EXPECT_EQ(steps->GetCurrentStep(), 3);
  EXPECT_TRUE(steps->IsLastStep());
  // isHidden() reads the widget's own flag; isVisible() would be false throughout because this
  // wizard is never shown. At step 3 the ticks of steps 1 and 2 are on, the current one's is off.
  EXPECT_FALSE(steps->StepTick(0)->isHidden());
  EXPECT_FALSE(steps->StepTick(1)->isHidden());
  EXPECT_TRUE(steps->StepTick(2)->isHidden());
  EXPECT_TRUE(steps->StepLabel(2)->font().bold());
  EXPECT_FALSE(steps->StepLabel(1)->font().bold());
  EXPECT_FALSE(w.Pages[2]->isHidden());
  EXPECT_TRUE(w.Pages[0]->isHidden());

  w.Back();
  EXPECT_EQ(steps->GetCurrentStep(), 2);
  EXPECT_FALSE(steps->StepTick(0)->isHidden());
  EXPECT_TRUE(steps->StepTick(1)->isHidden());
  EXPECT_TRUE(steps->StepLabel(1)->font().bold());
}

TEST(WizardTest, SetStepsAgainStartsOver) {
  TTestWizzard w({QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")});
  w.Next();
  w.FrameWizzardSteps1->SetSteps({QStringLiteral("Neu")});
  EXPECT_EQ(w.FrameWizzardSteps1->StepCount(), 1);
  EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 1);
  // One step needs one label and one tick, hence two QLabels; leftovers of the three earlier steps
  // would raise the number.
  EXPECT_EQ(w.FrameWizzardSteps1->Panel1->findChildren<QLabel*>().size(), 2) << "old labels and ticks are gone";
}

TEST(WizardTest, HideStepPanelsSparesOnlyPanelNavi) {
  TTestWizzard w({QStringLiteral("Eins"), QStringLiteral("Zwei")});
  w.show();
  w.Nested->show();
  w.Next();  // ShowStep hides all, then shows page 2
  EXPECT_FALSE(w.PanelNavi->isHidden());
  // Nested was shown explicitly, so only a hide of its own can set this flag; a hidden parent
  // would not.
  EXPECT_TRUE(w.Nested->isHidden());
  EXPECT_TRUE(w.Pages[0]->isHidden());
  EXPECT_FALSE(w.FrameWizzardSteps1->Panel1->isHidden());
  EXPECT_EQ(w.Pages[0]->parentWidget(), w.StepArea());
}

TEST(WizardTest, TheStepHooksKeepRefuseAndStop) {
  const QStringList drei = {QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")};
  {
    // a step whose check raises keeps the wizard and its page where they are
    TTestWizzard w(drei);
    w.RefuseAt = 2;
    w.NextRaw();
    EXPECT_THROW(w.NextRaw(), std::runtime_error);
    EXPECT_EQ(w.Step(), 2);
    EXPECT_FALSE(w.Pages[1]->isHidden());
    // Step 1 is missing because the constructor shows the first page directly, and the refused
    // step 3 never got as far as StepShown.
    EXPECT_EQ(w.Shown, (std::vector<int>{2}));
    EXPECT_THROW(w.BackRaw(), std::runtime_error) << "the hook hears the direction too and refuses it alike";
    EXPECT_EQ(w.Step(), 2);
    EXPECT_EQ(w.Left, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {2, false}}));
  }
  {
    // a stop disables "weiter" for good, also after going back
    TTestWizzard w(drei);
    w.StopAt = 2;
    w.NextRaw();
    EXPECT_FALSE(w.BitBtn2->isEnabled());
    w.BackRaw();
    EXPECT_EQ(w.Step(), 1);
    // Back at step 1, which is no stop, the button still stays disabled.
    EXPECT_FALSE(w.BitBtn2->isEnabled());
    EXPECT_TRUE(w.BitBtn1->isEnabled() && w.BitBtn3->isEnabled());
  }
  {
    // a finish that refuses stays open on the last page; one that closes shows no page again
    TTestWizzard w(drei);
    w.RefuseOk = true;
    w.NextRaw();
    w.NextRaw();
    w.NextRaw();
    EXPECT_EQ(w.Results, (std::vector<int>{mrOk}));
    EXPECT_EQ(w.Step(), 3);
    // The refused finish shows page 3 a second time, hence the double 3. The next attempt closes
    // the wizard and leaves the list at three entries.
    EXPECT_EQ(w.Shown, (std::vector<int>{2, 3, 3}));
    w.RefuseOk = false;
    w.NextRaw();
    EXPECT_EQ(w.result(), mrOk);
    EXPECT_EQ(w.Shown.size(), 3u);
    EXPECT_EQ(w.Left.back(), std::make_pair(3, true));
  }
  {
    // "zurück" on the first step cancels after its hook
    TTestWizzard w(drei);
    w.BackRaw();
    EXPECT_EQ(w.Results, (std::vector<int>{mrAbort}));
    EXPECT_TRUE(w.Shown.empty());
  }
}

TEST(WizardTest, DesignNumbers) {
  TTestWizzard w({QStringLiteral("Eins")});
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Assistent"));
  EXPECT_EQ(w.size(), QSize(792, 573));
  EXPECT_EQ(w.FrameWizzardSteps1->width(), 169);
  EXPECT_EQ(w.PanelNavi->height(), 41);
  EXPECT_EQ(w.BitBtn3->geometry().x(), 16);
  EXPECT_EQ(w.BitBtn1->geometry().x(), 336);
  EXPECT_EQ(w.BitBtn2->geometry().x(), 680);
  EXPECT_TRUE(w.BitBtn2->isDefault());
}

class TEditor : public TFrmModalMDI {
 public:
  using TFrmModalMDI::TFrmModalMDI;
  // Makes Loaded() callable from the tests, which run it before they read the window's properties.
  void Finish() { Loaded(); }
};

TEST(ModalMDITest, ChildWindowOrDialog) {
  QMdiArea area;
  area.show();
  auto* child = new TEditor(TFrmModalMDI::TAsMDIChild{}, &area);
  child->Finish();
  QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(child->parentWidget());
  ASSERT_TRUE(frame);
  EXPECT_TRUE(child->IsMDIChild());
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
  QPointer<TEditor> guard(child);
  child->close();
  // Closing only posts the deletion and no event loop runs here, so it is delivered by hand before
  // the guard is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(guard) << "an MDI child is freed when it closes";

  QWidget owner;
  // Declared after its owner, so it is destroyed first and the owner doesn't delete it a second
  // time.
  TEditor dialog(&owner);
  dialog.Finish();
  EXPECT_FALSE(dialog.IsMDIChild());
  EXPECT_TRUE(dialog.isSizeGripEnabled());
}

TEST(ModalMDITest, NoWorkAreaGivesTheMessage) {
  try {
    TEditor editor(TFrmModalMDI::TAsMDIChild{}, nullptr);
    FAIL() << "no exception";
  } catch (const EModalMDI& e) {
    // The message names TFrmModalMDI although a TEditor is being built.
    EXPECT_EQ(std::string(e.what()), "Kann Formular TFrmModalMDI nicht als MDI-Child erzeugen");
  }
}

}  // namespace
}  // namespace kelmoria
