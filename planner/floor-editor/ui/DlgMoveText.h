#pragma once
// "Textposition": four arrows nudge the label of the selected room, the
// middle button puts it back on its normal place; OK keeps the result,
// cancelling restores the offset the label had when the dialog opened.

#include <QDialog>

#include <functional>

#include "GLVectorGeometry.h"

class QToolButton;

namespace kelmoria {

class TGLRoom;

class TMoveText : public QDialog {
  Q_OBJECT
 public:
  explicit TMoveText(QWidget* Parent = nullptr);
  // Binds the room the arrows move (asked at each press; nothing without
  // one) and sets the step to 0.05 m. Changed runs after every move.
  void SetRoom(std::function<TGLRoom*()> Room, std::function<void()> Changed = {});
  float Step() const { return step_; }
  QToolButton* Button(const char* Name) const;

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void Nudge(float Dx, float Dz);
  void Reset();
  std::function<TGLRoom*()> room_;
  std::function<void()> changed_;
  float step_ = 0.05f;
  gl::TAffineVector atOpening_{0, 0, 0};
};

}  // namespace kelmoria
