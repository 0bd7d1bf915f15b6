/*
 * Converts pictures between JPEG and BMP inside a byte array, fits them into image lists of fixed
 * size and resamples them with a box filter. A picture bound for an image list gets a white canvas
 * in its own format, is scaled onto it, framed if wanted and only then stored. Drawing passes
 * through one helper that takes indexed pictures through 32 bits and back to their colour table.
 * The resampler stands apart from this: it works out weights for each axis, then runs a horizontal
 * and a vertical pass over floats. Calls share nothing but constants.
 */
#include "zqUtilsGraphics.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kelmoria {

namespace {

// Equals entry 7 of the 16-colour palette, so the frame keeps its exact colour on pictures that
// came from 1-bit ones.
const QColor kSilver(0xC0, 0xC0, 0xC0);

// The standard palette of 4-bit pictures.
const QList<QRgb> kSixteenColours = {
    qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
    qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
    qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
    qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF)};

// Formats whose pixels are indices into a colour table. Callers rely on this to decide between
// fill by index and fill by colour, and between direct and indirect painting.
bool IsIndexed(const QImage& image) {
  return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
         image.format() == QImage::Format_MonoLSB;
}

// QPainter cannot paint on indexed pictures: those are painted in 32 bits
// and mapped back to their own colour table (nearest colour).
template <class Draw>
void Paint(QImage& image, Draw draw) {
  if (!IsIndexed(image)) {
    QPainter painter(&image);
    draw(painter);
    return;
  }
  QImage work = image.convertToFormat(QImage::Format_ARGB32);
  {
    // The inner block ends the painter before work is converted; the drawing must be complete by
    // then.
    QPainter painter(&work);
    draw(painter);
  }
  // Handing over the old colour table keeps its indices and order; without it Qt would choose a
  // table of its own.
  image = work.convertToFormat(image.format(), image.colorTable(), Qt::ThresholdDither);
}

// Compares squared RGB distances and ignores alpha. On a tie the lower index wins, and an empty
// table gives 0. White in the 16-colour palette gives 15, at distance 0.
int NearestIndex(const QList<QRgb>& table, QRgb colour) {
  int best = 0;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is always
  // taken as a start.
  int bestDistance = 1 << 30;
  for (int i = 0; i < table.size(); ++i) {
    const int dr = qRed(table[i]) - qRed(colour), dg = qGreen(table[i]) - qGreen(colour),
              db = qBlue(table[i]) - qBlue(colour);
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

// A white picture of the given size in the format `like` has; 1-bit
// formats become 16 colours.
QImage NewBitmapLike(const QImage& like, int width, int height) {
  QImage image;
  // Covers both Mono formats. Two colours could not hold a silver frame next to the picture's own
  // black and white.
  if (like.depth() == 1) {
    image = QImage(width, height, QImage::Format_Indexed8);
    image.setColorTable(kSixteenColours);
  } else {
    image = QImage(width, height, like.format());
    if (IsIndexed(like)) image.setColorTable(like.colorTable());
  }
  // A size that is not positive or a failed allocation leaves a null picture, which goes back to
  // the caller as it is.
  if (image.isNull()) return image;
  // For an indexed picture fill() takes a pixel value, not a colour, so white must first be looked
  // up. A table without white yields its closest entry.
  if (IsIndexed(image))
    image.fill(static_cast<uint>(NearestIndex(image.colorTable(), qRgb(0xFF, 0xFF, 0xFF))));
  else
    image.fill(Qt::white);
  return image;
}

// Stream := Stream's picture read in one format and written in another.
// The stream is emptied first, as the callers expect even when reading fails.
void Convert(QByteArray& stream, const char* from, const char* to, int quality, const char* error) {
  // Shares the bytes with the stream until clear() detaches it, so the input survives the
  // emptying.
  const QByteArray copy = stream;
  stream.clear();
  QImage image;
  if (!image.loadFromData(copy, from)) throw EInvalidGraphic(error);
  QBuffer buffer(&stream);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, to, quality)) throw EInvalidGraphic(error);
}

// ---- box-filter resampling

struct Contribution {
  int pixel;
  // Within one finished list the weights add up to 1.
  float weight;
};

