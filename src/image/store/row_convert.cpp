/*
 * Converts pixel rows between one-bit, grey, palette, RGB and CMYK form, and builds whole
 * converted images from them. ConvertRasterRow settles the two types, then hands the row to one
 * function per source type, with RGB and CMYK sharing one. ConvertRasterImage takes both rows from
 * the row cache and calls it once per row, top to bottom. That order matters for colour sources
 * going to palette indices, because the rounding error left by one row is added to the next. The
 * error buffer and the tables derived from palettes live in function statics, so they outlast a
 * call and are shared by all images.
 */
#include "image/store/row_convert.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace crv {
namespace {

// Pixel 0 is bit 7 of byte 0. Pixel 10 is in byte 1, shifted down by 5.
bool Bit(const uint8_t* row, int32_t i) { return (row[i >> 3] >> (7 - (i & 7))) & 1; }

// Packs one bit a pixel from bit 7 down; a last partial byte keeps its unused bits clear.
template <class IsSet>
void PackBits(uint8_t* destination, int32_t count, IsSet isSet) {
  // The loop below only sets bits, so the bytes must start at zero. The source is read after this,
  // so it may not share memory with the destination.
  std::memset(destination, 0, static_cast<size_t>((count + 7) / 8));
  for (int32_t i = 0; i < count; ++i)
    if (isSet(i)) destination[i >> 3] |= uint8_t(0x80 >> (i & 7));
}

// A table built from a palette's entries, kept for the last palette whose contents it was built
// from; two palettes at one address need not be alike.
struct PaletteTableCache {
  std::optional<std::array<RasterRgb, 256>> entries;
  int16_t count = -1;
  LookupTable table{};

