#include "UnitBmpToJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace kelmoria {

namespace {

[[noreturn]] void Bad() { throw std::runtime_error("Das Bild ist keine lesbare Bitmap-Datei."); }

std::uint32_t U32(const TImageBytes& d, std::size_t at) {
  if (at + 4 > d.size()) Bad();
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint16_t U16(const TImageBytes& d, std::size_t at) {
  if (at + 2 > d.size()) Bad();
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

// Value of a bit-field channel scaled to 0..255.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const std::uint32_t max = mask >> shift;
  return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

struct TJpegError {
  jpeg_error_mgr mgr;
};

}  // namespace

bool IsBitmap(const TImageBytes& data) { return data.size() >= 2 && data[0] == 'B' && data[1] == 'M'; }

TImageBytes BitmapToJpeg(const TImageBytes& d) {
  if (!IsBitmap(d)) Bad();
  const std::uint32_t dataOffset = U32(d, 10);
  const std::uint32_t headerSize = U32(d, 14);
  if (headerSize < 40) Bad();
  const std::int32_t width = static_cast<std::int32_t>(U32(d, 18));
  std::int32_t height = static_cast<std::int32_t>(U32(d, 22));
  const int bits = U16(d, 28);
  const std::uint32_t compression = U32(d, 30);
  std::uint32_t colours = U32(d, 46);
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > 30000 || height > 30000) Bad();
  std::uint32_t rmask = 0x00ff0000, gmask = 0x0000ff00, bmask = 0x000000ff;
  if (bits == 16) rmask = 0x7c00, gmask = 0x03e0, bmask = 0x001f;
  if (compression == 3 && (bits == 16 || bits == 32)) {
    rmask = U32(d, 54), gmask = U32(d, 58), bmask = U32(d, 62);
  } else if (compression != 0) {
    Bad();
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Bad();
  const std::size_t paletteAt = 14 + headerSize;
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  if (dataOffset + stride * static_cast<std::size_t>(height) > d.size()) Bad();

  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::size_t row = dataOffset + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    std::uint8_t* out = &rgb[static_cast<std::size_t>(y) * width * 3];
    for (std::int32_t x = 0; x < width; ++x, out += 3) {
      std::uint8_t r, g, b;
      if (bits <= 8) {
        const std::size_t bitPos = static_cast<std::size_t>(x) * bits;
        const std::uint8_t byte = d[row + bitPos / 8];
        const unsigned index = (byte >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        if (index >= colours) Bad();
        const std::size_t p = paletteAt + index * 4;
        if (p + 3 > d.size()) Bad();
        b = d[p], g = d[p + 1], r = d[p + 2];
      } else if (bits == 24) {
        const std::size_t p = row + static_cast<std::size_t>(x) * 3;
        b = d[p], g = d[p + 1], r = d[p + 2];
      } else {
        const std::uint32_t px = bits == 16 ? U16(d, row + static_cast<std::size_t>(x) * 2)
                                            : U32(d, row + static_cast<std::size_t>(x) * 4);
        r = Channel(px, rmask), g = Channel(px, gmask), b = Channel(px, bmask);
      }
      out[0] = r, out[1] = g, out[2] = b;
    }
  }

  return RgbToJpeg(rgb, width, height);
}

TImageBytes RgbToJpeg(const std::vector<std::uint8_t>& rgb, int width, int height) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr) { throw std::runtime_error("Das Bild kann nicht als JPEG gespeichert werden."); };
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_create_compress(&cinfo);
  try {
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW line = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(cinfo.next_scanline) * width * 3]);
      jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
  } catch (...) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    throw;
  }
  jpeg_destroy_compress(&cinfo);
  TImageBytes jpeg(buffer, buffer + size);
  std::free(buffer);
  return jpeg;
}

bool JpegToRgb(const TImageBytes& jpeg, std::vector<std::uint8_t>& rgb, int& width, int& height) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return false;
  jpeg_decompress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr) { throw std::runtime_error("jpeg"); };
  err.mgr.output_message = [](j_common_ptr) {};
  jpeg_create_decompress(&cinfo);
  try {
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW line = &rgb[static_cast<std::size_t>(cinfo.output_scanline) * width * 3];
      jpeg_read_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_decompress(&cinfo);
  } catch (...) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace kelmoria
