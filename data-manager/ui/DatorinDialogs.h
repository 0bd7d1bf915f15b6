/*
 * Adapts the IDataManagerDialogs and IProgressBar interfaces to Qt widgets. Both adapters hold
 * plain pointers and delete nothing, so the window and the bar must outlive them. TWaitCursorScope
 * ties the wait cursor to a block, so it is also taken back when an exception leaves that block.
 */
#pragma once
// Message boxes, file choice, wait cursor and progress of the data
// manager's windows.

#include <QProgressBar>
#include <QWidget>

#include "PackageInstall.h"

namespace kelmoria::datamanager {

class TQtDataManagerDialogs : public IDataManagerDialogs {
 public:
  explicit TQtDataManagerDialogs(QWidget* aOwner) : FOwner(aOwner) {}
  std::string ChoosePackage() override;
  void Warning(const std::string& aText) override;
  void Error(const std::string& aText) override;
  void Information(const std::string& aText) override;
  bool ConfirmYesNo(const std::string& aText) override;
  bool WarnYesNo(const std::string& aText) override;
  void Confirmation(const std::string& aText) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;

 private:
  QWidget* FOwner;
};

class TProgressBarAdapter : public IProgressBar {
 public:
  explicit TProgressBarAdapter(QProgressBar* aBar) : FBar(aBar) {}
  void SetPosition(int aPosition) override { FBar->setValue(aPosition); }
  void Repaint() override { FBar->repaint(); }
  // A negative maximum becomes 0, for example -5 gives 0. With a minimum of 0 as well, Qt shows a
  // busy indicator.
  void SetMax(int aMax) override { FBar->setMaximum(aMax < 0 ? 0 : aMax); }
  // Qt ignores values outside the range, so a step at the maximum leaves the bar full.
  void StepIt() override { FBar->setValue(FBar->value() + 1); }

 private:
  QProgressBar* FBar;
};

struct TWaitCursorScope {
  TWaitCursorScope();
  ~TWaitCursorScope();
};

// Dates in the user's short format.
std::string LocalDateText(TDateTime aDate);
std::string LocalDateTimeText(TDateTime aDate);

// The filter of the open dialog.
QString PackageFilter();

}  // namespace kelmoria::datamanager