// For each target pixel, the source pixels under the box and their weights.
// Pixel centres map onto each other; the box is 1 on (-0.5, 0.5] of the
// scaled distance and the radius bounds the window, as in the classic
// resampler. Weights are normalised, so the result is a true average.
std::vector<std::vector<Contribution>> Contributions(int sourceSize, int targetSize, double radius) {
  const double scale = static_cast<double>(targetSize) / sourceSize;
  const double filterScale = scale < 1.0 ? 1.0 / scale : 1.0;  // widen the box when shrinking
  const double window = radius * filterScale;
  std::vector<std::vector<Contribution>> result(static_cast<std::size_t>(targetSize));
  for (int i = 0; i < targetSize; ++i) {
    // Shrinking 4 pixels to 2 gives scale 0.5 and a box 2 pixels wide. Target 0 has its centre at
    // 0.5 / 0.5 - 0.5 = 0.5; source pixels 0 and 1 lie at 0.25 and -0.25 and get weight 0.5 each.
    const double centre = (i + 0.5) / scale - 0.5;
    auto& list = result[static_cast<std::size_t>(i)];
    float sum = 0;
    for (int j = static_cast<int>(std::floor(centre - window)); j <= static_cast<int>(std::ceil(centre + window)); ++j) {
      const double x = (centre - j) / filterScale;
      // Open at one end, so a pixel exactly on the border between two boxes is counted once.
      // Enlarging 2 pixels to 3, the middle target has centre 0.5: source 0 at 0.5 counts, source
      // 1 at -0.5 does not.
      if (!(x > -0.5 && x <= 0.5)) continue;
      // Beyond the edges the picture is mirrored.
      int n = j < 0 ? -j : (j >= sourceSize ? 2 * sourceSize - j - 1 : j);
      // BoxResample uses this index on the scan line without a check of its own, so it must lie
      // inside the source.
      n = std::clamp(n, 0, sourceSize - 1);
      list.push_back({n, 1.0f});
      sum += 1.0f;
    }
    if (list.empty()) {  // only a rounding slip at a box edge can get here
      list.push_back({std::clamp(static_cast<int>(std::lround(centre)), 0, sourceSize - 1), 1.0f});
      sum = 1.0f;
    }
    for (auto& c : list) c.weight /= sum;
  }
  return result;
}

// Needs a picture that is not null and a positive target size, since the scale is a quotient of
// both; JPEGToScaledBitmap checks this first.
QImage BoxResample(const QImage& input, int width, int height, double radius) {
  const bool alpha = input.hasAlphaChannel();
  // Premultiplied, so transparent pixels lend no colour to their neighbours.
  const QImage source = input.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  const int sw = source.width(), sh = source.height();
  // A box filter separates by axis, so one list per column and one per row serve the whole
  // picture.
  const auto columns = Contributions(sw, width, radius);
  const auto rows = Contributions(sh, height, radius);

  // Horizontal pass into floats (4 channels per pixel), then vertical.
  std::vector<float> between(static_cast<std::size_t>(width) * sh * 4);
  // The intermediate picture already has the target's width but still the source's height.
  for (int y = 0; y < sh; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    float* out = &between[static_cast<std::size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x, out += 4) {
      float a = 0, r = 0, g = 0, b = 0;
      for (const auto& c : columns[static_cast<std::size_t>(x)]) {
        const QRgb p = line[c.pixel];
        a += qAlpha(p) * c.weight, r += qRed(p) * c.weight, g += qGreen(p) * c.weight, b += qBlue(p) * c.weight;
      }
      // Kept unrounded, so rounding happens once, after the second pass.
      out[0] = a, out[1] = r, out[2] = g, out[3] = b;
    }
  }
  QImage target(width, height, source.format());
  auto channel = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
    for (int x = 0; x < width; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (const auto& c : rows[static_cast<std::size_t>(y)]) {
        // Here c.pixel is a source row; the column x is already a target column.
        const float* p = &between[(static_cast<std::size_t>(c.pixel) * width + x) * 4];
        a += p[0] * c.weight, r += p[1] * c.weight, g += p[2] * c.weight, b += p[3] * c.weight;
      }
      line[x] = alpha ? qRgba(channel(r), channel(g), channel(b), channel(a)) : qRgb(channel(r), channel(g), channel(b));
    }
  }
  // Turns premultiplied colours back into plain ones, the ARGB32 promised to the caller.
  return alpha ? target.convertToFormat(QImage::Format_ARGB32) : target;
}

}  // namespace

