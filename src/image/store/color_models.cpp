/*
 * Converts colours between RGB, CMYK, a packed 15-bit form and HLS bytes in truncating integer
 * arithmetic, and runs rows of pixels through lookup tables. The conversions that fill HLS bytes
 * end in one helper, which computes all three parts and stores those asked for; CMYK and 15-bit
 * colours become RGB on the way. The path back from HLS rebuilds RGB first and derives the other
 * forms from it. No state is kept between calls, and because of the truncation a round trip may
 * not return the same bytes.
 */
#include "image/store/color_models.h"

#include <algorithm>

namespace crv {
namespace {

struct HlsParts {
  int hue = 0, saturation = 0, lightness = 0;
};

HlsParts ComputeHls(int red, int green, int blue) {
  const int high = std::max({red, green, blue});
  const int low = std::min({red, green, blue});
  HlsParts hls{.lightness = (high + low) / 2};
  // Greys keep hue and saturation 0. Leaving here also keeps both divisors below from being 0:
  // past this point `range` is at least 1, and so is `sum` after folding.
  if (high == low) return hls;
  int sum = high + low;
  // Light colours have less room for spread, so the scale folds at the middle: 255, 155, 155 has
  // sum 410, folded to 100, and range 100, which is saturation 255.
  if (sum > 255) sum = 510 - sum;
  const int range = high - low;
  hls.saturation = range * 255 / sum;
  // Red, green and blue sit at 0, 84 and 168, and the other two components shift the hue by up to
  // 42 either way. Red 255, green 128, blue 0 gives 128 x 42 / 255 = 21.
  if (red == high)
    hls.hue = (green - blue) * kHueSixth / range;
  else if (green == high)
    hls.hue = (blue - red) * kHueSixth / range + 2 * kHueSixth;
  else
    hls.hue = (red - green) * kHueSixth / range + 4 * kHueSixth;
  // Hues between magenta and red come out negative: 255, 0, 255 gives -42, stored as 210.
  if (hls.hue < 0) hls.hue += kHueSteps;
  return hls;
}

enum HlsPart : unsigned { kHue = 1, kSaturation = 2, kLightness = 4 };

// Parts not asked for keep their bytes in `out`, so a caller can combine components of different
// colours in one value.
void StoreHls(int red, int green, int blue, unsigned parts, HlsBytes& out) {
  const HlsParts hls = ComputeHls(red, green, blue);
  if (parts & kHue) out[0] = static_cast<uint8_t>(hls.hue);
  if (parts & kSaturation) out[1] = static_cast<uint8_t>(hls.saturation);
  if (parts & kLightness) out[2] = static_cast<uint8_t>(hls.lightness);
}

void StoreCmykHls(const CmykBytes& cmyk, unsigned parts, HlsBytes& out) {
  const RgbBytes rgb = CmykToRgbReduced(cmyk);
  StoreHls(rgb[0], rgb[1], rgb[2], parts, out);
}

// Plain v x 8 would stop at 248; making 31 into 255 lets full components stay full.
constexpr uint8_t FiveBitsToByte(unsigned v) { return v == 31 ? 255 : static_cast<uint8_t>(v * 8); }

}  // namespace

void RgbToHlsBytes(uint8_t red, uint8_t green, uint8_t blue, HlsBytes& hls) {
  StoreHls(red, green, blue, kHue | kSaturation | kLightness, hls);
}

void HlsBytesToRgb(uint8_t hue, uint8_t saturation, uint8_t lightness, RgbBytes& rgb) {
  if (saturation == 0) {
    rgb = {lightness, lightness, lightness};
    return;
  }
  int h = hue;
  // A byte can exceed the circle: 253 becomes 1. 252 itself stays and reaches the last branch,
  // where ramp(0) gives the same red as hue 0.
  if (h > kHueSteps) h -= kHueSteps;
  // `c` is the distance to the nearer end of the lightness scale, so `d` cannot push `low` below 0
  // or `high` above 255.
  const int c = lightness > 127 ? 255 - lightness : lightness;
  const int d = saturation * c / 255;
  int low = lightness - d;
  int high = lightness + d;
  // Makes up for the halving in the lightness. Pure red has lightness 127 and comes back as 0 and
  // 254; lightness 128 at full saturation gives 1 and 255. Both become 0 and 255.
  if (low == 1) low = 0;
  if (high == 254) high = 255;
  const int r = high - low;
  // In each sixth one component is high, one low, and the third moves between them: hue 21 with
  // low 0 and high 255 gives 255, 127, 0.
  auto ramp = [&](int steps) { return static_cast<uint8_t>(low + r * steps / kHueSixth); };
  const auto lo = static_cast<uint8_t>(low), hi = static_cast<uint8_t>(high);
  if (h < 42)
    rgb = {hi, ramp(h), lo};
  else if (h < 84)
    rgb = {ramp(84 - h), hi, lo};
  else if (h < 126)
    rgb = {lo, hi, ramp(h - 84)};
  else if (h < 168)
    rgb = {lo, ramp(168 - h), hi};
  else if (h < 210)
    rgb = {ramp(h - 168), lo, hi};
  else
    rgb = {hi, lo, ramp(252 - h)};
}

uint8_t RgbLightness(const RgbBytes& rgb) {
  return static_cast<uint8_t>(
      (std::max({rgb[0], rgb[1], rgb[2]}) + std::min({rgb[0], rgb[1], rgb[2]})) / 2);
}

void RgbHue(uint8_t r, uint8_t g, uint8_t b, HlsBytes& hls) { StoreHls(r, g, b, kHue, hls); }
void RgbSaturation(uint8_t r, uint8_t g, uint8_t b, HlsBytes& hls) {
  StoreHls(r, g, b, kSaturation, hls);
}
void RgbHueSaturation(uint8_t r, uint8_t g, uint8_t b, HlsBytes& hls) {
  StoreHls(r, g, b, kHue | kSaturation, hls);
}
void RgbHueLightness(uint8_t r, uint8_t g, uint8_t b, HlsBytes& hls) {
  StoreHls(r, g, b, kHue | kLightness, hls);
}
void RgbLightnessSaturation(uint8_t r, uint8_t g, uint8_t b, HlsBytes& hls) {
  StoreHls(r, g, b, kLightness | kSaturation, hls);
}

RgbBytes CmykToRgbReduced(const CmykBytes& cmyk) {
  RgbBytes rgb{};
  for (int i = 0; i < 3; ++i) {
    const int v = 255 - cmyk[i];
    // Cyan 55 under black 128 gives 200 - 100 = 100; black 255 gives exactly 0.
    rgb[i] = static_cast<uint8_t>(v - v * cmyk[3] / 255);
  }
  return rgb;
}

uint8_t CmykLightness(const CmykBytes& cmyk) { return RgbLightness(CmykToRgbReduced(cmyk)); }
void CmykHue(const CmykBytes& cmyk, HlsBytes& hls) { StoreCmykHls(cmyk, kHue, hls); }
void CmykSaturation(const CmykBytes& cmyk, HlsBytes& hls) { StoreCmykHls(cmyk, kSaturation, hls); }
void CmykHueSaturation(const CmykBytes& cmyk, HlsBytes& hls) {
  StoreCmykHls(cmyk, kHue | kSaturation, hls);
}
void CmykHueLightness(const CmykBytes& cmyk, HlsBytes& hls) {
  StoreCmykHls(cmyk, kHue | kLightness, hls);
}
void CmykLightnessSaturation(const CmykBytes& cmyk, HlsBytes& hls) {
  StoreCmykHls(cmyk, kLightness | kSaturation, hls);
}

void CmykToHls(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black, HlsBytes& hls) {
  // The divisor 256 makes this differ slightly from the other CMYK conversions: with no colour
  // ink, black 255 leaves 255 - 254 = 1 here but 0 in CmykToRgbReduced.
  int rgb[3] = {255 - cyan, 255 - magenta, 255 - yellow};
  if (black != 0)
    for (int& v : rgb) v -= v * black / 256;
  RgbToHlsBytes(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                static_cast<uint8_t>(rgb[2]), hls);
}

void HlsBytesToCmyk(uint8_t hue, uint8_t saturation, uint8_t lightness, CmykBytes& cmyk) {
  RgbBytes rgb{};
  HlsBytesToRgb(hue, saturation, lightness, rgb);
  // Black is written as 0 and the three inks carry all the darkness, so an earlier black share
  // does not return.
  cmyk = {uint8_t(255 - rgb[0]), uint8_t(255 - rgb[1]), uint8_t(255 - rgb[2]), 0};
}

void Rgb15ToRgb(uint16_t color, RgbBytes& rgb) {
  rgb = {FiveBitsToByte(color & 31u), FiveBitsToByte(color >> 5 & 31u),
         FiveBitsToByte(color >> 10 & 31u)};
}

uint8_t Rgb15Lightness(uint16_t color) {
  RgbBytes rgb{};
  Rgb15ToRgb(color, rgb);
  return RgbLightness(rgb);
}

void Rgb15ToHls(uint16_t color, HlsBytes& hls) {
  RgbBytes rgb{};
  Rgb15ToRgb(color, rgb);
  RgbToHlsBytes(rgb[0], rgb[1], rgb[2], hls);
}

uint16_t HlsToRgb15(const HlsBytes& hls) {
  RgbBytes rgb{};
  HlsBytesToRgb(hls[0], hls[1], hls[2], rgb);
  // Dividing by 8 undoes the expansion exactly, 31 to 255 to 31 included.
  return static_cast<uint16_t>(rgb[0] / 8 + rgb[1] / 8 * 32 + rgb[2] / 8 * 1024);
}

void ApplyLutInPlace(const LookupTable& table, std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) b = table[b];
}

