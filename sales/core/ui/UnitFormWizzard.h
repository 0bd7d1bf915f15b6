#pragma once
// Base of the step-by-step dialogs: numbered step list on the left, one
// panel per step, "zurück", "Abbrechen" and "weiter" at the bottom.

#include <QDialog>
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

 protected:
  // The wizard's titles into FrameWizzardSteps1->SetSteps.
  virtual void InitSteps() = 0;
  // Hides the pages (HideStepPanels) and shows the current one.
  virtual void ShowStep() = 0;
  // Hides every panel of the form except "PanelNavi".
  virtual void HideStepPanels();

  // A wizard builds its pages, then calls this, then shows its first page.
  void FormCreate();

  virtual void BitBtn2Click();
  virtual void BitBtn3Click();

  // Escape is "Abbrechen".
  void reject() override;

 private:
  QWidget* FStepArea = nullptr;
  QGridLayout* FStepLayout = nullptr;
};

}  // namespace kelmoria
