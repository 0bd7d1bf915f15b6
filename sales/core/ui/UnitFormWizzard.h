#pragma once
// Base of the step-by-step dialogs: numbered step list on the left, one
// panel per step, "zurück", "Abbrechen" and "weiter" at the bottom. The
// base switches the pages; a wizard gives its pages and its rules through
// the step hooks, and finishes or cleans up in done().

#include <QDialog>
#include <QFrame>
#include <QStringList>
#include <vector>

#include "UnitStandardLook.h"

class QLabel;
class QPushButton;
class QGridLayout;

namespace kelmoria {

class TFrameWizzardSteps : public TFrame {
  Q_OBJECT
 public:
  explicit TFrameWizzardSteps(QWidget* Owner = nullptr);
  ~TFrameWizzardSteps() override;

  // Replaces the step list and starts again at step 1.
  void SetSteps(const QStringList& Titles);
  bool IsFirstStep() const { return FCurrent == 1; }
  bool IsLastStep() const { return FCurrent == int(FLabels.size()); }
  int GetCurrentStep() const { return FCurrent; }
  void NextStep();
  void PreviousStep();

  int StepCount() const { return int(FLabels.size()); }
  QLabel* StepLabel(int Index) const { return FLabels.at(size_t(Index)); }
  QLabel* StepTick(int Index) const { return FTicks.at(size_t(Index)); }

  QFrame* Panel1 = nullptr;

 private:
  void Clear();
  void SetBold(int Index, bool Bold);

  std::vector<QLabel*> FLabels;
  std::vector<QLabel*> FTicks;
  int FCurrent = 1;
};

// A page of a wizard's page area, named for the tests, with its word-wrapped
// explanation on top when the text is not empty.
QFrame* WizardPage(QWidget* area, const char* name, const QString& text);

class TFormWizzard : public QDialog {
  Q_OBJECT
 public:
  explicit TFormWizzard(QWidget* Owner = nullptr);

  TFrameWizzardSteps* FrameWizzardSteps1 = nullptr;
  QFrame* PanelNavi = nullptr;
  QPushButton* BitBtn1 = nullptr;  // "Abbrechen"
  QPushButton* BitBtn2 = nullptr;  // "weiter"
  QPushButton* BitBtn3 = nullptr;  // "zurück"

  // The area holding the step pages; a wizard creates its panels on it.
  QWidget* StepArea() const { return FStepArea; }

  void done(int r) override;

 protected:
  // The wizard's titles into FrameWizzardSteps1->SetSteps.
  virtual void InitSteps() = 0;
  // The wizard's pages in step order.
  void SetPages(std::vector<QWidget*> pages) { FPages = std::move(pages); }
  // Hides the pages (HideStepPanels), shows the current one, then StepShown.
  void ShowStep();
  // Hides every panel of the form except "PanelNavi".
  virtual void HideStepPanels();

  // The step hooks. LeavingStep comes before "weiter" (forward) or "zurück"
  // leaves a step, also when that finishes or cancels; an exception keeps
  // the wizard where it is. StepShown comes after a step's page was shown.
  // At a step where StopsAt holds, "weiter" is disabled for good: only
  // "Abbrechen" is left.
  virtual void LeavingStep(int step, bool forward);
  virtual void StepShown(int step);
  virtual bool StopsAt(int step) const;

  // A wizard builds its pages, then calls this, then shows its first page.
  void FormCreate();

  // "weiter": the next step, on the last one OK. "zurück": the step before,
  // on the first one cancel. A done() that refuses keeps the wizard open on
  // its step; a closed wizard shows no page again.
  void BitBtn2Click();
  void BitBtn3Click();

  // Escape is "Abbrechen".
  void reject() override;

 private:
  void Leave(bool forward);
  QWidget* FStepArea = nullptr;
  QGridLayout* FStepLayout = nullptr;
  std::vector<QWidget*> FPages;
  bool FClosed = false;
};

}  // namespace kelmoria
