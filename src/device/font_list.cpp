/*
 * Keeps one shared list of screen faces, and separately relays a device's faces to a caller's
 * callback. ScreenFontList builds the list on demand: GDI calls INIT_ENUM_FONT_CALLBACK, which
 * classifies a face, inserts it at the end of its group and raises the counts that locate the
 * groups. A mutex guards building and freeing, and an atomic flag publishes the finished list.
 * EnumDeviceFonts uses none of that state; its names already reported live in a local structure
 * for one call.
 */
#include "device/font_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "crvrendr/window.h"
#include "device/type_manager.h"

namespace crv {

namespace {

// Vertical forms of double-byte faces.
bool IsVerticalFace(const char* face) { return face[0] == '@'; }

// Room for ten reported names before the list first grows.
constexpr size_t kInitialReportedNames = 10;

}  // namespace

// Adds the counts of the groups before this one: with counts {5, 2, 1, 7}, Other starts at 5 + 2 =
// 7 and RasterOrDevice at 8. For an empty group this is where its first entry would go.
size_t FontFaceList::GroupStart(FontFaceKind kind) const {
  size_t start = 0;
  for (size_t group = 0; group + 1 < size_t(kind); ++group) start += counts[group];
  return start;
}

namespace {

// The list is made when a caller first needs it: listing the system's faces takes longer than
// the rest of start-up, and a drawing without text never needs them.
struct ScreenFonts {
  std::mutex listing;
  std::atomic<bool> listed{false};
  FontFaceList list;
};

// Never destroyed: the list is first made after the statics of a program that starts the library
// from its own, and so would be gone before that program's static stops the library.
ScreenFonts& TheScreenFonts() {
  static auto* const fonts = new ScreenFonts();
  return *fonts;
}

void ListScreenFonts(ScreenFonts& fonts, HDC screen) {
  // The callback adds to the counts it finds, so the list must start empty. Callers hold the
  // listing mutex.
  fonts.list = {};
  EnumFontFamilies(screen, nullptr, &INIT_ENUM_FONT_CALLBACK,
                   reinterpret_cast<intptr_t>(&fonts.list));
  // Stored last, with release order, so that a thread reading true with acquire order also sees
  // the entries.
  fonts.listed.store(true, std::memory_order_release);
}

}  // namespace

FontFaceList& ScreenFontList() {
  ScreenFonts& fonts = TheScreenFonts();
  if (!fonts.listed.load(std::memory_order_acquire)) {
    const std::lock_guard lock(fonts.listing);
    // Another thread may have built the list while this one waited. The mutex already orders this
    // read, so relaxed is enough.
    if (!fonts.listed.load(std::memory_order_relaxed)) {
      HDC screen = GetDC(nullptr);
      ListScreenFonts(fonts, screen);
      ReleaseDC(nullptr, screen);
    }
  }
  return fonts.list;
}

bool ScreenFontsListed() { return TheScreenFonts().listed.load(std::memory_order_acquire); }

bool AddFontFace(FontFaceList& list, size_t position, uint16_t fontType, const FontMetrics& metrics,
                 const FontFaceRecord& face) {
  try {
    const size_t at = std::min(position, list.entries.size());
    // Inserting shifts the later entries and may reallocate, so pointers from NthFontFace do not
    // survive it.
    list.entries.insert(list.entries.begin() + ptrdiff_t(at), {face, metrics, fontType});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

const FontFaceEntry* NthFontFace(size_t index, const FontFaceList& list) {
  // On an empty list, size() - 1 below would wrap round to a huge index.
  if (list.entries.empty()) return nullptr;
  return &list.entries[std::min(index, list.entries.size() - 1)];
}

void FreeFontFaceList(FontFaceList& list) { list = {}; }

FontFaceKind ClassifyFontFace(const LOGFONT& font, uint16_t fontType) {
  if (fontType & TRUETYPE_FONTTYPE) return FontFaceKind::TrueType;
  // Tested before the raster and device bits, so a type manager face that carries one of them
  // still counts as Type1.
  if (IsAtmFace(font)) return FontFaceKind::Type1;
  if (fontType & (RASTER_FONTTYPE | DEVICE_FONTTYPE)) return FontFaceKind::RasterOrDevice;
  return FontFaceKind::Other;
}

int INIT_ENUM_FONT_CALLBACK(const ENUMLOGFONT* font, const NEWTEXTMETRIC* metric, int fontType,
                            intptr_t data) {
  auto& list = *reinterpret_cast<FontFaceList*>(data);
  if (IsVerticalFace(font->elfLogFont.lfFaceName)) return 1;
  const auto type = uint16_t(fontType);
  FontMetrics metrics;
  FontMetricsFromTextMetric(*metric, font->elfLogFont, metrics);
  FontFaceRecord face;
  EnumLogFontToFaceRecord(*font, type, face);
  const FontFaceKind kind = ClassifyFontFace(font->elfLogFont, type);
  face.font.kind = uint16_t(kind);
  // For the last group, total is already its end. With counts {5, 2, 0, 3}, a new Type1 face goes
  // to 5 + 2 = 7 and pushes the last group up by one.
  const size_t position =
      kind == FontFaceKind::RasterOrDevice ? list.total : list.GroupStart(kind) + list.count(kind);
  // Returning 0 ends the enumeration before the counts rise, so they still match the entries.
  if (!AddFontFace(list, position, type, metrics, face)) return 0;
  ++list.counts[size_t(kind) - 1];
  ++list.total;
  return 1;
}

void EnumScreenFonts(HDC screen) {
  ScreenFonts& fonts = TheScreenFonts();
  const std::lock_guard lock(fonts.listing);
  ListScreenFonts(fonts, screen);
}

void FreeScreenFonts() {
  ScreenFonts& fonts = TheScreenFonts();
  const std::lock_guard lock(fonts.listing);
  FreeFontFaceList(fonts.list);
  fonts.listed.store(false, std::memory_order_release);
}

int ENUM_FONT_CALLBACK(const ENUMLOGFONT* font, const NEWTEXTMETRIC* metric, int fontType,
                       intptr_t data) {
  auto& enumeration = *reinterpret_cast<DeviceFontEnumeration*>(data);
  const LOGFONT& logFont = font->elfLogFont;
  if (!enumeration.face) {
    if (fontType & TRUETYPE_FONTTYPE) return 1;
    if (IsAtmFace(logFont)) return 1;
    if (!(fontType & (RASTER_FONTTYPE | DEVICE_FONTTYPE))) return 1;
    if (IsVerticalFace(logFont.lfFaceName)) return 1;
    std::array<char, kFaceNameSize> name{};
    std::memcpy(name.data(), logFont.lfFaceName, name.size());
    auto& reported = enumeration.reported;
    if (std::find(reported.begin(), reported.end(), name) != reported.end()) return 1;
    try {
      // Capacity goes 0, 10, 20, 40 as names arrive.
      if (reported.size() == reported.capacity())
        reported.reserve(std::max(kInitialReportedNames, reported.capacity() * 2));
      reported.push_back(name);
    } catch (const std::bad_alloc&) {
      // The exception must not pass through GDI, which called this function; 0 ends the
      // enumeration instead.
      return 0;
    }
  }
  FontMetrics metrics;
  FontMetricsFromTextMetric(*metric, logFont, metrics);
  FontFaceRecord face;
  InitFontFaceRecord(logFont, face);
  // The caller's answer goes back to GDI: 0 stops the enumeration, anything else continues it.
  return enumeration.callback(face, metrics, uint16_t(fontType), enumeration.data);
}

int16_t EnumDeviceFonts(HDC dc, const char* face, FontEnumCallback callback, uint32_t data) {
  // Can live on the stack because EnumFontFamilies makes its callbacks before it returns.
  DeviceFontEnumeration enumeration{.callback = callback, .data = data, .face = face};
  return int16_t(
      EnumFontFamilies(dc, face, &ENUM_FONT_CALLBACK, reinterpret_cast<intptr_t>(&enumeration)));
}

}  // namespace crv
