#pragma once
// "Textposition": four arrows nudge a label (of the selected room, or of
// the planner's picked graphic), the middle button puts it back on its
// normal place; OK keeps the result, cancelling restores the offset the
// label had when the dialog opened.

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
  // Binds any label offset (asked at each press; nothing without one),
  // moved by Factor times the step per press.
  void SetOffset(std::function<gl::TAffineVector*()> Offset, float Factor, std::function<void()> Changed = {});
  float Step() const { return step_; }
  QToolButton* Button(const char* Name) const;

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void Nudge(float Dx, float Dz);
  void Reset();
  std::function<gl::TAffineVector*()> offset_;
  float factor_ = 1;
  std::function<void()> changed_;
  float step_ = 0.05f;
  gl::TAffineVector atOpening_{0, 0, 0};
};

}  // namespace kelmoria
