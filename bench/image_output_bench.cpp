// Image rows on their way to a device context: the row renderers against plain loops over the
// same bytes, and banded output against sending the whole picture in one call.
#include <cstring>
#include <vector>

#include "comparison.h"
#include "crvrendr/gdi.h"
#include "image/output/band_output.h"
#include "image/output/output_context.h"

namespace crv {
namespace {

constexpr int32_t kSize = 2000;
constexpr size_t kRowBytes = size_t{kSize} * 3;

// One row serves for every line of the picture, so the loops work on the same few kilobytes
// throughout and measure the conversion, not the reading of a large image.
std::vector<uint8_t> Rgb() {
  std::vector<uint8_t> row(kRowBytes);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7);
  return row;
}

// An iteration is 2000 rows, a whole picture. The row number is passed as the dither position and
// is all that changes from one call to the next.
void RenderRows24(benchmark::State& state) {
  const auto source = Rgb();
  std::vector<uint8_t> out(kRowBytes);
  for (auto _ : state)
    for (int32_t y = 0; y < kSize; ++y) {
      RenderRgbRow24(
          {.source = source.data(), .count = kSize, .destination = out.data(), .ditherY = y});
      benchmark::DoNotOptimize(out.data());
    }
}

// Exchanges the first and third byte of each pixel: 10, 20, 30 becomes 30, 20, 10.
void SwapRows(benchmark::State& state) {
  const auto source = Rgb();
  std::vector<uint8_t> out(kRowBytes);
  for (auto _ : state)
    for (int32_t y = 0; y < kSize; ++y) {
      for (size_t x = 0; x < kRowBytes; x += 3) {
        out[x] = source[x + 2];
        out[x + 1] = source[x + 1];
        out[x + 2] = source[x];
      }
      benchmark::DoNotOptimize(out.data());
    }
}

// Writes one byte per pixel, so the output row has kSize bytes where the source has three times as
// many.
void RenderRows8(benchmark::State& state) {
  const auto source = Rgb();
  std::vector<uint8_t> out(kSize);
  for (auto _ : state)
    for (int32_t y = 0; y < kSize; ++y) {
      RenderRgbRow8(
          {.source = source.data(), .count = kSize, .destination = out.data(), .ditherY = y});
      benchmark::DoNotOptimize(out.data());
    }
}

// The nearest of six levels a channel, undithered.
void CubeRows(benchmark::State& state) {
  const auto source = Rgb();
  std::vector<uint8_t> out(kSize);
  for (auto _ : state)
    for (int32_t y = 0; y < kSize; ++y) {
      // Dividing by 43 takes 0 to 255 down to the levels 0 to 5, and the three levels form an
      // index from 0 to 215. A pixel of 100, 200, 50 has levels 2, 4 and 1 and the index 72 + 24 +
      // 1 = 97.
      for (size_t x = 0; x < size_t{kSize}; ++x)
        out[x] = static_cast<uint8_t>(36 * (source[3 * x] / 43) + 6 * (source[3 * x + 1] / 43) +
                                      source[3 * x + 2] / 43);
      benchmark::DoNotOptimize(out.data());
    }
}

// `pixels` has to be declared before `dc`: members are initialized in that order, and the device
// context is created over the buffer. On destruction the context is deleted first, while the
// buffer still exists.
struct Surface {
  Surface()
      : pixels(size_t{kSize} * kSize),
        dc(CreateSurfaceDC(pixels.data(), kSize, kSize, kSize * 4)) {}
  ~Surface() { DeleteDC(dc); }
  std::vector<uint32_t> pixels;
  HDC dc;
};

// The surface, the band block and the output context are set up once, outside the timing. Each
// iteration then passes a full picture through a new output object, one Flush for each of its 2000
// rows.
void BandedOutput(benchmark::State& state) {
  Surface surface;
  std::vector<uint8_t> block(kImageBandBytes);
  auto context = CreateImageOutputContext(surface.dc, kOutputBands, block, true, false, false);
  if (!context) return state.SkipWithError("context");
  const auto row = Rgb();
  for (auto _ : state) {
    ImageBandOutput output;
    if (!output.Begin(surface.dc, nullptr, *context, {0, 0, kSize - 1, kSize - 1}, IMAGE_ROW_RGB, 0,
                      0, 0, kGammaLookup, nullptr))
      return state.SkipWithError("begin");
    for (int32_t y = 0; y < kSize; ++y) (void)output.Flush(row.data());
    (void)output.End();
  }
}

// All 12,000,000 bytes are assembled before the timing starts, so the loop holds nothing but the
// single call. Rows of 6000 bytes meet the 4-byte alignment of a DIB without padding.
void WholeDib(benchmark::State& state) {
  Surface surface;
  const auto row = Rgb();
  std::vector<uint8_t> bits;
  for (int32_t y = 0; y < kSize; ++y) bits.insert(bits.end(), row.begin(), row.end());
  BITMAPINFO info{};
  // A positive height means the rows are stored bottom up, which makes no difference here because
  // they are all the same.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, kSize, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  for (auto _ : state)
    benchmark::DoNotOptimize(SetDIBitsToDevice(surface.dc, 0, 0, kSize, kSize, 0, 0, 0, kSize,
                                               bits.data(), &info, DIB_RGB_COLORS));
}

const Comparison k24("Display rows to 24 bits, 2000 x 2000 RGB : a byte swap loop", RenderRows24,
                     SwapRows, 1.5);
const Comparison k8("Display rows dithered to the cube, 2000 x 2000 : an undithered cube loop",
                    RenderRows8, CubeRows, 2);
// Measures what sending the picture row by row costs over one large call: at most twice the time
// is accepted.
const Comparison kBands("Banded output, 2000 x 2000 RGB rows : one SetDIBitsToDevice", BandedOutput,
                        WholeDib, 2);

}  // namespace
}  // namespace crv
