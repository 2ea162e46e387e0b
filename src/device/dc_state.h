// The state the engine keeps for each device context it draws on: the values it last set
// (background, text colour, fill mode, mix, clip, bitmap, palette) and small most-recently-used
// caches of the pens, brushes and fonts it made. Every state change of the GDI device goes
// through this record, which calls GDI only when the value asked differs from the one recorded.
// The records live in one table keyed by device context and are shared, counted, by every GDI
// device bound to the same context.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "device/device_caps.h"

namespace crv {

inline constexpr size_t kPenCacheSize = 5;
inline constexpr size_t kBrushCacheSize = 5;
inline constexpr size_t kFontCacheSize = 3;

// The content of a pattern brush. A brush request carries its pattern by value, so that the
// cache makes and owns its own copy (a bitmap for BS_PATTERN, a global block holding the packed
// DIB for BS_DIBPATTERN) and never deletes an object that a fill's image still holds. Requests
// match cached brushes by this content.
struct BrushPattern {
  // BS_PATTERN: the bitmap's format and its rows (device layout).
  int16_t width = 0;
  int16_t height = 0;
  uint8_t planes = 1;
  uint8_t bitsPixel = 1;
  // BS_PATTERN: the device bits; BS_DIBPATTERN: the packed DIB (BITMAPINFO, colours, bits).
  std::vector<uint8_t> bytes;

  friend bool operator==(const BrushPattern&, const BrushPattern&) = default;
};

// A logical brush with, for the two pattern styles, its pattern. In a request the hatch word of
// a pattern brush is not read; in a cache entry it names the cache's own copy.
struct BrushKey {
  LOGBRUSH logical{};
  std::shared_ptr<const BrushPattern> pattern;
};
bool IsPatternStyle(uint16_t style);
bool SameBrush(const BrushKey& a, const BrushKey& b);
bool SamePen(const LOGPEN& a, const LOGPEN& b);
bool SameFont(const LOGFONT& a, const LOGFONT& b);

template <class Handle, class Key, size_t N>
struct ObjectCache {
  struct Entry {
    Handle handle = nullptr;
    Key key{};
  };
  size_t count = 0;
  // Most recent first.
  std::array<Entry, N> entries{};
};

struct DcState {
  ObjectCache<HPEN, LOGPEN, kPenCacheSize> pens;
  ObjectCache<HBRUSH, BrushKey, kBrushCacheSize> brushes;
  ObjectCache<HFONT, LOGFONT, kFontCacheSize> fonts;
  HDC dc = nullptr;
  // GDI devices bound to this record.
  int32_t useCount = 0;
  int16_t bkMode = 0;
  int16_t polyFillMode = 0;
  int16_t rop2 = 0;
  int16_t charExtra = 0;
  POINT brushOrigin{};
  // Without the palette-relative flag.
  COLORREF bkColor = 0;
  COLORREF textColor = 0;
  // The bitmap `SelectBitmap` selected last; null stands for the engine's 1 by 1 bitmap.
  HBITMAP bitmap = nullptr;
  // The palette selected before the engine's, when one was saved.
  HPALETTE savedPalette = nullptr;
  // The clip region selected last; nothing recorded means the next selection selects anew.
  std::optional<HRGN> clipRegion;
  // The objects selected last; empty means invalid, so that the next request selects anew.
  std::optional<BrushKey> brush;
  std::optional<LOGFONT> font;
  std::optional<LOGPEN> pen;
  DeviceCaps caps;
};

// The table. `AcquireDcState` finds or adds the record and counts one use; null when no record
// could be made. `ReleaseDcState` drops one use and removes the record at the last; false when
// the context has no record.
DcState* AcquireDcState(HDC dc);
bool ReleaseDcState(HDC dc);
DcState* FindDcState(HDC dc);
// The number of records, for tests.
size_t DcStateCount();

// A record for `dc` outside the table (the engine's memory context): reads the capabilities and
// the context's values, and on a display selects the sweeping palette.
void InitDcState(DcState& state, HDC dc);
// Leaves the context with stock objects, no clip and its own palette, and deletes every cached
// object.
void RestoreDcState(DcState& state);
// Takes the context's current values afresh and forgets the selected objects; after every
// StartPage, since printers reset their contexts for each page.
void ReadDcState(DcState& state);

// The record of the engine's screen-compatible memory context, kept outside the table from the
// engine's start-up to its shut-down.
void InitMemoryDcState(HDC memoryDc);
void FreeMemoryDcState(HDC memoryDc);
// Null outside that time.
DcState* MemoryDcState();

// Each calls GDI only when the value differs from the one recorded. The first three answer the
// previous GDI value, or 0 when nothing changed.
int SetDcBkMode(int mode, DcState& state);
int SetDcPolyFillMode(int mode, DcState& state);
int SetDcROP2(int mode, DcState& state);
void SetDcBkColor(COLORREF color, DcState& state);
void SetDcTextColor(COLORREF color, DcState& state);
// Null removes clipping. Nothing happens on metafiles.
void SelectDcClipRgn(HRGN region, DcState& state);
// For a region that is about to be deleted or changed in place: the next selection selects anew.
void ForgetDcClipRgn(DcState& state);
// True when a new object was selected; false when the value was current already or the object
// could not be made.
bool SelectDcBrush(const BrushKey& brush, DcState& state);
bool SelectDcBrush(const LOGBRUSH& brush, DcState& state);
bool SelectDcPen(const LOGPEN& pen, DcState& state);
bool SelectDcFont(const LOGFONT& font, DcState& state);
// Null selects the engine's 1 by 1 bitmap.
void SelectBitmap(HBITMAP bitmap, DcState& state);
// Selects the stock objects in place of every cached one, deletes the cached ones and forgets the
// current ones.
void FlushDcObjects(DcState& state);

}  // namespace crv
