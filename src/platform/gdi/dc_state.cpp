// The state calls of a context: colours, modes, the brush origin, the current position and the
// mapping between logical and device units.
#include <cstdlib>
#include <utility>

#include "platform/boundary.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/record_call.h"

using namespace crv::platform;

namespace {

// A setter of a 16-bit mode that a metafile records as one word; answers the previous mode.
template <class Valid>
int SetMode(HDC handle, uint16_t function, int DcState::*field, int mode, Valid valid) {
  // The mode is checked before the recorder is asked, so an invalid mode fails with 0 and never
  // becomes a record. A recording context leaves its state alone and answers 1 or 0 for the record
  // itself, not the previous mode.
  return WithDc(handle, 0, [&](DeviceContext& dc) -> int {
    if (!valid(mode)) return 0;
    if (dc.recorder) return RecordCall(dc, function, mode) ? 1 : 0;
    return std::exchange(dc.state.*field, mode);
  });
}

// CLR_INVALID marks failure on both paths. A recorded call has no previous colour to report and
// answers 0 when the record was written.
COLORREF SetColor(HDC handle, uint16_t function, COLORREF DcState::*field, COLORREF color) {
  return WithDc(handle, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
    if (dc.recorder) return RecordCall(dc, function, Long{color}) ? 0 : CLR_INVALID;
    return std::exchange(dc.state.*field, color);
  });
}

// Narrows to 16 bits by keeping the low word, so a coordinate of 65537 is reported as 1. The state
// itself keeps the 32-bit value; only what callers get back is narrowed.
POINT ToPoint(DevicePoint point) {
  return {static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)};
}

SIZE ToSize(DevicePoint point) {
  return {static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)};
}

bool Between(int value, int low, int high) { return value >= low && value <= high; }

// The fixed extents of the metric and English modes: logical units per inch against the
// device's pixels per inch, y growing upwards.
void SetFixedExtents(DeviceContext& dc) {
  // Reads state.mapMode, so the caller must store the new mode before calling.
  DcState& state = dc.state;
  int unitsPerInch = 0;
  switch (state.mapMode) {
    case MM_LOMETRIC: unitsPerInch = 254; break;
    case MM_HIMETRIC: unitsPerInch = 2540; break;
    case MM_LOENGLISH: unitsPerInch = 100; break;
    case MM_HIENGLISH: unitsPerInch = 1000; break;
    case MM_TWIPS: unitsPerInch = 1440; break;
    // One logical unit is one pixel and y grows downwards, so the negated viewport extent below
    // must not be applied.
    case MM_TEXT: state.windowExtent = state.viewportExtent = {1, 1}; return;
    // The isotropic and anisotropic modes have no extents of their own and go on with those
    // already set.
    default: return;
  }
  state.windowExtent = {unitsPerInch, unitsPerInch};
  // With MM_LOENGLISH on a device of 96 pixels per inch the window extent is 100 and the viewport
  // extent 96 by -96: a logical y of 100 maps to -96, one inch up from the origin.
  state.viewportExtent = {dc.caps.logPixelsX, -dc.caps.logPixelsY};
}

// MM_ISOTROPIC keeps a unit as long across as down by shrinking one viewport extent.
void KeepIsotropic(DcState& state) {
  // Both window extents are divisors below. Modes other than MM_ISOTROPIC may have different
  // scales on the two axes and are left as they are.
  if (state.mapMode != MM_ISOTROPIC || state.windowExtent.x == 0 || state.windowExtent.y == 0)
    return;
  // Device units per logical unit, in millionths and without sign, so that the axes can be
  // compared in integers. A window of 100 by 100 with a viewport of 200 by -300 gives 2,000,000
  // across and 3,000,000 down; the larger one is reduced, and the viewport becomes 200 by -200.
  const int64_t across =
      std::abs(int64_t{state.viewportExtent.x} * 1'000'000 / state.windowExtent.x);
  const int64_t down = std::abs(int64_t{state.viewportExtent.y} * 1'000'000 / state.windowExtent.y);
  const auto scaled = [](int32_t extent, int64_t window, int64_t ratio) {
    // The size comes from the window extent and the smaller ratio; the old viewport extent
    // supplies only its sign, which keeps an axis that was flipped pointing the same way.
    const int64_t size = std::abs(window) * ratio / 1'000'000;
    return static_cast<int32_t>(extent < 0 ? -size : size);
  };
  if (across < down)
    state.viewportExtent.y = scaled(state.viewportExtent.y, state.windowExtent.y, across);
  else if (down < across)
    state.viewportExtent.x = scaled(state.viewportExtent.x, state.windowExtent.x, down);
}

