/*
 * Resamples, fills, packs and converts single rows of pixels in five formats: one-bit, grey,
 * palette index, RGB and CMYK. Templates on the byte width, together with a few one-bit routines,
 * fill a table indexed by the image type; most row functions look up their entry there once,
 * answer 0 when there is none, and otherwise run it over the row. The two RGB conversions go to
 * the general row converter instead. The span functions sit on top: they clip to the image, fetch
 * the expanded row and let the resampler fit one length to the other.
 */
#include "image/store/pixel_ops.h"

#include <algorithm>
#include <cstring>

#include "image/store/row_convert.h"

namespace crv {
namespace {

// Offsets and lengths are in pixels and are scaled by `Bytes` here. `destination` and `mask` are
// indexed from 0, so their first element belongs to output pixel `start`, not to pixel 0.
template <int Bytes>
void Resample(const ResampleSpan& span, const uint8_t* mask) {
  if (span.end <= span.start || span.sourceLength <= 0) return;
  const uint8_t* base = span.source + span.sourceOffset * Bytes;
  const int64_t available = span.sourceLength - span.sourceOffset;
  if (available <= 0) return;
  // At a step of one, output pixel n is simply source pixel n, so one block move does the work,
  // and memmove allows the two rows to overlap. With 5 pixels available and a span of 3 to 10,
  // pixels 3 and 4 are moved and pixel 4 is then repeated five times.
  if (span.step == kFixedOne && !mask && span.start >= 0) {
    const int64_t first = std::min(span.start, available - 1);
    const int64_t count = std::min(span.end - span.start, available - first);
    std::memmove(span.destination, base + first * Bytes, static_cast<size_t>(count * Bytes));
    for (int64_t j = count; j < span.end - span.start; ++j)
      std::memcpy(span.destination + j * Bytes, base + (available - 1) * Bytes, Bytes);
    return;
  }
  for (int64_t j = 0; j < span.end - span.start; ++j) {
    // Masked-out pixels keep what the destination already held.
    if (mask && !mask[j]) continue;
    // Half a step is added to sample the middle of each output pixel: a step of 2.0 picks source
    // pixels 1, 3, 5, and a step of 0.5 picks 0, 0, 1, 1.
    const int64_t position = ((span.start + j) * span.step + span.step / 2) >> 16;
    // Positions before the row take its first available pixel, as those past it take the last.
    const int64_t index = std::clamp<int64_t>(position, 0, available - 1);
    std::memcpy(span.destination + j * Bytes, base + index * Bytes, Bytes);
  }
}

template <int Bytes>
void ResamplePlain(const ResampleSpan& span) {
  Resample<Bytes>(span, nullptr);
}
template <int Bytes>
void ResampleMasked(const ResampleSpan& span, const uint8_t* mask) {
  Resample<Bytes>(span, mask);
}

// The first byte lands in the lowest eight bits, so the bytes 1, 2, 3 become 0x030201 whatever the
// byte order of the machine.
template <int Bytes>
void Unpack(const uint8_t* row, PixelValue* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    PixelValue value = 0;
    for (int b = 0; b < Bytes; ++b) value |= PixelValue{row[i * Bytes + b]} << (8 * b);
    values[i] = value;
  }
}

// The inverse of Unpack; bits of the value above the pixel's width are dropped.
template <int Bytes>
void Pack(const PixelValue* values, uint8_t* row, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    for (int b = 0; b < Bytes; ++b) row[i * Bytes + b] = static_cast<uint8_t>(values[i] >> (8 * b));
}

template <int Bytes>
void Fill(PixelValue value, uint8_t* row, int32_t count) {
  uint8_t pixel[4];
  for (int b = 0; b < 4; ++b) pixel[b] = static_cast<uint8_t>(value >> (8 * b));
  // A negative count must become 0 before the cast, which would otherwise turn it into a huge
  // length. The loop below needs no such care.
  if (Bytes == 1) return (void)std::memset(row, pixel[0], static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) std::memcpy(row + i * Bytes, pixel, Bytes);
}

// The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1 and is shifted down by
// 5.
void UnpackMono(const uint8_t* row, PixelValue* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) values[i] = (row[i >> 3] >> (7 - (i & 7))) & 1;
}

void PackMono(const PixelValue* values, uint8_t* row, int32_t count) {
  // The row is cleared first because the loop only sets bits. Ten pixels clear two bytes, so the
  // six spare bits end as 0.
  std::memset(row, 0, static_cast<size_t>((std::max(count, 0) + 7) / 8));
  for (int32_t i = 0; i < count; ++i)
    if (values[i]) row[i >> 3] |= uint8_t(0x80 >> (i & 7));
}

// Works in whole bytes, so the spare bits after the last pixel take the fill as well: ten pixels
// write 16 bits.
void FillMono(PixelValue value, uint8_t* row, int32_t count) {
  std::memset(row, value ? 0xFF : 0x00, static_cast<size_t>((std::max(count, 0) + 7) / 8));
}

