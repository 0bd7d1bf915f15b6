#pragma once
// The JPEG image control's decoder: JPEG bytes decoded through libjpeg
// with the control's options into a bitmap (8-bit palette or grey, or
// 24-bit colour), with progress events. The window side (planner/formats/ui)
// shows the bitmap.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Streams.h"

namespace kelmoria {

class EJPEGException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TNumOfColors { _16, _256, TrueColor };
enum class TDCTMethod { Integ, FastInteg, FloatingPoint };
enum class TDither { None, FS, Ordered };

// Rows top to bottom; 1 byte per pixel (palette index or grey) or 3 (RGB).
struct TJPEGBitmap {
  int Width = 0;
  int Height = 0;
  int BytesPerPixel = 0;
  std::vector<std::uint8_t> Pixels;
  std::vector<std::uint32_t> Palette;  // 0xRRGGBB, for palette pictures
  bool Empty() const { return Width == 0 || Height == 0; }
  // The colour of a pixel as 0xRRGGBB.
  std::uint32_t PixelColor(int X, int Y) const;
};

class TCustomJPEGxImage {
 public:
  virtual ~TCustomJPEGxImage() = default;

  TNumOfColors NumOfColors() const { return numOfColors_; }
  void SetNumOfColors(TNumOfColors v) { numOfColors_ = v; Decode(); }
  TDCTMethod DCTMethod() const { return dct_; }
  void SetDCTMethod(TDCTMethod v) { dct_ = v; Decode(); }
  TDither Dither() const { return dither_; }
  void SetDither(TDither v) { dither_ = v; Decode(); }
  bool FastProcessing() const { return fast_; }
  void SetFastProcessing(bool v) { fast_ = v; Decode(); }
  bool GrayScale() const { return gray_; }
  void SetGrayScale(bool v) { gray_ = v; Decode(); }
  bool NoSmooth() const { return noSmooth_; }
  void SetNoSmooth(bool v) { noSmooth_ = v; Decode(); }
  bool OnePass() const { return onePass_; }
  void SetOnePass(bool v) { onePass_ = v; Decode(); }
  // 1 to 100.
  int ProgressStep() const { return progressStep_; }
  void SetProgressStep(int v) { progressStep_ = v < 1 ? 1 : v > 100 ? 100 : v; }
  // Kept only; decoding does not use them.
  int Quality = 75;
  bool Progressive = false;

  std::function<void(TCustomJPEGxImage& Sender)> OnProgress;
  // Called when the picture changed (the control repaints).
  std::function<void()> OnChange;

  // The whole stream becomes the source (nullptr empties it), then decoded.
  void LoadFromStream(TMemoryStream* Stream);
  const TJPEGBitmap& Picture() const { return picture_; }
  // Per cent of the last progress event.
  int Progress() const { return progress_; }

 protected:
  void Decode();
  TMemoryStream source_;

 private:
  TNumOfColors numOfColors_ = TNumOfColors::_256;
  TDCTMethod dct_ = TDCTMethod::Integ;
  TDither dither_ = TDither::FS;
  bool fast_ = false, gray_ = false, noSmooth_ = false, onePass_ = false;
  int progressStep_ = 10;
  int progress_ = 0;
  TJPEGBitmap picture_;
  TJPEGBitmap work_;
};

class TJPEGxImage : public TCustomJPEGxImage {
 public:
  const std::string& FileName() const { return fileName_; }
  // A file that cannot be opened raises EStreamError.
  void SetFileName(const std::string& Name);

 private:
  std::string fileName_;
};

}  // namespace kelmoria
