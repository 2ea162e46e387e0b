/*
 * Decides whether text is drawn with a device font or as outlines, and prepares the font record
 * the device will use. ChooseFont maps the requested size to device units, then keeps the previous
 * choice or has FullChoice search the screen list, the device's own fonts and finally the default
 * face. The decision is cached in the context: deviceFont is the font to realise, lastFont the
 * request behind it, fontState its kind and fontValid the result. Separate helpers limit the font
 * size while measuring and split text into lines.
 */
#include "render/text/font_choice.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "base/engine_settings.h"
#include "crvrendr/system.h"
#include "device/font_list.h"
#include "device/output_device.h"
#include "render/context/render_context.h"

namespace crv {

namespace {

// Compares the whole array, so case matters, and so do the bytes after the terminator.
bool SameFace(const FontRecord& a, const FontRecord& b) { return a.face == b.face; }

bool SameBytes(const FontRecord& a, const FontRecord& b) { return a == b; }

bool HasTextCap(const CRenderContext& context, uint8_t cap) {
  return context.device && (context.device->caps.textCaps & cap);
}

// The group of the screen list that holds the face, searched exactly.
bool ListedIn(FontFaceKind kind, const FontRecord& font) {
  const FontFaceList& list = ScreenFontList();
  const size_t start = list.GroupStart(kind);
  for (size_t i = start; i < start + list.count(kind) && i < list.entries.size(); ++i)
    if (list.entries[i].face.font.face == font.face) return true;
  return false;
}

// Brings angles above a half turn to their negative equivalent: 2700 becomes -900, while 1800
// stays.
int32_t NormalisedAngle(int32_t tenths) { return tenths > 1800 ? tenths - 3600 : tenths; }

// Whether the device realises a font of this face close to the requested height.
bool DeviceHasFont(CRenderContext& context) {
  COutputDevice& device = *context.device;
  FontMetrics metrics;
  if (!device.GetTextMetrics(metrics)) return false;
  const int64_t h = std::abs(int64_t(context.deviceFont.height));
  const int64_t d = int64_t(metrics.height) - metrics.internalLeading;
  // The realised height without internal leading may exceed the request by one unit or fall short
  // by a quarter. For a requested 12 it accepts 9 to 13: at 9, 3 * 12 = 36 is still no more than 4
  // * 9.
  if (!(d <= h + 1 && 3 * h <= 4 * d)) return false;
  // For this character set the height alone decides; the face name is not compared.
  if (context.deviceFont.charSet == SHIFTJIS_CHARSET) return true;
  std::array<char, kFaceNameSize> face{};
  (void)device.GetTextFace(face);
  // Ends the name even if the device filled the whole buffer.
  face.back() = 0;
  std::array<char, kFaceNameSize> wanted = context.deviceFont.face;
  return std::strncmp(face.data(), wanted.data(), kFaceNameSize) == 0;
}

// The default face stands in for an unlisted one; its metrics decide how it is drawn.
uint16_t ChooseDefaultFace(CRenderContext& context) {
  // Only deviceFont is changed. lastFont keeps the unlisted face, so the next request for that
  // face matches it and can reuse this substitute.
  FontRecord& font = context.deviceFont;
  if (font.charSet == SHIFTJIS_CHARSET) {
    CopyFaceName(kDoubleByteDefaultFace, kFaceNameSize, font.face);
  } else {
    CopyFaceName(DefaultFaceName().c_str(), kFaceNameSize, font.face);
    font.charSet = ANSI_CHARSET;
  }
  if (!context.device) return kChoiceOutlines;
  FontMetrics metrics;
  if (HasTextCap(context, DCAPS_DEVICEMETRICS)) {
    context.device->font = &context.deviceFont;
    (void)context.device->GetTextMetrics(metrics);
  } else {
    context.fontValid = kChoiceOutlines;
    (void)context.GetTextMetrics(metrics, false);
  }
  // The kind is recorded even when the device lacks the capability and the answer is outlines.
  const auto pick = [&](FontChoice kind, uint8_t cap) {
    context.fontState = uint16_t(kind);
    return HasTextCap(context, cap) ? kChoiceDeviceText : kChoiceOutlines;
  };
  // The first matching flag wins, so a TrueType face that is also flagged as a device font counts
  // as TrueType.
  if (metrics.flags & kMetricsTrueType) return pick(FontChoice::TrueTypeFace, DCAPS_TRUETYPETEXT);
  if (metrics.flags & kMetricsAtm) return pick(FontChoice::Type1Face, DCAPS_ATMTEXT);
  if (metrics.flags & kMetricsDevice) return pick(FontChoice::DeviceFont, DCAPS_DEVICEFONTS);
  return pick(FontChoice::OtherFace, DCAPS_OTHERTEXT);
}

uint16_t FullChoice(CRenderContext& context, const FontRecord& l, bool outlinesWanted, int32_t e) {
  context.deviceFont = l;
  // Later calls compare against this record, which holds the face as requested and not a
  // substitute.
  context.lastFont = l;
  const struct {
    FontFaceKind group;
    FontChoice kind;
    uint8_t cap;
  } groups[] = {{FontFaceKind::TrueType, FontChoice::TrueTypeFace, DCAPS_TRUETYPETEXT},
                {FontFaceKind::Type1, FontChoice::Type1Face, DCAPS_ATMTEXT},
                {FontFaceKind::Other, FontChoice::OtherFace, DCAPS_OTHERTEXT}};
  for (const auto& [group, kind, cap] : groups) {
    // Faces of the Other group are not considered when outlines are wanted.
    if (outlinesWanted && group == FontFaceKind::Other) break;
    if (!ListedIn(group, l)) continue;
    context.fontState = uint16_t(kind);
    const uint16_t result = HasTextCap(context, cap) ? kChoiceDeviceText : kChoiceOutlines;
    // A listed TrueType or Type 1 face settles the choice either way. An Other face the device
    // cannot draw goes on to the device fonts and the default face below.
    if (result == kChoiceDeviceText || group != FontFaceKind::Other) return result;
    break;
  }
  // With this setting an unlisted face is taken as a device font without asking the device.
  if (Settings().dontFilterDeviceFonts) {
    context.fontState = uint16_t(FontChoice::DeviceFont);
    return kChoiceDeviceText;
  }
  if (HasTextCap(context, DCAPS_DEVICEFONTS) &&
      (e == 0 || HasTextCap(context, DCAPS_ROTATEDDEVICEFONTS))) {
    // The device must have the candidate font selected before DeviceHasFont reads its metrics and
    // face name.
    context.device->font = &context.deviceFont;
    if (DeviceHasFont(context)) {
      context.fontState = uint16_t(FontChoice::DeviceFont);
      return kChoiceDeviceText;
    }
  }
  return ChooseDefaultFace(context);
}

// Step 7: a proportional request takes the face's own average width at the requested height.
void ResolveWidth(CRenderContext& context, int32_t extraAngle) {
  FontRecord& font = context.deviceFont;
  // The height is replaced by the unmapped one for measuring and put back at the end.
  const int32_t keptHeight = font.height;
  font.width = context.font.width;
  font.height = context.font.height;
  int32_t width = 0;
  if (context.fontState == uint16_t(FontChoice::OtherFace)) {
    // Eight fourteenths of the height, with 7 added to round to nearest: a height of 12 gives 103
    // / 14 = 7, where plain division of 96 would give 6.
    width = int32_t((int64_t(context.font.height) * 8 + 7) / 14);
  } else {
    const uint16_t saved = context.renderFlags;
    // The flag is set only around this query, so that the width comes back in the same units as
    // the height just stored; the mapping below then converts it once.
    context.renderFlags |= RF_DEVICE_COORDS;
    FontMetrics metrics;
    (void)context.GetTextMetrics(metrics, false);
    context.renderFlags = saved;
    width = metrics.averageWidth;
  }
  if (!(context.renderFlags & RF_DEVICE_COORDS))
    width = std::abs(FontVectorToDevice(context, {width, 0}, extraAngle).x);
  font.width = width;
  font.height = keptHeight;
}

}  // namespace

bool InWorldUnits(const CRenderContext& context) { return context.renderFlags & RF_DEVICE_COORDS; }

// Maps a size, not a position, so translation must not affect it. Without an extra angle the
// context's own mapping does the work.
LongPoint FontVectorToDevice(CRenderContext& context, LongPoint vector, int32_t extraAngle) {
  if (extraAngle == 0) {
    MapVectorToDevice(vector, context.transforms);
    return vector;
  }
  // Brings fullMatrix up to date before it is copied; the rotation is applied to the copy, so the
  // context's transform is unchanged.
  EnsureFullMatrix(context.transforms);
  CMatrix m = context.transforms.fullMatrix;
  RotateAbout({0, 0}, -NormalisedAngle(extraAngle) * std::numbers::pi / 1800, m);
  // Subtracting the mapped origin removes the translation: if the origin lands on 100, 50 and the
  // end on 100, 62, the vector is 0, 12.
  const LongPoint origin = TransformPoint({0, 0}, m);
  const LongPoint end = TransformPoint(vector, m);
  return {int32_t(int64_t(end.x) - origin.x), int32_t(int64_t(end.y) - origin.y)};
}

const std::string& DefaultFaceName() { return Settings().defaultFont; }

uint16_t ChooseFont(bool outlinesWanted, int32_t extraAngle, CRenderContext& context) {
  // Mapping and rotation alter this copy only; context.font stays as requested and ResolveWidth
  // reads it again later.
  FontRecord l = context.font;
  if (!InWorldUnits(context) && !outlinesWanted) {
    const LongPoint size = FontVectorToDevice(context, {l.width, l.height}, extraAngle);
    // The size of the mapped vector: a device that turns y upside down keeps a positive height.
    l.width = l.width == 0 ? 0 : std::abs(size.x);
    l.height = std::abs(size.y);
  }
  // Leaves before the cached choice is touched, so a zero height does not disturb the next call.
  if (l.height == 0) return kChoiceNothing;
  const auto kind = FontChoice(context.fontState);
  bool reuse = false, unchanged = false;
  // The total angle within one turn: an escapement of 2700 plus 1800 more is 4500, which becomes
  // 900.
  const int32_t e = (int32_t(l.escapement) + extraAngle) % 3600;
  if (outlinesWanted) {
    reuse = (kind == FontChoice::TrueTypeFace || kind == FontChoice::Type1Face) &&
            SameFace(l, context.lastFont);
  } else if (e != 0) {
    l.escapement = int16_t(e);
    const bool rotatable = HasTextCap(context, DCAPS_ROTATEDDEVICEFONTS);
    // A device font cannot be kept for turned text unless the device can rotate it; the full
    // choice then looks for another.
    reuse = !(kind == FontChoice::DeviceFont && !rotatable) && SameFace(l, context.lastFont);
  } else {
    if (extraAngle != 0) l.escapement = 0;
    if (kind != FontChoice::DeviceFont && SameFace(l, context.lastFont))
      reuse = true;
    else
      unchanged = SameBytes(l, context.deviceFont);
  }
  uint16_t result = context.fontValid;
  if (reuse && !unchanged) {
    // The face and character set are left alone, so a substituted default face survives a change
    // of size or style.
    FontRecord& d = context.deviceFont;
    d.width = l.width;
    d.height = l.height;
    d.weight = l.weight;
    d.escapement = l.escapement;
    d.style = l.style;
  } else if (!unchanged) {
    result = FullChoice(context, l, outlinesWanted, e);
    context.fontValid = result;
  }
  // Width 0 asks for the face's natural proportions, so the width is worked out after the face is
  // settled.
  if (context.device && !outlinesWanted && context.font.width == 0)
    ResolveWidth(context, extraAngle);
  // The device gets a pointer into the context, so it sees later changes to deviceFont and must
  // not use it after the context is gone.
  if (context.device) context.device->font = &context.deviceFont;
  return result;
}

ScopedMeasuringSize::ScopedMeasuringSize(FontRecord& font)
    : font_(font), width_(font.width), height_(font.height) {
  const int64_t w = std::abs(int64_t(font.width)), h = std::abs(int64_t(font.height));
  const int64_t larger = std::max(w, h);
  if (larger <= kLargestMeasuredFont) return;
  larger_ = int32_t(larger);
  // Both sizes shrink by the same factor and keep their signs. If the larger is twice the limit,
  // each is halved, truncated towards zero.
  font.width = int32_t(int64_t(font.width) * kLargestMeasuredFont / larger);
  font.height = int32_t(int64_t(font.height) * kLargestMeasuredFont / larger);
}

ScopedMeasuringSize::~ScopedMeasuringSize() {
  // Puts back the saved values instead of scaling up, which would lose what the truncation
  // dropped. The font must outlive this object.
  font_.width = width_;
  font_.height = height_;
}

// Converts a measurement taken at the reduced size to the requested one; when nothing was reduced
// the value passes unchanged. The product is formed in 64 bits and clamped to the 32-bit range.
int32_t ScopedMeasuringSize::ScaleBack(int32_t value) const {
  if (!larger_) return value;
  const int64_t scaled = int64_t(value) * larger_ / kLargestMeasuredFont;
  return int32_t(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

// Answers where the line ends and where the next begins; both are equal when no break follows. For
// "ab\r\ncd" that is 2 and 4. A carriage return outside the patterns below, or a line feed alone,
// stays part of the line.
TextLine NextTextLine(std::span<const uint8_t> text, bool doubleByte) {
  constexpr uint8_t kCr = '\r', kLf = '\n';
  size_t i = 0;
  while (i < text.size() && text[i]) {
    if (text[i] == kCr) {
      // Reads past the end as 0, so a carriage return at the very end needs no separate bounds
      // checks.
      const auto at = [&](size_t k) { return k < text.size() ? text[k] : uint8_t{0}; };
      if (at(i + 1) == kLf) return {i, i + 2};
      if (at(i + 1) == kCr) return {i, i + 2 + (at(i + 2) == kLf ? 1 : 0)};
      // One character may stand between the two and is skipped with them: "ab\rx\ncd" gives 2 and
      // 5.
      if (at(i + 1) && at(i + 2) == kLf) return {i, i + 3};
    }
    // Steps over both bytes of a double-byte character, so that its second byte is not examined as
    // a character. A lead byte at the very end advances by one.
    i += doubleByte && IsDBCSLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
  }
  return {i, i};
}

}  // namespace crv
