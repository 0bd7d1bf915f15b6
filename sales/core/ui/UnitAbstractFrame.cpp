#include "UnitAbstractFrame.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

#include <vector>

#include "TranslateWidgets.h"

namespace kelmoria {

namespace {
void CollectOwned(QObject* parent, std::vector<QObject*>& out) {
  for (QObject* child : parent->children()) {
    if (qobject_cast<TFrame*>(child)) continue;  // a nested frame keeps its state
    out.push_back(child);
    CollectOwned(child, out);
  }
}
}  // namespace

TAbstractFrame::TAbstractFrame(QWidget* Owner) : TFrame(Owner) { FinishCreate(); }

void TAbstractFrame::FinishCreate() {
  ApplyStandardLook(this);
  TranslateComponent(this);
}

void TAbstractFrame::SetNurLesen(bool Value) {
  if (Value == FNurLesen) return;
  FNurLesen = Value;
  std::vector<QObject*> owned;
  CollectOwned(this, owned);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    QObject* o = *it;
    if (auto* e = qobject_cast<QLineEdit*>(o)) {
      // the line edit inside a combo or spin box follows its owner
      if (!qobject_cast<QComboBox*>(e->parent()) && !qobject_cast<QAbstractSpinBox*>(e->parent())) e->setReadOnly(Value);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(o)) {  // spin edits and date pickers
      s->setReadOnly(Value);
    } else if (auto* m = qobject_cast<QTextEdit*>(o)) {
      m->setReadOnly(Value);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(o)) {
      p->setReadOnly(Value);
    } else if (auto* c = qobject_cast<QComboBox*>(o)) {
      // no read-only state of their own: they take no input instead
      c->setEnabled(!Value);
    } else if (auto* b = qobject_cast<QCheckBox*>(o)) {
      b->setEnabled(!Value);
    } else if (auto* t = qobject_cast<QToolButton*>(o)) {
      t->setEnabled(!Value);
    }
  }
}

}  // namespace kelmoria
