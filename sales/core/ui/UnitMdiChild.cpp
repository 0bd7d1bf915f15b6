/*
 * Keeps a reference to the main work area and places forms in it as child windows.
 */
#include "UnitMdiChild.h"

#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace kelmoria {

namespace {
// QPointer turns null when the area is destroyed, so a stale area is not handed out.
QPointer<QMdiArea>& AreaRef() {
  static QPointer<QMdiArea> area;
  return area;
}
}  // namespace

void SetMainMdiArea(QMdiArea* Area) { AreaRef() = Area; }
QMdiArea* MainMdiArea() { return AreaRef(); }

QMdiSubWindow* AddMdiChild(QWidget* Form, QMdiArea* Area, bool BorderIcons) {
  if (!Form) return nullptr;
  if (!Area) Area = MainMdiArea();
  if (!Area) return nullptr;
  Qt::WindowFlags flags = Qt::SubWindow;
  if (!BorderIcons) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  QMdiSubWindow* sub = Area->addSubWindow(Form, flags);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  return sub;
}

QMdiSubWindow* MdiFrameOf(const QWidget* Form) {
  // addSubWindow makes the frame the form's parent, which is why looking at the direct parent is
  // enough.
  return Form ? qobject_cast<QMdiSubWindow*>(Form->parentWidget()) : nullptr;
}

void MaximizeOnActivate(QWidget* Form) {
  // Call this after AddMdiChild; a form without a frame is ignored. The frame is the connection's
  // context, so the connection ends with it.
  QMdiSubWindow* sub = MdiFrameOf(Form);
  if (!sub || !sub->mdiArea()) return;
  QPointer<QMdiSubWindow> guard(sub);
  QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, sub, [guard](QMdiSubWindow* active) {
    if (guard && active == guard && !guard->isMaximized()) guard->showMaximized();
  });
}

QFont SalesDialogFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(11);
  return font;
}

}  // namespace kelmoria