bool IsScalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// The four origin and extent setters share one shape.
bool SetPair(HDC handle, uint16_t function, DevicePoint DcState::*field, int x, int y,
             DevicePoint* previous, bool extent) {
  // The pair goes to a recorder as it came, before the checks on extents and mapping mode, because
  // those depend on state that a recording context does not update here.
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (dc.recorder) return RecordCall(dc, function, x, y);
    // A zero extent would leave the mapping without a scale, as extents serve as its numerators
    // and denominators. Origins may be zero.
    if (extent && (x == 0 || y == 0)) return false;
    if (previous) *previous = dc.state.*field;
    // In the fixed modes setting an extent succeeds without changing anything, and the previous
    // value is still reported.
    if (extent && !IsScalable(dc.state.mapMode)) return true;
    dc.state.*field = {x, y};
    // Runs after the new extent is stored, since it compares window and viewport as they now
    // stand. The viewport extent read back may therefore be smaller than the one just set.
    if (extent) KeepIsotropic(dc.state);
    return true;
  });
}

bool ScaleExtent(HDC handle, uint16_t function, DevicePoint DcState::*field, int xNumerator,
                 int xDenominator, int yNumerator, int yDenominator, SIZE* previous) {
  // A denominator of zero is refused before the division, and the new extent is built in a copy so
  // that a refused call leaves the context's extent as it was.
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (dc.recorder)
      return RecordCall(dc, function, xNumerator, xDenominator, yNumerator, yDenominator);
    if (xDenominator == 0 || yDenominator == 0) return false;
    if (previous) *previous = ToSize(dc.state.*field);
    if (!IsScalable(dc.state.mapMode)) return true;
    DevicePoint extent = dc.state.*field;
    // Multiplied in 64 bits before dividing, so the product cannot overflow and the fraction is
    // not lost early: an extent of 100 scaled by 3 / 4 becomes 75, where 3 / 4 alone would be 0.
    extent.x = static_cast<int32_t>(int64_t{extent.x} * xNumerator / xDenominator);
    extent.y = static_cast<int32_t>(int64_t{extent.y} * yNumerator / yDenominator);
    // Division truncates, so an extent of 1 scaled by 1 / 2 becomes 0. That is refused for the
    // same reason as a zero in SetPair.
    if (extent.x == 0 || extent.y == 0) return false;
    dc.state.*field = extent;
    KeepIsotropic(dc.state);
    return true;
  });
}

template <class Out>
bool GetPair(HDC handle, DevicePoint DcState::*field, Out* out, Out (*convert)(DevicePoint)) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    // A recording context has no current values to give, as its setters write records instead of
    // state, so the pair getters fail on it.
    if (!out || dc.recorder) return false;
    *out = convert(dc.state.*field);
    return true;
  });
}

}  // namespace

COLORREF SetBkColor(HDC dc, COLORREF color) {
  return SetColor(dc, META_SETBKCOLOR, &DcState::bkColor, color);
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
  return SetColor(dc, META_SETTEXTCOLOR, &DcState::textColor, color);
}
COLORREF GetBkColor(HDC handle) {
  return WithDc(handle, CLR_INVALID, [](DeviceContext& dc) { return dc.state.bkColor; });
}
COLORREF GetTextColor(HDC handle) {
  return WithDc(handle, CLR_INVALID, [](DeviceContext& dc) { return dc.state.textColor; });
}

