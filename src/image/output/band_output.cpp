/*
 * Renders image rows into a bottom-up DIB band and transfers the band to a device context or a
 * target bitmap. Begin takes a share in the context and Prepare picks the buffer, renderer and GDI
 * objects; Flush then passes each row through the optional transform and gamma lookup to the
 * renderer, and SendBand transfers the rows gathered. End sends the rest and Release gives
 * everything back, so the device context and the output context must both outlive a running
 * output. FillRectDithered works apart from that class, drawing a single colour from a small block
 * of rows rendered once.
 */
#include "image/output/band_output.h"

#include <algorithm>

#include "image/store/color_models.h"

namespace crv {
namespace {

// Rows are padded to a multiple of 4 bytes, as DIBs require. Five pixels take 15 bytes at 24 bits,
// padded to 16; at 8 bits 5 become 8. Any other depth is counted as two pixels a byte, so 5 pixels
// need 3 bytes, padded to 4.
size_t DibRowBytes(int32_t width, uint16_t bits) {
  const auto pixels = static_cast<size_t>(width);
  const size_t bytes = bits == 24 ? pixels * 3 : bits == 8 ? pixels : (pixels + 1) / 2;
  return (bytes + 3) / 4 * 4;
}

// Rows of the band: what fits beside one spare row in the band's bytes, but always one, and no
// more than the caller allows.
int32_t BandCapacity(size_t rowBytes, int32_t maxBandRows) {
  // For rows of 300 bytes, (65500 - 300) / 300 gives 217 rows. A row of 40000 bytes would give 0
  // and is raised to 1. A limit of 50 lowers 217 to 50, while a limit of 0 or less means no limit.
  // The row size must not be 0, which Prepare ensures by rejecting empty widths first.
  int64_t capacity = 1;
  if (rowBytes < kBandRowBytes)
    capacity = std::max<int64_t>(1, static_cast<int64_t>((kBandRowBytes - rowBytes) / rowBytes));
  if (maxBandRows > 0 && maxBandRows < capacity) capacity = maxBandRows;
  return static_cast<int32_t>(capacity);
}

size_t ErrorValuesPerPixel(int16_t rowKind) {
  switch (rowKind) {
    case IMAGE_ROW_GREY: return 1;
    case IMAGE_ROW_RGB: return 3;
    default: return 4;
  }
}

bool KnownRowKind(int16_t rowKind) {
  return rowKind == IMAGE_ROW_GREY || rowKind == IMAGE_ROW_RGB || rowKind == IMAGE_ROW_CMYK;
}

bool GammaIsIdentity(const ImageOutputContext& context) {
  return context.gammaRed == kFixedOne && context.gammaGreen == kFixedOne &&
         context.gammaBlue == kFixedOne;
}

// Below 24 bits the colour table is taken as indices into the device context's logical palette
// rather than as RGB values.
int ColorUseOf(const ImageOutputContext& context) {
  return context.bitsPerPixel() == 24 ? DIB_RGB_COLORS : DIB_PAL_COLORS;
}

}  // namespace

// Rows still pending are sent from here, so the device context must still be valid when a running
// output is destroyed.
ImageBandOutput::~ImageBandOutput() {
  if (running()) (void)End();
}

bool ImageBandOutput::Begin(HDC dc, HBITMAP target, ImageOutputContext& context,
                            const ShortRect& rect, int16_t rowKind, int32_t maxBandRows,
                            int32_t ditherX, int32_t ditherY, int16_t lookupMode,
                            RowTransform transform) {
  if (running()) (void)End();
  failed_ = false;
  context_ = &context;
  // Counted before Prepare, which reads the count to decide on the shared buffer. Release takes it
  // back, on failure as well.
  ++context.bandsInUse;
  dc_ = dc;
  target_ = target;
  info_ = context.bitmapInfo;
  if (!Prepare(rect, rowKind, maxBandRows, lookupMode, transform)) {
    Release();
    failed_ = true;
    return false;
  }
  // The dither position starts from the rectangle's corner in device coordinates plus the caller's
  // offset, so the pattern depends on where a pixel lands and not on where the rectangle begins.
  ditherX_ = ditherX + rect.left;
  ditherY_ = ditherY + rect.top;
  return true;
}

// May return false halfway, with some GDI objects already made or the palette selected; Begin then
// calls Release, which undoes whatever was set up.
bool ImageBandOutput::Prepare(const ShortRect& rect, int16_t rowKind, int32_t maxBandRows,
                              int16_t lookupMode, RowTransform transform) {
  ImageOutputContext& context = *context_;
  // Both edges are inclusive: left 10 and right 19 make 10 pixels. Widening to 32 bits first keeps
  // the sum from being cut to a short.
  width_ = int32_t{rect.right} - rect.left + 1;
  if (width_ <= 0 || !KnownRowKind(rowKind)) return false;
  rowKind_ = rowKind;
  x_ = rect.left;
  y_ = rect.top;
  rows_ = 0;
  rowBytes_ = DibRowBytes(width_, info_.header.biBitCount);
  capacity_ = BandCapacity(rowBytes_, maxBandRows);
  colorUse_ = ColorUseOf(context);
  method_ = GetImageOutputMethod();

  const size_t bandBytes = rowBytes_ * static_cast<size_t>(capacity_);
  // The count already includes this output, so 1 means no other is running on the context. A
  // second output sharing the buffer would overwrite rows not yet sent, so it gets its own, as
  // does one whose band is larger than the shared buffer.
  if (context.bandsInUse == 1 && context.bandBuffer.size() >= bandBytes) {
    band_ = context.bandBuffer.first(bandBytes);
  } else {
    ownBand_.assign(bandBytes, 0);
    band_ = ownBand_;
  }

  // Only the direct transfer to the device context does without a memory context; every other
  // route selects a bitmap into one and copies from it.
  if (method_ != OUTPUT_SET_DIBITS_TO_DEVICE || target_) {
    memoryDc_ = CreateCompatibleDC(dc_);
    if (!memoryDc_) return false;
  }
  if (method_ == OUTPUT_SET_DIBITS_BLT) {
    bandBitmap_ = CreateCompatibleBitmap(dc_, width_, capacity_);
    if (!bandBitmap_) return false;
  }
  if (method_ == OUTPUT_SET_DIBITS_TO_DEVICE && target_) {
    targetDc_ = CreateCompatibleDC(dc_);
    if (!targetDc_) return false;
  }

  // The tables are skipped when the palette already applies the gamma, as it would otherwise be
  // applied twice.
  lookup_ = lookupMode != kNoLookup && !GammaIsIdentity(context) && !context.gammaThroughPalette;
  switch (rowKind) {
    case IMAGE_ROW_GREY: renderer_ = context.greyRenderer; break;
    case IMAGE_ROW_RGB:
      renderer_ = context.useColorReduction && context.rgbReducedRenderer
                      ? context.rgbReducedRenderer
                      : context.rgbRenderer;
      break;
    default:
      renderer_ = context.useColorReduction && context.cmykReducedRenderer
                      ? context.cmykReducedRenderer
                      : context.cmykRenderer;
  }
  // The reduced renderers fall back to the plain ones when absent, but the context may have no
  // renderer for this row kind at all.
  if (!renderer_) return false;

  if (context.paletteB && context.selectPalette) {
    previousPalette_ = SelectPalette(dc_, context.paletteB, false);
    paletteSelected_ = true;
    (void)RealizePalette(dc_);
  }
  const auto pixels = static_cast<size_t>(width_);
  // The error row is cleared only here. The same values are handed to the renderer for row after
  // row and stay in place when a band is sent, so a band boundary does not restart them.
  if (context.needsErrorRow) errorRow_.assign((pixels + 1) * ErrorValuesPerPixel(rowKind), 0);
  // The row kind doubles as the bytes per pixel: 10 CMYK pixels need 40 bytes.
  const size_t rowSourceBytes = pixels * static_cast<size_t>(rowKind);
  if (context.transformRows && transform) {
    transform_ = transform;
    transformRow_.assign(rowSourceBytes, 0);
  }
  if (lookup_ || lookupMode == kGammaLookupBlock) lookupRow_.assign(rowSourceBytes, 0);
  return true;
}

// Works on a partly prepared output as well as a finished one, as each handle is tested before it
// is freed. The palette is put back while the device context is still known, and clearing the
// context pointer last is what makes running() false.
void ImageBandOutput::Release() {
  if (paletteSelected_ && previousPalette_) SelectPalette(dc_, previousPalette_, false);
  paletteSelected_ = false;
  previousPalette_ = nullptr;
  errorRow_ = {};
  transformRow_ = {};
  lookupRow_ = {};
  transform_ = nullptr;
  lookup_ = false;
  if (memoryDc_) DeleteDC(memoryDc_);
  if (targetDc_) DeleteDC(targetDc_);
  if (bandBitmap_) DeleteObject(bandBitmap_);
  memoryDc_ = targetDc_ = nullptr;
  bandBitmap_ = nullptr;
  band_ = {};
  ownBand_ = {};
  renderer_ = nullptr;
  if (context_) --context_->bandsInUse;
  context_ = nullptr;
}

// Needs the lookup row allocated by Prepare. Grey rows use the green table alone. The answer
// points into that row and is overwritten by the next call.
const uint8_t* ImageBandOutput::LookUp(const uint8_t* row) {
  const auto& [red, green, blue] = context_->gammaTables;
  const auto count = static_cast<size_t>(width_);
  switch (rowKind_) {
    case IMAGE_ROW_GREY: ApplyLut8(green, row, lookupRow_.data(), count); break;
    case IMAGE_ROW_RGB: ApplyLut24(red, green, blue, row, lookupRow_.data(), count); break;
    default: ApplyLutCmyk(red, green, blue, row, lookupRow_.data(), count);
  }
  return lookupRow_.data();
}

bool ImageBandOutput::Flush(const uint8_t* row) {
  if (failed_ || !running() || !row) return false;
  bool sent = true;
  // A full band is sent only when another row arrives, so the last band always waits for End. A
  // failed transfer is reported, but the new row is still rendered into the emptied band.
  if (rows_ == capacity_) sent = SendBand();
  // The transform comes before the lookup, so the gamma tables act on transformed values.
  if (transform_) row = transform_(row, transformRow_.data(), width_, rowKind_);
  if (lookup_) row = LookUp(row);
  // Rows fill the band from its end down: the band is a bottom-up DIB whose first row is its top.
  uint8_t* destination = band_.data() + rowBytes_ * static_cast<size_t>(capacity_ - rows_ - 1);
  renderer_({.source = row,
             .count = width_,
             .errorRow = errorRow_.empty() ? nullptr : errorRow_.data(),
             .destination = destination,
             .ditherX = ditherX_,
             .ditherY = ditherY_,
             .dc = dc_,
             .context = context_});
  ++rows_;
  ++ditherY_;
  return sent;
}

bool ImageBandOutput::SendBand() {
  if (rows_ == 0) return true;
  OutputDibInfo info = info_;
  info.header.biWidth = width_;
  info.header.biHeight = rows_;
  // A partly filled band has its rows at the end of the buffer. With a capacity of 4 and 3 rows,
  // the data starts one row in, and the last row rendered comes first, as a bottom-up DIB with a
  // positive height expects.
  const uint8_t* bits = band_.data() + rowBytes_ * static_cast<size_t>(capacity_ - rows_);
  bool sent = false;
  if (method_ != OUTPUT_SET_DIBITS_TO_DEVICE || target_)
    sent = SendThroughBitmap(info.info(), bits);
  else
    sent = SetDIBitsToDevice(dc_, x_, y_, width_, rows_, 0, 0, 0, rows_, bits, info.info(),
                             colorUse_) != 0;
  // The rows are gone either way; the next band goes below them.
  y_ += rows_;
  rows_ = 0;
  return sent;
}

bool ImageBandOutput::SendThroughBitmap(const BITMAPINFO* info, const uint8_t* bits) {
  HBITMAP bitmap = bandBitmap_;
  if (method_ == OUTPUT_SET_DIBITS_BLT) {
    // SetDIBits requires that the bitmap not be selected into a device context, which is why it is
    // selected only afterwards and deselected before returning.
    if (SetDIBits(dc_, bitmap, 0, rows_, bits, info, colorUse_) == 0) return false;
  } else {
    bitmap = CreateDIBitmap(dc_, &info->bmiHeader, CBM_INIT, bits, info, colorUse_);
    if (!bitmap) return false;
  }
  const HGDIOBJ previous = SelectObject(memoryDc_, bitmap);
  bool sent = previous != nullptr;
  if (sent && method_ == OUTPUT_SET_DIBITS_TO_DEVICE) {
    // Onto the target bitmap, through the second memory context.
    const HGDIOBJ previousTarget = SelectObject(targetDc_, target_);
    sent = previousTarget && BitBlt(targetDc_, x_, y_, width_, rows_, memoryDc_, 0, 0, SRCCOPY);
    if (previousTarget) SelectObject(targetDc_, previousTarget);
  } else if (sent) {
    sent = BitBlt(dc_, x_, y_, width_, rows_, memoryDc_, 0, 0, SRCCOPY);
  }
  // The bitmap must leave the memory context before it is deleted. The reusable band bitmap is
  // kept for the next band and freed by Release; one created for this band is deleted here.
  if (previous) SelectObject(memoryDc_, previous);
  if (bitmap != bandBitmap_) DeleteObject(bitmap);
  return sent;
}

// Reports only the last transfer; earlier failures were answered by Flush. A second call finds
// nothing running and returns false.
bool ImageBandOutput::End() {
  if (!running()) return false;
  const bool sent = SendBand();
  Release();
  return sent;
}

std::unique_ptr<ImageBandOutput> BeginImageBandOutput(HDC dc, HBITMAP target,
                                                      ImageOutputContext& context,
                                                      const ShortRect& rect, int16_t rowKind,
                                                      int32_t maxBandRows, int32_t ditherX,
                                                      int32_t ditherY, int16_t lookupMode,
                                                      RowTransform transform) {
  auto output = std::make_unique<ImageBandOutput>();
  if (!output->Begin(dc, target, context, rect, rowKind, maxBandRows, ditherX, ditherY, lookupMode,
                     transform))
    return nullptr;
  return output;
}

// Neither outcome reaches the caller, so failures in sending go unreported through this form.
void FlushImageBandOutput(ImageBandOutput& output, const uint8_t* row) {
  if (row)
    (void)output.Flush(row);
  else
    (void)output.End();
}

namespace {

// Rows rendered once and repeated down a dithered fill.
constexpr int32_t kRepeatedRows = 16;

}  // namespace

bool FillRectDithered(HDC dc, ImageOutputContext& context, const ShortRect& rect, int32_t ditherX,
                      int32_t ditherY, uint16_t redGreen, uint16_t blue, RowTransform transform) {
  if (GetImageOutputMethod() != OUTPUT_SET_DIBITS_TO_DEVICE || !context.rgbRenderer) return false;
  const int32_t width = int32_t{rect.right} - rect.left + 1;
  const int32_t height = int32_t{rect.bottom} - rect.top + 1;
  if (width <= 0 || height <= 0) return false;
  const auto pixels = static_cast<size_t>(width);
  const size_t rowBytes = DibRowBytes(width, context.bitmapInfo.header.biBitCount);

  std::vector<uint8_t> source(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) {
    // The low byte is red and the high byte green: 0x8040 gives red 0x40 and green 0x80.
    source[3 * i] = static_cast<uint8_t>(redGreen);
    source[3 * i + 1] = static_cast<uint8_t>(redGreen >> 8);
    source[3 * i + 2] = static_cast<uint8_t>(blue);
  }
  std::vector<uint8_t> transformed;
  const uint8_t* row = source.data();
  if (context.transformRows && transform) {
    transformed.resize(source.size());
    row = transform(row, transformed.data(), width, IMAGE_ROW_RGB);
  }
  std::vector<int16_t> errorRow;
  if (context.needsErrorRow) errorRow.assign((pixels + 1) * 3, 0);

  std::vector<uint8_t> band(rowBytes * kRepeatedRows, 0);
  // Rows are placed from the end of the band upwards in memory, as in Flush. The renderer sees
  // only the first 16 vertical dither positions, so row 16 of the rectangle repeats the pixels of
  // row 0.
  for (int32_t i = 0; i < kRepeatedRows; ++i)
    context.rgbRenderer(
        {.source = row,
         .count = width,
         .errorRow = errorRow.empty() ? nullptr : errorRow.data(),
         .destination = band.data() + rowBytes * static_cast<size_t>(kRepeatedRows - 1 - i),
         .ditherX = ditherX + rect.left,
         .ditherY = ditherY + rect.top + i,
         .dc = dc,
         .context = &context});

  OutputDibInfo info = context.bitmapInfo;
  info.header.biWidth = width;
  bool drawn = true;
  // A height of 40 is drawn as strips of 16, 16 and 8 rows; the last one starts 8 rows into the
  // band, where its top 8 rows lie.
  for (int32_t y = 0; y < height; y += kRepeatedRows) {
    // The top rows of the band when fewer are left.
    const int32_t rows = std::min(kRepeatedRows, height - y);
    info.header.biHeight = rows;
    const uint8_t* bits = band.data() + rowBytes * static_cast<size_t>(kRepeatedRows - rows);
    // The call stands before the test of `drawn`, so later strips are still attempted after one
    // fails, and the result is true only if all of them succeed.
    drawn = SetDIBitsToDevice(dc, rect.left, rect.top + y, width, rows, 0, 0, 0, rows, bits,
                              info.info(), ColorUseOf(context)) != 0 &&
            drawn;
  }
  return drawn;
}

}  // namespace crv
