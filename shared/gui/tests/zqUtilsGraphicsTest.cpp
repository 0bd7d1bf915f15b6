/*
 * Tests the drawing, image list, stream and resampling helpers on small pictures made in memory.
 * Most tests paint a flat colour with Filled, run one helper and then compare single pixels or the
 * bounding box that Extent finds. The stream tests use Encoded and Gradient instead, since a lossy
 * format needs a picture whose position and colours can still be recognised. No test depends on
 * another.
 */
#include "zqUtilsGraphics.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

namespace {

using namespace kelmoria;

QImage Filled(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(colour);
  return image;
}

// Bounding box of the pixels that have the colour.
QRect Extent(const QImage& image, QRgb colour) {
  // Starts as a null rectangle, which a union ignores, so a colour that does not occur gives
  // QRect(). The mask below leaves out alpha, so only red, green and blue are compared.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
  return box;
}

// qRgb sets alpha to 255, so a direct comparison with pixel() also requires an opaque pixel.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);

// ---------------------------------------------------------------- fitting

TEST(zqUtilsGraphicsTest, DrawsFittedKeepingTheAspectRatio) {
  // Fitting uses the smaller of the two ratios and starts at the top left. For 100x50 into 40x40
  // these are 0.4 and 0.8, so 0.4 gives 40x20. Without fitting the source keeps its size.
  struct Case {
    QSize source, target;
    bool fit;
    QRect painted;
  };
  const Case cases[] = {
      {{100, 50}, {40, 40}, true, {0, 0, 40, 20}},
      {{50, 100}, {40, 40}, true, {0, 0, 20, 40}},
      {{30, 10}, {60, 60}, true, {0, 0, 60, 20}},  // grows as well
      {{100, 100}, {40, 20}, true, {0, 0, 20, 20}},
      {{30, 10}, {60, 60}, false, {0, 0, 30, 10}},
      {{30, 10}, {20, 20}, false, {0, 0, 20, 10}},  // clipped at Target's edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.source.width() << "x" << c.source.height() << " fit " << c.fit);
    QImage target = Filled(c.target.width(), c.target.height(), Qt::white);
    DrawBitmapFitted(Filled(c.source.width(), c.source.height(), Qt::red), target, c.fit);
    EXPECT_EQ(Extent(target, kRed), c.painted);
    // The picture is drawn into the given target, which must keep its size.
    EXPECT_EQ(target.size(), c.target);
  }
}

TEST(zqUtilsGraphicsTest, DrawsAFrameInsideTheInset) {
  QImage image = Filled(10, 8, Qt::white);
  DrawFrame(image, Qt::red, 2);
  // An inset of 2 on each side of 10x8 leaves 6x4, so the frame's last pixel is (7, 5).
  EXPECT_EQ(Extent(image, kRed), QRect(2, 2, 6, 4));
  for (QPoint p : {QPoint(2, 2), QPoint(7, 5), QPoint(4, 2), QPoint(7, 3), QPoint(2, 4)}) EXPECT_EQ(image.pixel(p), kRed) << p.x() << "," << p.y();
  // (3, 3) and (6, 4) are the inner corners: the frame is one pixel thick and not filled.
  for (QPoint p : {QPoint(3, 3), QPoint(6, 4), QPoint(1, 1), QPoint(8, 6)}) EXPECT_EQ(image.pixel(p), kWhite) << p.x() << "," << p.y();
}

// ------------------------------------------------------------ image lists

TEST(zqUtilsGraphicsTest, AddsAndReplacesListImages) {
  // Index -1 appends and returns the new position. An existing index replaces that picture and
  // returns -1, so -1 does not by itself mean failure.
  TImageList list(40, 20);
  EXPECT_EQ(AddBitmapToImageList(&list, -1, Filled(10, 10, Qt::blue), false), 0);
  EXPECT_EQ(AddBitmapToImageList(&list, -1, Filled(10, 10, Qt::blue), false), 1);
  for (int i = 2; i < 5; ++i) AddBitmapToImageList(&list, -1, Filled(10, 10, Qt::blue), false);
  ASSERT_EQ(list.Count(), 5);

  EXPECT_EQ(AddBitmapToImageList(&list, 3, Filled(100, 100, Qt::red), false), -1);
  EXPECT_EQ(list.Count(), 5);
  // 100x100 into 40x20 scales by 0.2 to 20x20, which leaves the right half white.
  EXPECT_EQ(Extent(list.Image(3), kRed), QRect(0, 0, 20, 20));
  EXPECT_EQ(Extent(list.Image(3), kWhite), QRect(20, 0, 20, 20));  // white where the picture ends
  EXPECT_EQ(list.Image(3).size(), QSize(40, 20));
  // The neighbour must stay blue, so only entry 3 was replaced.
  EXPECT_EQ(Extent(list.Image(2), kRed), QRect());

  // With five pictures the last valid index is 4; 5 is not taken as an append.
  EXPECT_THROW(AddBitmapToImageList(&list, 5, Filled(10, 10, Qt::red), false), std::out_of_range);
}

// Null lists and null pictures are reported by -1 rather than an exception, and the list stays
// empty.
TEST(zqUtilsGraphicsTest, MissingListOrBitmapAddsNothing) {
  TImageList list(16, 16);
  EXPECT_EQ(AddBitmapToImageList(nullptr, -1, Filled(4, 4, Qt::red), true), -1);
  EXPECT_EQ(AddBitmapToImageList(&list, -1, QImage(), true), -1);
  EXPECT_EQ(CopyImageListImage(nullptr, &list, 0), -1);
  EXPECT_EQ(CopyImageListImage(&list, nullptr, 0), -1);
  EXPECT_EQ(list.Count(), 0);
}

// The last argument asks for the frame. It runs along the edge of the 30x15 list image, not around
// the picture, which is scaled to 15x15 at the left. Hence (7, 7) is red, (20, 7) is white and
// (29, 7) is silver.
TEST(zqUtilsGraphicsTest, FramesInSilverAndKeepsTheFormat) {
  struct Case {
    QImage::Format source, stored;
  };
  const Case cases[] = {
      {QImage::Format_RGB32, QImage::Format_RGB32},
      {QImage::Format_ARGB32, QImage::Format_ARGB32},
      {QImage::Format_RGB888, QImage::Format_RGB888},
      {QImage::Format_Mono, QImage::Format_Indexed8},  // 1 bit becomes 16 colours
      {QImage::Format_MonoLSB, QImage::Format_Indexed8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    QImage bitmap(30, 30, c.source);
    // One-bit pixels are indexes into the colour table, so red is filled in as entry 1.
    if (bitmap.depth() == 1) {
      bitmap.setColorTable({qRgb(0, 0, 0), kRed});
      bitmap.fill(1);
    } else {
      bitmap.fill(Qt::red);
    }
    TImageList list(30, 15);
    ASSERT_EQ(AddBitmapToImageList(&list, -1, bitmap, true), 0);
    const QImage& image = list.Image(0);
    EXPECT_EQ(image.format(), c.stored);
    if (c.stored == QImage::Format_Indexed8) {
      // A table of two colours could not hold red, white and the silver frame together.
      EXPECT_EQ(image.colorCount(), 16);
    }
    for (QPoint p : {QPoint(0, 0), QPoint(29, 14), QPoint(29, 7), QPoint(10, 14)}) EXPECT_EQ(image.pixel(p), kSilver);
    EXPECT_EQ(image.pixel(7, 7), kRed);
    EXPECT_EQ(image.pixel(20, 7), kWhite);
  }
}

// The 8x8 picture is doubled to fill 16x16: (8, 8) lies outside its original size, yet is red. The
// copy is appended, framed, and stored as ARGB32 although its source is RGB888.
TEST(zqUtilsGraphicsTest, CopiesAnImageIntoAnotherList) {
  TImageList source(8, 8), target(16, 16);
  source.Add(Filled(8, 8, Qt::red, QImage::Format_RGB888));
  target.Add(Filled(16, 16, Qt::blue));
  EXPECT_EQ(CopyImageListImage(&source, &target, 0), 1);
  const QImage& copy = target.Image(1);
  EXPECT_EQ(copy.format(), QImage::Format_ARGB32);
  EXPECT_EQ(copy.pixel(0, 0), kSilver);
  EXPECT_EQ(copy.pixel(8, 8), kRed);
  // The index counts in the source, which has only picture 0; the target has two by now.
  EXPECT_THROW(CopyImageListImage(&source, &target, 1), std::out_of_range);
}

// ---------------------------------------------------------------- streams

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Red rises with x and green with y while blue stays at 128, so a flipped picture or swapped
// channels would show. At width 33, x = 16 gives 16 * 255 / 33 = 123.
QImage Gradient(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
  return image;
}

TEST(zqUtilsGraphicsTest, ConvertsBetweenJpegAndBitmapStreams) {
  const QImage original = Gradient(33, 17);
  QByteArray stream = Encoded(original, "JPEG");

  // Both functions replace the contents of the byte array they are given, so the same variable
  // goes there and back. "BM" and FF D8 are the signatures of the two formats.
  JpegStreamToBitmapStream(stream);
  ASSERT_TRUE(stream.startsWith("BM"));
  const QImage bitmap = QImage::fromData(stream, "BMP");
  EXPECT_EQ(bitmap.size(), original.size());

  BitmapStreamToJpegStream(stream);
  ASSERT_TRUE(stream.startsWith("\xFF\xD8"));
  const QImage jpeg = QImage::fromData(stream, "JPEG");
  ASSERT_EQ(jpeg.size(), original.size());
  // Lossy twice over, yet still the same picture.
  for (QPoint p : {QPoint(2, 2), QPoint(30, 3), QPoint(16, 14)}) {
    // The tolerance of 24 allows for JPEG loss but not for a mix-up: a vertical flip would turn
    // green at (2, 2) from 30 into 210.
    EXPECT_NEAR(qRed(jpeg.pixel(p)), qRed(original.pixel(p)), 24);
    EXPECT_NEAR(qGreen(jpeg.pixel(p)), qGreen(original.pixel(p)), 24);
  }
}

TEST(zqUtilsGraphicsTest, StreamWithoutThePictureThrowsAndIsEmptied) {
  // A valid picture in the wrong format must be refused as well, so the reader may not go by
  // content alone. The stream is emptied even though the call throws.
  QByteArray notJpeg = Encoded(Gradient(8, 8), "BMP");
  EXPECT_THROW(JpegStreamToBitmapStream(notJpeg), EInvalidGraphic);
  EXPECT_TRUE(notJpeg.isEmpty());
  QByteArray notBitmap("garbage");
  EXPECT_THROW(BitmapStreamToJpegStream(notBitmap), EInvalidGraphic);
  EXPECT_TRUE(notBitmap.isEmpty());
}

// -------------------------------------------------------------- resampling

TEST(zqUtilsGraphicsTest, BoxResampleKeepsAFlatColourAtTheExactSize) {
  struct Case {
    QSize from, to;
  };
  // Covers shrinking, enlarging, both at once (7x5 to 3x9), a single pixel, ratios that are not
  // whole (99 to 7) and an unchanged size. Averaging equal pixels must return the very same
  // colour, so rounding may not darken it.
  const Case cases[] = {{{64, 48}, {16, 12}}, {{10, 10}, {37, 23}}, {{7, 5}, {3, 9}},
                        {{1, 1}, {5, 5}},     {{99, 3}, {7, 1}},    {{5, 5}, {5, 5}}};
  const QRgb colour = qRgb(12, 200, 77);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.width() << "x" << c.from.height() << " to " << c.to.width() << "x"
                                      << c.to.height());
    const QImage scaled = JPEGToScaledBitmap(Filled(c.from.width(), c.from.height(), QColor(colour)), c.to.width(), c.to.height());
    ASSERT_EQ(scaled.size(), c.to);
    EXPECT_EQ(Extent(scaled, colour), QRect(QPoint(0, 0), c.to));
  }
}

