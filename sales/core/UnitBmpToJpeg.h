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
// Rows of 8-bit RGB pixels, top down, as JPEG with libjpeg's default quality.
TImageBytes RgbToJpeg(const std::vector<std::uint8_t>& rgb, int width, int height);
// Decodes JPEG data into rows of 8-bit RGB pixels; false when the bytes are no readable JPEG.
bool JpegToRgb(const TImageBytes& jpeg, std::vector<std::uint8_t>& rgb, int& width, int& height);

}  // namespace kelmoria
