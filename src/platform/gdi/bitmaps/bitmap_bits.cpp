/*
 * Converts rows of 0x00RRGGBB pixels to and from packed rows of 1 to 32 bits a pixel. For 4 and 8
 * bits PackRow searches the table from IndexColors for the nearest colour, and UnpackRow looks
 * indices up in the same table, so both directions agree. The tables sit in one shared object, the
 * larger two filled on first use, and the spans handed out point into it.
 */
#include "platform/gdi/bitmaps/bitmap_bits.h"

#include <unordered_map>

#include "platform/boundary.h"
#include "platform/gdi/device_context.h"

namespace crv::platform {
namespace {

struct IndexTables {
  std::vector<uint32_t> mono{0, 0xFFFFFF};
  std::vector<uint32_t> vga;
  std::vector<uint32_t> eight;
  // Where `eight` was taken from, so that IndexColors can tell when another palette has come into
  // use.
  const std::vector<PALETTEENTRY>* eightSource = nullptr;
};

IndexTables& Tables() { return Immortal<IndexTables>(); }

// The index whose colour is nearest to the pixel.
uint8_t IndexOf(uint32_t pixel, std::span<const uint32_t> colors,
                std::unordered_map<uint32_t, uint8_t>& cache) {
  // The cache holds answers for one colour table only; PackRow starts a fresh one for each row.
  if (const auto found = cache.find(pixel); found != cache.end()) return found->second;
  size_t best = 0;
  int bestDistance = ColorDistance(pixel, colors[0]);
  // An exact match ends the search early, and on a tie the lower index stays, as only a smaller
  // distance replaces it. `colors` must not be empty, since entry 0 is read first.
  for (size_t i = 1; i < colors.size() && bestDistance > 0; ++i)
    if (const int distance = ColorDistance(pixel, colors[i]); distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  cache.emplace(pixel, static_cast<uint8_t>(best));
  return static_cast<uint8_t>(best);
}

}  // namespace

bool IsBitmapDepth(int bitsPixel) {
  switch (bitsPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
  }
}

std::span<const uint32_t> IndexColors(int bitsPixel) {
  IndexTables& tables = Tables();
  switch (bitsPixel) {
    case 1: return tables.mono;
    case 4:
      if (tables.vga.empty())
        for (const uint32_t color : VgaColors()) tables.vga.push_back(PixelOf(color));
      return tables.vga;
    case 8:
      // Refilled when EightBitPalette() gives another vector than last time. Spans handed out
      // earlier must not be used after that.
      if (tables.eightSource != &EightBitPalette() || tables.eight.size() != 256) {
        tables.eight.clear();
        for (const PALETTEENTRY& entry : EightBitPalette())
          tables.eight.push_back(uint32_t{entry.peRed} << 16 | uint32_t{entry.peGreen} << 8 |
                                 entry.peBlue);
        tables.eightSource = &EightBitPalette();
      }
      return tables.eight;
    default: return {};
  }
}

void PackRow(std::span<const uint32_t> pixels, int bitsPixel, bool rgbOrder, uint8_t* row) {
  std::unordered_map<uint32_t, uint8_t> cache;
  const std::span<const uint32_t> colors = IndexColors(bitsPixel);
  for (size_t x = 0; x < pixels.size(); ++x) {
    const uint32_t pixel = pixels[x] & 0xFFFFFF;
    const uint8_t red = static_cast<uint8_t>(pixel >> 16);
    const uint8_t green = static_cast<uint8_t>(pixel >> 8);
    const uint8_t blue = static_cast<uint8_t>(pixel);
    switch (bitsPixel) {
      case 1:
        // Pixels are ORed in, so each byte is cleared at its first one. Bits after the last pixel
        // end as 0; padding bytes beyond are not written.
        if (x % 8 == 0) row[x / 8] = 0;
        // Only pure white sets its bit, with no search for the nearest colour: a white pixel 10
        // sets 0x20 in byte 1.
        if (pixel == 0xFFFFFF) row[x / 8] = static_cast<uint8_t>(row[x / 8] | 0x80 >> x % 8);
        break;
      case 4: {
        if (x % 2 == 0) row[x / 2] = 0;
        const uint8_t index = IndexOf(pixel, colors, cache);
        row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 ? index : index << 4));
        break;
      }
      case 8: row[x] = IndexOf(pixel, colors, cache); break;
      case 16: {
        // Five bits a channel, low byte first: 0xFF8040 gives 31, 16 and 8, that is 0x7E08, stored
        // as 08 7E.
        const uint32_t value = uint32_t{red} >> 3 << 10 | uint32_t{green} >> 3 << 5 | blue >> 3;
        row[2 * x] = static_cast<uint8_t>(value);
        row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
        break;
      }
      case 24:
        row[3 * x] = rgbOrder ? red : blue;
        row[3 * x + 1] = green;
        row[3 * x + 2] = rgbOrder ? blue : red;
        break;
      default:
        row[4 * x] = blue;
        row[4 * x + 1] = green;
        row[4 * x + 2] = red;
        row[4 * x + 3] = 0;
    }
  }
}

void UnpackRow(const uint8_t* row, int bitsPixel, bool rgbOrder, std::span<uint32_t> pixels) {
  const std::span<const uint32_t> colors = IndexColors(bitsPixel);
  // An index past the table's end reads as black.
  const auto color = [&](size_t index) { return index < colors.size() ? colors[index] : 0u; };
  // The depth and the byte order are decided once, outside the loop over the pixels.
  const auto each = [&](auto pixel) {
    for (size_t x = 0; x < pixels.size(); ++x) pixels[x] = pixel(x);
  };
  switch (bitsPixel) {
    case 1: return each([&](size_t x) { return color(row[x / 8] >> (7 - x % 8) & 1); });
    case 4: return each([&](size_t x) { return color(row[x / 2] >> (x % 2 ? 0 : 4) & 15); });
    case 8: return each([&](size_t x) { return color(row[x]); });
    case 16:
      return each([&](size_t x) {
        const uint32_t value = row[2 * x] | uint32_t{row[2 * x + 1]} << 8;
        const auto channel = [&](int shift) {
          const uint32_t five = value >> shift & 31;
          // The top bits are repeated at the bottom so that full intensity stays full: 31 widens
          // to 255, not 248, and 16 to 132.
          return five << 3 | five >> 2;
        };
        return channel(10) << 16 | channel(5) << 8 | channel(0);
      });
    case 24:
      if (rgbOrder)
        return each([&](size_t x) {
          return uint32_t{row[3 * x]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2];
        });
      return each([&](size_t x) {
        return uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
      });
    default:
      return each([&](size_t x) {
        return uint32_t{row[4 * x + 2]} << 16 | uint32_t{row[4 * x + 1]} << 8 | row[4 * x];
      });
  }
}

}  // namespace crv::platform
