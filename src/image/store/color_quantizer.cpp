// The palette of a reduction: exact colours, the histogram and the median cut.
#include <algorithm>

#include "base/byte_order.h"
#include "image/store/color_reduction.h"

namespace crv {
namespace {

// Red is the low byte: 10, 20, 30 gives 0x1E140A.
constexpr ColorKey KeyOf(const RgbBytes& c) { return c[0] + c[1] * 256u + c[2] * 65536u; }
// Colour keys use only 24 bits, so no pixel equals this and the first one of an image counts as a
// change.
constexpr ColorKey kNoKey = 0xFFFFFFFF;

// One-bit rows are read expanded, as grey.
int PixelBytes(const RasterImage& image) {
  return image.type == RIT_MONO ? 1 : image.bytesPerPixel;
}

// Takes five-bit components: 1, 2, 3 gives 1 + 64 + 3072 = 3137.
size_t CellIndex(int r, int g, int b) { return static_cast<size_t>(r | g << 5 | b << 10); }

uint32_t Volume(const ColorBox& box) {
  uint32_t volume = 1;
  // Bounds are inclusive, so a box of one cell has volume 1.
  for (int a = 0; a < 3; ++a) volume *= uint32_t(box.high[a] - box.low[a] + 1);
  return volume;
}

// The pixels of the box's cells at slice `i` of `axis`.
uint32_t SliceCount(const ColorBox& box, int axis, int i,
                    std::span<const uint16_t, kColorCells> histogram) {
  std::array<int, 3> low{box.low[0], box.low[1], box.low[2]},
      high{box.high[0], box.high[1], box.high[2]};
  // Both bounds of the axis collapse onto the slice, leaving at most 32 x 32 cells of up to 65535
  // pixels, which fits 32 bits.
  low[axis] = high[axis] = i;
  uint32_t sum = 0;
  for (int r = low[0]; r <= high[0]; ++r)
    for (int g = low[1]; g <= high[1]; ++g)
      for (int b = low[2]; b <= high[2]; ++b) sum += histogram[CellIndex(r, g, b)];
  return sum;
}

HlsBytes CentreHls(const ColorBox& box) {
  HlsBytes hls{};
  // Half the sum of the bounds times 8, hence the factor 4: 0 to 31 gives 124, and the largest
  // value, 248, fits a byte.
  RgbToHlsBytes(uint8_t((box.low[0] + box.high[0]) * 4), uint8_t((box.low[1] + box.high[1]) * 4),
                uint8_t((box.low[2] + box.high[2]) * 4), hls);
  return hls;
}

// Ascending by lightness, then saturation, then hue, as a selection sort that swaps forward.
void OrderBoxes(std::vector<ColorBox>& boxes) {
  auto key = [](const ColorBox& box) {
    const HlsBytes hls = CentreHls(box);
    return std::array<int, 3>{hls[2], hls[1], hls[0]};
  };
  // Where boxes with equal keys end up depends on these swaps, so another sorting method could
  // number the palette differently.
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j)
      if (key(boxes[j]) < key(boxes[i])) std::swap(boxes[i], boxes[j]);
}

// Each box's pixels averaged into its palette entry, and its cells given its index.
void AssignPalette(std::vector<ColorBox>& boxes, ColorMap& map, ReducedPalette& palette) {
  // The boxes must be disjoint and cover the whole cube, as SplitBox leaves them. Each cell is
  // read as a pixel count and then overwritten with the box index, so the histogram is used up
  // here.
  for (size_t k = 0; k < boxes.size(); ++k) {
    const ColorBox& box = boxes[k];
    int64_t sums[3] = {};
    for (int r = box.low[0]; r <= box.high[0]; ++r)
      for (int g = box.low[1]; g <= box.high[1]; ++g)
        for (int b = box.low[2]; b <= box.high[2]; ++b) {
          uint16_t& cell = map.histogram[CellIndex(r, g, b)];
          if (cell && box.count) {
            // The cell's part of the box as a 16-bit fraction: cells of 3 and 1 pixels with values
            // 80 and 88 weigh 49152 and 16384, and the sum shifted back is 82.
            const int64_t share = (int64_t{cell} << 16) / box.count;
            sums[0] += share * FiveBitValue(r);
            sums[1] += share * FiveBitValue(g);
            sums[2] += share * FiveBitValue(b);
          }
          cell = static_cast<uint16_t>(k);
        }
    RgbBytes color{};
    for (int a = 0; a < 3; ++a) {
      // Truncated shares can add up to less than one: three cells of one pixel each, all of value
      // 80, average to 79. The clamp brings that back to 80 if 80 is the box's lower bound. A box
      // without pixels takes its centre.
      const int value = box.count ? std::clamp<int>(int(sums[a] >> 16), FiveBitValue(box.low[a]),
                                                    FiveBitValue(box.high[a]))
                                  : (box.low[a] + box.high[a]) * 4;
      color[a] = FiveBitValue(value / 8);
    }
    palette[k] = color;
  }
  for (size_t c = 0; c < kColorCells; ++c) map.nearest[c] = static_cast<uint8_t>(map.histogram[c]);
}

void BuildPartnerMap(ColorMap& map, const ReducedPalette& palette, bool partnerMap) {
  if (!partnerMap) {
    // With equal maps, a lookup in either gives the same index.
    map.partner = map.nearest;
    return;
  }
  for (size_t c = 0; c < kColorCells; ++c) {
    const RgbBytes cell{FiveBitValue(c & 31), FiveBitValue(c >> 5 & 31),
                        FiveBitValue(c >> 10 & 31)};
    const RgbBytes& p = palette[map.nearest[c]];
    RgbBytes moved{};
    // Moves the cell away from its palette entry by half the difference, then takes the entry of
    // the place reached: 96 against an entry of 80 looks up 104. `nearest` has to be complete
    // before this.
    for (int a = 0; a < 3; ++a)
      moved[a] = uint8_t(std::clamp(cell[a] + (cell[a] - p[a]) / 2, 0, 255));
    map.partner[c] = map.nearest[ColorCell(moved[0], moved[1], moved[2])];
  }
}

}  // namespace

