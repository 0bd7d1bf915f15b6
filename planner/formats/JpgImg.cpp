/*
 * Decodes the JPEG bytes held in source_ into a bitmap through libjpeg. Loading a stream or naming
 * a file replaces source_ and runs Decode, as the setters of the decoding options do, so one path
 * produces each picture. libjpeg reports a fatal error through ErrorExit, which jumps back into
 * Decode, where it becomes an EJPEGException. The result grows in work_ and moves to picture_ only
 * when no error or warning came up, so a failed decode leaves the earlier picture in place and
 * does not call OnChange.
 */
#include "JpgImg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
// libjpeg needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace kelmoria {

std::uint32_t TJPEGBitmap::PixelColor(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= Width || Y >= Height) return 0;
  // Widened before multiplying, so that large pictures do not overflow int. With Width 4 and 3
  // bytes per pixel, pixel (1, 2) starts at (2 * 4 + 1) * 3 = 27.
  const std::size_t at = (static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(X)) *
                         static_cast<std::size_t>(BytesPerPixel);
  if (BytesPerPixel == 3) return static_cast<std::uint32_t>(Pixels[at]) << 16 | Pixels[at + 1] << 8 | Pixels[at + 2];
  const std::uint8_t v = Pixels[at];
  if (!Palette.empty()) return v < Palette.size() ? Palette[v] : 0;
  return static_cast<std::uint32_t>(v) << 16 | v << 8 | v;
}

namespace {

// pub has to stay the first member: libjpeg only holds a pointer to it, and ErrorExit casts that
// back to the whole struct.
struct TErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
  cinfo->err->format_message(cinfo, err->message);
  // libjpeg expects error_exit not to return; the 1 makes setjmp in Decode return a second time,
  // now non-zero.
  std::longjmp(err->jump, 1);
}

// Warnings are counted by the library; nothing goes to the console.
void OutputMessage(j_common_ptr) {}

// Reads one byte of the data source, refilling it; false when it cannot.
bool NextByte(j_decompress_ptr cinfo, int& Byte) {
  jpeg_source_mgr* src = cinfo->src;
  if (src->bytes_in_buffer == 0 && !src->fill_input_buffer(cinfo)) return false;
  --src->bytes_in_buffer;
  Byte = *src->next_input_byte++;
  return true;
}

// Comment markers: the two-byte length, then length - 2 bytes skipped.
boolean SkipComment(j_decompress_ptr cinfo) {
  int high = 0, low = 0;
  if (!NextByte(cinfo, high) || !NextByte(cinfo, low)) ERREXIT(cinfo, JERR_INPUT_EOF);
  // The length counts its own two bytes: 00 10 means 16, so 14 remain. A length under 2 goes
  // negative and skips nothing.
  long rest = (high << 8 | low) - 2;
  while (rest > 0) {
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0 && !src->fill_input_buffer(cinfo)) ERREXIT(cinfo, JERR_INPUT_EOF);
    const long n = std::min(rest, static_cast<long>(src->bytes_in_buffer));
    src->next_input_byte += n;
    src->bytes_in_buffer -= static_cast<std::size_t>(n);
    rest -= n;
  }
  return TRUE;
}

}  // namespace

void TCustomJPEGxImage::LoadFromStream(TMemoryStream* Stream) {
  source_.Clear();
  if (Stream) source_.DataString() = Stream->DataString();
  Decode();
}