// Source and destination may be the same buffer, since each byte is read before its place is
// written.
void ApplyLut8(const LookupTable& table, const uint8_t* source, uint8_t* destination,
               size_t count) {
  for (size_t i = 0; i < count; ++i) destination[i] = table[source[i]];
}

// `count` is in pixels, here and in the four-byte forms below.
void ApplyLut24(const LookupTable& red, const LookupTable& green, const LookupTable& blue,
                const uint8_t* source, uint8_t* destination, size_t count) {
  for (size_t i = 0; i < count * 3; i += 3) {
    destination[i] = red[source[i]];
    destination[i + 1] = green[source[i + 1]];
    destination[i + 2] = blue[source[i + 2]];
  }
}

void ApplyLut32(const std::array<const LookupTable*, 4>& tables, const uint8_t* source,
                uint8_t* destination, size_t count) {
  // The position within the pixel picks the table, so byte 6 uses table 2. The same table may
  // stand at several positions.
  for (size_t i = 0; i < count * 4; ++i) destination[i] = (*tables[i % 4])[source[i]];
}

void ApplyLutCmyk(const LookupTable& red, const LookupTable& green, const LookupTable& blue,
                  const uint8_t* source, uint8_t* destination, size_t count) {
  // Inks are complemented before and after the lookup: ink 55 is looked up as 200, and if the
  // table holds 220 there, 35 is written. An identity table leaves the inks unchanged.
  for (size_t i = 0; i < count * 4; i += 4) {
    destination[i] = static_cast<uint8_t>(255 - red[255 - source[i]]);
    destination[i + 1] = static_cast<uint8_t>(255 - green[255 - source[i + 1]]);
    destination[i + 2] = static_cast<uint8_t>(255 - blue[255 - source[i + 2]]);
    destination[i + 3] = static_cast<uint8_t>(255 - green[255 - source[i + 3]]);
  }
}

}  // namespace crv
