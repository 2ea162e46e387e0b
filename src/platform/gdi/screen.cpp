// The screen's format, its pixels, its system palette and the colours that surfaces can show.
#include <cmath>

#include "platform/boundary.h"
#include "platform/gdi/device_context.h"

namespace crv::platform {
namespace {

// Keeps one record of the display: its format, a bitmap standing for its pixels, and a palette
// that holds entries only at 8 bits a pixel. SetScreenFormat replaces the format and palette
// together, drops the bitmap and moves the generation on; ScreenSurface makes the bitmap again
// when next asked. Colour matching at 8 bits goes through EightBitPalette, which picks the
// screen's palette or, when that is empty, a fixed cube. SnapColor uses that choice and the
// sixteen-colour table to reduce a colour to what a given depth can show.
struct ScreenState {
  ScreenFormat format;
  std::shared_ptr<Bitmap> surface;
  std::vector<PALETTEENTRY> systemPalette;
  uint64_t systemPaletteGeneration = 0;
};

ScreenState& State() { return Immortal<ScreenState>(); }

// Red is in the low byte, as in a COLORREF, so 0x000080 is dark red.
constexpr uint32_t kVgaColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                     0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                     0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The first and last ten entries of a palette screen are fixed.
std::vector<PALETTEENTRY> StaticSystemPalette() {
  // The 236 entries between the fixed ones start out black.
  std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{0, 0, 0, 0});
  static constexpr uint32_t kFirst[10] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                          0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6};
  static constexpr uint32_t kLast[10] = {0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00,
                                         0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  for (int i = 0; i < 10; ++i) {
    entries[i] = {GetRValue(kFirst[i]), GetGValue(kFirst[i]), GetBValue(kFirst[i]), 0};
    entries[246 + i] = {GetRValue(kLast[i]), GetGValue(kLast[i]), GetBValue(kLast[i]), 0};
  }
  return entries;
}

// Without a palette screen, 8-bit bitmaps take the fixed entries around a 6 by 6 by 6 cube and
// a ramp of greys. No colour appears twice, so that every index survives a round trip.
std::vector<PALETTEENTRY> CubePalette() {
  std::vector<PALETTEENTRY> entries = StaticSystemPalette();
  // Indices 10 to 245 are free; the fixed entries on either side keep their places.
  size_t next = 10;
  const auto add = [&](uint8_t red, uint8_t green, uint8_t blue) {
    if (next >= 246) return;
    // The search covers the fixed entries too, so the cube's eight corners, such as black and pure
    // red, are skipped and 208 of its 216 colours are added.
    for (const PALETTEENTRY& entry : entries)
      if (entry.peRed == red && entry.peGreen == green && entry.peBlue == blue) return;
    entries[next++] = {red, green, blue, 0};
  };
  for (int red = 0; red < 6; ++red)
    for (int green = 0; green < 6; ++green)
      for (int blue = 0; blue < 6; ++blue)
        add(static_cast<uint8_t>(red * 51), static_cast<uint8_t>(green * 51),
            static_cast<uint8_t>(blue * 51));
  // The cube leaves next at 218, so 28 places remain and the greys 4, 8 and so on up to 112 fill
  // them.
  for (int grey = 4; next < 246 && grey < 256; grey += 4)
    add(static_cast<uint8_t>(grey), static_cast<uint8_t>(grey), static_cast<uint8_t>(grey));
  return entries;
}

}  // namespace

const std::vector<PALETTEENTRY>& EightBitPalette() {
  // The reference is to the live palette, whose contents SetScreenFormat replaces.
  if (!State().systemPalette.empty()) return State().systemPalette;
  static const std::vector<PALETTEENTRY>* const cube = new std::vector<PALETTEENTRY>(CubePalette());
  return *cube;
}

namespace {

template <size_t N>
uint32_t Nearest(uint32_t rgb, const uint32_t (&colors)[N]) {
  uint32_t best = colors[0];
  int bestDistance = ColorDistance(rgb, best);
  // The comparison is strict, so of two equally near colours the earlier in the table wins.
  for (const uint32_t color : colors)
    if (const int distance = ColorDistance(rgb, color); distance < bestDistance) {
      best = color;
      bestDistance = distance;
    }
  return best;
}

uint32_t NearestSystemColor(uint32_t rgb) {
  const std::vector<PALETTEENTRY>& entries = EightBitPalette();
  uint32_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (const PALETTEENTRY& entry : entries) {
    const uint32_t color = RGB(entry.peRed, entry.peGreen, entry.peBlue);
    if (const int distance = ColorDistance(rgb, color); distance < bestDistance) {
      best = color;
      bestDistance = distance;
      // Nothing can be nearer than an exact match.
      if (distance == 0) break;
    }
  }
  return best;
}

}  // namespace

