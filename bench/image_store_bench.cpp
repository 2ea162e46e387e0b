// Row reads of the raster image store and its row converters against plain loops over arrays.
#include <cstring>
#include <vector>

#include "comparison.h"
#include "image/store/raster_image.h"
#include "image/store/row_convert.h"

namespace crv {
namespace {

constexpr int32_t kSize = 2000;
constexpr size_t kRowBytes = size_t{kSize} * 3;

RasterImagePtr ResidentImage() {
  SetRasterCacheOptions(nullptr, 100, 256);
  auto image = CreateRasterImage(RIT_RGB, kSize, kSize, 0);
  // When the image could not be created the loop does not run, and the null pointer goes back to
  // ReadRows, which skips the benchmark. Each row is filled with the low byte of its number, so
  // row 300 holds 44.
  for (int32_t row = 0; image && row < kSize; ++row)
    std::memset(GetRasterRow(image.get(), 0, row, true), row & 0xFF, kRowBytes);
  return image;
}

void ReadRows(benchmark::State& state) {
  auto image = ResidentImage();
  if (!image) return state.SkipWithError("image");
  std::vector<uint8_t> out(kRowBytes);
  for (auto _ : state)
    for (int32_t row = 0; row < kSize; ++row) {
      // The row pointer is asked for again on every row, and the memcpy is the same as in
      // CopyArrayRows, so what separates the two times is mainly the store's row lookup.
      std::memcpy(out.data(), GetRasterRow(image.get(), 0, row, false), kRowBytes);
      benchmark::DoNotOptimize(out.data());
    }
}

// The array is as large as the image's pixel data, 12,000,000 bytes, so both loops walk through
// the same amount of memory. Filling it with ones touches every page before the timing.
void CopyArrayRows(benchmark::State& state) {
  std::vector<uint8_t> pixels(kRowBytes * kSize, 1), out(kRowBytes);
  for (auto _ : state)
    for (int32_t row = 0; row < kSize; ++row) {
      std::memcpy(out.data(), pixels.data() + size_t(row) * kRowBytes, kRowBytes);
      benchmark::DoNotOptimize(out.data());
    }
}

// Source and target rows are reused for all 2000 rows, as in LuminanceLoop, so both loops have the
// same memory to read and write.
void ConvertRowsToGrey(benchmark::State& state) {
  std::vector<uint8_t> rgb(kRowBytes, 77), grey(kSize);
  for (auto _ : state)
    for (int32_t row = 0; row < kSize; ++row) {
      ConvertRasterRow(rgb.data(), RIT_RGB, nullptr, row, grey.data(), RIT_GRAY, nullptr, kSize);
      benchmark::DoNotOptimize(grey.data());
    }
}

void LuminanceLoop(benchmark::State& state) {
  std::vector<uint8_t> rgb(kRowBytes, 77), grey(kSize);
  for (auto _ : state)
    for (int32_t row = 0; row < kSize; ++row) {
      // The weights add up to 100, so equal channels keep their value: 77 gives 7700 / 100 = 77.
      // The sum is at most 25,500 and the quotient at most 255, which fits the byte.
      for (int32_t x = 0; x < kSize; ++x)
        grey[x] = uint8_t((30 * rgb[3 * x] + 59 * rgb[3 * x + 1] + 11 * rgb[3 * x + 2]) / 100);
      benchmark::DoNotOptimize(grey.data());
    }
}

const Comparison kReads("Raster rows, 2000 x 2000 RGB, resident : memcpy of an array", ReadRows,
                        CopyArrayRows, 1.5);
// The converter gets its formats as arguments on each call, while the loop is written for this one
// pair; up to three times the loop's time is accepted.
const Comparison kToGrey("RGB rows to grey, 2000 x 2000 : a plain luminance loop",
                         ConvertRowsToGrey, LuminanceLoop, 3);

}  // namespace
}  // namespace crv
