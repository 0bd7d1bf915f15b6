/*
 * Encodes small pictures with Qt in memory and lets TJPEGxImage decode them, checking its options,
 * notifications and failure behaviour. The image keeps its source data, so changing a decode
 * option produces a new picture without another load. Colours are compared with a tolerance
 * because JPEG is lossy; exact comparison is used only between two decodes of equal picture data.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "JpgImg.h"

namespace kelmoria {
namespace {

std::string Jpeg(const QImage& Image, const QString& Comment = {}) {
  QByteArray a;
  QBuffer b(&a);
  b.open(QIODevice::WriteOnly);
  QImageWriter w(&b, "JPEG");
  w.setQuality(95);
  // Qt's JPEG writer stores such a text as a comment marker, which leaves the picture data
  // unchanged.
  if (!Comment.isEmpty()) w.setText("Description", Comment);
  w.write(Image);
  return a.toStdString();
}

QImage Filled(int W, int H, QColor C) {
  QImage i(W, H, QImage::Format_RGB888);
  i.fill(C);
  return i;
}

TEST(JpgImg, DecodesWithItsOptions) {
  TJPEGxImage image;
  int changes = 0;
  image.OnChange = [&] { ++changes; };
  TMemoryStream empty;
  image.LoadFromStream(&empty);
  EXPECT_TRUE(image.Picture().Empty());

  // A single pixel: its colour can be read back (true colour exactly,
  // 256 colours nearly).
  TMemoryStream dot(Jpeg(Filled(1, 1, QColor(200, 40, 10))));
  image.SetNumOfColors(TNumOfColors::TrueColor);
  image.LoadFromStream(&dot);
  ASSERT_EQ(image.Picture().Width, 1);
  ASSERT_EQ(image.Picture().Height, 1);
  EXPECT_EQ(image.Picture().BytesPerPixel, 3);
  // The colour is packed with red in the highest of three bytes, then green, then blue.
  const std::uint32_t c = image.Picture().PixelColor(0, 0);
  EXPECT_NEAR(int(c >> 16), 200, 6);
  EXPECT_NEAR(int(c >> 8 & 255), 40, 6);
  image.SetNumOfColors(TNumOfColors::_256);
  EXPECT_EQ(image.Picture().BytesPerPixel, 1);
  EXPECT_FALSE(image.Picture().Palette.empty());
  EXPECT_NEAR(int(image.Picture().PixelColor(0, 0) >> 16), 200, 24);
  image.SetGrayScale(true);
  EXPECT_EQ(image.Picture().BytesPerPixel, 1);

  // Setters decode again; Quality and Progressive are kept only.
  changes = 0;
  image.SetDCTMethod(TDCTMethod::FloatingPoint);
  image.SetDither(TDither::Ordered);
  image.SetFastProcessing(true);
  image.SetNoSmooth(true);
  image.SetOnePass(true);
  EXPECT_EQ(changes, 5);
  image.Quality = 10;
  image.Progressive = true;
  EXPECT_EQ(changes, 5);
  image.LoadFromStream(nullptr);
  EXPECT_TRUE(image.Picture().Empty());
}

TEST(JpgImg, ProgressCommentsAndFailures) {
  TJPEGxImage image;
  image.SetNumOfColors(TNumOfColors::TrueColor);
  std::vector<int> steps;
  image.OnProgress = [&](TCustomJPEGxImage& sender) { steps.push_back(sender.Progress()); };
  TMemoryStream tall(Jpeg(Filled(4, 1000, Qt::blue)));
  image.LoadFromStream(&tall);
  // With 1000 rows the progress is reported once per tenth, and 100 comes exactly once.
  EXPECT_EQ(steps, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

  // Comment markers change nothing.
  const QImage picture = Filled(8, 8, QColor(30, 160, 90));
  TMemoryStream plain(Jpeg(picture)), commented(Jpeg(picture, "Eiche, gebeizt"));
  // Were the comment not written, both streams would be equal and the comparison below would prove
  // nothing.
  ASSERT_NE(plain.DataString(), commented.DataString());
  image.OnProgress = nullptr;
  image.LoadFromStream(&plain);
  // This is a copy on purpose, because the next load replaces the image's own picture.
  const TJPEGBitmap a = image.Picture();
  image.LoadFromStream(&commented);
  EXPECT_EQ(image.Picture().Pixels, a.Pixels);

  // Damaged data: the decoder's error; cut short: warnings, and the
  // picture keeps what it showed.
  TMemoryStream junk(std::string("\xFF\xD8\xFF\xE0 kein JPEG", 15));
  // The bytes open like a JPEG, so the failure comes from what follows; length 15 takes in the
  // literal's closing zero.
  EXPECT_THROW(image.LoadFromStream(&junk), EJPEGException);
  QImage noisy(256, 256, QImage::Format_RGB888);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) noisy.setPixelColor(x, y, QColor((x * 7 + y * 13) & 255, (x * y) & 255, (x ^ y) & 255));
  const std::string full = Jpeg(noisy);
  // Noise compresses badly, so most of the file is picture data and losing the last fifth leaves
  // the headers whole.
  TMemoryStream cut(full.substr(0, full.size() * 4 / 5));
  try {
    image.LoadFromStream(&cut);
    FAIL() << "no exception";
  } catch (const EJPEGException& e) {
    EXPECT_STREQ(e.what(), "There are warnings");
  }
  // Neither the junk nor the shortened stream has touched the picture decoded before them.
  EXPECT_EQ(image.Picture().Pixels, a.Pixels);

  EXPECT_THROW(image.SetFileName("/nicht/da.jpg"), EStreamError);
  image.SetFileName("");
  EXPECT_TRUE(image.Picture().Empty());
}

}  // namespace
}  // namespace kelmoria
