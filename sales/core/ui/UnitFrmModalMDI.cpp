#include "UnitFrmModalMDI.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "Translation.h"
#include "UnitMdiChild.h"
#include "UnitStandardLook.h"

namespace kelmoria {

TFrmModalMDI::TFrmModalMDI(QWidget* Owner) : QDialog(Owner) { MarkAsForm(this); }

TFrmModalMDI::TFrmModalMDI(TAsMDIChild, QMdiArea* Area) : QDialog(nullptr) {
  MarkAsForm(this);
  MakeMDIChild(Area);
}

TFrmModalMDI::TFrmModalMDI(QWidget* Owner, QMdiArea* Area) : QDialog(Area ? nullptr : Owner) {
  MarkAsForm(this);
  if (Area) MakeMDIChild(Area);
}

void TFrmModalMDI::MakeMDIChild(QMdiArea* Area) {
  FIsMDIChild = true;
  FArea = Area ? Area : MainMdiArea();
  if (!FArea) {
    std::string text = Translate("Kann Formular %s nicht als MDI-Child erzeugen");
    std::string name = metaObject()->className();
    if (auto sep = name.rfind("::"); sep != std::string::npos) name.erase(0, sep + 2);
    if (auto pos = text.find("%s"); pos != std::string::npos) text.replace(pos, 2, name);
    throw EModalMDI(text);
  }
  // a dialog's window flags would make the frame a window of its own
  setWindowFlags(Qt::Widget);
  QMdiSubWindow* sub = AddMdiChild(this, FArea, false);
  sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
  sub->showMaximized();
}

void TFrmModalMDI::Loaded() {
  if (FIsMDIChild) {
    if (QMdiSubWindow* sub = MdiFrameOf(this)) {
      sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
      sub->showMaximized();
    }
    return;
  }
  setSizeGripEnabled(true);
  if (QWidget* owner = parentWidget()) {
    const QPoint c = owner->window()->frameGeometry().center();
    move(c - rect().center());
  }
}

void TFrmModalMDI::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  if (FIsMDIChild && event->isAccepted()) {
    if (QMdiSubWindow* sub = MdiFrameOf(this)) sub->close();  // the frame frees itself and us
  }
}

}  // namespace kelmoria
