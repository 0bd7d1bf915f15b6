/*
 * Encodes a 3 by 2, mostly blue picture as JPEG in memory, loads it into the control, checks the
 * pixmap, then checks that a null stream empties it.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "JpgImgControl.h"

namespace kelmoria {
namespace {

TEST(JpgImgControl, ShowsTheDecodedPicture) {
  QImage source(3, 2, QImage::Format_RGB888);
  source.fill(QColor(10, 20, 230));
  QByteArray a;
  QBuffer b(&a);
  b.open(QIODevice::WriteOnly);
  source.save(&b, "JPEG", 100);
  TJPEGxImageControl control;
  TMemoryStream s(a.toStdString());
  control.Image().LoadFromStream(&s);
  const QImage shown = control.pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(3, 2));
  // JPEG is lossy, so blue is held against a bound below the 230 put in.
  EXPECT_GT(qBlue(shown.pixel(1, 1)), 180);
  control.Image().LoadFromStream(nullptr);
  EXPECT_TRUE(control.pixmap().isNull());
}

}  // namespace
}  // namespace kelmoria
