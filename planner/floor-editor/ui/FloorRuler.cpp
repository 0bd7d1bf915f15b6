/*
 * Paints a ruler along the plan from a zero pixel and a scale. The setters store a value and ask
 * for a repaint, and return early when nothing changed, so frequent calls with the same numbers
 * cost little. paintEvent works out tick spacing, labels and hair line from the stored values.
 */
#include "FloorRuler.h"

#include <QPainter>

#include <cmath>

namespace kelmoria {

TFloorRuler::TFloorRuler(Qt::Orientation Orientation, bool Inch, QWidget* Parent)
    : QWidget(Parent), orientation_(Orientation), inch_(Inch) {
  if (Orientation == Qt::Horizontal) setFixedHeight(18);
  else setFixedWidth(17);
  QFont f("Liberation Sans");
  f.setPixelSize(11);
  setFont(f);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void TFloorRuler::SetView(int Zero, int Scale) {
  if (Zero == zero_ && Scale == scale_) return;
  zero_ = Zero;
  // At least 1, because paintEvent divides by the pixels per unit derived from it.
  scale_ = std::max(Scale, 1);
  update();
}

void TFloorRuler::SetInverted(bool Inverted) {
  if (Inverted == inverted_) return;
  inverted_ = Inverted;
  update();
}

void TFloorRuler::SetHairLine(int Pixel) {
  if (Pixel == hair_) return;
  hair_ = Pixel;
  update();
}

void TFloorRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool horizontal = orientation_ == Qt::Horizontal;
  const int length = horizontal ? width() : height(), depth = horizontal ? height() : width();
  // One block (1000 mm or 100 in) is scale_ pixels; labels at least 40 px apart.
  const double block = inch_ ? 100 : 1000;
  // At scale 100 a label per 1000 mm is 100 px apart and stays; at 10 it grows to 5000 mm (50 px),
  // at 800 it shrinks to 100 mm (80 px).
  double labelStep = block;
  while (labelStep / block * scale_ < 40) labelStep *= labelStep / block < 1 ? 2 : 5;
  while (labelStep / block * scale_ > 200 && labelStep > block / 100) labelStep /= 10;
  const double tick = labelStep / 10, pxPerUnit = scale_ / block;
  // The last tick at or before pixel 0: zero_ 250 at scale 100 starts at -2500 mm.
  const double first = std::floor(-zero_ / pxPerUnit / tick) * tick;
  p.setPen(palette().color(QPalette::WindowText));
  for (double v = first; (v * pxPerUnit) + zero_ <= length; v += tick) {
    const int at = static_cast<int>(std::lround(zero_ + v * pxPerUnit));
    // Half a tick of tolerance absorbs the rounding that v gathers in the additions.
    const bool label = std::fabs(std::remainder(v, labelStep)) < tick / 2;
    const int len = label ? depth : depth / 3;
    if (horizontal) p.drawLine(at, depth - len, at, depth);
    else p.drawLine(depth - len, at, depth, at);
    if (!label) continue;
    // Negative values too; the left ruler counts downwards on the plan.
    const long shown = std::lround((horizontal ? v : -v) * (inverted_ ? -1 : 1));
    const QString text = QString::number(shown);
    if (horizontal) {
      p.drawText(at + 2, depth - 6, text);
    } else {
      p.save();
      p.translate(depth - 6, at - 2);
      p.rotate(-90);
      p.drawText(0, 0, text);
      p.restore();
    }
  }
  // A negative pixel means no hair line.
  if (hair_ >= 0) {
    p.setPen(Qt::red);
    if (horizontal) p.drawLine(hair_, 0, hair_, depth);
    else p.drawLine(0, hair_, depth, hair_);
  }
}

}  // namespace kelmoria
