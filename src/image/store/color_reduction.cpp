// The prepared reduction and its row renderers.
#include "image/store/color_reduction.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace crv {
namespace {

enum class Renderer {
  kCopy,
  kDiffuseColor,
  kCheckerColor,
  kExactIndex,
  kDiffuseIndex,
  kCheckerIndex
};

// One instance serves the whole process, so preparing a reduction replaces the one before it. A
// null `map` goes with an exact palette, and `errors` is filled only for the diffusing renderers.
struct Reduction {
  std::unique_ptr<ColorMap> map;
  ReducedPalette palette{};
  std::vector<ColorKey> keys;  // of an exact palette
  int16_t colors = 0;
  Renderer renderer = Renderer::kCopy;
  int32_t rowWidth = 0;
  // The spare column takes the error pushed right by the last pixel of a row; no pixel draws on
  // it, because only columns below rowWidth are looked up.
  std::vector<std::array<int16_t, 3>> errors;  // rowWidth + 1 columns
};

Reduction& Prepared() {
  static Reduction reduction;
  return reduction;
}

// One generator for each diffusing renderer; they run on from one reduction to the next.
uint32_t& Generator(Renderer renderer) {
  static uint32_t colorState = kDiffusionSeed, indexState = kDiffusionSeed;
  return renderer == Renderer::kDiffuseColor ? colorState : indexState;
}

// Bit 17 of the state, which then shifts left, taking 0x27 when the bit was set.
bool StepGenerator(uint32_t& state) {
  const bool bit = (state >> 17) & 1;
  state <<= 1;
  if (bit) state ^= 0x27;
  return bit;
}

// Four-byte pixels are stored inverted with the black byte at 0. The default case packs 15 bits
// with red lowest, so 255, 0, 0 becomes 31.
void WritePixel(uint8_t* at, int bytesPerPixel, const RgbBytes& rgb) {
  switch (bytesPerPixel) {
    case 4:
      at[0] = uint8_t(255 - rgb[0]);
      at[1] = uint8_t(255 - rgb[1]);
      at[2] = uint8_t(255 - rgb[2]);
      at[3] = 0;
      break;
    case 3: std::memcpy(at, rgb.data(), 3); break;
    case 1: at[0] = RgbLightness(rgb); break;
    default:
      StoreLittle(at, static_cast<uint16_t>(rgb[0] / 8 | (rgb[1] / 8) << 5 | (rgb[2] / 8) << 10));
  }
}

// When a pixel is reached, its entry of `errors` holds what the row above left there plus what the
// left neighbour pushed over. The pixel's whole new error then goes one way, right or down, by one
// generator bit. Rows therefore need to come in order, and each from left to right.
void Diffuse(Reduction& r, int32_t x, int32_t count, const uint8_t* source, uint8_t* destination,
             int bytesPerPixel, bool colorOutput) {
  uint32_t& state = Generator(r.renderer);
  const int outBytes = colorOutput ? bytesPerPixel : 1;
  for (int32_t i = 0; i < count; ++i) {
    const RgbBytes rgb = ReadPixelRgb(source + i * bytesPerPixel, bytesPerPixel);
    const int64_t column = int64_t{x} + i;
    const bool inRow = column >= 0 && column < r.rowWidth;
    auto* error = inRow ? &r.errors[size_t(column)] : nullptr;
    RgbBytes a{};
    // The source is cut to five bits before the error is added: 203 gives 25, then 200, and an
    // error of 10 makes 210. What the clamp cuts off is lost.
    for (int c = 0; c < 3; ++c)
      a[c] = uint8_t(std::clamp(FiveBitValue(rgb[c] / 8) + (error ? (*error)[c] : 0), 0, 255));
    const uint8_t index = r.map->nearest[ColorCell(a[0], a[1], a[2])];
    const RgbBytes& p = r.palette[index];
    // Stepped for pixels outside the row as well, so the sequence depends only on how many pixels
    // have been drawn.
    const bool across = StepGenerator(state);
    if (error) {
      for (int c = 0; c < 3; ++c) {
        const auto e = static_cast<int16_t>(a[c] - p[c]);
        // With 210 wanted and 192 in the palette, 18 is either added to the next column or left in
        // this one for the row below. The old entry is overwritten both ways, so no error counts
        // twice.
        if (across) {
          (*error)[c] = 0;
          r.errors[size_t(column) + 1][c] =
              static_cast<int16_t>(r.errors[size_t(column) + 1][c] + e);
        } else {
          (*error)[c] = e;
        }
      }
    }
    if (colorOutput)
      WritePixel(destination + i * outBytes, bytesPerPixel, p);
    else
      destination[i] = index;
  }
}

}  // namespace

