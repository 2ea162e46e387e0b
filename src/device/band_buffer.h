// Banded output of cached raster images: each destination row is resampled from one source row
// and handed to the image output context of the device context, which renders it into a band in
// the device's own format and sends the band in one transfer. The blocks and the output context
// live in the device and are kept from call to call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "crvrendr/gdi.h"
#include "geometry/point_rect.h"
#include "image/output/output_context.h"

namespace crv {

class CCachedImage;
class DeviceHost;

struct CBandBuffer {
  bool ready = false;
  // Block 1 is the output context's band; block 2 holds the current destination row. Block 2
  // grows with the widths it serves.
  std::vector<uint8_t> block1;
  std::vector<uint8_t> block2;
  // Made for the device context the buffer was readied on.
  std::unique_ptr<ImageOutputContext> context;

  void Clear() { *this = {}; }
  // Readies the buffer and its output context on the device context; false, and nothing kept,
  // when the context or memory is missing.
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
