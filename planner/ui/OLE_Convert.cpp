/*
 * Copies bytes between arrays and streams and turns a picture into bytes through a memory buffer.
 */
#include "OLE_Convert.h"

#include <QBuffer>

namespace kelmoria {

void VariantToStream(const TArtivonBytes& Bytes, TStream& Stream) {
  if (!Bytes.empty()) Stream.Write(Bytes.data(), Bytes.size());
}

TArtivonBytes StreamToVariant(TStream& Stream) {
  TArtivonBytes bytes(static_cast<std::size_t>(Stream.Size()));
  Stream.SetPosition(0);
  // Read may deliver fewer bytes than Size() promised, so the array shrinks to what arrived.
  if (!bytes.empty()) bytes.resize(Stream.Read(bytes.data(), bytes.size()));
  return bytes;
}

TArtivonBytes BitmapToBytes(const QImage& Bitmap) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  Bitmap.save(&buffer, "BMP");
  return TArtivonBytes(data.begin(), data.end());
}

}  // namespace kelmoria
