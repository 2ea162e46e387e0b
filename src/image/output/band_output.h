// Banded output of image rows: each row is rendered once, straight into a band buffer laid out
// as a bottom-up DIB, and the band goes to the device context in one transfer whenever it is
// full, and at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/short_rect.h"
#include "crvrendr/gdi.h"
#include "image/output/output_context.h"

namespace crv {

// Kinds of source rows, by their bytes a pixel.
enum ImageRowKind : int16_t {
  IMAGE_ROW_GREY = 1,
  IMAGE_ROW_RGB = 3,
  IMAGE_ROW_CMYK = 4,
};

// Lookup modes of `BeginImageBandOutput`: 0 none, else rows pass through the gamma tables when
// the gamma is not 1.0 and the palettes do not apply it.
inline constexpr int16_t kNoLookup = 0;
inline constexpr int16_t kGammaLookup = 1;
// As 1, and the lookup row block is held even when no lookup applies.
inline constexpr int16_t kGammaLookupBlock = 2;

// The part of a band buffer that holds rows.
inline constexpr size_t kBandRowBytes = 65500;

// Turns a row (width pixels of the kind) into another in `block`, which it answers.
using RowTransform = const uint8_t* (*)(const uint8_t* row, uint8_t* block, int32_t width,
                                        int16_t rowKind);

class ImageBandOutput {
 public:
  ImageBandOutput() = default;
  ImageBandOutput(const ImageBandOutput&) = delete;
  ImageBandOutput& operator=(const ImageBandOutput&) = delete;
  // Ends an output still running.
  ~ImageBandOutput();

  // Rows go to `dc` (onto `target` when given) at the inclusive rectangle, one row of its width
  // a flush, from its top down. False for an empty rectangle, an unknown row kind or no memory;
  // the output is then failed and every flush does nothing.
  [[nodiscard]] bool Begin(HDC dc, HBITMAP target, ImageOutputContext& context,
                           const ShortRect& rect, int16_t rowKind, int32_t maxBandRows,
                           int32_t ditherX, int32_t ditherY, int16_t lookupMode,
                           RowTransform transform);
  // Renders the row into the band, sending the band first when it is full. False when a band
  // could not be sent.
  bool Flush(const uint8_t* row);
  // Sends what is pending and releases everything; the output is over.
  bool End();

  bool failed() const { return failed_; }
  bool running() const { return context_ != nullptr; }
  int32_t capacity() const { return capacity_; }
  size_t dibRowBytes() const { return rowBytes_; }
  int32_t rowsPending() const { return rows_; }
  bool ownsBandBuffer() const { return !ownBand_.empty(); }
  RowRenderer renderer() const { return renderer_; }

 private:
  [[nodiscard]] bool Prepare(const ShortRect& rect, int16_t rowKind, int32_t maxBandRows,
                             int16_t lookupMode, RowTransform transform);
  void Release();
  bool SendBand();
  bool SendThroughBitmap(const BITMAPINFO* info, const uint8_t* bits);
  const uint8_t* LookUp(const uint8_t* row);

  bool failed_ = false;
  ImageOutputContext* context_ = nullptr;
  OutputDibInfo info_;
  HDC dc_ = nullptr;
  HBITMAP target_ = nullptr;
  int16_t rowKind_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t width_ = 0;
  int32_t rows_ = 0;
  size_t rowBytes_ = 0;
  int32_t ditherX_ = 0;
  int32_t ditherY_ = 0;
  int32_t capacity_ = 0;
  int colorUse_ = DIB_RGB_COLORS;
  int16_t method_ = OUTPUT_SET_DIBITS_TO_DEVICE;
  // The rows: the context's buffer, or one of this output's own.
  std::span<uint8_t> band_;
  std::vector<uint8_t> ownBand_;
  HDC memoryDc_ = nullptr;
  HDC targetDc_ = nullptr;
  HBITMAP bandBitmap_ = nullptr;
  std::vector<int16_t> errorRow_;
  RowRenderer renderer_ = nullptr;
  bool lookup_ = false;
  std::vector<uint8_t> lookupRow_;
  HPALETTE previousPalette_ = nullptr;
  bool paletteSelected_ = false;
  RowTransform transform_ = nullptr;
  std::vector<uint8_t> transformRow_;
};

// The allocating form: null on failure.
std::unique_ptr<ImageBandOutput> BeginImageBandOutput(HDC dc, HBITMAP target,
                                                      ImageOutputContext& context,
                                                      const ShortRect& rect, int16_t rowKind,
                                                      int32_t maxBandRows, int32_t ditherX,
                                                      int32_t ditherY, int16_t lookupMode,
                                                      RowTransform transform);
// With a row, renders it; with none, ends the output.
void FlushImageBandOutput(ImageBandOutput& output, const uint8_t* row);

// Fills the inclusive rectangle with one colour (red, green in the first word, blue in the
// second) through the context's RGB renderer, rendering 16 rows once and repeating them down the
// rectangle. Only with method 0; false otherwise or when nothing could be drawn.
bool FillRectDithered(HDC dc, ImageOutputContext& context, const ShortRect& rect, int32_t ditherX,
                      int32_t ditherY, uint16_t redGreen, uint16_t blue, RowTransform transform);

}  // namespace crv
