/*
 * Builds a child window of 781 x 538 that is shown maximised in the work area or, when no
 * sub-window comes back, a free window that deletes itself on close.
 */
#include "UnitAbstractChildForm.h"

#include <QMdiSubWindow>

#include "UnitMdiChild.h"
#include "UnitStandardLook.h"

namespace kelmoria {

TAbstractChildForm::TAbstractChildForm(QMdiArea* Area) : QWidget(nullptr) {
  MarkAsForm(this);
  setFont(SalesDialogFont());
  resize(781, 538);
  if (QMdiSubWindow* sub = AddMdiChild(this, Area, false)) {
    sub->resize(781, 538);
    MaximizeOnActivate(this);
    sub->showMaximized();
  } else {
    setAttribute(Qt::WA_DeleteOnClose);
  }
  FinishCreate();
}

void TAbstractChildForm::FinishCreate() { ApplyStandardLook(this); }

}  // namespace kelmoria
