#pragma once
// A ruler beside the modeller's plan view: millimetres (or inches) from
// the graphic's origin, with a hair line at the mouse.

#include <QWidget>

namespace kelmoria {

class TModellerRuler : public QWidget {
 public:
  TModellerRuler(Qt::Orientation Direction, QWidget* Parent);

  // The pixel where the graphic's origin is shown, and how many pixels a
  // metre takes; Scale is the rounded pixel count of 100 units (1 m, or
  // 2.54 m in inch mode) divided by 100.
  void SetView(int Zero, float PixelsPerMetre, bool Inch);
  int Zero() const { return zero_; }
  int Scale() const { return scale_; }
  void SetHairLine(int Pixel);
  int HairLine() const { return hair_; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  Qt::Orientation direction_;
  int zero_ = 0, scale_ = 0, hair_ = -1;
  float perMetre_ = 0;
  bool inch_ = false;
};

}  // namespace kelmoria
