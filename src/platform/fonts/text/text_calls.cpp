// The text entry points that take a device context. Sizes pass between the caller's logical units
// and the realised font's device units here.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "crvrendr/fonts.h"
#include "platform/boundary.h"
#include "platform/fonts/device_units.h"
#include "platform/fonts/glyphs/glyph_outline.h"
#include "platform/fonts/modules/font_enumeration.h"
#include "platform/fonts/text/text_device.h"

namespace crv::platform::fonts {
namespace {

// GetCharWidth answers at most this many characters a call: every code there is.
constexpr unsigned kMaxCharacterCode = 0xFFFF;

// The pointer starts as null without any code running, so a finder installed by another file's
// static initialiser is not overwritten later.
TextDeviceFinder& Finder() {
  static TextDeviceFinder finder = nullptr;
  return finder;
}

// A size in logical units as device units; a size that is not 0 stays so.
int32_t ToDeviceSize(int32_t size, double scale) {
  const int32_t scaled = RoundToInt32(size * scale);
  // A height of -3 at a scale of 0.1 rounds to 0, which a LOGFONT reads as "default height";
  // answering -1 keeps the font tiny and its sign intact.
  return scaled == 0 && size != 0 ? (size < 0 ? -1 : 1) : scaled;
}

// The scale must not be 0. Unlike the way in, a small size may vanish here: 1 device unit at a
// scale of 4 becomes 0.
int32_t ToLogicalSize(int32_t size, double scale) { return RoundToInt32(size / scale); }

// A count of -1 means text up to its terminator, and null text is then empty. Other negative
// counts, and null text with a positive count, answer nothing, which callers treat as failure.
std::optional<std::string_view> TextOf(const char* text, int count) {
  if (count == -1) return text ? std::string_view(text) : std::string_view();
  if (count < 0 || (!text && count > 0)) return std::nullopt;
  return std::string_view(text, static_cast<size_t>(count));
}

// Each running sum is mapped, so that rounding never adds up along the text.
std::vector<int32_t> DeviceAdvances(const int32_t* advances, size_t count, double scale) {
  std::vector<int32_t> device;
  // An empty result tells the layout to use the font's own widths.
  if (!advances) return device;
  device.reserve(count);
  int64_t sum = 0;
  int32_t previous = 0;
  for (size_t i = 0; i < count; ++i) {
    // Advances of 4, 4, 4 at a scale of 0.3 reach 1.2, 2.4 and 3.6, mapped to 1, 2 and 4, so the
    // steps are 1, 1 and 2. Rounding each advance alone would give 1, 1, 1 and end a pixel short.
    sum += advances[i];
    const int32_t at = RoundToInt32(static_cast<double>(sum) * scale);
    // Subtracted as doubles, since the difference of two 32-bit positions may not fit in 32 bits.
    device.push_back(RoundToInt32(static_cast<double>(at) - previous));
    previous = at;
  }
  return device;
}

// Each size is rounded by itself, so the parts need not add up: at a scale of 3, ascent 4 and
// descent 4 become 1 and 1, while height 8 becomes 3. Fields that are not sizes pass through
// unchanged.
TEXTMETRIC LogicalMetrics(const TEXTMETRIC& device, double scaleX, double scaleY) {
  TEXTMETRIC m = device;
  for (int32_t* size :
       {&m.tmHeight, &m.tmAscent, &m.tmDescent, &m.tmInternalLeading, &m.tmExternalLeading})
    *size = ToLogicalSize(*size, scaleY);
  for (int32_t* size : {&m.tmAveCharWidth, &m.tmMaxCharWidth, &m.tmOverhang})
    *size = ToLogicalSize(*size, scaleX);
  return m;
}

}  // namespace

TextDeviceFinder SetTextDeviceFinder(TextDeviceFinder finder) {
  // The old finder is handed back so that a caller can put it in place again.
  return std::exchange(Finder(), finder);
}

std::shared_ptr<TextDevice> FindTextDevice(HDC dc) {
  return Finder() && dc ? Finder()(dc) : nullptr;
}

std::shared_ptr<RealizedFont> RealizeSelectedFont(const TextDevice& device) {
  LOGFONT font = device.SelectedFont();
  // The sign must survive the scaling, because a negative height asks for a character height and a
  // positive one for a cell height.
  font.lfHeight = ToDeviceSize(font.lfHeight, device.ScaleY());
  // Through a double, so that the most negative width turns into the largest one.
  font.lfWidth =
      RoundToInt32(std::fabs(static_cast<double>(ToDeviceSize(font.lfWidth, device.ScaleX()))));
  return RealizedFont::Realize(font, device.Resolution());
}

}  // namespace crv::platform::fonts

using namespace crv::platform;
using namespace crv::platform::fonts;

int EnumFontFamilies(HDC dc, const char* family, FONTENUMPROC callback, intptr_t data) {
  return OrFailure([&] {
    const auto device = FindTextDevice(dc);
    return device ? EnumerateFamilies(family, callback, data, device->Resolution()) : 0;
  });
}

bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  return OrFailure([&] {
    const auto device = FindTextDevice(dc);
    // Any missing piece leaves the font null, so one test below covers them all and the caller's
    // structure stays untouched on failure.
    const auto font = device && metrics ? RealizeSelectedFont(*device) : nullptr;
    if (!font) return false;
    *metrics = LogicalMetrics(font->Metrics(), device->ScaleX(), device->ScaleY());
    return true;
  });
}

