// The one colour value of the engine: pens, fills, gradients, arrowheads, text, image palettes
// and separations all carry an 8-byte `ColorRecord` in one of seven models. This header holds
// the record, its models, the conversions between them in their exact integer arithmetic, the
// COLORREF forms, comparison and the stream form. Spot palettes are in spot_colors.h.
#pragma once

#include <array>
#include <cstdint>

#include "base/byte_stream.h"

namespace crv {

// Bits 0-3 of `ColorRecord::model`. Values 7-15 mean no colour.
enum ColorModel : uint8_t {
  CM_RGB = 0,
  CM_CMYK = 1,
  CM_HLS = 2,
  CM_SPOT0 = 3,
  CM_SPOT1 = 4,
  CM_SPOT2 = 5,  // identified by code and key; no tint
  CM_SPOT3 = 6,  // colour names are ascending decimal numbers
};
inline constexpr uint8_t kColorModelMask = 0x0F;
// The colour came from, and goes back to, a COLORREF with high byte 0x02. Bits 4-6 are carried
// unchanged by every operation.
inline constexpr uint8_t kColorPaletteRelative = 0x80;
inline constexpr uint32_t kPaletteRelativeColorRef = 0x02000000;

struct ColorRecord {
  uint8_t model = CM_RGB;
  // Carried, compared and stored; nothing here interprets them.
  uint8_t aux = 0;
  uint16_t auxWord = 0;
  // RGB: red, green, blue. CMYK: four percentages. HLS: 16-bit hue (little-endian), lightness,
  // saturation. Spot 0, 1, 3: 16-bit signed index, tint. Spot 2: 16-bit code, 8-bit key.
  // Bytes a model does not use keep what they held.
  std::array<uint8_t, 4> data{};

  ColorModel Model() const { return ColorModel(model & kColorModelMask); }
  friend bool operator==(const ColorRecord&, const ColorRecord&) = default;
};

struct RgbColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const RgbColor&, const RgbColor&) = default;
};
// Percentages 0-100.
struct CmykColor {
  uint8_t cyan = 0;
  uint8_t magenta = 0;
  uint8_t yellow = 0;
  uint8_t black = 0;
  friend bool operator==(const CmykColor&, const CmykColor&) = default;
};
// Hue in degrees 0-359, lightness and saturation in percent.
struct HlsColor {
  uint16_t hue = 0;
  uint8_t lightness = 0;
  uint8_t saturation = 0;
  friend bool operator==(const HlsColor&, const HlsColor&) = default;
};

// RGB records with `aux` and `auxWord` 0: the engine's eight default colours.
constexpr ColorRecord RgbRecord(uint8_t red, uint8_t green, uint8_t blue) {
  return {.model = CM_RGB, .data = {red, green, blue, 0}};
}
inline constexpr ColorRecord kBlackColor = RgbRecord(0, 0, 0);
inline constexpr ColorRecord kWhiteColor = RgbRecord(255, 255, 255);
inline constexpr ColorRecord kRedColor = RgbRecord(255, 0, 0);
inline constexpr ColorRecord kGreenColor = RgbRecord(0, 255, 0);
inline constexpr ColorRecord kBlueColor = RgbRecord(0, 0, 255);
inline constexpr ColorRecord kDarkGreyColor = RgbRecord(64, 64, 64);
inline constexpr ColorRecord kGreyColor = RgbRecord(128, 128, 128);
inline constexpr ColorRecord kLightGreyColor = RgbRecord(192, 192, 192);

// 3, 4 or 0 data bytes by model.
uint32_t GetColorDataSize(const ColorRecord& color);
uint32_t GetColorStreamSize(const ColorRecord& color);
// Model byte, aux byte, 16-bit auxWord, then the data bytes, stopping at the first failure. A
// colour read is never palette-relative: bit 7 is cleared whatever happened.
[[nodiscard]] bool ReadColor(ByteStream& stream, ColorRecord& color);
[[nodiscard]] bool WriteColor(ByteStream& stream, const ColorRecord& color);

// Model bits, aux, auxWord and b's data bytes equal; a colour without data never equals.
bool CompareColors(const ColorRecord& a, const ColorRecord& b);

// The RGB form as red + 256 green + 65536 blue, with 0x02000000 for a palette-relative colour.
uint32_t GetColorRef(const ColorRecord& color);
// Makes the colour RGB; bits 4-6 stay, bit 7 is set exactly for 0x02000000..0x02FFFFFF.
void SetColorFromColorRef(uint32_t colorRef, ColorRecord& color);

// True when converted or already in `target`; false, nothing changed, for a target other than
// RGB, CMYK and HLS. Bits 4-7, aux and auxWord stay.
[[nodiscard]] bool ConvertColorModel(uint16_t target, ColorRecord& color);
// Of any model; without the spot library spot colours give its fallbacks, no colour black.
RgbColor ColorToRGB(const ColorRecord& color);
CmykColor ColorToCMYK(const ColorRecord& color);
HlsColor ColorToHLS(const ColorRecord& color);
// An RGB record, aux and auxWord 0, each channel 255 minus the colour's.
ColorRecord InvertColor(const ColorRecord& color);

// The channel formulas, exactly as the stored drawings were made with them.
uint8_t CmykChannelToRgb(int ink);  // ink = colour ink + black ink, percent
uint8_t RgbChannelToCmy(uint8_t channel);
RgbColor CmykToRgb(const CmykColor& cmyk);
CmykColor RgbToCmyk(const RgbColor& rgb);  // no black generation
// Replaces the channels by the grey value and returns it.
uint8_t RgbToGrey(RgbColor& rgb);
HlsColor RgbToHls(const RgbColor& rgb);
RgbColor HlsToRgb(const HlsColor& hls);
// One channel for the hue angle `hue` (0-359) between the extremes m1 and m2.
uint8_t HlsValue(int hue, int m2, int m1);
CmykColor HlsToCmyk(const HlsColor& hls);

// The data bytes of each model.
RgbColor RgbOf(const ColorRecord& color);
CmykColor CmykOf(const ColorRecord& color);
HlsColor HlsOf(const ColorRecord& color);
void SetRgbData(const RgbColor& rgb, ColorRecord& color);
void SetCmykData(const CmykColor& cmyk, ColorRecord& color);
void SetHlsData(const HlsColor& hls, ColorRecord& color);

}  // namespace crv