// Frees the map and sets the colour count to 0, which makes ReduceRow do nothing. The generators
// keep their state.
void EndColorReduction() { Prepared() = {}; }

int16_t PrepareColorReduction(RasterImage* image, ReducedPalette* palette, int16_t maximumColors,
                              const ReductionProgress* progress, const ReductionOptions& options,
                              int32_t rowWidth) {
  // Dropped before the image is checked, so a failed call leaves no older reduction in force.
  EndColorReduction();
  if (!image) return 0;
  Reduction& r = Prepared();
  // Diffusion looks up only `nearest`, so it asks for no partner map.
  const bool partnerMap = options.partnerMap && !options.errorDiffusion;
  int16_t count = maximumColors;
  r.map =
      QuantizeColors(image, r.palette, count, progress, options.buildHistogram, partnerMap, true);
  // No map means either that the exact colours sufficed or that quantising failed; only a count
  // within 1 to maximumColors tells the first from the second.
  const bool exact = !r.map;
  if (exact && (count <= 0 || count > maximumColors)) {
    EndColorReduction();
    return 0;
  }
  r.colors = count;
  // Copied before the row width is tested, so that a caller wanting the palette alone still gets
  // it.
  if (palette) std::copy_n(r.palette.begin(), count, palette->begin());
  if (rowWidth <= 0) {
    EndColorReduction();
    return count;
  }
  if (exact) {
    r.keys.resize(size_t(count));
    RgbToColorKeys(std::span(r.palette.data(), size_t(count)), r.keys.data());
  }
  if (exact)
    r.renderer = options.colorOutput ? Renderer::kCopy : Renderer::kExactIndex;
  else if (options.errorDiffusion)
    r.renderer = options.colorOutput ? Renderer::kDiffuseColor : Renderer::kDiffuseIndex;
  else
    r.renderer = options.colorOutput ? Renderer::kCheckerColor : Renderer::kCheckerIndex;
  if (!exact && options.errorDiffusion) {
    r.rowWidth = rowWidth;
    r.errors.assign(size_t(rowWidth) + 1, {});
  }
  return count;
}

void ReduceRow(int32_t x, int32_t row, int32_t count, const uint8_t* source, uint8_t* destination,
               int bytesPerPixel) {
  Reduction& r = Prepared();
  if (!source || !destination || count <= 0 || r.colors == 0) return;
  const bool needsMap = r.renderer != Renderer::kCopy && r.renderer != Renderer::kExactIndex;
  // Only the copying and exact renderers can work without a map.
  if (needsMap && !r.map) return;
  switch (r.renderer) {
    case Renderer::kDiffuseColor:
      return Diffuse(r, x, count, source, destination, bytesPerPixel, true);
    case Renderer::kDiffuseIndex:
      return Diffuse(r, x, count, source, destination, bytesPerPixel, false);
    default: break;
  }
  for (int32_t i = 0; i < count; ++i) {
    const RgbBytes rgb = ReadPixelRgb(source + i * bytesPerPixel, bytesPerPixel);
    // The parity of column plus row: x = 3 on row 2 is odd and takes the partner map, x = 3 on row
    // 3 is even. The sum is 64-bit so that it cannot overflow.
    const bool odd = ((int64_t{x} + i) ^ row) & 1;
    switch (r.renderer) {
      case Renderer::kCopy: WritePixel(destination + i * bytesPerPixel, bytesPerPixel, rgb); break;
      case Renderer::kExactIndex: {
        // The key is built as in ColorKey: 1, 2, 3 gives 197121. A negative answer falls back to
        // entry 0.
        const int index = FindColorKey(r.keys, rgb[0] + rgb[1] * 256u + rgb[2] * 65536u);
        destination[i] = static_cast<uint8_t>(std::max(index, 0));
        break;
      }
      default: {
        const auto& map = odd ? r.map->partner : r.map->nearest;
        const uint8_t index = map[ColorCell(rgb[0], rgb[1], rgb[2])];
        if (r.renderer == Renderer::kCheckerColor)
          WritePixel(destination + i * bytesPerPixel, bytesPerPixel, r.palette[index]);
        else
          destination[i] = index;
      }
    }
  }
}

}  // namespace crv