// Lightness of 128 and above becomes 1, which BitColor turns back into white.
PixelValue LightnessBit(const RasterImage&, const RgbBytes& c) { return RgbLightness(c) > 127; }
PixelValue LightnessValue(const RasterImage&, const RgbBytes& c) { return RgbLightness(c); }
PixelValue NearestIndex(const RasterImage& image, const RgbBytes& c) {
  return static_cast<PixelValue>(FindRasterPaletteIndex(image.palette.get(), c));
}
PixelValue RgbValue(const RasterImage&, const RgbBytes& c) {
  return PixelValue{c[0]} | PixelValue{c[1]} << 8 | PixelValue{c[2]} << 16;
}
// The black byte stays 0 and the colour is carried by the other three: 255, 0, 0 gives 0x00FFFF00.
PixelValue CmykValue(const RasterImage&, const RgbBytes& c) {
  return PixelValue(255 - c[0]) | PixelValue(255 - c[1]) << 8 | PixelValue(255 - c[2]) << 16;
}

RgbBytes BitColor(const RasterImage&, PixelValue v) {
  return v ? RgbBytes{255, 255, 255} : RgbBytes{0, 0, 0};
}
RgbBytes GreyColor(const RasterImage&, PixelValue v) {
  const auto level = static_cast<uint8_t>(v);
  return {level, level, level};
}
RgbBytes PaletteColor(const RasterImage& image, PixelValue v) {
  // The mask keeps the look-up inside the 256 entries; an image without a palette gives black.
  return image.palette ? image.palette->entries[v & 0xFF] : RgbBytes{};
}
RgbBytes RgbColor(const RasterImage&, PixelValue v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
}
RgbBytes CmykColor(const RasterImage&, PixelValue v) {
  const uint8_t cmyk[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                           static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return CmykToRgbForRows(cmyk);
}

// Colours fill rows through the type's value: one-bit rows take bytes because they are expanded.
template <PixelValue (*ToValue)(const RasterImage&, const RgbBytes&), int Bytes>
void FillColor(const RasterImage& image, const RgbBytes& color, uint8_t* row, int32_t count) {
  Fill<Bytes>(ToValue(image, color), row, count);
}

}  // namespace

// The order must follow the type codes, since OpsOf uses the type as the index. The one-bit entry
// mixes two layouts: resampling and colour fill work on rows of one byte a pixel, with the fill
// writing a full lightness level, while unpack, pack and the value fill work on packed bits.
const std::array<PixelOps, 5> ImagePixelOps = {{
    {ResamplePlain<1>, ResampleMasked<1>, LightnessBit, BitColor, FillColor<LightnessValue, 1>,
     UnpackMono, PackMono, FillMono},
    {ResamplePlain<1>, ResampleMasked<1>, LightnessValue, GreyColor, FillColor<LightnessValue, 1>,
     Unpack<1>, Pack<1>, Fill<1>},
    {ResamplePlain<1>, ResampleMasked<1>, NearestIndex, PaletteColor, FillColor<NearestIndex, 1>,
     Unpack<1>, Pack<1>, Fill<1>},
    {ResamplePlain<3>, ResampleMasked<3>, RgbValue, RgbColor, FillColor<RgbValue, 3>, Unpack<3>,
     Pack<3>, Fill<3>},
    {ResamplePlain<4>, ResampleMasked<4>, CmykValue, CmykColor, FillColor<CmykValue, 4>, Unpack<4>,
     Pack<4>, Fill<4>},
}};

namespace {

// The range test keeps the cast below from indexing outside the table.
const PixelOps* OpsOf(const RasterImage* image) {
  if (!image || image->type < RIT_MONO || image->type > RIT_CMYK) return nullptr;
  return &ImagePixelOps[static_cast<size_t>(image->type)];
}

}  // namespace

// The 1 says that the type was known, not that pixels were written: an empty span also answers 1.
int16_t ResampleRasterRow(const RasterImage* image, const ResampleSpan& span) {
  const PixelOps* ops = OpsOf(image);
  if (!ops) return 0;
  ops->resample(span);
  return 1;
}

int16_t ResampleRasterRowMasked(const RasterImage* image, const ResampleSpan& span,
                                const uint8_t* mask) {
  const PixelOps* ops = OpsOf(image);
  if (!ops || !mask) return 0;
  ops->resampleMasked(span, mask);
  return 1;
}

// The answer is the value itself, not a status, so 0 can equally mean black or entry 0. Without an
// entry for the image, `value` is left untouched.
PixelValue RasterColorToValue(const RasterImage* image, const RgbBytes& color, PixelValue& value) {
  const PixelOps* ops = OpsOf(image);
  if (!ops) return 0;
  value = ops->colorToValue(*image, color);
  return value;
}

