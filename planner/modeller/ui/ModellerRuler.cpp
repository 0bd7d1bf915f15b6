/*
 * Draws a ruler strip, horizontal or vertical, from a zero pixel and a pixel scale. SetView and
 * SetHairLine store their values and ask for a repaint; paintEvent works out ticks, labels and
 * hair line from that state alone.
 */
#include "ModellerRuler.h"

#include <QPainter>

#include <cmath>

namespace kelmoria {

TModellerRuler::TModellerRuler(Qt::Orientation Direction, QWidget* Parent) : QWidget(Parent), direction_(Direction) {
  QFont f("Tahoma");
  f.setPixelSize(11);
  setFont(f);
  if (Direction == Qt::Horizontal) setFixedHeight(18);
  else setFixedWidth(17);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
}

void TModellerRuler::SetView(int Zero, float PixelsPerMetre, bool Inch) {
  zero_ = Zero;
  perMetre_ = PixelsPerMetre;
  inch_ = Inch;
  scale_ = static_cast<int>(std::lround((Inch ? 254.0f : 100.0f) * PixelsPerMetre / 100));
  update();
}

void TModellerRuler::SetHairLine(int Pixel) {
  hair_ = Pixel;
  update();
}

void TModellerRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::ButtonText));
  const bool across = direction_ == Qt::Horizontal;
  const int length = across ? width() : height(), depth = across ? height() : width();
  // One tick per unit (1 cm, or 1 inch), a label where there is room.
  const float unit = inch_ ? 0.0254f : 0.01f;
  const float step = perMetre_ * unit;
  // Also false before the first SetView, when the scale is zero and could not be divided by.
  if (step > 0.5f) {
    // Ticks thin out by tens until 4 pixels apart: at 1.5 pixels per centimetre, one every 10 and
    // a label every 100.
    int every = 1;
    while (step * every < 4) every *= 10;
    const int labelEvery = every * 10;
    // Rounded down to a multiple of every, which keeps the labels on round values: zero 40 at that
    // spacing starts at -30, pixel -5, skipped below.
    const long first = static_cast<long>(std::floor(-zero_ / step / every)) * every;
    for (long k = first; zero_ + k * step <= length; k += every) {
      const int at = static_cast<int>(std::lround(zero_ + k * step));
      if (at < 0) continue;
      const bool major = k % labelEvery == 0;
      const int tick = major ? depth - 2 : depth / 3;
      if (across) p.drawLine(at, depth - tick, at, depth);
      else p.drawLine(depth - tick, at, depth, at);
      if (major) {
        // millimetres, or inches (negative to the left and above)
        const QString text = QString::number(inch_ ? k : k * 10);
        if (across) p.drawText(at + 2, 10, text);
        else {
          p.save();
          p.translate(10, at - 2);
          p.rotate(-90);
          p.drawText(0, 0, text);
          p.restore();
        }
      }
    }
  }
  // A negative pixel hides the hair line.
  if (hair_ >= 0) {
    p.setPen(Qt::red);
    if (across) p.drawLine(hair_, 0, hair_, depth);
    else p.drawLine(0, hair_, depth, hair_);
  }
}

}  // namespace kelmoria
