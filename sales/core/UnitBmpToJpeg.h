#pragma once
// Windows bitmaps (the article pictures of older databases) to JPEG.

#include <cstdint>
#include <vector>

namespace kelmoria {

using TImageBytes = std::vector<std::uint8_t>;

// True when the bytes start with "BM".
bool IsBitmap(const TImageBytes& data);
// Decodes an uncompressed bitmap of 1, 4, 8, 24 or 32 bits per pixel (or
// 16/32 bits with bit fields) and encodes it as JPEG with libjpeg's default
// quality. Throws std::runtime_error with a German message on a bitmap it
// cannot read.
TImageBytes BitmapToJpeg(const TImageBytes& bmp);

}  // namespace kelmoria