int SetBkMode(HDC dc, int mode) {
  // A range test is enough because the valid modes are consecutive numbers; the same holds for the
  // other modes checked this way below.
  return SetMode(dc, META_SETBKMODE, &DcState::bkMode, mode,
                 [](int value) { return Between(value, TRANSPARENT, OPAQUE); });
}
int SetROP2(HDC dc, int mode) {
  return SetMode(dc, META_SETROP2, &DcState::rop2, mode,
                 [](int value) { return Between(value, R2_BLACK, R2_WHITE); });
}
int SetPolyFillMode(HDC dc, int mode) {
  return SetMode(dc, META_SETPOLYFILLMODE, &DcState::fillMode, mode,
                 [](int value) { return Between(value, ALTERNATE, WINDING); });
}
int SetStretchBltMode(HDC dc, int mode) {
  return SetMode(dc, META_SETSTRETCHBLTMODE, &DcState::stretchMode, mode,
                 [](int value) { return Between(value, BLACKONWHITE, COLORONCOLOR); });
}
int SetTextCharacterExtra(HDC dc, int extra) {
  // The spacing is any signed 16-bit number, the range that fits the single word of its record.
  // Negative values are valid here.
  return SetMode(dc, META_SETTEXTCHAREXTRA, &DcState::charExtra, extra,
                 [](int value) { return Between(value, -32768, 32767); });
}
int GetBkMode(HDC handle) {
  return WithDc(handle, 0, [](DeviceContext& dc) { return dc.state.bkMode; });
}
int GetROP2(HDC handle) {
  return WithDc(handle, 0, [](DeviceContext& dc) { return dc.state.rop2; });
}
int GetPolyFillMode(HDC handle) {
  return WithDc(handle, 0, [](DeviceContext& dc) { return dc.state.fillMode; });
}
int GetStretchBltMode(HDC handle) {
  return WithDc(handle, 0, [](DeviceContext& dc) { return dc.state.stretchMode; });
}
int GetTextCharacterExtra(HDC handle) {
  return WithDc(handle, 0, [](DeviceContext& dc) { return dc.state.charExtra; });
}

uint16_t SetTextAlign(HDC handle, uint16_t align) {
  // The alignment is a set of flags and is stored without a check, unlike the modes that go
  // through SetMode.
  return WithDc(handle, uint16_t{0}, [&](DeviceContext& dc) -> uint16_t {
    if (dc.recorder) return RecordCall(dc, META_SETTEXTALIGN, int{align}) ? 1 : 0;
    return std::exchange(dc.state.textAlign, align);
  });
}
uint16_t GetTextAlign(HDC handle) {
  return WithDc(handle, uint16_t{0}, [](DeviceContext& dc) { return dc.state.textAlign; });
}

bool SetBrushOrgEx(HDC handle, int x, int y, POINT* previous) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    // The brush origin is not recorded, so the call fails on a recording context.
    if (dc.recorder) return false;
    if (previous) *previous = ToPoint(dc.state.brushOrigin);
    dc.state.brushOrigin = {x, y};
    return true;
  });
}
bool GetBrushOrgEx(HDC handle, POINT* origin) {
  return GetPair(handle, &DcState::brushOrigin, origin, ToPoint);
}

bool MoveToEx(HDC handle, int x, int y, POINT* previous) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    // The position is stored as passed, without mapping it to device units.
    if (dc.recorder) return RecordCall(dc, META_MOVETO, x, y);
    if (previous) *previous = ToPoint(dc.state.position);
    dc.state.position = {x, y};
    return true;
  });
}
bool GetCurrentPositionEx(HDC handle, POINT* position) {
  return GetPair(handle, &DcState::position, position, ToPoint);
}

int SetMapMode(HDC handle, int mode) {
  return WithDc(handle, 0, [&](DeviceContext& dc) -> int {
    if (!Between(mode, MM_TEXT, MM_ANISOTROPIC)) return 0;
    if (dc.recorder) return RecordCall(dc, META_SETMAPMODE, mode) ? 1 : 0;
    // The mode is stored first because both calls below read it. The order between them matters
    // too: extents are fixed before they are evened out.
    const int previous = std::exchange(dc.state.mapMode, mode);
    SetFixedExtents(dc);
    // Going isotropic from a fixed mode keeps its extents, now free to change.
    KeepIsotropic(dc.state);
    return previous;
  });
}
int GetMapMode(HDC handle) {
  return WithDc(handle, 0, [](DeviceContext& dc) { return dc.state.mapMode; });
}

