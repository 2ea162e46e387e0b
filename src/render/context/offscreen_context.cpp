/*
 * Sets up a memory device context with a bitmap of its own, lets drawing go on there and gives the
 * bitmap up when asked. The bitmap is selected once made and deselected before it is deleted or
 * handed out for good. Whatever the constructor could not make stays null, and the later steps
 * test for that.
 */
#include "render/context/offscreen_context.h"

#include "device/gdi_device.h"

namespace crv {
namespace {

// Keeps the low 16 bits as a signed value: 70000 becomes 4464.
int32_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

}  // namespace

COffscreenRenderContext::COffscreenRenderContext(const CRenderContext& source, int32_t w, int32_t h)
    : width(w), height(h) {
  if (!source.device) return;
  const auto* gdi = dynamic_cast<const CGdiDevice*>(source.device.get());
  HDC memory = CreateCompatibleDC(gdi ? gdi->dc() : source.hdc);
  if (!memory) return;
  if (!AttachGdiDevice(memory)) {
    // No device took the context over, so the destructor would not find it in `hdc`.
    DeleteDC(memory);
    return;
  }
  const DeviceCaps& caps = source.device->caps;
  bitmap = CreateBitmap(Low16(w), Low16(h), static_cast<uint16_t>(caps.planes),
                        static_cast<uint16_t>(caps.bitsPerPixel), nullptr);
  if (bitmap) previousBitmap = static_cast<HBITMAP>(SelectObject(hdc, bitmap));
}

COffscreenRenderContext::~COffscreenRenderContext() {
  if (bitmap) {
    // GDI does not delete a bitmap that is still selected into a device context.
    DeselectBitmap();
    DeleteObject(bitmap);
  }
  if (hdc) {
    (void)DetachDevice();
    DeleteDC(hdc);
    hdc = nullptr;
  }
  CloseDC();
}

void COffscreenRenderContext::DeselectBitmap() {
  if (hdc && previousBitmap) SelectObject(hdc, previousBitmap);
}

HBITMAP COffscreenRenderContext::TakeBitmap(bool replace) {
  const HBITMAP taken = bitmap;
  if (!hdc) return taken;
  if (replace && bitmap) {
    BITMAP format{};
    HBITMAP fresh = nullptr;
    if (GetObject(bitmap, sizeof format, &format) != 0)
      fresh = CreateBitmap(width, height, format.bmPlanes, format.bmBitsPixel, nullptr);
    // Selecting the fresh bitmap deselects the one handed out; without one the handed-out
    // bitmap must not stay selected here.
    if (fresh && SelectObject(hdc, fresh)) {
      // `previousBitmap` stays as it is: it must remain the bitmap selected before any of ours.
      bitmap = fresh;
      return taken;
    }
    if (fresh) DeleteObject(fresh);
  }
  DeselectBitmap();
  bitmap = nullptr;
  return taken;
}

}  // namespace crv
