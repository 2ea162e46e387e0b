// The screen's font families, enumerated when first needed and grouped by technology: TrueType,
// Type 1 faces of the type manager, other scalable faces, raster and device faces. Font choice
// searches it to decide whether a device can draw a face or the engine must draw outlines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "crvrendr/fonts.h"
#include "device/font_record.h"
#include "device/output_device.h"

namespace crv {

struct FontFaceEntry {
  FontFaceRecord face;
  FontMetrics metrics;
  // RASTER_FONTTYPE, DEVICE_FONTTYPE or TRUETYPE_FONTTYPE.
  uint16_t fontType = 0;
};

inline constexpr size_t kFontFaceGroups = 4;

// Entries in the order of `FontFaceKind`, each group in enumeration order.
struct FontFaceList {
  // Indexed by kind - 1.
  std::array<uint16_t, kFontFaceGroups> counts{};
  uint16_t total = 0;
  std::vector<FontFaceEntry> entries;

  uint16_t count(FontFaceKind kind) const { return counts[size_t(kind) - 1]; }
  // The index of the group's first entry.
  size_t GroupStart(FontFaceKind kind) const;
};

// The library's list of screen faces, enumerated on the screen when first asked for after start-up
// or after `FreeScreenFonts`.
FontFaceList& ScreenFontList();
// Whether the list has been enumerated since it was last freed.
bool ScreenFontsListed();

// Makes the entry the one at `position`; at the end when the list is shorter. False when memory
// runs out.
[[nodiscard]] bool AddFontFace(FontFaceList& list, size_t position, uint16_t fontType,
                               const FontMetrics& metrics, const FontFaceRecord& face);
// The entry at `index`, the last when the list is shorter, null when it is empty.
const FontFaceEntry* NthFontFace(size_t index, const FontFaceList& list);
void FreeFontFaceList(FontFaceList& list);
// The kind of a face as the screen's enumeration reports it.
FontFaceKind ClassifyFontFace(const LOGFONT& font, uint16_t fontType);

// Enumerates the screen's families into `ScreenFontList()` now; and frees them, to be enumerated
// again when next needed.
void EnumScreenFonts(HDC screen);
void FreeScreenFonts();

// The enumeration callbacks: `data` is the list, or the `DeviceFontEnumeration`.
int INIT_ENUM_FONT_CALLBACK(const ENUMLOGFONT* font, const NEWTEXTMETRIC* metric, int fontType,
                            intptr_t data);
int ENUM_FONT_CALLBACK(const ENUMLOGFONT* font, const NEWTEXTMETRIC* metric, int fontType,
                       intptr_t data);

// A device's enumeration on behalf of a caller's callback. Without a face the device faces are
// reported once each by name.
struct DeviceFontEnumeration {
  FontEnumCallback callback = nullptr;
  uint32_t data = 0;
  const char* face = nullptr;
  std::vector<std::array<char, kFaceNameSize>> reported;
};

// EnumFontFamilies on `dc` through `ENUM_FONT_CALLBACK`; its result.
int16_t EnumDeviceFonts(HDC dc, const char* face, FontEnumCallback callback, uint32_t data);

}  // namespace crv