RgbBytes ReadPixelRgb(const uint8_t* pixel, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 4: {
      RgbBytes rgb{};
      for (int c = 0; c < 3; ++c) {
        const int v = 255 - pixel[c];
        // Divides by 256 as CmykToHls does, so v = 255 under full black reads as 1, not 0.
        rgb[c] = static_cast<uint8_t>(pixel[3] ? v - pixel[3] * v / 256 : v);
      }
      return rgb;
    }
    case 3: return {pixel[0], pixel[1], pixel[2]};
    case 1: return {pixel[0], pixel[0], pixel[0]};
    default: {
      RgbBytes rgb{};
      Rgb15ToRgb(LoadLittle<uint16_t>(pixel), rgb);
      return rgb;
    }
  }
}

// Keeps the keys ascending, as the binary search of FindColorKey needs. Duplicates are not
// filtered here; callers search first.
void InsertColorKey(std::vector<ColorKey>& keys, ColorKey key) {
  keys.insert(std::upper_bound(keys.begin(), keys.end(), key), key);
}

int FindColorKey(std::span<const ColorKey> keys, ColorKey key) {
  const auto found = std::lower_bound(keys.begin(), keys.end(), key);
  return found != keys.end() && *found == key ? static_cast<int>(found - keys.begin()) : -1;
}

// `out` needs room for all the keys. From ascending keys the colours come out ordered by blue,
// then green, then red.
void ColorKeysToRgb(std::span<const ColorKey> keys, RgbBytes* out) {
  for (size_t i = 0; i < keys.size(); ++i)
    out[i] = {uint8_t(keys[i]), uint8_t(keys[i] >> 8), uint8_t(keys[i] >> 16)};
}

// Keeps the order of the colours, so the result must be sorted before FindColorKey can search it.
void RgbToColorKeys(std::span<const RgbBytes> colors, ColorKey* out) {
  for (size_t i = 0; i < colors.size(); ++i) out[i] = KeyOf(colors[i]);
}

