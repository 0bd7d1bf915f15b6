#pragma once
// The JPEG image control: a label that shows what its decoder made of
// its JPEG source, repainted after every decode.

#include <QImage>
#include <QLabel>

#include "JpgImg.h"

namespace kelmoria {

// The decoded bitmap as a picture (palette pictures stay indexed).
QImage JPEGBitmapToImage(const TJPEGBitmap& Bitmap);

class TJPEGxImageControl : public QLabel {
 public:
  explicit TJPEGxImageControl(QWidget* Parent = nullptr);
  TJPEGxImage& Image() { return image_; }

 private:
  TJPEGxImage image_;
};

}  // namespace kelmoria
