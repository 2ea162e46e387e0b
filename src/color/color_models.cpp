// The conversions between the colour models, in the integer arithmetic the stored drawings were
// made with: every division truncates, every rounding is the explicit "+ half" of the formula.

#include <algorithm>

#include "color/color_record.h"
#include "color/spot_colors.h"

namespace crv {

// The sum of two inks can exceed 100; without the cap the result would go negative and wrap to a
// bright channel. The extra 50 rounds: ink 0 gives 255, 50 gives 128 and 100 gives 0.
uint8_t CmykChannelToRgb(int ink) {
  const int v = std::min(ink, 100);
  return uint8_t((25550 - 255 * v) / 100);
}

// The inverse scale, with 127 as the rounding half of 255: channel 0 gives 100 percent, 128 gives
// 50 and 255 gives 0.
uint8_t RgbChannelToCmy(uint8_t channel) { return uint8_t((25627 - 100 * channel) / 255); }

// Black is added to every ink before the conversion, so cyan 30 with black 80 is capped at 100 and
// gives red 0.
RgbColor CmykToRgb(const CmykColor& cmyk) {
  return {CmykChannelToRgb(cmyk.cyan + cmyk.black), CmykChannelToRgb(cmyk.magenta + cmyk.black),
          CmykChannelToRgb(cmyk.yellow + cmyk.black)};
}

CmykColor RgbToCmyk(const RgbColor& rgb) {
  return {RgbChannelToCmy(rgb.red), RgbChannelToCmy(rgb.green), RgbChannelToCmy(rgb.blue), 0};
}

uint8_t RgbToGrey(RgbColor& rgb) {
  // Each weighted channel is rounded by itself, which is not the same as rounding the sum: white
  // gives 77 + 150 + 28 = 255, but a grey of 4 gives 1 + 2 + 0 = 3.
  const auto grey =
      uint8_t((30 * rgb.red + 50) / 100 + (59 * rgb.green + 50) / 100 + (11 * rgb.blue + 50) / 100);
  rgb = {grey, grey, grey};
  return grey;
}

HlsColor RgbToHls(const RgbColor& rgb) {
  const int r = rgb.red, g = rgb.green, b = rgb.blue;
  const int max = std::max({r, g, b});
  const int min = std::min({r, g, b});
  const int lightness = ((max + min) * 100 + 127) / 510;
  // Greys have no hue. Leaving here also keeps delta, a divisor below, from being 0.
  if (max == min) return {0, uint8_t(lightness), 0};
  const int delta = max - min;
  const int denominator = lightness <= 50 ? max + min : 510 - max - min;
  const int saturation = (100 * delta + delta / 2) / denominator;
  // Hue in sixths of the circle, times delta. Red starts at 6 rather than 0 so that a negative g -
  // b stays positive until the remainder by 360: (255, 0, 128) gives 1402 / 1530 of the circle,
  // hue 329. On a tie red wins over green, and yellow comes out as 420, which folds to 60.
  const int numerator = max == r   ? 6 * delta + (g - b)
                        : max == g ? 2 * delta + (b - r)
                                   : 4 * delta + (r - g);
  const int32_t hue = ((360 * numerator + delta / 2) / (6 * delta)) % 360;
  return {uint16_t(hue), uint8_t(lightness), uint8_t(saturation)};
}

// The channel climbs from m1 to m2 over the first 60 degrees, stays at m2 until 180, falls back by
// 240 and rests at m1. With m1 = 0 and m2 = 255, hue 30 gives 128.
uint8_t HlsValue(int hue, int m2, int m1) {
  if (hue < 60) return uint8_t(m1 + ((m2 - m1) * hue + 30) / 60);
  if (hue < 180) return uint8_t(m2);
  if (hue < 240) return uint8_t(m1 + ((m2 - m1) * (240 - hue) + 30) / 60);
  return uint8_t(m1);
}

RgbColor HlsToRgb(const HlsColor& hls) {
  const int l = hls.lightness, s = hls.saturation, h = hls.hue;
  if (s == 0) {
    const auto grey = uint8_t((255 * l + 50) / 100);
    return {grey, grey, grey};
  }
  // m2 is the largest channel and m1 the smallest, placed so that their mean is the lightness.
  // Lightness 50 with saturation 100 gives m2 = 255 and m1 = 0, and hue 0 then yields pure red.
  const int m2Percent = l > 50 ? l + s - (l * s + 50) / 100 : (l * (s + 100) + 50) / 100;
  const int m2 = (255 * m2Percent + 50) / 100;
  const int m1 = (510 * l + 50) / 100 - m2;
  // One curve serves all three channels: red reads it 120 degrees ahead and blue 240, folded back
  // into 0-359 as HlsValue needs.
  return {HlsValue((h + 120) % 360, m2, m1), HlsValue(h, m2, m1),
          HlsValue((h + 240) % 360, m2, m1)};
}

CmykColor HlsToCmyk(const HlsColor& hls) { return RgbToCmyk(HlsToRgb(hls)); }

RgbColor ColorToRGB(const ColorRecord& color) {
  switch (color.Model()) {
    case CM_RGB: return RgbOf(color);
    case CM_CMYK: return CmykToRgb(CmykOf(color));
    case CM_HLS: return HlsToRgb(HlsOf(color));
    case CM_SPOT0: return SpotColorToRGB0(true, SpotDataOf(color));
    case CM_SPOT1: return SpotColorToRGB1(true, SpotDataOf(color));
    case CM_SPOT3: return SpotColorToRGB3(true, SpotDataOf(color));
    case CM_SPOT2: {
      // Starts black and stays so when the lookup fails, because SpotColorToRGB2 writes only on
      // success.
      RgbColor rgb;
      (void)SpotColorToRGB2(rgb, SpotId2Of(color));
      return rgb;
    }
  }
  return {};
}

// CMYK and spot colours are answered without a detour through RGB, so their black ink survives.
CmykColor ColorToCMYK(const ColorRecord& color) {
  switch (color.Model()) {
    case CM_RGB: return RgbToCmyk(RgbOf(color));
    case CM_CMYK: return CmykOf(color);
    case CM_HLS: return HlsToCmyk(HlsOf(color));
    case CM_SPOT0: return SpotColorToCMYK0(true, SpotDataOf(color));
    case CM_SPOT1: return SpotColorToCMYK1(true, SpotDataOf(color));
    case CM_SPOT3: return SpotColorToCMYK3(true, SpotDataOf(color));
    case CM_SPOT2: {
      CmykColor cmyk;
      (void)SpotColorToCMYK2(cmyk, SpotId2Of(color));
      return cmyk;
    }
  }
  return {};
}

HlsColor ColorToHLS(const ColorRecord& color) {
  if (color.Model() == CM_HLS) return HlsOf(color);
  // The conversion rewrites its argument, hence the copy. It cannot fail for this target.
  ColorRecord copy = color;
  (void)ConvertColorModel(CM_HLS, copy);
  return HlsOf(copy);
}

bool ConvertColorModel(uint16_t target, ColorRecord& color) {
  if (target == color.Model()) return true;
  switch (target) {
    case CM_RGB: SetRgbData(ColorToRGB(color), color); break;
    // This path goes through RGB even for a spot colour, so black is always 0 and the inks can
    // differ from those of ColorToCMYK.
    case CM_CMYK: SetCmykData(RgbToCmyk(ColorToRGB(color)), color); break;
    case CM_HLS: SetHlsData(RgbToHls(ColorToRGB(color)), color); break;
    default: return false;
  }
  // Changed last, because ColorToRGB above still needs the old model to interpret the data bytes.
  color.model = uint8_t((color.model & ~kColorModelMask) | target);
  return true;
}

ColorRecord InvertColor(const ColorRecord& color) {
  const RgbColor rgb = ColorToRGB(color);
  return RgbRecord(uint8_t(255 - rgb.red), uint8_t(255 - rgb.green), uint8_t(255 - rgb.blue));
}

uint32_t GetColorRef(const ColorRecord& color) {
  const RgbColor rgb = ColorToRGB(color);
  const uint32_t value = rgb.red | uint32_t(rgb.green) << 8 | uint32_t(rgb.blue) << 16;
  return color.model & kColorPaletteRelative ? value + kPaletteRelativeColorRef : value;
}

void SetColorFromColorRef(uint32_t colorRef, ColorRecord& color) {
  SetRgbData({uint8_t(colorRef), uint8_t(colorRef >> 8), uint8_t(colorRef >> 16)}, color);
  const bool paletteRelative = colorRef >> 24 == 0x02;
  // Clearing the low four bits selects CM_RGB, whose value is 0.
  color.model = uint8_t((color.model & 0x70) | (paletteRelative ? kColorPaletteRelative : 0));
}

}  // namespace crv
