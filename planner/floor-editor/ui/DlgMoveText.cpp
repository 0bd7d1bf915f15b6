/*
 * Moves a text's offset with arrow buttons while the result stays visible behind the small tool
 * window. The offset isn't held but fetched through a callback at each use, and nullptr means
 * there is nothing to move. SetRoom or SetOffset must come before showing, since showEvent notes
 * the value that reject later restores. Each write is followed by the changed callback, so OK has
 * nothing left to apply.
 */
#include "DlgMoveText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include "GLRoom.h"
#include "IconTheme.h"
#include "QtText.h"

namespace kelmoria {

TMoveText::TMoveText(QWidget* Parent) : QDialog(Parent, Qt::Tool) {
  setWindowTitle(T("Textposition"));
  setObjectName("TMoveText");
  // A cross of 32-pixel buttons with a border of 8: the right one ends at 72 + 32 = 104, which
  // gives the window's width of 112.
  const struct {
    const char* Name;
    const char* Hint;
    const char* Icon;
    int X, Y;
  } buttons[] = {
      {"Btn_Up", "nach oben verschieben", "go-up", 40, 8},
      {"Btn_Left", "nach links verschieben", "go-previous", 8, 40},
      {"SpeedButton1", "zurücksetzen", "edit-undo", 40, 40},
      {"Btn_Right", "nach rechts verschieben", "go-next", 72, 40},
      {"Btn_Down", "nach unten verschieben", "go-down", 40, 72},
  };
  for (const auto& b : buttons) {
    auto* button = new QToolButton(this);
    button->setObjectName(b.Name);
    button->setToolTip(T(b.Hint));
    button->setIcon(ThemeIcon({b.Icon}));
    button->setGeometry(b.X, b.Y, 32, 32);
  }
  // Up is -z and down is +z, as seen in the top view. factor_ and step_ are read at the press, so
  // a later SetOffset takes effect without reconnecting.
  connect(Button("Btn_Up"), &QToolButton::clicked, this, [this] { Nudge(0, -factor_ * step_); });
  connect(Button("Btn_Down"), &QToolButton::clicked, this, [this] { Nudge(0, factor_ * step_); });
  connect(Button("Btn_Left"), &QToolButton::clicked, this, [this] { Nudge(-factor_ * step_, 0); });
  connect(Button("Btn_Right"), &QToolButton::clicked, this, [this] { Nudge(factor_ * step_, 0); });
  connect(Button("SpeedButton1"), &QToolButton::clicked, this, [this] { Reset(); });
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  panel->setGeometry(0, 111, 112, 26);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 2, 2, 2);
  auto* ok = new QPushButton(ThemeIcon({"dialog-ok-apply"}), QString(), panel);
  ok->setObjectName("Btn_OK");
  ok->setToolTip(T("OK"));
  auto* cancel = new QPushButton(ThemeIcon({"dialog-cancel"}), QString(), panel);
  cancel->setObjectName("Btn_Cancel");
  cancel->setToolTip(T("Abbrechen"));
  for (auto* b : {ok, cancel}) b->setFixedSize(22, 22);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(112, 137);
}

void TMoveText::SetRoom(std::function<TGLRoom*()> Room, std::function<void()> Changed) {
  // Twice the step per press, as the room's arrows always went; the room
  // rebuilds its labels after each change.
  const auto offset = [Room]() -> gl::TAffineVector* {
    // The room is asked for anew each time, so a press does nothing once the callback yields none.
    TGLRoom* r = Room ? Room() : nullptr;
    return r ? &r->textdeltapos : nullptr;
  };
  const auto changed = [Room, Changed] {
    // The room comes first, so that the caller's callback already finds the updated labels.
    if (TGLRoom* r = Room ? Room() : nullptr) r->UpdateArea();
    if (Changed) Changed();
  };
  SetOffset(offset, 2, changed);
}

void TMoveText::SetOffset(std::function<gl::TAffineVector*()> Offset, float Factor, std::function<void()> Changed) {
  offset_ = std::move(Offset);
  factor_ = Factor;
  changed_ = std::move(Changed);
  // With the factor 2 from SetRoom a press moves the text by 2 * 0.05 = 0.1.
  step_ = 0.05f;
}

QToolButton* TMoveText::Button(const char* Name) const { return findChild<QToolButton*>(Name); }

void TMoveText::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (gl::TAffineVector* o = offset_ ? offset_() : nullptr) atOpening_ = *o;
}

void TMoveText::Nudge(float Dx, float Dz) {
  gl::TAffineVector* o = offset_ ? offset_() : nullptr;
  if (!o) return;
  (*o)[0] += Dx;
  (*o)[2] += Dz;
  if (changed_) changed_();
}

// Goes to zero, not to the value at opening; cancelling afterwards still brings that one back.
void TMoveText::Reset() {
  gl::TAffineVector* o = offset_ ? offset_() : nullptr;
  if (!o) return;
  *o = {0, 0, 0};
  if (changed_) changed_();
}

// Escape and the window's close button end up here too, so they restore the offset just as
// "Abbrechen" does.
void TMoveText::reject() {
  if (gl::TAffineVector* o = offset_ ? offset_() : nullptr) {
    *o = atOpening_;
    if (changed_) changed_();
  }
  QDialog::reject();
}

}  // namespace kelmoria
