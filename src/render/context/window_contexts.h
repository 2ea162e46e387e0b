// Rendering contexts that obtain and release their device context themselves: on a window's
// client area (GetDC), with a clip region of their own; on a window's update region while it is
// painted; and on the whole window, its frame included (GetWindowDC).
#pragma once

#include <cstdint>

#include "crvrendr/window.h"
#include "render/context/render_context.h"

namespace crv {

class CWindowRenderContext : public CRenderContext {
 public:
  // No window, no device.
  CWindowRenderContext();
  explicit CWindowRenderContext(HWND window);
  // The source's state, window and device context, which the copy never releases, and a copy of
  // its clip region (none when that cannot be made).
  CWindowRenderContext(const CWindowRenderContext& source);
  CWindowRenderContext& operator=(const CWindowRenderContext&) = delete;
  ~CWindowRenderContext() override;

  // Releases a device context held before; true when one was obtained and bound.
  bool AttachWindow(HWND window);
  // Always true.
  bool DetachWindow();
  // The clip region less, or united with, the other's; true when the region changed. Without a
  // region of its own the context starts from its device context's clip box, or the other's.
  bool ExcludeClipOf(const CWindowRenderContext& other);
  bool AddClipOf(const CWindowRenderContext& other);
  // The empty rectangle without a window.
  LongRect GetClientRect() const;
  LongRect GetWindowRect() const;

  HWND hwnd = nullptr;
  // Owned; lent to the GDI device as its clip region.
  HRGN clipRegion = nullptr;
  // The device context came from GetDC and goes back with DetachWindow.
  bool releaseDC = false;

 private:
  // Makes `region` the clip region and the device's; false when the combination failed, which
  // leaves everything as it was.
  bool ReplaceClip(HRGN region, int combined);
};

// The update region of a window: the window is validated at once, and drawing goes through a
// device context clipped to what was invalid.
class CPaintRenderContext : public CRenderContext {
 public:
  // Paints `window` on `dc`, or on a device context of its own when none is given.
  explicit CPaintRenderContext(HWND window, HDC dc = nullptr);
  // The source's state, window, device context, erase flag and update rectangle, and a copy of
  // its update region, which becomes the device's clip.
  CPaintRenderContext(const CPaintRenderContext& source);
  CPaintRenderContext& operator=(const CPaintRenderContext&) = delete;
  ~CPaintRenderContext() override;

  void BeginPaint(HWND window, HDC dc);
  // Paints the update region in the colour.
  void FillUpdateRegion(const ColorRecord& color);

  HWND hwnd = nullptr;
  HRGN updateRegion = nullptr;  // owned
  bool erase = false;
  bool releaseDC = false;
  // The update region's bounding box; empty: {32767, 32767, -32767, -32767}.
  RECT updateRect = kEmptyUpdateRect;

  static constexpr RECT kEmptyUpdateRect{32767, 32767, -32767, -32767};
};

class CWindowDCRenderContext : public CRenderContext {
 public:
  CWindowDCRenderContext();
  explicit CWindowDCRenderContext(HWND window);
  CWindowDCRenderContext(const CWindowDCRenderContext&) = delete;
  CWindowDCRenderContext& operator=(const CWindowDCRenderContext&) = delete;
  // Gives the window's device context back.
  ~CWindowDCRenderContext() override;

  // Releases a device context held before; true when one was obtained and bound.
  bool AttachWindowDC(HWND window);
  // Always true.
  bool DetachWindowDC();
  LongRect GetClientRect() const;
  LongRect GetWindowRect() const;

  HWND hwnd = nullptr;
  bool hasWindowDC = false;
};

}  // namespace crv
