/*
 * Turns a decoded JPEG bitmap into a QImage and shows it in a label whenever the decoder reports a
 * change.
 */
#include "JpgImgControl.h"

#include <QPixmap>

namespace kelmoria {

QImage JPEGBitmapToImage(const TJPEGBitmap& Bitmap) {
  if (Bitmap.Empty()) return {};
  const bool rgb = Bitmap.BytesPerPixel == 3;
  QImage image(Bitmap.Width, Bitmap.Height, rgb ? QImage::Format_RGB888 : QImage::Format_Indexed8);
  const std::size_t stride = static_cast<std::size_t>(Bitmap.Width) * static_cast<std::size_t>(Bitmap.BytesPerPixel);
  // Copied by rows because QImage pads lines to four bytes: 5 RGB pixels are 15 bytes in a 16 byte
  // line.
  for (int y = 0; y < Bitmap.Height; ++y)
    std::copy_n(Bitmap.Pixels.data() + stride * static_cast<std::size_t>(y), stride, image.scanLine(y));
  if (!rgb) {
    QList<QRgb> table;
    if (Bitmap.Palette.empty())
      for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i, i));
    // The top byte makes the colour opaque.
    for (std::uint32_t c : Bitmap.Palette) table.push_back(0xFF000000u | c);
    image.setColorTable(table);
  }
  return image;
}

TJPEGxImageControl::TJPEGxImageControl(QWidget* Parent) : QLabel(Parent) {
  image_.OnChange = [this] {
    setPixmap(QPixmap::fromImage(JPEGBitmapToImage(image_.Picture())));
    update();
  };
}

}  // namespace kelmoria
