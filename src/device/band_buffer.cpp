#include "device/band_buffer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "device/output_device.h"
#include "device/screen_state.h"
#include "image/cached_image.h"
#include "image/output/band_output.h"
#include "image/store/raster_image.h"

namespace crv {
namespace {

// Destination rows between two abort tests.
constexpr int64_t kRowsPerAbortTest = 20;
// Rows gathered before a band goes to the device context.
constexpr int32_t kBandedRows = 10;
constexpr int64_t kOne = int64_t{1} << 16;

// Moves the source edges in proportion to what the clip cuts from the destination's.
void CutSource(int32_t dstLow, int32_t dstHigh, int32_t clipLow, int32_t clipHigh, int32_t& srcLow,
               int32_t& srcHigh) {
  const long double dstSize = static_cast<long double>(dstHigh) - dstLow;
  const long double srcSize = static_cast<long double>(srcHigh) - srcLow;
  if (dstSize <= 0) return;
  // A cut lies within the destination, which may span the whole 32-bit range.
  const auto move = [&](int64_t cut) {
    return static_cast<int64_t>(static_cast<long double>(cut) / dstSize * srcSize);
  };
  const int64_t low = clipLow > dstLow ? srcLow + move(int64_t{clipLow} - dstLow) : srcLow;
  const int64_t high = clipHigh < dstHigh ? srcHigh - move(int64_t{dstHigh} - clipHigh) : srcHigh;
  srcLow = static_cast<int32_t>(std::clamp<int64_t>(low, INT32_MIN, INT32_MAX));
  srcHigh = static_cast<int32_t>(std::clamp<int64_t>(high, INT32_MIN, INT32_MAX));
}

bool IsDisplay(HDC dc) { return GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY; }
bool IsMetafile(HDC dc) { return GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE; }

// The output context selects its palette on 16-colour devices, on 256-colour ones while the
// sweeping palette (whose first entries are the cube's) is not what the context holds, and on
// devices that are not displays.
bool SelectsPalette(HDC dc) {
  const int colors = GetDeviceCaps(dc, NUMCOLORS);
  const bool sweeping = Screen().sweepingPalette != nullptr;
  const bool paletteDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
  return colors == 16 || (colors == 256 && sweeping) || (paletteDevice && !sweeping) ||
         !IsDisplay(dc);
}

// Memory contexts of the display, and with UseAlternateBlt every context that is not a display,
// take their bands as DIB bitmaps; but a metafile can hold no bitmap and records the DIB itself.
bool NeedsAlternateBlt(HDC dc) {
  if (IsDisplay(dc)) return GetObjectType(reinterpret_cast<HGDIOBJ>(dc)) == OBJ_MEMDC;
  return Settings().useAlternateBlt != 0 && !IsMetafile(dc);
}

// The 16-bit space that a metafile's records can address: a metafile context has no clip box.
constexpr LongRect kMetafileRecordSpace{-32768, -32768, 32767, 32767};

// What the device context shows, inclusive, within the host's device clip when there is a host.
// The destination rows and columns are resampled and sent only there, so that a picture stretched
// far beyond the device costs what the device shows and no more. Nothing when none of it shows.
std::optional<LongRect> DeviceClip(HDC dc, const DeviceHost* host) {
  LongRect shown = kMetafileRecordSpace;
  if (!IsMetafile(dc)) {
    RECT box{};
    if (GetClipBox(dc, &box) == ERROR) return std::nullopt;
    shown = {box.left, box.top, box.right - 1, box.bottom - 1};
  }
  if (!host) return shown;
  LongRect visible;
  if (!IntersectLongRect(host->GetDeviceClipRect(), shown, visible)) return std::nullopt;
  return visible;
}

int16_t ToShort(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Where the rows of one source row come from, once converted: palette rows become RGB, one-bit
// rows a byte a pixel, the other types as stored.
class SourceRows {
 public:
  explicit SourceRows(CCachedImage& image) : image_(image) {
    switch (image.rasterType()) {
      case RIT_PALETTE: kind_ = IMAGE_ROW_RGB; break;
      case RIT_MONO: kind_ = IMAGE_ROW_GREY; break;
      default:
        kind_ = static_cast<int16_t>(std::max<int32_t>(1, GetRasterBytesPerPixel(image.raster())));
    }
    if (image.rasterType() == RIT_PALETTE)
      converted_.assign(static_cast<size_t>(image.width()) * 3, 0);
  }
  int16_t kind() const { return kind_; }
  // The row's pixels, or null when it cannot be had.
  const uint8_t* Row(int32_t row) {
    switch (image_.rasterType()) {
      case RIT_PALETTE:
        image_.ConvertRow(row, converted_.data(), RIT_RGB, image_.width());
        return converted_.data();
      case RIT_MONO: return image_.GetRowExpanded(0, row, false);
      default: return image_.GetRow(0, row, false);
    }
  }

 private:
  CCachedImage& image_;
  int16_t kind_ = IMAGE_ROW_GREY;
  std::vector<uint8_t> converted_;
};

// The byte offset of each destination column's source pixel, and whether they are simply the
// source pixels in order.
struct Columns {
  std::vector<size_t> offsets;
  bool straight = true;
};

Columns ColumnsOf(int64_t dstWidth, int64_t stepX, int32_t srcLeft, int32_t imageWidth,
                  size_t bytes) {
  Columns columns;
  columns.offsets.resize(static_cast<size_t>(dstWidth));
  int64_t acc = stepX / 2;
  for (size_t x = 0; x < columns.offsets.size(); ++x, acc += stepX) {
    const int64_t column = std::clamp<int64_t>(srcLeft + (acc >> 16), 0, imageWidth - 1);
    columns.offsets[x] = bytes * static_cast<size_t>(column);
    columns.straight = columns.straight && columns.offsets[x] == columns.offsets[0] + bytes * x;
  }
  return columns;
}

void ResampleRow(const uint8_t* source, const Columns& columns, size_t bytes, uint8_t* out) {
  if (columns.straight) {
    std::memcpy(out, source + columns.offsets[0], columns.offsets.size() * bytes);
    return;
  }
  for (const size_t offset : columns.offsets) {
    std::memcpy(out, source + offset, bytes);
    out += bytes;
  }
}

}  // namespace

bool CBandBuffer::Init(HDC dc) {
  Free();
  if (!dc) return false;
  block1.assign(kImageBandBytes, 0);
  block2.assign(kImageBandBytes, 0);
  // A metafile has no depth of its own: it records the picture's colours whole.
  const int16_t mode = IsMetafile(dc) || (!IsDisplay(dc) && Settings().useGDIForBLTPrinting)
                           ? kOutput24
                           : kOutputBands;
  context = CreateImageOutputContext(dc, mode, block1, true, false, SelectsPalette(dc));
  if (!context) {
    Free();
    return false;
  }
  ready = true;
  return true;
}

int16_t DrawImageBanded(CCachedImage& image, const LongRect& destination, const LongRect& source,
                        HDC dc, DeviceHost* host, CBandBuffer& band) {
  const std::optional<LongRect> clip = DeviceClip(dc, host);
  if (!clip || destination.right < clip->left || destination.left > clip->right ||
      destination.bottom < clip->top || destination.top > clip->bottom)
    return 1;
  const LongRect dst{std::max(destination.left, clip->left), std::max(destination.top, clip->top),
                     std::min(destination.right, clip->right),
                     std::min(destination.bottom, clip->bottom)};
  LongRect src = source;
  CutSource(destination.left, destination.right, dst.left, dst.right, src.left, src.right);
  CutSource(destination.top, destination.bottom, dst.top, dst.bottom, src.top, src.bottom);
  if (dst.right < dst.left || dst.bottom < dst.top || src.right < src.left || src.bottom < src.top)
    return 1;
  if (!image.raster() || image.width() <= 0 || image.height() <= 0) return 0;
  if (!band.ready && !band.Init(dc)) return 0;

  const int16_t method =
      NeedsAlternateBlt(dc) ? SetImageOutputMethod(OUTPUT_DIB_BITMAP_BLT) : GetImageOutputMethod();
  const ScopeExit restoreMethod([&] { SetImageOutputMethod(method); });

  // The steps come from the source rectangle as given; only the reads are kept in the image.
  const int64_t dstWidth = int64_t{dst.right} - dst.left + 1;
  const int64_t dstHeight = int64_t{dst.bottom} - dst.top + 1;
  const int64_t stepX = (int64_t{src.right} - src.left + 1) * kOne / dstWidth;
  const int64_t stepY = (int64_t{src.bottom} - src.top + 1) * kOne / dstHeight;
  SourceRows rows(image);
  const auto bytes = static_cast<size_t>(rows.kind());
  const Columns columns = ColumnsOf(dstWidth, stepX, src.left, image.width(), bytes);
  const size_t rowBytes = bytes * static_cast<size_t>(dstWidth);
  if (band.block2.size() < rowBytes) band.block2.resize(rowBytes);

  ImageBandOutput output;
  if (!output.Begin(dc, nullptr, *band.context,
                    {ToShort(dst.left), ToShort(dst.top), ToShort(dst.right), ToShort(dst.bottom)},
                    rows.kind(), kBandedRows, 0, 0, kGammaLookup, nullptr))
    return 0;
  int64_t accY = stepY / 2;
  int64_t fetched = -1;
  for (int64_t y = 0; y < dstHeight; ++y, accY += stepY) {
    const int64_t row = std::clamp<int64_t>(src.top + (accY >> 16), 0, image.height() - 1);
    if (row != fetched) {
      const uint8_t* pixels = rows.Row(static_cast<int32_t>(row));
      if (!pixels) return 0;
      ResampleRow(pixels, columns, bytes, band.block2.data());
      fetched = row;
    }
    (void)output.Flush(band.block2.data());
    if ((y + 1) % kRowsPerAbortTest == 0 && host && !host->ContinueDrawing()) return 0;
  }
  return output.End() ? 1 : 0;
}

int16_t DrawBanded(CCachedImage& image, const LongRect& destination, HDC dc, DeviceHost* host,
                   CBandBuffer& band) {
  const LongRect source{0, 0, destination.right - destination.left,
                        destination.bottom - destination.top};
  return DrawImageBanded(image, destination, source, dc, host, band);
}

}  // namespace crv
