#include "device/band_buffer.h"

#include <algorithm>
#include <optional>
#include <span>

#include "device/output_device.h"
#include "image/cached_image.h"
#include "image/store/raster_image.h"

namespace crv {
namespace {

// Rows gathered before a transfer, as the fixed block once held them.
constexpr size_t kBandBytes = 65536;
// Destination rows between two abort tests.
constexpr int64_t kRowsPerAbortTest = 20;
constexpr int64_t kOne = int64_t{1} << 16;

size_t Stride24(int64_t width) { return static_cast<size_t>((width * 24 + 31) / 32 * 4); }

// Moves the source edges in proportion to what the clip cuts from the destination's.
void CutSource(int32_t dstLow, int32_t dstHigh, int32_t clipLow, int32_t clipHigh, int32_t& srcLow,
               int32_t& srcHigh) {
  const long double dstSize = static_cast<long double>(dstHigh) - dstLow;
  const long double srcSize = static_cast<long double>(srcHigh) - srcLow;
  if (dstSize <= 0) return;
  const auto move = [&](int32_t cut) {
    return static_cast<int64_t>(static_cast<long double>(cut) / dstSize * srcSize);
  };
  const int64_t low = clipLow > dstLow ? srcLow + move(clipLow - dstLow) : srcLow;
  const int64_t high = clipHigh < dstHigh ? srcHigh - move(dstHigh - clipHigh) : srcHigh;
  srcLow = static_cast<int32_t>(std::clamp<int64_t>(low, INT32_MIN, INT32_MAX));
  srcHigh = static_cast<int32_t>(std::clamp<int64_t>(high, INT32_MIN, INT32_MAX));
}

BITMAPINFO BandHeader(int32_t width, int32_t rows) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

bool CBandBuffer::Init(HDC dc) {
  Free();
  ready = dc != nullptr;
  return ready;
}

namespace {

// The device clip the destination is cut to: the host's, or without one the context's own.
std::optional<LongRect> DeviceClip(HDC dc, const DeviceHost* host) {
  if (host) return host->GetDeviceClipRect();
  RECT box{};
  if (GetClipBox(dc, &box) == ERROR) return std::nullopt;
  return LongRect{box.left, box.top, box.right - 1, box.bottom - 1};
}

// One destination row in 24-bit DIB order, resampled from the converted source row.
void ResampleRow(std::span<const uint8_t> rgb, std::span<const size_t> columns, uint8_t* out) {
  for (size_t x = 0; x < columns.size(); ++x) {
    const uint8_t* pixel = rgb.data() + columns[x];
    out[3 * x] = pixel[2];
    out[3 * x + 1] = pixel[1];
    out[3 * x + 2] = pixel[0];
  }
}

}  // namespace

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

  // The steps come from the source rectangle as given; only the reads are kept in the image.
  const int64_t dstWidth = int64_t{dst.right} - dst.left + 1;
  const int64_t dstHeight = int64_t{dst.bottom} - dst.top + 1;
  const int64_t stepX = (int64_t{src.right} - src.left + 1) * kOne / dstWidth;
  const int64_t stepY = (int64_t{src.bottom} - src.top + 1) * kOne / dstHeight;
  const size_t stride = Stride24(dstWidth);
  const int64_t held =
      std::min(dstHeight, std::max<int64_t>(1, static_cast<int64_t>(kBandBytes / stride)));
  band.block1.assign(stride * static_cast<size_t>(held), 0);
  band.block2.assign(3 * static_cast<size_t>(image.width()), 0);
  std::vector<uint8_t> resampled(stride);

  std::vector<size_t> columns(static_cast<size_t>(dstWidth));
  int64_t accX = stepX / 2;
  for (size_t x = 0; x < columns.size(); ++x, accX += stepX)
    columns[x] =
        3 * static_cast<size_t>(std::clamp<int64_t>(src.left + (accX >> 16), 0, image.width() - 1));

  int64_t accY = stepY / 2;
  int64_t fetched = -1;
  int64_t bandTop = dst.top;
  for (int64_t y = 0; y < dstHeight; ++y, accY += stepY) {
    const int64_t row = std::clamp<int64_t>(src.top + (accY >> 16), 0, image.height() - 1);
    if (row != fetched) {
      image.ConvertRow(static_cast<int32_t>(row), band.block2.data(), RIT_RGB, image.width());
      ResampleRow(band.block2, columns, resampled.data());
      fetched = row;
    }
    // Bands are bottom-up: the band's first row is its last in memory.
    const int64_t inBand = int64_t{dst.top} + y - bandTop;
    std::copy(resampled.begin(), resampled.end(),
              band.block1.begin() +
                  static_cast<ptrdiff_t>(stride * static_cast<size_t>(held - 1 - inBand)));
    if (inBand + 1 == held || y + 1 == dstHeight) {
      const int64_t rows = inBand + 1;
      const BITMAPINFO info =
          BandHeader(static_cast<int32_t>(dstWidth), static_cast<int32_t>(rows));
      const uint8_t* bits = band.block1.data() + stride * static_cast<size_t>(held - rows);
      if (SetDIBitsToDevice(dc, dst.left, static_cast<int>(bandTop), static_cast<int>(dstWidth),
                            static_cast<int>(rows), 0, 0, 0, static_cast<int>(rows), bits, &info,
                            DIB_RGB_COLORS) == 0)
        return 0;
      bandTop += rows;
    }
    if ((y + 1) % kRowsPerAbortTest == 0 && host && !host->ContinueDrawing()) return 0;
  }
  return 1;
}

int16_t DrawBanded(CCachedImage& image, const LongRect& destination, HDC dc, DeviceHost* host,
                   CBandBuffer& band) {
  const LongRect source{0, 0, destination.right - destination.left,
                        destination.bottom - destination.top};
  return DrawImageBanded(image, destination, source, dc, host, band);
}

}  // namespace crv
