/*
 * Takes device contexts from windows, binds a GDI device to them and gives them back. Attaching
 * sets a flag once the binding holds, and the detach call or the destructor releases only while
 * that flag is set, so a device context supplied by a caller or shared with a copy is left alone.
 * Regions stay the property of the context and are only lent to the device, so an operation that
 * changes one must lend the new handle again.
 */
#include "render/context/window_contexts.h"

#include "device/gdi_device.h"

namespace crv {
namespace {

// Null without a device or when it is not a GDI device; callers then skip the region work.
CGdiDevice* GdiDeviceOf(CRenderContext& context) {
  return dynamic_cast<CGdiDevice*>(context.device.get());
}

void LendRegion(CRenderContext& context, HRGN region) {
  if (CGdiDevice* gdi = GdiDeviceOf(context)) gdi->LendClipRegion(region);
}

// A new region equal to `source`; null when there is none or it cannot be made.
HRGN CopyRegion(HRGN source) {
  if (!source) return nullptr;
  // CombineRgn writes into an existing region, so an empty one is made first to receive the copy.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  if (copy && CombineRgn(copy, source, nullptr, RGN_COPY) == ERROR) {
    DeleteObject(copy);
    return nullptr;
  }
  return copy;
}

// Shared by the client and window queries, which differ only in the function passed as `get`. A
// null window and a failed query both give kEmptyLongRect.
LongRect WindowRect(HWND window, bool (*get)(HWND, RECT*)) {
  RECT rect{};
  if (!window || !get(window, &rect)) return kEmptyLongRect;
  return {rect.left, rect.top, rect.right, rect.bottom};
}

LongRect ClientRectOf(HWND window) { return WindowRect(window, ::GetClientRect); }
LongRect WindowRectOf(HWND window) { return WindowRect(window, ::GetWindowRect); }

// Binds a device to a device context obtained from the window; a context that cannot be bound
// goes back at once, so that nothing claims a device that is not there.
bool BindWindowDC(CRenderContext& context, HWND window, HDC dc) {
  if (!dc) return false;
  if (context.AttachGdiDevice(dc)) return true;
  ReleaseDC(window, dc);
  return false;
}

// Gives a device context obtained from the window back, with the device bound to it.
void GiveBack(CRenderContext& context, HWND window) {
  (void)context.DetachDevice();
  // The device is detached first, so that it is not left bound to a device context the window has
  // taken back.
  ReleaseDC(window, context.hdc);
  context.hdc = nullptr;
}

}  // namespace

CWindowRenderContext::CWindowRenderContext() = default;

CWindowRenderContext::CWindowRenderContext(HWND window) { (void)AttachWindow(window); }

CWindowRenderContext::CWindowRenderContext(const CWindowRenderContext& source) : CRenderContext() {
  CopyState(source);
  hdc = source.hdc;
  // Together with releaseDC, which stays false here, this keeps the copy from releasing a device
  // context it only shares.
  ownsDC = false;
  hwnd = source.hwnd;
  clipRegion = CopyRegion(source.clipRegion);
}

CWindowRenderContext::~CWindowRenderContext() {
  // The device context goes back while hwnd is still known, and the region is deleted last because
  // the device may have borrowed it.
  if (releaseDC) (void)DetachWindow();
  CloseDC();
  if (clipRegion) DeleteObject(clipRegion);
}

bool CWindowRenderContext::AttachWindow(HWND window) {
  // Must come before hwnd is overwritten: ReleaseDC needs the window the old device context came
  // from.
  if (releaseDC) (void)DetachWindow();
  hwnd = window;
  releaseDC = BindWindowDC(*this, window, GetDC(window));
  return releaseDC;
}

bool CWindowRenderContext::DetachWindow() {
  if (releaseDC) {
    GiveBack(*this, hwnd);
    releaseDC = false;
    hwnd = nullptr;
  }
  return true;
}

// Takes ownership of `region` in either case: it is deleted when `combined` is ERROR and becomes
// clipRegion otherwise. An empty result is not an error, so a clip that excludes everything is
// kept as a region.
bool CWindowRenderContext::ReplaceClip(HRGN region, int combined) {
  if (combined == ERROR) {
    DeleteObject(region);
    return false;
  }
  if (clipRegion) DeleteObject(clipRegion);
  clipRegion = region;
  LendRegion(*this, clipRegion);
  return true;
}

bool CWindowRenderContext::ExcludeClipOf(const CWindowRenderContext& other) {
  if (!device || !other.clipRegion) return false;
  HRGN work = CreateRectRgn(0, 0, 0, 0);
  if (!work) return false;
  if (!clipRegion) {
    RECT box{};
    // With no region there is nothing to subtract from, so the current clip box becomes the
    // starting region. A box of 0, 0, 100, 50 less an other region covering its left half leaves
    // 50, 0, 100, 50.
    if (GetClipBox(hdc, &box) != ERROR) clipRegion = CreateRectRgnIndirect(&box);
    if (!clipRegion) {
      DeleteObject(work);
      return false;
    }
  }
  // The result goes into a separate region, so clipRegion is still intact if the combination
  // fails.
  return ReplaceClip(work, CombineRgn(work, clipRegion, other.clipRegion, RGN_DIFF));
}