bool SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  // SetPair reports the old pair unnarrowed, so the origin setters can turn it into a POINT and
  // the extent setters into a SIZE. The caller's variable is written only when the call succeeds.
  DevicePoint old;
  const bool done = SetPair(dc, META_SETWINDOWORG, &DcState::windowOrigin, x, y, &old, false);
  if (done && previous) *previous = ToPoint(old);
  return done;
}
bool SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  DevicePoint old;
  const bool done = SetPair(dc, META_SETVIEWPORTORG, &DcState::viewportOrigin, x, y, &old, false);
  if (done && previous) *previous = ToPoint(old);
  return done;
}
bool SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
  DevicePoint old;
  const bool done = SetPair(dc, META_SETWINDOWEXT, &DcState::windowExtent, x, y, &old, true);
  if (done && previous) *previous = ToSize(old);
  return done;
}
bool SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
  DevicePoint old;
  const bool done = SetPair(dc, META_SETVIEWPORTEXT, &DcState::viewportExtent, x, y, &old, true);
  if (done && previous) *previous = ToSize(old);
  return done;
}
bool GetWindowOrgEx(HDC dc, POINT* origin) {
  return GetPair(dc, &DcState::windowOrigin, origin, ToPoint);
}
bool GetViewportOrgEx(HDC dc, POINT* origin) {
  return GetPair(dc, &DcState::viewportOrigin, origin, ToPoint);
}
bool GetWindowExtEx(HDC dc, SIZE* extent) {
  return GetPair(dc, &DcState::windowExtent, extent, ToSize);
}
bool GetViewportExtEx(HDC dc, SIZE* extent) {
  return GetPair(dc, &DcState::viewportExtent, extent, ToSize);
}

bool OffsetWindowOrgEx(HDC handle, int dx, int dy, POINT* previous) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (dc.recorder) return RecordCall(dc, META_OFFSETWINDOWORG, dx, dy);
    if (previous) *previous = ToPoint(dc.state.windowOrigin);
    // The window origin is in logical units, so dx and dy are too; in OffsetViewportOrgEx they are
    // device units. Offsets add to the origin whatever the mapping mode.
    dc.state.windowOrigin.x += dx;
    dc.state.windowOrigin.y += dy;
    return true;
  });
}
bool OffsetViewportOrgEx(HDC handle, int dx, int dy, POINT* previous) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (dc.recorder) return RecordCall(dc, META_OFFSETVIEWPORTORG, dx, dy);
    if (previous) *previous = ToPoint(dc.state.viewportOrigin);
    dc.state.viewportOrigin.x += dx;
    dc.state.viewportOrigin.y += dy;
    return true;
  });
}

bool ScaleWindowExtEx(HDC dc, int xNumerator, int xDenominator, int yNumerator, int yDenominator,
                      SIZE* previous) {
  return ScaleExtent(dc, META_SCALEWINDOWEXT, &DcState::windowExtent, xNumerator, xDenominator,
                     yNumerator, yDenominator, previous);
}
bool ScaleViewportExtEx(HDC dc, int xNumerator, int xDenominator, int yNumerator, int yDenominator,
                        SIZE* previous) {
  return ScaleExtent(dc, META_SCALEVIEWPORTEXT, &DcState::viewportExtent, xNumerator, xDenominator,
                     yNumerator, yDenominator, previous);
}

bool LPtoDP(HDC handle, POINT* points, int count) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    // A null array is accepted only with a count of 0, which succeeds and converts nothing.
    if (count < 0 || (count > 0 && !points)) return false;
    // Points are converted in place, and each result is narrowed to 16 bits by ToPoint.
    for (POINT& point : std::span(points, static_cast<size_t>(count)))
      point = ToPoint(dc.ToDevice({point.x, point.y}));
    return true;
  });
}

bool DPtoLP(HDC handle, POINT* points, int count) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    // Same rules as LPtoDP, with the mapping run the other way.
    if (count < 0 || (count > 0 && !points)) return false;
    for (POINT& point : std::span(points, static_cast<size_t>(count)))
      point = ToPoint(dc.ToLogical({point.x, point.y}));
    return true;
  });
}