TEST(zqUtilsGraphicsTest, BoxResampleAveragesWithoutShifting) {
  QImage stripes(4, 1, QImage::Format_RGB32);
  for (int x = 0; x < 4; ++x) stripes.setPixel(x, 0, x < 2 ? qRgb(0, 0, 0) : qRgb(200, 200, 200));
  // Each target pixel covers two source pixels of one colour. A shift by one pixel would mix them,
  // giving (0 + 200) / 2 = 100.
  const QImage halved = JPEGToScaledBitmap(stripes, 2, 1);
  EXPECT_EQ(halved.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(halved.pixel(1, 0), qRgb(200, 200, 200));

  // One pixel covers all four: (0 + 0 + 200 + 200) / 4 = 100.
  const QImage averaged = JPEGToScaledBitmap(stripes, 1, 1);
  EXPECT_EQ(averaged.pixel(0, 0), qRgb(100, 100, 100));
}

// A null source or a target width of 0 gives a null image instead of an exception.
TEST(zqUtilsGraphicsTest, BoxResampleOfNothingIsNothing) {
  EXPECT_TRUE(JPEGToScaledBitmap(QImage(), 10, 10).isNull());
  EXPECT_TRUE(JPEGToScaledBitmap(Filled(4, 4, Qt::red), 0, 10).isNull());
}

}  // namespace