  // The reference returned points into the cache, and its contents change at the next call with a
  // different palette.
  template <class Build>
  const LookupTable& For(const RasterPalette& palette, Build build) {
    if (!entries || count != palette.count || *entries != palette.entries) {
      entries = palette.entries;
      count = palette.count;
      // All 256 entries are built whatever the palette's count is, so a pixel byte beyond the
      // count still finds a value.
      for (int i = 0; i < 256; ++i) table[i] = build(palette.entries[i]);
    }
    return table;
  }
};

const LookupTable& GreyTable(const RasterPalette& palette) {
  static PaletteTableCache cache;
  return cache.For(palette, [](const RasterRgb& rgb) { return uint8_t(Luminance(rgb)); });
}

// An entry of (200, 100, 50) has luminance 12450 / 100 = 124 and gives a clear bit. The cache is
// separate from the grey one, so using both in turn rebuilds neither.
const LookupTable& BitTable(const RasterPalette& palette) {
  static PaletteTableCache cache;
  return cache.For(palette,
                   [](const RasterRgb& rgb) { return Luminance(rgb) > 127 ? 0xFF : 0x00; });
}

struct BlackAndWhite {
  uint8_t black = 0;
  uint8_t white = 0;
};

// Finds the indices that stand for clear and set bits: exact black and white if present, otherwise
// the darkest and lightest entries, the first one winning a tie. Luminances of 40, 10 and 200 give
// black 1 and white 2. An empty palette gives 0 for both.
BlackAndWhite BlackAndWhiteIndices(const RasterPalette& palette) {
  static std::optional<std::pair<RasterPalette, BlackAndWhite>> last;
  if (last && last->first.count == palette.count && last->first.entries == palette.entries)
    return last->second;
  BlackAndWhite found;
  const int count = std::clamp<int>(palette.count, 0, 256);
  // Both start outside 0..255, so the first entry is taken whatever its luminance.
  int least = 256, greatest = -1;
  bool exactBlack = false, exactWhite = false;
  for (int i = 0; i < count && !(exactBlack && exactWhite); ++i) {
    const RasterRgb& entry = palette.entries[i];
    const int luminance = Luminance(entry);
    if (!exactBlack) {
      // Luminance alone would not do: (1, 0, 0) also comes to 0 by integer division, and a later
      // true black must still replace it.
      if (entry == RasterRgb{0, 0, 0}) {
        exactBlack = true;
        found.black = uint8_t(i);
      } else if (luminance < least) {
        least = luminance;
        found.black = uint8_t(i);
      }
    }
    if (!exactWhite) {
      if (entry == RasterRgb{255, 255, 255}) {
        exactWhite = true;
        found.white = uint8_t(i);
      } else if (luminance > greatest) {
        greatest = luminance;
        found.white = uint8_t(i);
      }
    }
  }
  last.emplace(palette, found);
  return found;
}

// The error of diffusing to the 6 x 6 x 6 cube, three values a pixel with one pixel of margin on
// each side, kept between calls of one count.
std::vector<int32_t>& DiffusionErrors() {
  static std::vector<int32_t> errors;
  return errors;
}

// Rounds each channel to one of six levels 51 apart and spreads what is lost over neighbouring
// pixels. The indices, 0 to 215, assume a palette with red changing slowest and blue fastest; the
// destination palette is not consulted.
template <class PixelAt>
void DiffuseToCube(PixelAt pixelAt, uint8_t* destination, int32_t count) {
  auto& errors = DiffusionErrors();
  const size_t size = (static_cast<size_t>(count) + 2) * 3;
  // A new count starts from zero error; the same count carries on from the row converted last.
  if (errors.size() != size) errors.assign(size, 0);
  for (int32_t i = 0; i < count; ++i) {
    int level[3];
    for (int c = 0; c < 3; ++c) {
      // The margin pixel shifts everything by one, which keeps here[-3] at the first pixel and
      // here[3] at the last inside the buffer.
      int32_t* here = &errors[(static_cast<size_t>(i) + 1) * 3 + c];
      const int32_t n = pixelAt(i)[c] + *here;
      int32_t error;
      // Sums above 255 are held at level 5, since 290 would otherwise round to 6 and spoil the
      // index. The excess still goes on as error.
      if (n >= 255) {
        level[c] = 5;
        error = n - 255;
      } else if (n > 0) {
        // Rounds to the nearest multiple of 51: 120 gives level 2, and the error is 120 - 102 =
        // 18.
        level[c] = (n + 25) / 51;
        error = n - level[c] * 51;
      } else {
        level[c] = 0;
        error = n;
      }
      *here = error * 26 / 64;
      // One buffer serves two rows. The left neighbour has already been read, so its share waits
      // for the next row, as does the pixel's own; the right neighbour picks its share up in this
      // row. An error of 18 leaves 7 here and adds 5 to each side.
      here[-3] += error * 19 / 64;
      here[3] += error * 19 / 64;
    }
    destination[i] = static_cast<uint8_t>(level[0] * 36 + level[1] * 6 + level[2]);
  }
}

// Any type other than RGB is written as CMYK, so callers must deal with the other types first. The
// inks are plain complements with no black: (255, 128, 0) becomes (0, 127, 255, 0).
void WriteRgb(uint8_t* destination, int16_t type, int32_t i, const RgbBytes& rgb) {
  if (type == RIT_RGB) {
    std::memcpy(destination + 3 * i, rgb.data(), 3);
  } else {
    uint8_t* cmyk = destination + 4 * i;
    cmyk[0] = uint8_t(255 - rgb[0]);
    cmyk[1] = uint8_t(255 - rgb[1]);
    cmyk[2] = uint8_t(255 - rgb[2]);
    cmyk[3] = 0;
  }
}

void FromMono(const uint8_t* source, uint8_t* destination, int16_t type,
              const RasterPalette* palette, int32_t count) {
  // The palette may be dereferenced because ConvertRasterRow turns a palette destination without
  // one into grey.
  const BlackAndWhite indices =
      type == RIT_PALETTE ? BlackAndWhiteIndices(*palette) : BlackAndWhite{};
  for (int32_t i = 0; i < count; ++i) {
    const bool set = Bit(source, i);
    switch (type) {
      case RIT_GRAY: destination[i] = set ? 255 : 0; break;
      case RIT_PALETTE: destination[i] = set ? indices.white : indices.black; break;
      default: {
        const uint8_t v = set ? 255 : 0;
        WriteRgb(destination, type, i, {v, v, v});
      }
    }
  }
}

void FromGray(const uint8_t* source, uint8_t* destination, int16_t type, int32_t count) {
  if (type == RIT_MONO)
    return PackBits(destination, count, [&](int32_t i) { return source[i] >= 128; });
  // The grey value itself becomes the index, which is why ConvertRasterImage gives such an image a
  // grey ramp as its palette.
  if (type == RIT_PALETTE)
    return (void)std::memcpy(destination, source, static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    WriteRgb(destination, type, i, {source[i], source[i], source[i]});
}

void FromPalette(const uint8_t* source, const RasterPalette& palette, uint8_t* destination,
                 int16_t type, int32_t count) {
  if (type == RIT_MONO) {
    const LookupTable& bits = BitTable(palette);
    return PackBits(destination, count, [&](int32_t i) { return bits[source[i]] != 0; });
  }
  if (type == RIT_GRAY)
    return ApplyLut8(GreyTable(palette), source, destination, static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) WriteRgb(destination, type, i, palette.entries[source[i]]);
}

// RGB and CMYK sources, read through the converters' CMYK to RGB.
void FromColor(const uint8_t* source, int16_t sourceType, uint8_t* destination, int16_t type,
               int32_t count) {
  const bool cmyk = sourceType == RIT_CMYK;
  auto pixelAt = [&](int32_t i) {
    return cmyk ? CmykToRgbForRows(source + 4 * i)
                : RgbBytes{source[3 * i], source[3 * i + 1], source[3 * i + 2]};
  };
  auto grey = [&](int32_t i) {
    // CMYK greys are worked out from the four inks directly, not from the RGB form that pixelAt
    // gives.
    if (!cmyk) return static_cast<uint8_t>(Luminance(pixelAt(i)));
    const uint8_t* p = source + 4 * i;
    return CmykLightness({p[0], p[1], p[2], p[3]});
  };
  switch (type) {
    case RIT_PALETTE: return DiffuseToCube(pixelAt, destination, count);
    case RIT_MONO:
      return PackBits(destination, count,
                      [&](int32_t i) { return cmyk ? (grey(i) & 0x80) != 0 : grey(i) > 127; });
    case RIT_GRAY:
      for (int32_t i = 0; i < count; ++i) destination[i] = grey(i);
      return;
    default:
      for (int32_t i = 0; i < count; ++i) WriteRgb(destination, type, i, pixelAt(i));
  }
}

size_t RowBytes(int16_t type, int32_t count) {
  // Indexed by the type itself, so the type must have passed the range check in ConvertRasterRow.
  // One-bit rows don't use their entry.
  static constexpr int kBytes[] = {0, 1, 1, 3, 4};
  return type == RIT_MONO ? static_cast<size_t>((count + 7) / 8)
                          : static_cast<size_t>(count) * kBytes[type];
}

}  // namespace

RgbBytes CmykToRgbForRows(const uint8_t* cmyk) {
  RgbBytes rgb{};
  for (int c = 0; c < 3; ++c) {
    const int v = 255 - cmyk[c];
    // With ink 55 and black 128, v is 200 and the result 200 - 100 = 100. Because the divisor is
    // 256, full black over no ink gives 1, not 0.
    rgb[c] = static_cast<uint8_t>(v - v * cmyk[3] / 256);
  }
  return rgb;
}

void ConvertRasterRow(const uint8_t* source, int16_t sourceType, const RasterPalette* sourcePalette,
                      int32_t /*rowNumber*/, uint8_t* destination, int16_t destinationType,
                      const RasterPalette* destinationPalette, int32_t count) {
  // Tested before the pointers, so null rows may be passed here. An emptied buffer matches no real
  // count, so the next diffused row starts from zeros.
  if (count == 0) {
    DiffusionErrors() = {};
    return;
  }
  if (!source || !destination || count < 0) return;
  if (sourceType < RIT_MONO || sourceType > RIT_CMYK || destinationType < RIT_MONO ||
      destinationType > RIT_CMYK)
    return;
  // Done before the types are compared, so that grey against a palette side without a palette ends
  // as a plain copy. Palette to palette is left alone, and its indices are copied without matching
  // the two palettes.
  if (sourceType != destinationType) {
    if (sourceType == RIT_PALETTE && !sourcePalette) sourceType = RIT_GRAY;
    if (destinationType == RIT_PALETTE && !destinationPalette) destinationType = RIT_GRAY;
  }
  if (sourceType == destinationType)
    return (void)std::memmove(destination, source, RowBytes(sourceType, count));
  switch (sourceType) {
    case RIT_MONO: return FromMono(source, destination, destinationType, destinationPalette, count);
    case RIT_GRAY: return FromGray(source, destination, destinationType, count);
    case RIT_PALETTE:
      return FromPalette(source, *sourcePalette, destination, destinationType, count);
    default: return FromColor(source, sourceType, destination, destinationType, count);
  }
}

RasterImagePtr ConvertRasterImage(RasterImage* image, int16_t newType,
                                  const RasterRowProgress* progress) {
  // A one-bit row held expanded for writing is converted as written.
  if (!image || !PackExpandedRasterRow(image)) return nullptr;
  auto converted = CreateRasterImage(newType, image->width, image->height, image->resolution);
  if (!converted) return nullptr;
  // A one-bit or grey source gets a ramp in which index equals grey value, and a palette source
  // keeps its own entries so that copied indices still mean the same colours. RGB and CMYK keep
  // the default palette.
  if (newType == RIT_PALETTE) {
    auto palette = CreateDefaultRasterPalette();
    if (image->type == RIT_MONO || image->type == RIT_GRAY)
      for (int i = 0; i < 256; ++i) palette->entries[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    else if (image->type == RIT_PALETTE && image->palette)
      palette->entries = image->palette->entries;
    if (!SetRasterPalette(converted.get(), palette.get())) return nullptr;
  }
  for (int32_t row = 0; row < image->height; ++row) {
    if (progress) (*progress)(row, image->height, 0);
    // The rows belong to different images, and paging evicts rows only from the image being
    // fetched, so getting the second leaves the first in place.
    const uint8_t* from = GetRasterRow(image, 0, row, false);
    uint8_t* into = from ? GetRasterRow(converted.get(), 0, row, true) : nullptr;
    // A row lost to the cache loses the conversion, not just a row of it.
    if (!into) return nullptr;
    ConvertRasterRow(from, image->type, image->palette.get(), row, into, newType,
                     converted->palette.get(), image->width);
  }
  return converted;
}

}  // namespace crv
