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
  // Twice the step per press, as the arrows always went.
  connect(Button("Btn_Up"), &QToolButton::clicked, this, [this] { Nudge(0, -2 * step_); });
  connect(Button("Btn_Down"), &QToolButton::clicked, this, [this] { Nudge(0, 2 * step_); });
  connect(Button("Btn_Left"), &QToolButton::clicked, this, [this] { Nudge(-2 * step_, 0); });
  connect(Button("Btn_Right"), &QToolButton::clicked, this, [this] { Nudge(2 * step_, 0); });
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
  room_ = std::move(Room);
  changed_ = std::move(Changed);
  step_ = 0.05f;
}

QToolButton* TMoveText::Button(const char* Name) const { return findChild<QToolButton*>(Name); }

void TMoveText::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (TGLRoom* r = room_ ? room_() : nullptr) atOpening_ = r->textdeltapos;
}

void TMoveText::Nudge(float Dx, float Dz) {
  TGLRoom* r = room_ ? room_() : nullptr;
  if (!r) return;
  r->textdeltapos[0] += Dx;
  r->textdeltapos[2] += Dz;
  r->UpdateArea();
  if (changed_) changed_();
}

void TMoveText::Reset() {
  TGLRoom* r = room_ ? room_() : nullptr;
  if (!r) return;
  r->textdeltapos = {0, 0, 0};
  r->UpdateArea();
  if (changed_) changed_();
}

void TMoveText::reject() {
  if (TGLRoom* r = room_ ? room_() : nullptr) {
    r->textdeltapos = atOpening_;
    r->UpdateArea();
    if (changed_) changed_();
  }
  QDialog::reject();
}

}  // namespace kelmoria