int GetTextFace(HDC dc, int size, char* face) {
  return OrFailure([&] {
    const auto device = FindTextDevice(dc);
    const auto font = device && face && size > 0 ? RealizeSelectedFont(*device) : nullptr;
    if (!font) return 0;
    // The size counts the terminator: "Courier" with a size of 6 gives "Couri" and answers 5. A
    // size of 1 gives an empty string and answers 0, the same as a failure.
    const size_t length = std::min(font->FaceName().size(), static_cast<size_t>(size) - 1);
    std::memcpy(face, font->FaceName().data(), length);
    face[length] = '\0';
    return static_cast<int>(length);
  });
}

bool GetTextExtentPoint32(HDC dc, const char* text, int count, SIZEL* size) {
  return OrFailure([&] {
    const auto device = FindTextDevice(dc);
    const auto characters = TextOf(text, count);
    const auto font = device && size && characters ? RealizeSelectedFont(*device) : nullptr;
    if (!font) return false;
    // The extent comes in device units, so each side is mapped back with the scale of its own
    // axis.
    const SIZEL extent = font->Extent(*characters);
    *size = {ToLogicalSize(extent.cx, device->ScaleX()),
             ToLogicalSize(extent.cy, device->ScaleY())};
    return true;
  });
}

// Measures in 32 bits and then saturates, so a width of 40000 is reported as 32767 instead of
// wrapping to a negative one.
bool GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size) {
  SIZEL whole{};
  if (!size || !GetTextExtentPoint32(dc, text, count, &whole)) return false;
  *size = {SaturateToInt16(whole.cx), SaturateToInt16(whole.cy)};
  return true;
}

// Packs the width into the low word and the height into the high one: 300 by 20 gives 0x0014012C.
// Each is clamped first, or a width of 70000 would spill into the height. A failure answers 0,
// just as an empty extent can.
uint32_t GetTextExtent(HDC dc, const char* text, int count) {
  SIZEL size{};
  if (!GetTextExtentPoint32(dc, text, count, &size)) return 0;
  const auto cut = [](int32_t value) {
    return static_cast<uint32_t>(std::clamp(value, 0, 0xFFFF));
  };
  return cut(size.cx) | cut(size.cy) << 16;
}

bool GetCharWidth(HDC dc, unsigned first, unsigned last, int32_t* widths) {
  return OrFailure([&] {
    const auto device = FindTextDevice(dc);
    // The limit on the last code also keeps the loop finite: with the largest unsigned value as
    // its end, the counter would wrap to 0 and never pass it. The caller's array needs last -
    // first + 1 entries.
    if (!device || !widths || first > last || last > kMaxCharacterCode) return false;
    const auto font = RealizeSelectedFont(*device);
    if (!font) return false;
    for (unsigned code = first; code <= last; ++code)
      *widths++ = ToLogicalSize(font->Advance(static_cast<uint16_t>(code)), device->ScaleX());
    return true;
  });
}

uint32_t GetGlyphOutline(HDC dc, unsigned character, unsigned format, GLYPHMETRICS* metrics,
                         uint32_t size, void* buffer, const MAT2* matrix) {
  // The failed call's 0 would read as a glyph without an outline.
  try {
    const auto device = FindTextDevice(dc);
    const auto font = device ? RealizeSelectedFont(*device) : nullptr;
    if (!font) return GDI_ERROR;
    return GlyphOutline(*font, character, format, metrics, size, buffer, matrix);
  } catch (const std::exception&) {
    return GDI_ERROR;
  }
}

bool ExtTextOut(HDC dc, int32_t x, int32_t y, unsigned options, const RECT* rectangle,
                const char* text, unsigned count, const int32_t* advances) {
  return OrFailure([&] {
    const auto device = FindTextDevice(dc);
    // Null text is accepted with a count of 0, so a call can fill just its rectangle.
    if (!device || (!text && count > 0)) return false;
    const std::string_view characters(text ? text : "", count);
    const TextCall call{{x, y},
                        options,
                        rectangle,
                        characters,
                        advances ? std::span(advances, count) : std::span<const int32_t>()};
    // Recording comes before the font is realised or anything is mapped, since the record keeps
    // the caller's logical units. Only an empty answer goes on to drawing; a refused record fails
    // the call.
    if (const std::optional<bool> recorded = device->Record(call)) return *recorded;
    const auto font = RealizeSelectedFont(*device);
    if (!font) return false;
    const unsigned alignment = device->TextAlign();
    const bool follow = (alignment & TA_UPDATECP) != 0;
    // With TA_UPDATECP the caller's x and y are ignored and the text starts at the current
    // position.
    const LogicalPoint reference = follow ? device->CurrentPosition() : LogicalPoint{x, y};
    const std::vector<int32_t> steps = DeviceAdvances(advances, count, device->ScaleX());
    const TextLayout layout =
        LayOutText(*font, device->ToDevice(reference), alignment, characters, steps);
    if (!device->DrawText(layout, options, rectangle)) return false;
    // The position moves only after the drawing succeeded, so a failed call can be repeated from
    // the same place.
    if (follow) device->MoveTo(device->ToLogical(layout.nextReference));
    return true;
  });
}

// Settles a count of -1 here, because ExtTextOut takes an unsigned count and would read it as a
// huge length.
bool TextOut(HDC dc, int32_t x, int32_t y, const char* text, int count) {
  const auto characters = TextOf(text, count);
  if (!characters) return false;
  return ExtTextOut(dc, x, y, 0, nullptr, characters->data(),
                    static_cast<unsigned>(characters->size()), nullptr);
}
