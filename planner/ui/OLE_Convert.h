#pragma once
// Conversions at the configurator control's boundary: streams and
// pictures to and from byte arrays. A picture is its BMP file's bytes.

#include <QImage>

#include "ArtivonXqvo_TLB.h"
#include "Streams.h"

namespace kelmoria {

// Writes all bytes at the stream's position.
void VariantToStream(const TArtivonBytes& Bytes, TStream& Stream);
// The whole stream from position 0.
TArtivonBytes StreamToVariant(TStream& Stream);
// The picture as a BMP file (24-bit for a picture without alpha).
TArtivonBytes BitmapToBytes(const QImage& Bitmap);

}  // namespace kelmoria
