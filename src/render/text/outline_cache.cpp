/*
 * Finds a character's outline by code, form and typeface, extracts it on the screen's memory
 * context if it is missing, and gives the caller a copy scaled and turned to suit the device font.
 * Size and escapement are left out of the key, so one extraction serves different sizes and
 * angles. Ages rank the entries by when they were extracted, and a new outline replaces a free
 * entry or else the oldest. `GetCharOutline` ties these steps together.
 */
#include "render/text/outline_cache.h"

#include <array>
#include <cmath>
#include <numbers>

#include "crvrendr/system.h"
#include "device/dc_state.h"
#include "device/screen_state.h"
#include "device/type_manager.h"
#include "render/context/render_context.h"
#include "render/text/font_choice.h"

namespace crv {

namespace {

struct OutlineEntry {
  // 0 = free, 1 .. 52, the newest highest.
  uint16_t age = 0;
  uint16_t code = 0;
  OutlineForm form = OutlineForm::Flattened;
  FontRecord key;
  // Measured at the 1000-unit em; it is the divisor when the font asks for a width of its own.
  int32_t averageWidth = 0;
  CharExtent extent;
  CPolyPolygon outline;
};

struct OutlineCache {
  std::array<OutlineEntry, kOutlineCacheEntries> entries;
  // Counts failed extractions too.
  size_t misses = 0;
};

OutlineCache& Cache() {
  // Never destroyed: the library's shut-down, itself run while static data goes, empties it.
  static OutlineCache& cache = *new OutlineCache;
  return cache;
}

// Underline and strike-out are not compared, because the outlines carry neither: the text
// operations draw those bars separately.
bool SameKey(const OutlineEntry& entry, uint16_t code, OutlineForm form, const FontRecord& font) {
  return entry.age != 0 && entry.code == code && entry.form == form &&
         entry.key.weight == font.weight && entry.key.charSet == font.charSet &&
         (entry.key.style & kFontItalic) == (font.style & kFontItalic) &&
         entry.key.face == font.face;
}

// The entry to replace: the first free or oldest among the first 51, else the last.
OutlineEntry& Victim(OutlineCache& cache) {
  // In a full cache the ages 1 to 52 occur once each, so if none of the first 51 entries has age
  // 1, the last one does. While the cache fills, the last entry is the free one left over.
  for (size_t i = 0; i + 1 < kOutlineCacheEntries; ++i)
    if (cache.entries[i].age <= 1) return cache.entries[i];
  return cache.entries.back();
}

// Entries newer than the chosen one drop by one and it takes 52, which keeps the ages distinct:
// when age 1 is replaced, 2 to 52 become 1 to 51.
void MakeNewest(OutlineCache& cache, OutlineEntry& chosen) {
  const uint16_t age = chosen.age;
  for (OutlineEntry& entry : cache.entries)
    if (&entry != &chosen && entry.age > age && entry.age > 0) --entry.age;
  chosen.age = uint16_t(kOutlineCacheEntries);
}

// Code 0x6C82 becomes the bytes 0x82, 0x6C if 0x82 is a lead byte. Otherwise just the low byte is
// used and `bytes[1]` stays unset.
size_t CodeBytes(uint16_t code, const FontRecord& font, char (&bytes)[2]) {
  const auto low = uint8_t(code & 0xFF);
  bytes[0] = char(low);
  if (font.charSet == SHIFTJIS_CHARSET && IsDBCSLeadByte(low)) {
    bytes[1] = char(code >> 8);
    return 2;
  }
  return 1;
}

// Measures and extracts the character at the 1000-unit em, on the screen's memory context.
bool Extract(const FontRecord& font, uint16_t code, OutlineForm form, OutlineEntry& entry) {
  DcState* state = MemoryDcState();
  if (!state) return false;
  LOGFONT logical;
  FontRecordToLogFont(font, logical);
  // A negative height asks Windows for that em size rather than a cell height, and width 0 for the
  // natural proportions. The angles are zeroed because turning is left to `ScaleOutline`.
  logical.lfHeight = -kOutlineEm;
  logical.lfWidth = 0;
  logical.lfEscapement = logical.lfOrientation = 0;
  (void)SelectDcFont(logical, *state);
  const HDC dc = state->dc;
  char bytes[2];
  SIZEL size{};
  if (!GetTextExtentPoint32(dc, bytes, int(CodeBytes(code, font, bytes)), &size)) return false;
  TEXTMETRIC metric{};
  if (!::GetTextMetrics(dc, &metric)) return false;
  FontMetrics metrics;
  TextMetricToFontMetrics(metric, logical, metrics);
  CPolyPolygon outline;
  bool made = false;
  if (metrics.flags & kMetricsTrueType)
    made = GlyphOutlineOf(dc, code, metrics, form, outline);
  else if (Screen().atmBound)
    made = AtmOutlineOf(dc, code, metrics, form, outline);
  if (!made) return false;
  // The entry is filled after the last step that can fail; its `age` is left to the caller.
  entry.code = code;
  entry.form = form;
  entry.key = font;
  entry.averageWidth = metrics.averageWidth;
  entry.extent = {size.cx, size.cy};
  entry.outline = std::move(outline);
  return true;
}

// value * numerator / denominator in 64 bits, truncating; 0 for a zero denominator.
int32_t Scale(int32_t value, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return 0;
  const int64_t scaled = int64_t(value) * numerator / denominator;
  return int32_t(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

void ScaleOutline(CPolyPolygon& outline, const FontRecord& font, int32_t averageWidth) {
  // Whole turns skip the rotation and its extra rounding.
  const bool turned = font.escapement % 3600 != 0;
  const double radians = font.escapement * std::numbers::pi / 1800;
  const double cosine = std::cos(radians), sine = std::sin(radians);
  for (SubPolygon& figure : outline.subpolygons) {
    for (LongPoint& p : figure) {
      // Scaling comes before turning, since x and y may have different factors. With an average
      // width of 500 and a requested width of 10, an x of 250 becomes 5; a requested width of 0
      // makes x follow the height.
      p.y = Scale(p.y, font.height, kOutlineEm);
      p.x = font.width ? Scale(p.x, font.width, averageWidth) : Scale(p.x, font.height, kOutlineEm);
      if (!turned) continue;
      // Anticlockwise on the page, whose y runs downwards.
      const double x = p.x * cosine + p.y * sine, y = p.y * cosine - p.x * sine;
      // At an escapement of 900, (10, 0) becomes (0, -10), which is up the page.
      p = {RoundCoordinate(x), RoundCoordinate(y)};
    }
  }
}

}  // namespace

void ClearOutlineCache() { Cache() = {}; }

size_t OutlineCacheMisses() { return Cache().misses; }

bool GetCharOutline(CRenderContext& context, CharExtent* extent, bool choose, OutlineForm form,
                    uint16_t code, CPolyPolygon& out) {
  // Cleared first, so that the early returns leave empty results.
  out = {};
  if (extent) *extent = {};
  // With `choose` false the font must already be chosen: `DrawTextOutlines` relies on this after
  // putting the requested size into `deviceFont`.
  if (choose && ChooseFont(true, 0, context) == kChoiceNothing) return true;
  const FontRecord& font = context.deviceFont;
  if (font.height == 0) return true;
  OutlineCache& cache = Cache();
  // At most one entry can match, as one is added only after this search fails. A hit leaves the
  // ages alone, so the replacement order is that of extraction, not of use.
  OutlineEntry* hit = nullptr;
  for (OutlineEntry& entry : cache.entries)
    if (SameKey(entry, code, form, font)) hit = &entry;
  if (!hit) {
    // Extraction fills a separate entry, so a failure leaves the cached ones as they were.
    OutlineEntry made;
    ++cache.misses;
    if (!Extract(font, code, form, made)) return false;
    OutlineEntry& victim = Victim(cache);
    // The victim's age is carried over so that `MakeNewest` can tell which entries are newer.
    made.age = victim.age;
    victim = std::move(made);
    MakeNewest(cache, victim);
    hit = &victim;
  }
  out = hit->outline;
  // Works on the copy in `out`; the cached outline stays at the em size.
  ScaleOutline(out, font, hit->averageWidth);
  if (extent) {
    // The extent is not turned: its width runs along the baseline, and `ForEachCharOutline` turns
    // the pen's step by the escapement itself.
    extent->width = font.width ? Scale(hit->extent.width, font.width, hit->averageWidth)
                               : Scale(hit->extent.width, font.height, kOutlineEm);
    extent->height = Scale(hit->extent.height, font.height, kOutlineEm);
  }
  return true;
}

}  // namespace crv
