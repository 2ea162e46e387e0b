/*
 * Builds engine font records from a font number, sizes and style bits, and measures a record's
 * line height on the screen. A table font may have its height scaled and its face name replaced by
 * an alias; the second half of an adjustment goes back through the reader, where the text
 * conversion picks it up.
 */
#include "import/convert/legacy_font.h"

#include <string>

#include "base/arithmetic.h"
#include "crvrendr/gdi.h"
#include "crvrendr/window.h"
#include "device/font_aliases.h"
#include "import/kqv/legacy_reader.h"

namespace crv {
namespace {

constexpr uint16_t kWeightNormal = 400;
constexpr uint16_t kWeightBold = 700;
// Faces whose sizes the adjustment table corrects begin with this byte.
constexpr char kAdjustedFaceMark = '\xB7';
// Matches a LOGFONT with 16-bit numbers: five two-byte fields, then italic, underline and
// strike-out, put the character set at byte 13.
constexpr size_t kLogFontCharSet = 13;

}  // namespace

std::optional<FontRecord> MakeLegacyFontRecord(int32_t fontNumber, int32_t height, int32_t width,
                                               uint8_t style, int16_t escapement,
                                               CLegacyReader& reader) {
  // Cleared before any return, so a font without an adjustment does not inherit the previous
  // font's value.
  reader.fontAdjustment = 0.0;
  const uint16_t weight = style & LFS_BOLD ? kWeightBold : kWeightNormal;
  FontRecord record;
  const auto& fonts = reader.fonts();
  if (fontNumber < 0 || static_cast<size_t>(fontNumber) >= fonts.size()) {
    (void)InitFontRecord({width, height}, weight, escapement, style & LFS_ITALIC,
                         style & LFS_UNDERLINE, style & LFS_STRIKE_OUT, nullptr, 0, 0, record);
    return record;
  }
  const LegacyFont& font = fonts[static_cast<size_t>(fontNumber)];
  std::string face(font.FaceName());
  if (!face.empty()) {
    // This runs before the alias lookup, which may replace the name that carries the mark. An
    // entry with factor 1.5 would turn a height of 200 into 300.
    if (face.front() == kAdjustedFaceMark) {
      const uint16_t flags =
          (style & LFS_BOLD ? kAdjustBold : 0) | (style & LFS_ITALIC ? kAdjustItalic : 0);
      const int32_t found = FindFontAdjust(face.c_str(), flags);
      if (found >= 0) {
        const FontAdjustEntry& entry = FontAdjustEntries()[static_cast<size_t>(found)];
        height = Saturate<int32_t>(height * entry.first);
        reader.fontAdjustment = entry.second;
      }
    }
    if (auto alias = LookupFontAlias(face.c_str())) face = *alias;
  }
  const uint8_t charSet = font.logical ? font.logFont[kLogFontCharSet] : 0;
  (void)InitFontRecord({width, height}, weight, escapement, style & LFS_ITALIC,
                       style & LFS_UNDERLINE, style & LFS_STRIKE_OUT, face.c_str(), charSet,
                       font.logical ? 1 : 0, record);
  return record;
}

int32_t LegacyFontLineHeight(const FontRecord& font, TEXTMETRIC* metrics) {
  LOGFONT logical{};
  (void)FontRecordToLogFont(font, logical);
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  if (!screen) return 0;
  HFONT made = CreateFontIndirect(&logical);
  HGDIOBJ previous = made ? SelectObject(screen, made) : nullptr;
  TEXTMETRIC measured{};
  const bool ok = GetTextMetrics(screen, &measured);
  // The font must leave the device context before DeleteObject, because GDI does not delete a font
  // that is still selected.
  if (previous) SelectObject(screen, previous);
  if (made) DeleteObject(made);
  (void)ReleaseDC(desktop, screen);
  if (!ok) return 0;
  if (metrics) *metrics = measured;
  return measured.tmInternalLeading + measured.tmExternalLeading + measured.tmHeight;
}

}  // namespace crv
