// Integer colour-model arithmetic on 8-bit components for the raster image library: HLS with a
// hue scale of 252 (42 steps a sixth of the circle), lightness of RGB and CMYK colours, a packed
// 15-bit form and per-channel lookup tables applied to rows.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace crv {

using RgbBytes = std::array<uint8_t, 3>;   // red, green, blue
using CmykBytes = std::array<uint8_t, 4>;  // cyan, magenta, yellow, black; 255 full ink
// Hue 0..251 (0 red, 42 yellow, 84 green, 126 cyan, 168 blue, 210 magenta), saturation,
// lightness.
using HlsBytes = std::array<uint8_t, 3>;
using LookupTable = std::array<uint8_t, 256>;

inline constexpr int kHueSteps = 252;
inline constexpr int kHueSixth = 42;

void RgbToHlsBytes(uint8_t red, uint8_t green, uint8_t blue, HlsBytes& hls);
void HlsBytesToRgb(uint8_t hue, uint8_t saturation, uint8_t lightness, RgbBytes& rgb);
uint8_t RgbLightness(const RgbBytes& rgb);

// Only the named components, at their places in `hls`.
void RgbHue(uint8_t red, uint8_t green, uint8_t blue, HlsBytes& hls);
void RgbSaturation(uint8_t red, uint8_t green, uint8_t blue, HlsBytes& hls);
void RgbHueSaturation(uint8_t red, uint8_t green, uint8_t blue, HlsBytes& hls);
void RgbHueLightness(uint8_t red, uint8_t green, uint8_t blue, HlsBytes& hls);
void RgbLightnessSaturation(uint8_t red, uint8_t green, uint8_t blue, HlsBytes& hls);

// Each component v = 255 - ink reduced by trunc(v x black / 255).
RgbBytes CmykToRgbReduced(const CmykBytes& cmyk);
uint8_t CmykLightness(const CmykBytes& cmyk);
void CmykHue(const CmykBytes& cmyk, HlsBytes& hls);
void CmykSaturation(const CmykBytes& cmyk, HlsBytes& hls);
void CmykHueSaturation(const CmykBytes& cmyk, HlsBytes& hls);
void CmykHueLightness(const CmykBytes& cmyk, HlsBytes& hls);
void CmykLightnessSaturation(const CmykBytes& cmyk, HlsBytes& hls);
// Here each v is reduced by (v x black) / 256.
void CmykToHls(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black, HlsBytes& hls);
void HlsBytesToCmyk(uint8_t hue, uint8_t saturation, uint8_t lightness, CmykBytes& cmyk);

// Red in bits 0-4, green 5-9, blue 10-14; 5-bit v is v x 8, but 31 is 255.
void Rgb15ToRgb(uint16_t color, RgbBytes& rgb);
uint8_t Rgb15Lightness(uint16_t color);
void Rgb15ToHls(uint16_t color, HlsBytes& hls);
uint16_t HlsToRgb15(const HlsBytes& hls);

void ApplyLutInPlace(const LookupTable& table, std::span<uint8_t> bytes);
void ApplyLut8(const LookupTable& table, const uint8_t* source, uint8_t* destination, size_t count);
void ApplyLut24(const LookupTable& red, const LookupTable& green, const LookupTable& blue,
                const uint8_t* source, uint8_t* destination, size_t count);
void ApplyLut32(const std::array<const LookupTable*, 4>& tables, const uint8_t* source,
                uint8_t* destination, size_t count);
// CMYK pixels through RGB-domain tables; black goes through the green table too.
void ApplyLutCmyk(const LookupTable& red, const LookupTable& green, const LookupTable& blue,
                  const uint8_t* source, uint8_t* destination, size_t count);

}  // namespace crv