void JpegStreamToBitmapStream(QByteArray& Stream) {
  Convert(Stream, "JPEG", "BMP", -1, "JPEG-Bild ist ungültig");
}

void BitmapStreamToJpegStream(QByteArray& Stream) {
  Convert(Stream, "BMP", "JPEG", kJpegDefaultQuality, "Bitmap ist ungültig");
}

void DrawBitmapFitted(const QImage& Source, QImage& Target, bool Fit) {
  if (Source.isNull() || Target.isNull()) return;
  QSize size = Source.size();
  if (Fit) {
    // The larger ratio belongs to the tighter side. A 200 x 100 source on a 50 x 50 target gives
    // max(4, 2) = 4 and is drawn as 50 x 25; the rest of the target keeps its pixels. A ratio
    // below 1 enlarges.
    const double ratio = std::max(static_cast<double>(Source.width()) / Target.width(),
                                  static_cast<double>(Source.height()) / Target.height());
    // Rounded half-even.
    size = QSize(static_cast<int>(std::nearbyint(Source.width() / ratio)),
                 static_cast<int>(std::nearbyint(Source.height() / ratio)));
  }
  // A very thin picture can round to nothing: 1000 x 1 fitted to 50 x 50 has ratio 20 and height
  // 0.05, so nothing is drawn.
  if (size.isEmpty()) return;
  QImage stretched = Source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (stretched.format() != Source.format())
    stretched = stretched.convertToFormat(Source.format(), Source.colorTable(), Qt::ThresholdDither);
  Paint(Target, [&](QPainter& painter) { painter.drawImage(0, 0, stretched); });
}

void DrawFrame(QImage& Bitmap, const QColor& Color, int Inset) {
  const QRect r = Bitmap.rect().adjusted(Inset, Inset, -Inset, -Inset);
  if (Bitmap.isNull() || r.isEmpty()) return;
  Paint(Bitmap, [&](QPainter& painter) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), Color);
    // QRect's bottom() and right() are the last row and column inside the rectangle: 15 for a
    // height of 16 from 0.
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Color);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), Color);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), Color);
  });
}

int TImageList::Add(const QImage& Image) {
  m_images.append(Image);
  return Count() - 1;
}

// Count() itself is refused too, so this cannot append.
void TImageList::Replace(int Index, const QImage& Image) {
  if (Index < 0 || Index >= Count()) throw std::out_of_range("Bild kann nicht ersetzt werden");
  m_images[Index] = Image;
}

// The reference points into the list and must not be kept across a change to it.
const QImage& TImageList::Image(int Index) const {
  if (Index < 0 || Index >= Count()) throw std::out_of_range("Ungültiger Index in der Bildliste");
  return m_images[Index];
}

// Later pictures move down by one, so indices held elsewhere shift.
void TImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw std::out_of_range("Ungültiger Index in der Bildliste");
  m_images.removeAt(Index);
}

int AddBitmapToImageList(TImageList* List, int Index, const QImage& Bitmap, bool Framed) {
  if (!List || Bitmap.isNull()) return -1;
  QImage image = NewBitmapLike(Bitmap, List->Width(), List->Height());
  DrawBitmapFitted(Bitmap, image, true);
  // Drawn last, so the frame lies over the picture's outermost pixels.
  if (Framed) DrawFrame(image, kSilver, 0);
  // Only -1 adds; other negative values reach Replace and throw.
  if (Index == -1) return List->Add(image);
  List->Replace(Index, image);
  return -1;
}

// A bad Index throws before Target is touched. The conversion yields a separate picture, so both
// lists may be the same.
int CopyImageListImage(const TImageList* Source, TImageList* Target, int Index) {
  if (!Source || !Target) return -1;
  return AddBitmapToImageList(Target, -1, Source->Image(Index).convertToFormat(QImage::Format_ARGB32), true);
}

QImage JPEGToScaledBitmap(const QImage& Image, int Width, int Height) {
  if (Image.isNull() || Width <= 0 || Height <= 0) return {};
  return BoxResample(Image, Width, Height, 1.0);
}

}  // namespace kelmoria
