#include "UnitFormmanager.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include "Translation.h"
#include "UnitStandardLook.h"

namespace kelmoria {

namespace {
[[noreturn]] void RaiseNotInitialised() { throw EFormmanager(Translate("Übergebenes Objekt nicht initialisiert!")); }
}  // namespace

TFormmanager::TFormmanager(QWidget* Panel) : FPanel(Panel) {
  if (!Panel) RaiseNotInitialised();
  FContext = std::make_unique<QObject>();
  FForms = std::make_unique<QList<QPointer<QWidget>>>();
  FButtons = std::make_unique<QList<QToolButton*>>();
}

TFormmanager::~TFormmanager() {
  if (FButtons) {
    for (QToolButton* b : *FButtons) delete b;
    FButtons->clear();
  }
  if (FForms) FForms->clear();
}

void TFormmanager::CheckLists() const {
  if (!FForms || !FButtons) throw EFormmanager(Translate("Objekt wurde nicht initialisiert oder erzeugt!"));
}

int TFormmanager::Add(QWidget* Form) {
  CheckLists();
  if (!Form) RaiseNotInitialised();
  if (!FPanel) RaiseNotInitialised();
  FForms->append(Form);
  const int index = int(FForms->size()) - 1;
  // A window freed without unregistering must not leave a dangling entry.
  QObject::connect(Form, &QObject::destroyed, FContext.get(), [this, Form] {
    if (FForms && FButtons && IndexOf(Form) >= 0) Remove(Form);
    else if (FForms && FButtons) Remove(nullptr);
  });

  auto* button = new QToolButton(FPanel);
  FButtons->append(button);
  SetTag(button, index + kFormmanagerTagOffset);
  button->setFixedWidth(kFormmanagerButtonWidth);
  button->setGeometry((kFormmanagerButtonWidth + kFormmanagerButtonGap) * (int(FButtons->size()) - 1), 0,
                      kFormmanagerButtonWidth, FPanel->height());
  button->setText(Form->windowTitle());
  button->setProperty("GroupIndex", kFormmanagerGroupIndex);
  button->setCheckable(true);
  for (QToolButton* other : *FButtons) other->setChecked(other == button);
  button->setVisible(true);
  QObject::connect(button, &QToolButton::clicked, FContext.get(), [this, button] { ButtonClick(button); });
  ApplyStandardLook(FPanel);
  return index;
}

bool TFormmanager::Remove(QWidget* Form) {
  CheckLists();
  // Form none also removes entries whose window is already gone.
  for (int i = int(FForms->size()) - 1; i >= 0; --i) {
    QWidget* w = (*FForms)[i];
    if (w != Form && !(Form == nullptr && w == nullptr)) continue;
    FForms->removeAt(i);
    // later, since the button may be the one whose click got us here
    QToolButton* b = FButtons->takeAt(i);
    b->hide();
    b->deleteLater();
    if (Form) break;
  }
  LayoutButtons();
  return true;
}

void TFormmanager::LayoutButtons() {
  for (int i = 0; i < int(FButtons->size()); ++i) {
    QToolButton* b = (*FButtons)[i];
    b->move(i * (b->width() + kFormmanagerButtonGap), 0);
    SetTag(b, i + kFormmanagerTagOffset);
  }
}

void TFormmanager::ActivateFirst() {
  if (FButtons && !FButtons->isEmpty()) FButtons->first()->click();
}

bool TFormmanager::CloseAll() {
  CheckLists();
  while (!FForms->isEmpty()) {
    QPointer<QWidget> last = FForms->last();
    if (!last) {
      Remove(nullptr);
      continue;
    }
    if (!CloseForm(last)) return false;
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // closed but kept alive and still registered: take it off the bar
    if (last && !FForms->isEmpty() && FForms->last() == last) Remove(last);
  }
  return true;
}

int TFormmanager::Count() const { return FForms ? int(FForms->size()) : 0; }

int TFormmanager::IndexOf(const QWidget* Form) const {
  CheckLists();
  if (!Form) return -1;
  for (int i = 0; i < int(FForms->size()); ++i)
    if ((*FForms)[i] == Form) return i;
  return -1;
}

QWidget* TFormmanager::GetForm(int Index) const {
  CheckLists();
  if (Index < 0 || Index >= int(FForms->size())) return nullptr;
  return (*FForms)[Index];
}

QToolButton* TFormmanager::Button(int Index) const {
  if (!FButtons || Index < 0 || Index >= int(FButtons->size())) return nullptr;
  return (*FButtons)[Index];
}

void TFormmanager::SetButtonCaption(QWidget* Form, const QString& Caption, const QString& Hint) {
  if (!Form || !FForms) return;
  const int i = IndexOf(Form);
  if (i < 0) return;
  QToolButton* b = (*FButtons)[i];
  b->setText(Caption);
  b->setToolTip(Hint);
}

void TFormmanager::Maximize(QWidget* Form) {
  if (!Form) return;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(Form->parentWidget())) {
    sub->showMaximized();
    if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
  } else {
    Form->showMaximized();
  }
}

void TFormmanager::ButtonClick(QToolButton* Button) {
  for (QToolButton* other : *FButtons) other->setChecked(other == Button);
  QPointer<QWidget> form = GetForm(Tag(Button) - kFormmanagerTagOffset);
  if (FOnBeforeActivate) FOnBeforeActivate();
  try {
    Maximize(form);
  } catch (...) {
    // a window that is gone is no reason to fail
  }
}

}  // namespace kelmoria