// Adds to `histogram`, which the caller supplies zeroed. With `exact` given, `count` goes in as
// the number of colours wanted and comes out as the number found; otherwise it is left alone.
// Returns the pixels counted.
int64_t BuildColorHistogram(RasterImage* image, std::span<uint16_t, kColorCells> histogram,
                            RgbBytes* exact, int16_t& count, const ReductionProgress* progress) {
  if (!image) return 0;
  SetCurrentRasterImage(image);
  const int bytes = PixelBytes(*image);
  std::vector<ColorKey> keys;
  int32_t distinct = 0;
  ColorKey previous = kNoKey;
  int64_t pixels = 0;
  for (int32_t row = 0; row < image->height; ++row) {
    if (progress) (void)(*progress)(row, image->height, 0);
    const uint8_t* at = GetRasterRowExpanded(image, 0, row, false);
    if (!at) continue;
    for (int32_t x = 0; x < image->width; ++x, at += bytes) {
      const RgbBytes rgb = ReadPixelRgb(at, bytes);
      const ColorKey key = KeyOf(rgb);
      // Runs of one colour skip the search, and collecting ends one colour past the wanted number:
      // with 16 wanted, the 17th stops it. A result above `count` thus means only that there are
      // more.
      if (exact && distinct <= count && key != previous && FindColorKey(keys, key) < 0) {
        if (keys.size() < kMaxReducedColors) InsertColorKey(keys, key);
        ++distinct;
      }
      previous = key;
      uint16_t& cell = histogram[ColorCell(rgb[0], rgb[1], rgb[2])];
      // A full cell stops at 65535 instead of wrapping to 0, and pixels beyond that are left out
      // of the total too, so the total stays the sum of the cells that the box counts rely on.
      if (cell != 0xFFFF) {
        ++cell;
        ++pixels;
      }
    }
  }
  if (exact) {
    const int32_t wanted = count;
    count = static_cast<int16_t>(std::min(distinct, int32_t{kMoreThan256Colors}));
    // `exact` is written only when all the colours fit; otherwise it keeps its contents.
    if (distinct <= wanted) ColorKeysToRgb(keys, exact);
  }
  return pixels;
}

// Reads the image if there is one, else `row` as RGB triples. Without `out` it only counts.
int16_t CollectExactColors(RasterImage* image, RgbBytes* out, const uint8_t* row, int32_t width,
                           const ReductionProgress* progress) {
  std::vector<ColorKey> keys;
  bool more = false;
  auto collect = [&](const uint8_t* at, int32_t count, int bytes) {
    for (int32_t x = 0; x < count && !more; ++x, at += bytes) {
      const ColorKey key = KeyOf(ReadPixelRgb(at, bytes));
      if (FindColorKey(keys, key) >= 0) continue;
      // A full list alone is no overflow; it takes one further new colour to set `more` and end
      // the scan.
      if (keys.size() == kMaxReducedColors)
        more = true;
      else
        InsertColorKey(keys, key);
    }
  };
  if (image) {
    SetCurrentRasterImage(image);
    for (int32_t y = 0; y < image->height && !more; ++y) {
      // A progress result of 0 ends the scan, and the colours found so far are returned.
      if (progress && (*progress)(y, image->height, 1) == 0) break;
      if (const uint8_t* at = GetRasterRowExpanded(image, 0, y, false))
        collect(at, image->width, PixelBytes(*image));
    }
  } else if (row) {
    collect(row, width, 3);
  }
  if (more) return kMoreThan256Colors;
  if (out) ColorKeysToRgb(keys, out);
  return static_cast<int16_t>(keys.size());
}

