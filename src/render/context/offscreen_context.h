// A rendering context on a memory bitmap compatible with another context's device: drawing
// happens out of sight and is copied to the screen in one transfer, or handed out as a bitmap.
#pragma once

#include <cstdint>

#include "render/context/render_context.h"

namespace crv {

class COffscreenRenderContext : public CRenderContext {
 public:
  // A memory device context like the source's, holding a bitmap of the size (each taken from its
  // low 16 bits) in the source device's planes and depth. Without a device when the source has
  // none or no memory context can be made; without a bitmap when it cannot be made.
  COffscreenRenderContext(const CRenderContext& source, int32_t width, int32_t height);
  COffscreenRenderContext(const COffscreenRenderContext&) = delete;
  COffscreenRenderContext& operator=(const COffscreenRenderContext&) = delete;
  ~COffscreenRenderContext() override;

  // The bitmap drawn so far, now the caller's. With `replace` drawing goes on into a fresh
  // bitmap of the same format; otherwise the context is left without one.
  HBITMAP TakeBitmap(bool replace);

  HBITMAP bitmap = nullptr;  // owned, selected into `hdc`
  HBITMAP previousBitmap = nullptr;
  int32_t width = 0;
  int32_t height = 0;

 private:
  void DeselectBitmap();
};

}  // namespace crv
