// The blit engine that BitBlt, StretchBlt, PatBlt and the DIB calls share, for the metafile
// player too.
#pragma once

#include "platform/gdi/device_context.h"

namespace crv::platform {

struct BlitSource {
  const Bitmap* bitmap = nullptr;
  DevicePoint origin;  // the surface pixel of the source's device (0, 0)
  PixelRect rect;      // source device pixels
  bool monochrome = false;
  uint32_t background = 0;  // the source context's background, as a pixel
};

// Combines `target` (device pixels of `dc`) with the source sampled over it and the context's
// brush, by the ROP3 code `rop`, within the visible region.
bool Blit(DeviceContext& dc, const PixelRect& target, bool mirrorX, bool mirrorY,
          const BlitSource* source, uint32_t rop);

// The rectangle between two corners, and whether each axis runs backwards.
PixelRect OrderedRect(DevicePoint a, DevicePoint b, bool& mirroredX, bool& mirroredY);

}  // namespace crv::platform
