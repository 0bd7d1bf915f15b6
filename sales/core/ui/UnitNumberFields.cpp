/*
 * Installs an event filter, owned by the field, on a number field and on a spin box's inner line
 * edit, so that focus gained by keyboard selects the text straight away and focus gained by mouse
 * selects it on button release.
 */
#include "UnitNumberFields.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace kelmoria {

namespace {

QLineEdit* EditOf(QObject* field) {
  if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) return spin->findChild<QLineEdit*>();
  return nullptr;
}

class TSelectAllFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        // The rest of the mouse press would place the cursor and undo a selection made now, so the
        // click is only remembered.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
          clicked_ = true;
        } else {
          // after the field's own focus handling, which may place the cursor
          QPointer<QObject> guard(obj);
          // The field may be deleted before the queued call runs; the guard is null then.
          QTimer::singleShot(0, this, [guard] {
            if (QLineEdit* e = guard ? EditOf(guard) : nullptr) e->selectAll();
          });
        }
        break;
      case QEvent::MouseButtonRelease:
        if (clicked_) {
          clicked_ = false;
          if (QLineEdit* e = EditOf(obj); e && !e->hasSelectedText()) e->selectAll();
        }
        break;
      case QEvent::FocusOut:
        // Leaving before the release cancels the pending selection.
        clicked_ = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool clicked_ = false;
};

}  // namespace

void SelectAllOnFocus(QWidget* field) {
  if (!field) return;
  auto* filter = new TSelectAllFilter(field);
  field->installEventFilter(filter);
  // a spin box's clicks arrive at its line edit
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
    if (QLineEdit* edit = spin->findChild<QLineEdit*>()) edit->installEventFilter(filter);
}

}  // namespace kelmoria