const ScreenFormat& Screen() { return State().format; }

// Callers share ownership, so a bitmap obtained before a format change stays alive but is no
// longer the screen's.
std::shared_ptr<Bitmap> ScreenSurface() {
  ScreenState& state = State();
  if (!state.surface) {
    // A fresh screen is white, as a desktop is.
    state.surface = std::make_shared<Bitmap>(state.format.width, state.format.height,
                                             state.format.bitsPixel, 0xFFFFFFu);
  }
  return state.surface;
}

// Changes made through this reference do not move the generation on; in this file only
// SetScreenFormat does.
std::vector<PALETTEENTRY>& SystemPalette() { return State().systemPalette; }
uint64_t SystemPaletteGeneration() { return State().systemPaletteGeneration; }

DeviceCaps DisplayCaps() {
  const ScreenFormat& format = Screen();
  DeviceCaps caps;
  caps.technology = DT_RASDISPLAY;
  caps.horzRes = format.width;
  caps.vertRes = format.height;
  // Millimetres from pixels, at 25.4 to the inch: 1920 pixels at 96 an inch give 508.
  caps.horzSize = static_cast<int>(std::lround(format.width * 25.4 / format.pixelsPerInch));
  caps.vertSize = static_cast<int>(std::lround(format.height * 25.4 / format.pixelsPerInch));
  caps.logPixelsX = caps.logPixelsY = format.pixelsPerInch;
  caps.bitsPixel = format.bitsPixel;
  caps.curveCaps = CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED |
                   CC_INTERIORS | CC_ROUNDRECT;
  caps.lineCaps = LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
  caps.polygonalCaps =
      PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_INTERIORS;
  caps.rasterCaps =
      RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
  switch (format.bitsPixel) {
    case 1: caps.numColors = 2; break;
    case 4: caps.numColors = 16; break;
    case 8:
      // Only the twenty fixed entries count as colours here, though the palette has 256.
      caps.numColors = 20;
      caps.rasterCaps |= RC_PALETTE;
      caps.sizePalette = 256;
      caps.numReserved = 20;
      caps.colorRes = 18;
      break;
    default: caps.numColors = -1;
  }
  return caps;
}

// Takes red in the high byte, the reverse of the palette tables, hence PixelOf on the way into a
// search and again on the way out.
uint32_t SnapColor(uint32_t rgb, int bitsPixel) {
  rgb &= 0xFFFFFF;
  switch (bitsPixel) {
    case 1: {
      // The weights add up to 100, so the result stays within 0 to 255. Pure green gives 150 and
      // turns white; pure red gives 76 and turns black.
      const uint32_t luminance =
          (((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100;
      return luminance >= 128 ? 0xFFFFFF : 0;
    }
    case 4: return PixelOf(Nearest(PixelOf(rgb), kVgaColors));
    case 8: return PixelOf(NearestSystemColor(PixelOf(rgb)));
    case 16: {
      // Five bits a channel, each widened again by repeating its top bits.
      uint32_t result = 0;
      for (const int shift : {0, 8, 16}) {
        // 0x80 becomes 0x84 and 0xFF stays 0xFF, so full white survives.
        const uint32_t channel = (rgb >> shift) & 0xF8;
        result |= (channel | channel >> 5) << shift;
      }
      return result;
    }
    default: return rgb;
  }
}

std::span<const uint32_t, 16> VgaColors() { return kVgaColors; }

}  // namespace crv::platform

using namespace crv::platform;

bool SetScreenFormat(int width, int height, int bitsPixel, int pixelsPerInch) {
  if (width < 1 || height < 1 || width > 32767 || height > 32767 || pixelsPerInch < 1 ||
      pixelsPerInch > 32767)
    return false;
  // A screen cannot have 16 bits a pixel, although SnapColor accepts that depth.
  if (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 24) return false;
  return OrFailure([&] {
    ScreenState& state = State();
    state.format = {width, height, bitsPixel, pixelsPerInch};
    // The old pixels are not carried over; the next ScreenSurface call starts a white bitmap in
    // the new format.
    state.surface.reset();
    // Leaving the palette empty at other depths is what makes EightBitPalette fall back to the
    // cube.
    state.systemPalette = bitsPixel == 8 ? StaticSystemPalette() : std::vector<PALETTEENTRY>{};
    ++state.systemPaletteGeneration;
    return true;
  });
}
