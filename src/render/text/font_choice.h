// How a rendering context realises its requested font before each text operation: as device
// text, as character outlines the engine fills, or not at all. The choice is kept in the
// context's `fontState` (a `FontChoice`) and `fontValid` (a `FontChoiceResult`).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "device/font_record.h"
#include "geometry/point_rect.h"

namespace crv {

class CRenderContext;

enum class FontChoice : uint16_t { TrueTypeFace = 0, Type1Face = 1, OtherFace = 2, DeviceFont = 3 };

inline constexpr uint16_t kChoiceDeviceText = 1;
inline constexpr uint16_t kChoiceOutlines = 2;
inline constexpr uint16_t kChoiceNothing = 3;

// Fonts larger than this are measured at this size and scaled back.
inline constexpr int32_t kLargestMeasuredFont = 1000;

// The face of MS Gothic in Shift-JIS, the default for the double-byte character set.
inline constexpr char kDoubleByteDefaultFace[] =
    "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

// `extraAngle` in tenths of a degree: the rotation of the current transform, for device text.
uint16_t ChooseFont(bool outlinesWanted, int32_t extraAngle, CRenderContext& context);
// The face that stands in for an unlisted one (`SetDefaultFaceName` sets it).
const std::string& DefaultFaceName();

// True in world-unit mode, where the device font stays in world units.
bool InWorldUnits(const CRenderContext& context);
// A world vector to device units, through the device mapping or, with an angle, through the
// composite matrix turned back by it.
LongPoint FontVectorToDevice(CRenderContext& context, LongPoint vector, int32_t extraAngle);

// The device font's size, scaled down so that neither value exceeds `kLargestMeasuredFont`, for
// the scope; `larger` is the factor's numerator (0 when nothing was scaled).
class ScopedMeasuringSize {
 public:
  explicit ScopedMeasuringSize(FontRecord& font);
  ~ScopedMeasuringSize();
  ScopedMeasuringSize(const ScopedMeasuringSize&) = delete;
  ScopedMeasuringSize& operator=(const ScopedMeasuringSize&) = delete;

  // value * larger / 1000 in 64 bits, or the value when unscaled.
  int32_t ScaleBack(int32_t value) const;

 private:
  FontRecord& font_;
  int32_t width_, height_;
  int32_t larger_ = 0;
};

// The line's length in bytes before its break, and where the next line starts; -1 `limit` runs
// to the terminator.
struct TextLine {
  size_t length = 0;
  size_t next = 0;
};
TextLine NextTextLine(std::span<const uint8_t> text, bool doubleByte);

}  // namespace crv
