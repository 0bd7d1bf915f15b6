#pragma once
// A ruler beside the floor editor's plan: millimetres (or inches) from a
// zero pixel at a pixel scale, with a hair line at the pointer.

#include <QWidget>

namespace kelmoria {

class TFloorRuler : public QWidget {
  Q_OBJECT
 public:
  TFloorRuler(Qt::Orientation Orientation, bool Inch, QWidget* Parent = nullptr);
  // Zero: the pixel of the plan origin along the ruler. Scale: pixels per
  // 1000 mm (per 100 inches in inch mode), as whole pixels.
  void SetView(int Zero, int Scale);
  void SetHairLine(int Pixel);
  // The values count the other way (the back and the left side views).
  void SetInverted(bool Inverted);
  bool Inverted() const { return inverted_; }
  int Zero() const { return zero_; }
  int Scale() const { return scale_; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  Qt::Orientation orientation_;
  bool inch_;
  int zero_ = 0, scale_ = 100, hair_ = -1;
  bool inverted_ = false;
};

}  // namespace kelmoria