bool CWindowRenderContext::AddClipOf(const CWindowRenderContext& other) {
  if (!device || !other.clipRegion) return false;
  HRGN work = CreateRectRgn(0, 0, 0, 0);
  if (!work) return false;
  // Having no region counts as adding to nothing, so the result is a plain copy of the other's
  // region.
  const int combined = clipRegion ? CombineRgn(work, clipRegion, other.clipRegion, RGN_OR)
                                  : CombineRgn(work, other.clipRegion, nullptr, RGN_COPY);
  return ReplaceClip(work, combined);
}

LongRect CWindowRenderContext::GetClientRect() const { return ClientRectOf(hwnd); }
LongRect CWindowRenderContext::GetWindowRect() const { return WindowRectOf(hwnd); }

CPaintRenderContext::CPaintRenderContext(HWND window, HDC dc) { BeginPaint(window, dc); }

CPaintRenderContext::CPaintRenderContext(const CPaintRenderContext& source) : CRenderContext() {
  CopyState(source);
  hdc = source.hdc;
  ownsDC = false;
  hwnd = source.hwnd;
  erase = source.erase;
  updateRect = source.updateRect;
  updateRegion = CopyRegion(source.updateRegion);
  if (updateRegion) LendRegion(*this, updateRegion);
}

CPaintRenderContext::~CPaintRenderContext() {
  // A device context passed in by the caller is detached but not released; only one obtained with
  // GetDC has releaseDC set.
  if (hdc) {
    (void)DetachDevice();
    if (releaseDC) ReleaseDC(hwnd, hdc);
  }
  CloseDC();
  if (updateRegion) DeleteObject(updateRegion);
}

void CPaintRenderContext::BeginPaint(HWND window, HDC dc) {
  hwnd = window;
  hdc = nullptr;
  releaseDC = false;
  erase = false;
  updateRect = kEmptyUpdateRect;
  updateRegion = CreateRectRgn(0, 0, 0, 0);
  // The region must be copied before ::BeginPaint, which validates the window and leaves no update
  // region to read. A region that could not be created is treated like a failed query.
  const int complexity = updateRegion ? GetUpdateRgn(window, updateRegion, true) : ERROR;
  if (complexity != ERROR) {
    if (complexity != NULLREGION) {
      // The window is validated at once; the drawing happens afterwards through the DC below.
      PAINTSTRUCT paint{};
      ::BeginPaint(window, &paint);
      // Kept because the PAINTSTRUCT is gone after this block; it tells whether the background
      // still has to be erased.
      erase = paint.fErase;
      EndPaint(window, &paint);
      (void)GetRgnBox(updateRegion, &updateRect);
    }
    HDC target = dc;
    if (!target) {
      // The paint device context ended with EndPaint, so drawing needs one of its own, and
      // releaseDC records that it must go back.
      target = GetDC(window);
      releaseDC = target != nullptr;
    }
    if (target && AttachGdiDevice(target)) {
      LendRegion(*this, updateRegion);
    } else if (releaseDC) {
      // Nothing can draw on it: give it back now rather than keep it unreleased.
      ReleaseDC(window, target);
      releaseDC = false;
    }
  }
  // Runs on every path. When nothing was invalid or the query failed, the rectangle is still the
  // inverted one, with left 32767 and right -32767.
  SetDeviceClipRect({updateRect.left, updateRect.top, updateRect.right, updateRect.bottom});
}

void CPaintRenderContext::FillUpdateRegion(const ColorRecord& color) {
  if (!updateRegion) return;
  if (CGdiDevice* gdi = GdiDeviceOf(*this)) (void)gdi->FillRegion(color, updateRegion);
}

CWindowDCRenderContext::CWindowDCRenderContext() = default;

CWindowDCRenderContext::CWindowDCRenderContext(HWND window) { (void)AttachWindowDC(window); }

CWindowDCRenderContext::~CWindowDCRenderContext() { (void)DetachWindowDC(); }

bool CWindowDCRenderContext::AttachWindowDC(HWND window) {
  // As in AttachWindow, the old device context is returned before hwnd changes.
  if (hasWindowDC) (void)DetachWindowDC();
  hwnd = window;
  hasWindowDC = BindWindowDC(*this, window, GetWindowDC(window));
  return hasWindowDC;
}

bool CWindowDCRenderContext::DetachWindowDC() {
  if (hasWindowDC) {
    GiveBack(*this, hwnd);
    hasWindowDC = false;
    hwnd = nullptr;
  }
  return true;
}

LongRect CWindowDCRenderContext::GetClientRect() const { return ClientRectOf(hwnd); }
LongRect CWindowDCRenderContext::GetWindowRect() const { return WindowRectOf(hwnd); }

bool CRenderContext::ScrollDC(HWND window, const LongPoint& offset, const LongRect& scroll,
                              const LongRect& clip, HRGN update, RECT& updateRect) {
  // Scrolling needs a GDI device; with another kind, or none, the answer is false and updateRect
  // is not touched here.
  CGdiDevice* gdi = GdiDeviceOf(*this);
  return gdi && gdi->ScrollDC(window, offset, scroll, clip, update, updateRect);
}

}  // namespace crv