// Divides the box with the most pixels, or the larger one on a tie. The two parts together hold
// exactly the cells and pixels of the old box. False means that nothing could be divided.
bool SplitBox(std::vector<ColorBox>& boxes, std::span<const uint16_t, kColorCells> histogram) {
  int chosen = -1;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const ColorBox& box = boxes[i];
    // A single cell has nothing to divide.
    if (box.low == box.high) continue;
    if (chosen < 0 || box.count > boxes[chosen].count ||
        (box.count == boxes[chosen].count && Volume(box) > Volume(boxes[chosen])))
      chosen = static_cast<int>(i);
  }
  if (chosen < 0) return false;
  ColorBox& box = boxes[chosen];
  std::array<int, 3> extent{};
  for (int a = 0; a < 3; ++a) extent[a] = box.high[a] - box.low[a];
  for (;;) {
    // The longest side, the first on a tie. Axes given up below carry -1 and are passed over.
    const int axis =
        static_cast<int>(std::max_element(extent.begin(), extent.end()) - extent.begin());
    if (extent[axis] <= 0) return false;
    // Used as it stands for a box without pixels: 0 to 31 becomes 0 to 15 and 16 to 31.
    int split = (box.low[axis] + box.high[axis]) / 2;
    uint32_t sum = 0;
    if (box.count) {
      // Up to the slice that reaches half the pixels, but never the last one.
      for (split = box.low[axis];; ++split) {
        // With 100 pixels and slices of 30 and 25, the split falls after the second: 55 go to the
        // lower part, 45 stay. Stopping before the last slice leaves the upper part at least one.
        sum += SliceCount(box, axis, split, histogram);
        if (sum >= box.count / 2 || split >= box.high[axis] - 1) break;
      }
      // The lower part would hold no pixels, so another axis is tried while one can still be
      // divided; if none can, the empty part is split off anyway.
      if (sum == 0) {
        extent[axis] = -1;
        if (*std::max_element(extent.begin(), extent.end()) > 0) continue;
      }
    }
    // The new box takes the lower part and the old one keeps the upper. `box` refers into the
    // vector, so it must be finished before push_back, which may move the elements.
    ColorBox added = box;
    added.high[axis] = static_cast<uint8_t>(split);
    added.count = sum;
    box.low[axis] = static_cast<uint8_t>(split + 1);
    box.count -= sum;
    boxes.push_back(added);
    return true;
  }
}

// A null result is a success: the image has no more colours than wanted, `palette` holds them
// exactly and no map is needed. Otherwise the map leads each colour cell to its palette entry.
// `count` returns the palette size in both cases.
std::unique_ptr<ColorMap> QuantizeColors(RasterImage* image, ReducedPalette& palette,
                                         int16_t& count, const ReductionProgress* progress,
                                         bool buildHistogram, bool partnerMap, bool exactFirst) {
  if (image) SetCurrentRasterImage(image);
  auto map = std::make_unique<ColorMap>();
  int64_t total = 0;
  // A count of 0 or less asks for one colour.
  const int16_t wanted = std::clamp<int16_t>(count, 1, kMaxReducedColors);
  if (buildHistogram && image) {
    int16_t distinct = wanted;
    total = BuildColorHistogram(image, map->histogram, exactFirst ? palette.data() : nullptr,
                                distinct, progress);
    if (total > 0 && exactFirst && distinct <= wanted) {
      count = distinct;
      return nullptr;
    }
  }
  // One box over the whole cube to start from. Without a histogram its count is 0, and the cube is
  // divided by volume alone.
  std::vector<ColorBox> boxes{
      {static_cast<uint32_t>(std::min<int64_t>(total, UINT32_MAX)), {0, 0, 0}, {31, 31, 31}}};
  boxes.reserve(kMaxReducedColors);
  while (boxes.size() < size_t(wanted)) {
    // Measured against twice the wanted number, so this stage reports less than half.
    if (progress) (void)(*progress)(int32_t(boxes.size()), 2 * wanted, 0);
    if (!SplitBox(boxes, map->histogram)) break;
  }
  // The order of these steps matters: a box's position becomes its palette index, so sorting comes
  // first, and the partner map reads the palette and nearest map that AssignPalette fills.
  OrderBoxes(boxes);
  AssignPalette(boxes, *map, palette);
  BuildPartnerMap(*map, palette, partnerMap);
  count = static_cast<int16_t>(boxes.size());
  return map;
}

}  // namespace crv
