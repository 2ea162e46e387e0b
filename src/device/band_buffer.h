// Banded output of cached raster images: each destination row is resampled from one source row
// and gathered with its neighbours into a 24-bit band, which goes to the device context in one
// transfer. The blocks live in the device and are kept from call to call.
#pragma once

#include <cstdint>
#include <vector>

#include "crvrendr/gdi.h"
#include "geometry/point_rect.h"

namespace crv {

class CCachedImage;
class DeviceHost;

struct CBandBuffer {
  bool ready = false;
  // Block 1 gathers the band's rows, block 2 holds the current source row as RGB. Both are sized
  // by the widths they serve, never by a fixed block.
  std::vector<uint8_t> block1;
  std::vector<uint8_t> block2;

  void Clear() { *this = {}; }
  // Readies the buffer for output on the context; false when the context is missing.
  [[nodiscard]] bool Init(HDC dc);
  void Free() { Clear(); }
};

// Draws the inclusive source rectangle of the image into the inclusive destination rectangle,
// clipped to the host's device clip. 1 when drawn or nothing is visible, 0 when aborted or failed.
[[nodiscard]] int16_t DrawImageBanded(CCachedImage& image, const LongRect& destination,
                                      const LongRect& source, HDC dc, DeviceHost* host,
                                      CBandBuffer& band);
// The cached image drawn unscaled at the destination's top left.
[[nodiscard]] int16_t DrawBanded(CCachedImage& image, const LongRect& destination, HDC dc,
                                 DeviceHost* host, CBandBuffer& band);

}  // namespace crv
