/*
 * Converts one row of grey, RGB, CMYK or index pixels into a row of 24, 8 or 4-bit DIB pixels. The
 * templates hold the methods, and a pixel type passed to them supplies a pixel's colour and grey;
 * the functions at the end bind the two and are what a context stores as its renderers. Ordered
 * methods depend on the pixel's position in the dither pattern alone. Diffusing ones carry state
 * in the job's error row and the shared sequence, so their rows must be rendered one after
 * another, from the top down.
 */
#include "image/output/row_renderers.h"

#include <algorithm>
#include <array>

#include "image/output/display_palettes.h"
#include "image/output/dither_tables.h"
#include "image/output/output_context.h"
#include "image/store/color_models.h"
#include "image/store/color_reduction.h"

namespace crv {
namespace {

// How each kind of source row gives a pixel's colour and its grey (the lightness of colours).
struct GreyPixels {
  static constexpr int kBytes = 1;
  static RgbBytes Color(const uint8_t* p) { return {p[0], p[0], p[0]}; }
  static uint8_t Grey(const uint8_t* p) { return p[0]; }
};

struct RgbPixels {
  static constexpr int kBytes = 3;
  static RgbBytes Color(const uint8_t* p) { return {p[0], p[1], p[2]}; }
  static uint8_t Grey(const uint8_t* p) { return RgbLightness(Color(p)); }
};

// Each channel is 255 - ink, less its black share v x K / 256.
struct CmykPixels {
  static constexpr int kBytes = 4;
  static RgbBytes Color(const uint8_t* p) {
    RgbBytes rgb;
    for (size_t i = 0; i < 3; ++i) {
      const int v = 255 - p[i];
      // Ink 55 with black 128 gives v = 200 and 200 - 100 = 100. Dividing by 256 leaves a trace at
      // full black: without ink, 255 - 254 = 1.
      rgb[i] = static_cast<uint8_t>(v - v * p[3] / 256);
    }
    return rgb;
  }
  static uint8_t Grey(const uint8_t* p) { return RgbLightness(Color(p)); }
};

template <class Pixels>
const uint8_t* PixelAt(const RowRenderJob& job, int32_t n) {
  // Widened before the multiplication, so that a long row cannot overflow 32 bits.
  return job.source + static_cast<size_t>(n) * Pixels::kBytes;
}

// Two 4-bit pixels a byte, the first in the high nibble; an odd last pixel leaves 0 beside it.
void PutNibble(uint8_t* row, int32_t n, uint8_t index) {
  // The even pixel writes the whole byte, so the row needs no clearing, but pixels must come from
  // left to right: an odd one written first would be lost.
  uint8_t& byte = row[n / 2];
  if (n % 2 == 0)
    byte = static_cast<uint8_t>(index << 4);
  else
    byte = static_cast<uint8_t>(byte | index);
}

// The VGA index of the full colours: none on is black, else 8 + red 1 + green 2 + blue 4.
constexpr uint8_t kVgaBlack = 0;
constexpr uint8_t kVgaWhite = 15;
constexpr uint8_t kVgaDarkGrey = 8;
constexpr uint8_t kVgaLightGrey = 7;
// Red and green on are 1 + 2 = 3, entry 11, yellow; all three on give 15, white.
uint8_t VgaIndex(unsigned channelsOn) {
  return channelsOn ? static_cast<uint8_t>(8 + channelsOn) : kVgaBlack;
}

template <class Pixels>
void Render24(const RowRenderJob& job) {
  uint8_t* out = job.destination;
  for (int32_t n = 0; n < job.count; ++n, out += 3) {
    const RgbBytes c = Pixels::Color(PixelAt<Pixels>(job, n));
    // DIB pixels of 24 bits are stored blue first.
    out[0] = c[2];
    out[1] = c[1];
    out[2] = c[0];
  }
}

// The eight table rows of the dither line, one for each column the row's pixels cycle through.
struct CubeColumns {
  // The pointers lead into the shared tables and are meant to last for one row.
  std::array<const uint8_t*, 8> cube;
  std::array<const uint8_t*, 8> grey;
};

CubeColumns ColumnsOf(const RowRenderJob& job) {
  // Fetched for each row, so a matrix change takes effect from the next row on.
  const DitherTables& tables = BuildDitherTables();
  const auto line = static_cast<size_t>(job.ditherY & 7);
  CubeColumns columns;
  for (int32_t i = 0; i < 8; ++i) {
    // Masking, unlike a remainder, also keeps a negative position in range: -1 becomes 7.
    const auto column = static_cast<size_t>((job.ditherX + i) & 7);
    columns.cube[static_cast<size_t>(i)] = tables.cube[line][column].data();
    columns.grey[static_cast<size_t>(i)] = tables.grey[line][column].data();
  }
  return columns;
}

template <class Pixels>
void RenderCube8(const RowRenderJob& job) {
  const CubeColumns columns = ColumnsOf(job);
  for (int32_t n = 0; n < job.count; ++n) {
    const auto i = static_cast<size_t>(n & 7);
    const RgbBytes c = Pixels::Color(PixelAt<Pixels>(job, n));
    // Neutral pixels use the 26 greys instead of the cube's 6. Grey 136 has its own entry, 223,
    // where the cube would have to mix 128 and 160.
    if (c[0] == c[1] && c[1] == c[2]) {
      job.destination[n] = columns.grey[i][c[0]];
    } else {
      const uint8_t* cube = columns.cube[i];
      // The tables give levels 0 to 5, so (255, 64, 0) under the Bayer matrix is 36 x 5 + 6 x 1 +
      // 0 = entry 186.
      job.destination[n] = static_cast<uint8_t>(36 * cube[c[0]] + 6 * cube[c[1]] + cube[c[2]]);
    }
  }
}

// The threshold of pixel n in the 16 x 16 table.
const uint8_t* ThresholdRow(const RowRenderJob& job) {
  return ThresholdMatrix16()[static_cast<size_t>(job.ditherY & 15)].data();
}
// Adding ditherX keeps the pattern in step when a row starts at another column.
uint8_t ThresholdAt(const uint8_t* row, const RowRenderJob& job, int32_t n) {
  return row[(job.ditherX + n) & 15];
}

// The grey-and-cube palette: each channel to the nearest of 0, 64, 128, 192, 255, moved one
// level by the residual against the threshold.
uint8_t GreyCubeLevel(uint8_t v, int s) {
  static constexpr std::array<int, 5> kLevels = {0, 64, 128, 192, 255};
  // The breaks lie midway between the levels, so the residual runs from -32 to 31.
  int level = v < 32 ? 0 : v < 96 ? 1 : v < 160 ? 2 : v < 224 ? 3 : 4;
  const int e = v - kLevels[static_cast<size_t>(level)];
  // With s from 0 to 63, value 80 is level 1 with residual 16 and rises for s below 16, a quarter
  // of the cases, as it lies a quarter of the way to 128. Value 50 has residual -14 and falls to
  // level 0 for s above 50.
  if (e > s)
    ++level;
  else if (e < s - 64)
    --level;
  return static_cast<uint8_t>(std::clamp(level, 0, 4));
}

template <class Pixels>
void RenderGreyCube(const RowRenderJob& job) {
  const uint8_t* thresholds = ThresholdRow(job);
  for (int32_t n = 0; n < job.count; ++n) {
    // Brings the threshold to 0 to 63, the scale of the 64 steps between levels.
    const int s = ThresholdAt(thresholds, job, n) / 4;
    const RgbBytes c = Pixels::Color(PixelAt<Pixels>(job, n));
    // The result is an entry from 55 to 179 and makes sense only with the grey-and-cube palette.
    job.destination[n] = static_cast<uint8_t>(kGreyCubeFirst + 25 * GreyCubeLevel(c[0], s) +
                                              5 * GreyCubeLevel(c[1], s) + GreyCubeLevel(c[2], s));
  }
}

template <class Pixels>
void Render4(const RowRenderJob& job) {
  const uint8_t* thresholds = ThresholdRow(job);
  for (int32_t n = 0; n < job.count; ++n) {
    const uint8_t t = ThresholdAt(thresholds, job, n);
    const RgbBytes c = Pixels::Color(PixelAt<Pixels>(job, n));
    // The default thresholds run from 1 to 255, so a channel of 0 stays off and one of 255 is
    // always on.
    const unsigned on = (c[0] >= t ? 1u : 0u) | (c[1] >= t ? 2u : 0u) | (c[2] >= t ? 4u : 0u);
    PutNibble(job.destination, n, VgaIndex(on));
  }
}

// The dark and light greys of a 16-colour device: 128 and 192, or what a device without a
// palette really shows for them.
struct DeviceGreys {
  int dark = 128;
  int light = 192;
  // Greys that the device shows alike, or as plain black or white, add no shade between the two;
  // FourGreys then falls back to black and white.
  bool usable() const {
    return dark != light && dark != 0 && dark != 255 && light != 0 && light != 255;
  }
};

int ShownGrey(HDC dc, uint8_t v) {
  const COLORREF shown = GetNearestColor(dc, RGB(v, v, v));
  // If GDI cannot answer, the grey is taken to be shown as asked.
  if (shown == CLR_INVALID) return v;
  return (GetRValue(shown) + GetGValue(shown) + GetBValue(shown)) / 3;
}

DeviceGreys GreysOf(HDC dc) {
  DeviceGreys greys;
  // Without a device context, or on a palette device, the nominal 128 and 192 stand.
  if (dc && !(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
    greys.light = ShownGrey(dc, 192);
    greys.dark = ShownGrey(dc, 128);
  }
  return greys;
}

// Dithers v between its neighbours among black, dark, light and white, taking the brightest range
// first so that each test needs just a lower bound. With greys 128 and 192, v = 100 falls in the
// range from 64. At t = 100 the dark limit is 128 x 100 / 256 = 50, which gives dark grey; at t =
// 240 it is 120, which gives black.
uint8_t FourGreys(int v, int t, const DeviceGreys& greys) {
  const int f = greys.dark;
  const int g = greys.light;
  if (!greys.usable()) return v >= t ? kVgaWhite : kVgaBlack;
  // With light grey 192 this range starts at 223. Value 230 is white at t = 100, where the limit
  // is 217, and light grey at t = 200, where it is 242.
  if (v >= (g + 255) / 2) return v < g + t * (256 - g) / 256 ? kVgaLightGrey : kVgaWhite;
  if (v >= (f + g) / 2) {
    if (v > g + t * (256 - f) / 256) return kVgaWhite;
    return v > f + t * (g - f) / 256 ? kVgaLightGrey : kVgaDarkGrey;
  }
  if (v >= f / 2) {
    if (v > f + t * (g - f) / 256) return kVgaLightGrey;
    return v >= f * t / 256 ? kVgaDarkGrey : kVgaBlack;
  }
  return v > f * t / 256 ? kVgaDarkGrey : kVgaBlack;
}

// Error rows hold 16 bits, so a remainder beyond that is clamped rather than wrapped.
int16_t ErrorValue(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Error diffusion of `Channels` values a pixel: a channel is on from 128, and the sequence sends
// each pixel's remainders either right, to the next pixel, or down, to the pixel below.
template <size_t Channels, class Values, class Output>
void Diffuse(const RowRenderJob& job, Values values, Output output) {
  // Starts at zero for each row; a remainder sent right from the last pixel is dropped.
  std::array<int, Channels> carry{};
  for (int32_t n = 0; n < job.count; ++n) {
    const std::array<uint8_t, Channels> source = values(n);
    // On entry this holds what the row above left for the pixel, and on exit what goes to the row
    // below. The error row needs Channels values for each pixel, and should be zero before the
    // first row.
    int16_t* error = job.errorRow + static_cast<size_t>(n) * Channels;
    std::array<int, Channels> rest;
    unsigned on = 0;
    for (size_t ch = 0; ch < Channels; ++ch) {
      rest[ch] = source[ch] + carry[ch] + error[ch];
      // A value of 200 turns the channel on and leaves 200 - 255 = -55, which darkens the pixel
      // that receives it.
      if (rest[ch] >= 128) {
        on |= 1u << ch;
        rest[ch] -= 255;
      }
    }
    // One step a pixel, so its channels all go the same way. The sequence is shared, so the
    // pattern depends on every pixel diffused before.
    const bool across = StepDiffusionSequence();
    for (size_t ch = 0; ch < Channels; ++ch) {
      carry[ch] = across ? rest[ch] : 0;
      // Clearing the slot when the remainder goes right keeps the error from above, already
      // counted in, from being used again below.
      error[ch] = across ? 0 : ErrorValue(rest[ch]);
    }
    output(n, on);
  }
}

template <class Pixels>
void RenderColorDiffused(const RowRenderJob& job) {
  // Takes three error values a pixel, where the black-and-white form takes one; an error row
  // cannot pass from one form to the other.
  Diffuse<3>(
      job, [&](int32_t n) { return Pixels::Color(PixelAt<Pixels>(job, n)); },
      [&](int32_t n, unsigned on) { PutNibble(job.destination, n, VgaIndex(on)); });
}

template <class Pixels>
void RenderMonoDiffused(const RowRenderJob& job) {
  Diffuse<1>(
      job, [&](int32_t n) { return std::array<uint8_t, 1>{Pixels::Grey(PixelAt<Pixels>(job, n))}; },
      [&](int32_t n, unsigned on) { PutNibble(job.destination, n, on ? kVgaWhite : kVgaBlack); });
}

template <class Pixels>
void RenderMono(const RowRenderJob& job) {
  const auto& row = kClusteredMatrix[static_cast<size_t>(job.ditherY & 7)];
  for (int32_t n = 0; n < job.count; ++n) {
    // The comparison below is strict, so a grey of 0 is black at every position.
    const uint8_t c = row[static_cast<size_t>((job.ditherX + n) & 7)];
    PutNibble(job.destination, n,
              c < Pixels::Grey(PixelAt<Pixels>(job, n)) ? kVgaWhite : kVgaBlack);
  }
}

}  // namespace

void RenderRgbRow24(const RowRenderJob& job) { Render24<RgbPixels>(job); }
void RenderGreyRow24(const RowRenderJob& job) { Render24<GreyPixels>(job); }
void RenderCmykRow24(const RowRenderJob& job) { Render24<CmykPixels>(job); }

void RenderRgbRow8(const RowRenderJob& job) { RenderCube8<RgbPixels>(job); }
void RenderCmykRow8(const RowRenderJob& job) { RenderCube8<CmykPixels>(job); }
void RenderGreyRow8(const RowRenderJob& job) {
  // Source bytes are greys already, so they go straight to the grey tables without the test for
  // equal channels.
  const CubeColumns columns = ColumnsOf(job);
  for (int32_t n = 0; n < job.count; ++n)
    job.destination[n] = columns.grey[static_cast<size_t>(n & 7)][job.source[n]];
}

void RenderIndexRow8(const RowRenderJob& job) {
  for (int32_t n = 0; n < job.count; ++n)
    job.destination[n] = job.context ? job.context->indexMap[job.source[n]] : 0;
}

void RenderRgbRowReduced(const RowRenderJob& job) {
  // The pixel size is all that distinguishes this call from the CMYK one.
  ReduceRow(job.ditherX, job.ditherY, job.count, job.source, job.destination, RgbPixels::kBytes);
}
void RenderCmykRowReduced(const RowRenderJob& job) {
  ReduceRow(job.ditherX, job.ditherY, job.count, job.source, job.destination, CmykPixels::kBytes);
}

void RenderRgbRowGreyCube(const RowRenderJob& job) { RenderGreyCube<RgbPixels>(job); }
void RenderCmykRowGreyCube(const RowRenderJob& job) { RenderGreyCube<CmykPixels>(job); }

void RenderRgbRow4(const RowRenderJob& job) { Render4<RgbPixels>(job); }
void RenderCmykRow4(const RowRenderJob& job) { Render4<CmykPixels>(job); }
void RenderGreyRow4(const RowRenderJob& job) {
  // Asked afresh for every row: the device's colours may change between rows.
  const DeviceGreys greys = GreysOf(job.dc);
  // Unlike the grey shades, the threshold line depends on the row's position and not on the
  // device.
  const uint8_t* thresholds = ThresholdRow(job);
  for (int32_t n = 0; n < job.count; ++n)
    PutNibble(job.destination, n, FourGreys(job.source[n], ThresholdAt(thresholds, job, n), greys));
}

void RenderRgbRow4Diffused(const RowRenderJob& job) { RenderColorDiffused<RgbPixels>(job); }
void RenderCmykRow4Diffused(const RowRenderJob& job) { RenderColorDiffused<CmykPixels>(job); }

void RenderGreyRowMonoDiffused(const RowRenderJob& job) { RenderMonoDiffused<GreyPixels>(job); }
void RenderRgbRowMonoDiffused(const RowRenderJob& job) { RenderMonoDiffused<RgbPixels>(job); }
void RenderCmykRowMonoDiffused(const RowRenderJob& job) { RenderMonoDiffused<CmykPixels>(job); }

void RenderGreyRowMono(const RowRenderJob& job) { RenderMono<GreyPixels>(job); }
void RenderRgbRowMono(const RowRenderJob& job) { RenderMono<RgbPixels>(job); }
void RenderCmykRowMono(const RowRenderJob& job) { RenderMono<CmykPixels>(job); }

}  // namespace crv
