// Work buffers for sending 3D images to a device beside the image record: two 64 KB blocks and
// an image output context, kept for the module until released. Nothing in the library calls
// them; they serve a caller that sends many images to one device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crvrendr/types.h"

namespace crv {

inline constexpr size_t kImageWorkBufferSize = 65536;

// True when the buffers exist afterwards; on failure none are kept.
[[nodiscard]] bool AcquireImageWorkBuffers(HDC dc, int16_t mode);
void ReleaseImageWorkBuffers();
// Whether the buffers and the context are held.
bool HasImageWorkBuffers();

}  // namespace crv
