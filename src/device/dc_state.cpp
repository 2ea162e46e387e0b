// The table of device-context records, their state setters and the pen, brush and font caches.

#include "device/dc_state.h"

#include <algorithm>
#include <cstring>

#include "crvrendr/system.h"
#include "device/screen_state.h"
#include "device/sweeping_palette.h"

namespace crv {
namespace {

// Records are held by pointer, so a DcState handed out keeps its address while the vector grows or
// closes a gap.
struct DcTable {
  std::vector<std::unique_ptr<DcState>> records;
  // The record found or added last.
  DcState* found = nullptr;
};

DcTable& Table() {
  static DcTable table;
  return table;
}

bool IsMetafile(const DcState& state) { return state.caps.kind == DT_METAFILE; }

// Displays draw through the sweeping palette while it exists: colours become palette-relative.
bool UsesSweepingPalette(const DcState& state) {
  return Screen().sweepingPalette && state.caps.kind == DT_RASDISPLAY;
}

// Sets the flag byte of a PALETTERGB value, which makes GDI match the colour against the selected
// logical palette: 0x000000FF becomes 0x020000FF.
COLORREF PaletteRelative(COLORREF color) { return color | 0x02000000u; }

// Moves entry `i` to the front.
template <class Cache>
void MoveToFront(Cache& cache, size_t i) {
  // The entries before `i` each move back by one, so the order stays most recently used first: A,
  // B, C with `i` = 2 becomes C, A, B.
  std::rotate(cache.entries.begin(), cache.entries.begin() + i, cache.entries.begin() + i + 1);
}

// Makes room at the front for a new entry, destroying the last one of a full cache.
template <class Cache, class Destroy>
void PushFront(Cache& cache, typename Cache::Entry entry, Destroy destroy) {
  // The last entry is the one unused for longest. The selected object was moved or put at the
  // front when it was chosen, so in a cache of more than one entry it is not the one destroyed
  // here.
  if (cache.count == cache.entries.size()) {
    destroy(cache.entries.back());
    --cache.count;
  }
  std::move_backward(cache.entries.begin(), cache.entries.begin() + cache.count,
                     cache.entries.begin() + cache.count + 1);
  cache.entries.front() = std::move(entry);
  ++cache.count;
}

// The cache's handle for `key`, made with `create` on a miss; null when creation failed.
template <class Cache, class Key, class Same, class Create, class Destroy>
auto CachedObject(Cache& cache, const Key& key, Same same, Create create, Destroy destroy) {
  // Only the first `count` entries are live; those behind them hold no object.
  for (size_t i = 0; i < cache.count; ++i) {
    if (!same(cache.entries[i].key, key)) continue;
    MoveToFront(cache, i);
    return cache.entries.front().handle;
  }
  // Creation comes before any eviction, so a failure leaves the cache and its handles as they
  // were.
  auto entry = create(key);
  if (!entry.handle) return decltype(entry.handle){};
  PushFront(cache, std::move(entry), destroy);
  return cache.entries.front().handle;
}

// The caller must first select stock objects into the device context, since GDI does not properly
// delete a pen, brush or font that is still selected.
template <class Cache, class Destroy>
void EmptyCache(Cache& cache, Destroy destroy) {
  for (size_t i = 0; i < cache.count; ++i) destroy(cache.entries[i]);
  cache = Cache{};
}

using PenEntry = decltype(DcState::pens)::Entry;
using BrushEntry = decltype(DcState::brushes)::Entry;
using FontEntry = decltype(DcState::fonts)::Entry;

PenEntry CreatePenEntry(const LOGPEN& pen) { return {CreatePenIndirect(&pen), pen}; }
FontEntry CreateFontEntry(const LOGFONT& font) { return {CreateFontIndirect(&font), font}; }
void DestroyPen(PenEntry& entry) { DeleteObject(entry.handle); }
void DestroyFont(FontEntry& entry) { DeleteObject(entry.handle); }

// The pattern bitmap is the cache's own copy: the fill's image keeps its bitmap.
BrushEntry CreatePatternEntry(const BrushKey& key) {
  const BrushPattern& pattern = *key.pattern;
  HBITMAP copy = CreateBitmap(pattern.width, pattern.height, pattern.planes, pattern.bitsPixel,
                              pattern.bytes.empty() ? nullptr : pattern.bytes.data());
  if (!copy) return {};
  HBRUSH brush = CreatePatternBrush(copy);
  if (!brush) {
    DeleteObject(copy);
    return {};
  }
  BrushEntry entry{brush, key};
  // The hatch word of the stored key now names the copy, which is how DestroyBrush finds it again.
  // The caller's key is untouched.
  entry.key.logical.lbHatch = reinterpret_cast<uintptr_t>(copy);
  return entry;
}

BrushEntry CreateDibPatternEntry(const BrushKey& key) {
  const std::vector<uint8_t>& bytes = key.pattern->bytes;
  const HGLOBAL block = GlobalAlloc(bytes.size());
  if (!block) return {};
  if (void* data = GlobalLock(block)) {
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  // For a DIB pattern lbColor is not a colour but tells how the DIB's colour table is to be read.
  HBRUSH brush = CreateDIBPatternBrush(block, static_cast<int>(key.logical.lbColor));
  if (!brush) {
    GlobalFree(block);
    return {};
  }
  BrushEntry entry{brush, key};
  // The block belongs to the entry from here on and is freed with the brush.
  entry.key.logical.lbHatch = block;
  return entry;
}

// A solid brush whose hatch word is not 0 asks for a dithered brush on the sweeping palette.
BrushEntry CreateBrushEntry(const BrushKey& key, HDC dc) {
  const LOGBRUSH& logical = key.logical;
  if (logical.lbStyle == BS_PATTERN && key.pattern) return CreatePatternEntry(key);
  if (logical.lbStyle == BS_DIBPATTERN && key.pattern) return CreateDibPatternEntry(key);
  if (logical.lbStyle == BS_SOLID && logical.lbHatch != 0)
    return {CreateDitherBrush(dc, logical.lbColor), key};
  // Pattern styles without pattern content also end here; their hatch word is then the caller's
  // own handle.
  return {CreateBrushIndirect(&logical), key};
}

// Takes the same branches as CreateBrushEntry, reading the stored key, so a new way of making
// brushes needs its counterpart here. A bitmap or memory block is released only when the key has
// pattern content, because only then is it the cache's own; a caller's handle is left alone.
void DestroyBrush(BrushEntry& entry) {
  const LOGBRUSH& logical = entry.key.logical;
  if (logical.lbStyle == BS_PATTERN && entry.key.pattern) {
    DeleteObject(entry.handle);
    DeleteObject(reinterpret_cast<HGDIOBJ>(logical.lbHatch));
  } else if (logical.lbStyle == BS_DIBPATTERN && entry.key.pattern) {
    DeleteObject(entry.handle);
    GlobalFree(static_cast<HGLOBAL>(logical.lbHatch));
  } else if (logical.lbStyle == BS_SOLID && logical.lbHatch != 0) {
    DeleteDitherBrush(entry.handle);
  } else {
    DeleteObject(entry.handle);
  }
}

void RemoveDcState(DcState* state) {
  DcTable& table = Table();
  auto it = std::find_if(table.records.begin(), table.records.end(),
                         [&](const auto& record) { return record.get() == state; });
  if (it == table.records.end()) return;
  // Must come before the erase: it needs the record's context and caches to put stock objects back
  // and destroy what was made.
  RestoreDcState(**it);
  // Without this the shortcut in FindDcState would read a destroyed record.
  if (table.found == state) table.found = nullptr;
  table.records.erase(it);
  if (table.records.empty()) table.records.shrink_to_fit();
}

// Kept apart from the table, so FindDcState does not return this record and DcStateCount does not
// count it.
std::unique_ptr<DcState>& MemoryRecord() {
  static std::unique_ptr<DcState> record;
  return record;
}

DcState* AddDcState(HDC dc) {
  DcTable& table = Table();
  auto record = std::make_unique<DcState>();
  InitDcState(*record, dc);
  // Found only once listed: a record that could not be listed is gone.
  table.records.push_back(std::move(record));
  table.found = table.records.back().get();
  return table.found;
}

}  // namespace

bool IsPatternStyle(uint16_t style) { return style == BS_PATTERN || style == BS_DIBPATTERN; }

// Two pattern brushes with different bitmap handles but equal content are the same brush here, and
// share one cache entry.
bool SameBrush(const BrushKey& a, const BrushKey& b) {
  const LOGBRUSH& x = a.logical;
  const LOGBRUSH& y = b.logical;
  if (x.lbStyle != y.lbStyle || x.lbColor != y.lbColor) return false;
  // Pattern brushes match by content: the hatch word of a cached one names the cache's copy.
  if (IsPatternStyle(x.lbStyle) && (a.pattern || b.pattern))
    return a.pattern && b.pattern && *a.pattern == *b.pattern;
  return x.lbHatch == y.lbHatch;
}

bool SamePen(const LOGPEN& a, const LOGPEN& b) {
  return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x &&
         a.lopnWidth.y == b.lopnWidth.y && a.lopnColor == b.lopnColor;
}

// The whole face-name array is compared, including whatever follows the terminator.
bool SameFont(const LOGFONT& a, const LOGFONT& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight &&
         a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
         a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
         std::memcmp(a.lfFaceName, b.lfFaceName, sizeof a.lfFaceName) == 0;
}

// Repeated calls for one context are answered from `found` without a search. Null when the context
// has no record; none is made.
DcState* FindDcState(HDC dc) {
  DcTable& table = Table();
  if (table.found && table.found->dc == dc) return table.found;
  for (const auto& record : table.records) {
    if (record->dc != dc) continue;
    table.found = record.get();
    return table.found;
  }
  return nullptr;
}

// Each call needs its own ReleaseDcState. The pointer stays good until the release that brings the
// count to 0, which also destroys the record's cached objects.
DcState* AcquireDcState(HDC dc) {
  DcState* state = FindDcState(dc);
  if (!state) state = AddDcState(dc);
  if (state) ++state->useCount;
  return state;
}

// False when the context has no record, in which case nothing changes.
bool ReleaseDcState(HDC dc) {
  DcState* state = FindDcState(dc);
  if (!state) return false;
  if (--state->useCount <= 0) RemoveDcState(state);
  return true;
}

size_t DcStateCount() { return Table().records.size(); }

void InitMemoryDcState(HDC memoryDc) {
  auto record = std::make_unique<DcState>();
  InitDcState(*record, memoryDc);
  FreeMemoryDcState(nullptr);
  MemoryRecord() = std::move(record);
}

// The argument is ignored, as there is just one memory record. Calling it with no record does
// nothing.
void FreeMemoryDcState(HDC) {
  if (!MemoryRecord()) return;
  RestoreDcState(*MemoryRecord());
  MemoryRecord().reset();
}

DcState* MemoryDcState() { return MemoryRecord().get(); }

// Overwrites the whole state. One that already holds cached objects must go through RestoreDcState
// first, since that is what destroys them.
void InitDcState(DcState& state, HDC dc) {
  state = DcState{};
  state.dc = dc;
  const ScreenState& screen = Screen();
  const auto kind = static_cast<DeviceKind>(GetDeviceCaps(dc, TECHNOLOGY));
  if (kind == DT_RASDISPLAY) {
    state.caps = screen.screenCaps;
    if (screen.sweepingPalette) {
      // The former palette is kept so that RestoreDcState can put it back.
      state.savedPalette = SelectPalette(dc, screen.sweepingPalette, false);
      ::RealizePalette(dc);
    }
  } else {
    (void)QueryDeviceCaps(dc, kind, state.caps, screen.memoryDc);
  }
  // Comes last because ReadDcState looks at the device kind in the caps to decide whether the
  // context can be asked.
  ReadDcState(state);
}

void ReadDcState(DcState& state) {
  // A metafile context only records and cannot be queried, so the values a fresh GDI context
  // starts with are assumed.
  if (IsMetafile(state)) {
    state.bkMode = OPAQUE;
    state.polyFillMode = ALTERNATE;
    state.rop2 = R2_COPYPEN;
    state.charExtra = 0;
    state.bkColor = 0x00FFFFFF;
    state.textColor = 0;
    state.brushOrigin = {0, 0};
  } else {
    HDC dc = state.dc;
    state.bkMode = static_cast<int16_t>(GetBkMode(dc));
    state.polyFillMode = static_cast<int16_t>(GetPolyFillMode(dc));
    state.rop2 = static_cast<int16_t>(GetROP2(dc));
    state.charExtra = static_cast<int16_t>(GetTextCharacterExtra(dc));
    state.bkColor = GetBkColor(dc);
    state.textColor = GetTextColor(dc);
    (void)GetBrushOrgEx(dc, &state.brushOrigin);
  }
  state.bitmap = nullptr;
  // Empty means that the selected object is unknown, so the next select call goes through to GDI.
  // The caches are kept, and a known pen is then found there rather than made again.
  state.pen.reset();
  state.brush.reset();
  state.font.reset();
  state.clipRegion.reset();
}

void RestoreDcState(DcState& state) {
  // Forgetting first forces the call below through. Otherwise a record that already says "no
  // region" would return early and leave the context's real clip alone.
  ForgetDcClipRgn(state);
  SelectDcClipRgn(nullptr, state);
  HDC dc = state.dc;
  if (state.savedPalette) {
    SelectPalette(dc, state.savedPalette, false);
    state.savedPalette = nullptr;
  }
  const ScreenState& screen = Screen();
  // Stock objects replace the cached ones before these are deleted. A cache with no entries has
  // had nothing selected from it, so its kind is skipped.
  if (state.pens.count) SelectObject(dc, screen.blackPen);
  if (state.brushes.count) SelectObject(dc, screen.whiteBrush);
  if (state.fonts.count) SelectObject(dc, screen.systemFont);
  EmptyCache(state.fonts, DestroyFont);
  EmptyCache(state.brushes, DestroyBrush);
  EmptyCache(state.pens, DestroyPen);
  state.pen.reset();
  state.brush.reset();
  state.font.reset();
}

// Destroys the cached objects but, unlike RestoreDcState, leaves palette and clip region alone, so
// the record stays in use. The reset shadows make the next select calls create their objects anew.
void FlushDcObjects(DcState& state) {
  HDC dc = state.dc;
  const ScreenState& screen = Screen();
  if (state.pens.count) {
    SelectObject(dc, screen.blackPen);
    EmptyCache(state.pens, DestroyPen);
    state.pen.reset();
  }
  if (state.brushes.count) {
    SelectObject(dc, screen.whiteBrush);
    EmptyCache(state.brushes, DestroyBrush);
    state.brush.reset();
  }
  if (state.fonts.count) {
    SelectObject(dc, screen.systemFont);
    EmptyCache(state.fonts, DestroyFont);
    state.font.reset();
  }
}

// This and the next two setters skip GDI when the record already has the value, so a mode changed
// directly on the context goes unnoticed until ReadDcState runs. The result is GDI's previous
// mode, or 0 when nothing changed.
int SetDcBkMode(int mode, DcState& state) {
  if (state.bkMode == mode) return 0;
  state.bkMode = static_cast<int16_t>(mode);
  return SetBkMode(state.dc, mode);
}

int SetDcPolyFillMode(int mode, DcState& state) {
  if (state.polyFillMode == mode) return 0;
  state.polyFillMode = static_cast<int16_t>(mode);
  return SetPolyFillMode(state.dc, mode);
}

int SetDcROP2(int mode, DcState& state) {
  if (state.rop2 == mode) return 0;
  state.rop2 = static_cast<int16_t>(mode);
  return SetROP2(state.dc, mode);
}

void SetDcBkColor(COLORREF color, DcState& state) {
  if (state.bkColor == color) return;
  // The record keeps the caller's plain colour and only GDI gets the palette-relative one; storing
  // the latter would make the test above fail for the same colour next time.
  state.bkColor = color;
  SetBkColor(state.dc, UsesSweepingPalette(state) ? PaletteRelative(color) : color);
}

void SetDcTextColor(COLORREF color, DcState& state) {
  if (state.textColor == color) return;
  state.textColor = color;
  SetTextColor(state.dc, UsesSweepingPalette(state) ? PaletteRelative(color) : color);
}

// A null region removes the clip, which differs from the empty state left by ForgetDcClipRgn: that
// one matches no handle, so the next call always reaches GDI unless it is a metafile.
void SelectDcClipRgn(HRGN region, DcState& state) {
  if (IsMetafile(state)) return;
  // The same handle again changes nothing: whoever changes or deletes a selected region forgets
  // it first.
  if (state.clipRegion == region) return;
  if (region) {
    SelectClipRgn(state.dc, region);
  } else {
    SelectClipRgn(state.dc, Screen().wideRegion);
    SelectClipRgn(state.dc, nullptr);
  }
  state.clipRegion = region;
}

void ForgetDcClipRgn(DcState& state) { state.clipRegion.reset(); }

// True only when a brush was newly selected; false both when it was selected already and when it
// could not be made.
bool SelectDcBrush(const BrushKey& brush, DcState& state) {
  if (state.brush && SameBrush(*state.brush, brush)) return false;
  // The cache is searched with the adjusted key, so a hatch brush made with the palette is not
  // mistaken for one made without it.
  BrushKey key = brush;
  if (key.logical.lbStyle == BS_HATCHED && UsesSweepingPalette(state))
    key.logical.lbColor = PaletteRelative(key.logical.lbColor);
  HDC dc = state.dc;
  HBRUSH handle = CachedObject(
      state.brushes, key, SameBrush, [dc](const BrushKey& k) { return CreateBrushEntry(k, dc); },
      DestroyBrush);
  // On failure the former brush stays selected and recorded, so a later call with the same request
  // tries again.
  if (!handle) return false;
  SelectObject(dc, handle);
  // Records the request as given, not the adjusted key, because the first test compares it with
  // the next caller's brush.
  state.brush = brush;
  return true;
}

bool SelectDcBrush(const LOGBRUSH& brush, DcState& state) {
  return SelectDcBrush(BrushKey{brush, nullptr}, state);
}

// Works as SelectDcBrush does, except that pens of every style get the palette-relative colour.
bool SelectDcPen(const LOGPEN& pen, DcState& state) {
  if (state.pen && SamePen(*state.pen, pen)) return false;
  LOGPEN key = pen;
  if (UsesSweepingPalette(state)) key.lopnColor = PaletteRelative(key.lopnColor);
  HPEN handle = CachedObject(state.pens, key, SamePen, CreatePenEntry, DestroyPen);
  if (!handle) return false;
  SelectObject(state.dc, handle);
  state.pen = pen;
  return true;
}

// A font has no colour, so the request itself serves as cache key.
bool SelectDcFont(const LOGFONT& font, DcState& state) {
  if (state.font && SameFont(*state.font, font)) return false;
  HFONT handle = CachedObject(state.fonts, font, SameFont, CreateFontEntry, DestroyFont);
  if (!handle) return false;
  SelectObject(state.dc, handle);
  state.font = font;
  return true;
}

// Null puts the screen's stand-by bitmap in, which takes the caller's bitmap out of the context so
// that it can be deleted or selected elsewhere. The record still says null, so a second null call
// does nothing.
void SelectBitmap(HBITMAP bitmap, DcState& state) {
  if (state.bitmap == bitmap) return;
  SelectObject(state.dc, bitmap ? bitmap : Screen().screenBitmap);
  state.bitmap = bitmap;
}

}  // namespace crv