int16_t RasterValueToColor(const RasterImage* image, PixelValue value, RgbBytes& color) {
  const PixelOps* ops = OpsOf(image);
  if (!ops) return 0;
  color = ops->valueToColor(*image, value);
  return 1;
}

int16_t FillRasterRowColor(const RasterImage* image, const RgbBytes& color, uint8_t* row,
                           int32_t count) {
  const PixelOps* ops = OpsOf(image);
  if (!ops || !row) return 0;
  ops->fillColor(*image, color, row, count);
  return 1;
}

int16_t UnpackRasterRow(const RasterImage* image, const uint8_t* row, PixelValue* values,
                        int32_t count) {
  const PixelOps* ops = OpsOf(image);
  if (!ops || !row) return 0;
  ops->unpack(row, values, count);
  return 1;
}

int16_t PackRasterRow(const RasterImage* image, const PixelValue* values, uint8_t* row,
                      int32_t count) {
  const PixelOps* ops = OpsOf(image);
  if (!ops || !row) return 0;
  ops->pack(values, row, count);
  return 1;
}

int16_t FillRasterRow(const RasterImage* image, PixelValue value, uint8_t* row, int32_t count) {
  const PixelOps* ops = OpsOf(image);
  if (!ops || !row) return 0;
  ops->fill(value, row, count);
  return 1;
}

// The image's palette describes the source here; in ConvertRgbToRasterRow it describes the
// destination.
int16_t ConvertRasterRowToRgb(const RasterImage* image, const uint8_t* source, uint8_t* destination,
                              int32_t count) {
  if (!image) return 0;
  ConvertRasterRow(source, image->type, image->palette.get(), 0, destination, RIT_RGB, nullptr,
                   count);
  return 1;
}

int16_t ConvertRgbToRasterRow(const RasterImage* image, const uint8_t* source, uint8_t* destination,
                              int32_t count) {
  if (!image) return 0;
  ConvertRasterRow(source, RIT_RGB, nullptr, 0, destination, image->type, image->palette.get(),
                   count);
  return 1;
}

namespace {

struct ClippedSpan {
  int32_t x = 0;
  int32_t count = 0;
};

// The part of x .. x + count - 1 inside the image; the other side keeps its full length.
std::optional<ClippedSpan> ClipSpan(const RasterImage& image, int32_t x, int32_t count) {
  // The end is computed in 64 bits so that x + count cannot overflow. With x = -3, count = 10 and
  // a width of 5, pixels 0 to 4 remain. A count of 0 or less leaves nothing.
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t last = std::min<int64_t>(int64_t{x} + count - 1, image.width - 1);
  if (last < first) return std::nullopt;
  return ClippedSpan{static_cast<int32_t>(first), static_cast<int32_t>(last - first + 1)};
}

// Source pixels for each output pixel. Equal lengths give exactly kFixedOne, which lets the
// resampler take its block move.
Fixed SpanStep(int32_t from, int32_t to) { return from == to ? kFixedOne : FixedDiv(from, to); }

}  // namespace

// The clipped part is stretched over the whole destination: if only 5 of 10 pixels lie inside and
// 20 are wanted, the step is 0.25.
int16_t ReadRasterSpan(RasterImage* image, int32_t x, int32_t row, int32_t count,
                       uint8_t* destination, int32_t destinationCount) {
  if (!image) return 0;
  const auto span = ClipSpan(*image, x, count);
  if (!span || row < 0 || row >= image->height || destinationCount <= 0) return 1;
  const uint8_t* pixels = GetRasterRowExpanded(image, span->x, row, false);
  if (!pixels) return 0;
  ResampleRasterRow(image, {.source = pixels,
                            .sourceLength = span->count,
                            .destination = destination,
                            .start = 0,
                            .end = destinationCount,
                            .step = SpanStep(span->count, destinationCount)});
  return 1;
}

int16_t WriteRasterSpan(RasterImage* image, int32_t x, int32_t row, int32_t count,
                        const uint8_t* source, int32_t sourceCount) {
  if (!image) return 0;
  const auto span = ClipSpan(*image, x, count);
  if (!span || row < 0 || row >= image->height || sourceCount <= 0) return 1;
  uint8_t* pixels = GetRasterRowExpanded(image, span->x, row, true);
  if (!pixels) return 0;
  // The step comes from the unclipped count, so a span running over the right edge is cut off
  // rather than squeezed. Ten source pixels meant for 20, of which 15 fit, keep a step of 0.5 and
  // end at source pixel 7.
  ResampleRasterRow(image, {.source = source,
                            .sourceLength = sourceCount,
                            .destination = pixels,
                            .start = 0,
                            .end = span->count,
                            .step = SpanStep(sourceCount, count)});
  return 1;
}

}  // namespace crv
