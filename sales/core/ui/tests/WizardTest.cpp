#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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
    Nested = new QFrame(Pages.front());
    FormCreate();
    Pages.front()->show();
  }
  std::vector<QFrame*> Pages;
  QFrame* Nested = nullptr;
  int Shown = 0;

  void Next() { BitBtn2->click(); }
  void Back() { BitBtn3->click(); }

 protected:
  void InitSteps() override { FrameWizzardSteps1->SetSteps(FTitles); }
  void ShowStep() override {
    HideStepPanels();
    Pages[size_t(FrameWizzardSteps1->GetCurrentStep() - 1)]->show();
    ++Shown;
  }
  void BitBtn2Click() override {
    TFormWizzard::BitBtn2Click();
    ShowStep();
  }
  void BitBtn3Click() override {
    TFormWizzard::BitBtn3Click();
    ShowStep();
  }

 private:
  QStringList FTitles;
};

int RunModal(TTestWizzard& w, const std::function<void()>& action) {
  QTimer::singleShot(0, &w, action);
  return w.exec();
}

TEST(WizardTest, OneStepClosesAtOnceEitherWay) {
  struct {
    bool Forward;
    int Result;
  } cases[] = {{true, mrOk}, {false, mrAbort}};
  for (const auto& c : cases) {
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
  EXPECT_EQ(steps->StepLabel(0)->text(), QStringLiteral("1. Eins"));
  EXPECT_EQ(steps->StepLabel(2)->objectName(), QStringLiteral("LblStep2"));
  EXPECT_EQ(steps->StepLabel(1)->pos(), QPoint(36, 64));
  EXPECT_EQ(steps->StepTick(1)->pos(), QPoint(8, 64));
  EXPECT_TRUE(steps->StepLabel(0)->font().bold());

  w.Next();
  w.Next();
  EXPECT_EQ(steps->GetCurrentStep(), 3);
  EXPECT_TRUE(steps->IsLastStep());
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
  EXPECT_EQ(w.FrameWizzardSteps1->Panel1->findChildren<QLabel*>().size(), 2) << "old labels and ticks are gone";
}

TEST(WizardTest, HideStepPanelsSparesOnlyPanelNavi) {
  TTestWizzard w({QStringLiteral("Eins"), QStringLiteral("Zwei")});
  w.show();
  w.Nested->show();
  w.Next();  // ShowStep hides all, then shows page 2
  EXPECT_FALSE(w.PanelNavi->isHidden());
  EXPECT_TRUE(w.Nested->isHidden());
  EXPECT_TRUE(w.Pages[0]->isHidden());
  EXPECT_FALSE(w.FrameWizzardSteps1->Panel1->isHidden());
  EXPECT_EQ(w.Pages[0]->parentWidget(), w.StepArea());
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
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(guard) << "an MDI child is freed when it closes";

  QWidget owner;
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
    EXPECT_EQ(std::string(e.what()), "Kann Formular TFrmModalMDI nicht als MDI-Child erzeugen");
  }
}

}  // namespace
}  // namespace kelmoria