void TCustomJPEGxImage::Decode() {
  if (source_.Size() == 0) {
    picture_ = TJPEGBitmap();
    if (OnChange) OnChange();
    return;
  }
  jpeg_decompress_struct cinfo{};
  TErrorManager err{};
  // jpeg_std_error fills in the default handlers, so the two overrides come after it, and all of
  // this before jpeg_create_decompress, which can already fail.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  // The bitmap is built in a member, so that nothing a jump back could
  // leave undefined owns memory on this frame.
  work_ = TJPEGBitmap();
  TJPEGBitmap& result = work_;
  // volatile, because a plain local changed after setjmp has an indeterminate value once longjmp
  // returns here.
  volatile bool created = false;
  if (setjmp(err.jump)) {
    if (created) jpeg_destroy_decompress(&cinfo);
    throw EJPEGException(err.message);
  }
  jpeg_create_decompress(&cinfo);
  created = true;
  jpeg_set_marker_processor(&cinfo, JPEG_COM, SkipComment);
  const auto apply = [&] {
    cinfo.quantize_colors = numOfColors_ != TNumOfColors::TrueColor;
    if (numOfColors_ == TNumOfColors::_16) cinfo.desired_number_of_colors = 16;
    if (numOfColors_ == TNumOfColors::_256) cinfo.desired_number_of_colors = 256;
    cinfo.dct_method = dct_ == TDCTMethod::Integ ? JDCT_ISLOW : dct_ == TDCTMethod::FastInteg ? JDCT_IFAST : JDCT_FLOAT;
    cinfo.dither_mode = dither_ == TDither::None ? JDITHER_NONE : dither_ == TDither::FS ? JDITHER_FS : JDITHER_ORDERED;
    if (fast_) {
      cinfo.two_pass_quantize = FALSE;
      cinfo.dither_mode = JDITHER_ORDERED;
      if (!cinfo.quantize_colors) cinfo.desired_number_of_colors = 216;
      cinfo.dct_method = JDCT_IFAST;
      cinfo.do_fancy_upsampling = FALSE;
    }
    if (gray_) cinfo.out_color_space = JCS_GRAYSCALE;
    if (noSmooth_) cinfo.do_fancy_upsampling = FALSE;
    if (onePass_) cinfo.two_pass_quantize = FALSE;
  };
  apply();
  // libjpeg reads straight from source_, whose bytes must stay put until decoding ends.
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(source_.Memory()), static_cast<unsigned long>(source_.Size()));
  jpeg_read_header(&cinfo, TRUE);
  apply();  // reading the header resets them
  jpeg_start_decompress(&cinfo);
  result.Width = static_cast<int>(cinfo.output_width);
  result.Height = static_cast<int>(cinfo.output_height);
  result.BytesPerPixel = cinfo.quantize_colors ? 1 : cinfo.output_components;
  // Unquantized CMYK output has four components and ends here as an error.
  if (result.BytesPerPixel != 1 && result.BytesPerPixel != 3) ERREXIT(&cinfo, JERR_BAD_J_COLORSPACE);
  const std::size_t stride = static_cast<std::size_t>(result.Width) * static_cast<std::size_t>(result.BytesPerPixel);
  result.Pixels.resize(stride * static_cast<std::size_t>(result.Height));
  int last = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = result.Pixels.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
    // Taken after the row is read. A picture 4 rows high gives 25, 50, 75, 100, so a step of 10
    // reports 50 and 100; last keeps tall pictures from reporting one value twice.
    const int percent = static_cast<int>(cinfo.output_scanline * 100 / cinfo.output_height);
    if (percent != last && percent % progressStep_ == 0) {
      progress_ = percent;
      if (OnProgress) OnProgress(*this);
    }
    last = percent;
  }
  if (cinfo.quantize_colors) {
    // The palette is known after the last pass.
    for (int i = 0; i < cinfo.actual_number_of_colors; ++i) {
      const auto c = [&](int k) { return static_cast<std::uint32_t>(cinfo.colormap[k][i]); };
      result.Palette.push_back(cinfo.out_color_components == 1 ? c(0) << 16 | c(0) << 8 | c(0) : c(0) << 16 | c(1) << 8 | c(2));
    }
  }
  // Finishing reads on to the end of the image and may add warnings, so they are counted after it.
  jpeg_finish_decompress(&cinfo);
  const long warnings = err.pub.num_warnings;
  jpeg_destroy_decompress(&cinfo);
  created = false;
  if (warnings > 0) throw EJPEGException("There are warnings");
  picture_ = std::move(work_);
  work_ = TJPEGBitmap();
  if (OnChange) OnChange();
}

void TJPEGxImage::SetFileName(const std::string& Name) {
  fileName_ = Name;
  if (Name.empty()) {
    source_.Clear();
  } else {
    // Opened before source_ is cleared, so a file that cannot be opened leaves the old bytes and
    // picture.
    TFileStream file(Name, TFileMode::fmOpenRead);
    source_.Clear();
    source_.DataString() = ReadRest(file);
  }
  Decode();
}

}  // namespace kelmoria
