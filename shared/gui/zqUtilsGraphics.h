#pragma once
// Picture and image-list routines on QImage: JPEG <-> Windows bitmap in a
// memory stream, fitting pictures into image lists, box-filter scaling.
//
// A "bitmap" is a QImage; a "memory stream" is a QByteArray whose whole
// content is the picture file.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <stdexcept>

namespace kelmoria {

// A picture that cannot be read from its stream.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Quality the JPEG writer uses unless told otherwise.
inline constexpr int kJpegDefaultQuality = 90;

// Replaces the JPEG file in Stream by the same picture as a Windows bitmap
// (BMP) file. The stream is emptied before the picture is read, so a
// stream that holds no JPEG is left empty and EInvalidGraphic is thrown.
void JpegStreamToBitmapStream(QByteArray& Stream);
// The reverse: BMP file in, JPEG file (quality 90) out; same failure rule.
void BitmapStreamToJpegStream(QByteArray& Stream);

// Draws Source stretched onto Target at (0, 0). With Fit the picture keeps
// its aspect ratio and fills Target along the tighter side; without, it is
// drawn at Source's own size.
void DrawBitmapFitted(const QImage& Source, QImage& Target, bool Fit);

// A one-pixel frame in Color along Bitmap's rectangle shrunk by Inset.
void DrawFrame(QImage& Bitmap, const QColor& Color, int Inset);

// Pictures of one size, addressed by index.
class TImageList {
 public:
  TImageList(int Width, int Height) : m_width(Width), m_height(Height) {}

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Count() const { return static_cast<int>(m_images.size()); }

  // Returns the new image's index.
  int Add(const QImage& Image);
  // Throws std::out_of_range for an index outside the list.
  void Replace(int Index, const QImage& Image);
  const QImage& Image(int Index) const;
  void Delete(int Index);
  void Clear() { m_images.clear(); }

 private:
  int m_width;
  int m_height;
  QList<QImage> m_images;
};

// Fits Bitmap into a new picture of List's size (white where the picture
// does not reach) and, with Framed, draws a silver frame along its edge.
// Index -1 adds it and returns its index; any other Index replaces that
// image and returns -1. A missing List or a null Bitmap returns -1 and
// changes nothing.
//
// The new picture has Bitmap's format, except that 1-bit pictures become
// 16 colours: QImage has no 4-bit format, so they become Format_Indexed8
// with the 16 colours of the standard 4-bit palette.
int AddBitmapToImageList(TImageList* List, int Index, const QImage& Bitmap, bool Framed);

// Adds image Index of Source (as 32 bits per pixel) to Target, framed;
// returns its index in Target, or -1 when a list is missing.
int CopyImageListImage(const TImageList* Source, TImageList* Target, int Index);

// Image resampled to exactly Width x Height with a box filter of radius
// 1.0 (Format_RGB32, or ARGB32 when Image has alpha). A null Image or a
// size that is not positive gives a null QImage.
QImage JPEGToScaledBitmap(const QImage& Image, int Width, int Height);

}  // namespace kelmoria
