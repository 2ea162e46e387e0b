/*
 * Holds one module-wide set of two blocks and an output context, acquired together and released
 * together. Acquiring again without a release keeps the existing set.
 */
#include "scene3d/records/image_work_buffers.h"

#include <memory>
#include <new>

#include "image/output/output_context.h"

namespace crv {

namespace {

// Module state: used from the calling task only.
struct ImageWorkBuffers {
  std::unique_ptr<uint8_t[]> first;
  std::unique_ptr<uint8_t[]> second;
  std::unique_ptr<ImageOutputContext> output;
};

ImageWorkBuffers& Buffers() {
  static ImageWorkBuffers buffers;
  return buffers;
}

}  // namespace

bool AcquireImageWorkBuffers(HDC dc, int16_t mode) {
  ImageWorkBuffers& buffers = Buffers();
  // The first block stands for the whole set, as each failure below releases everything. A held
  // set is kept as it is, and the new dc and mode are ignored.
  if (buffers.first) return true;
  try {
    buffers.first = std::make_unique<uint8_t[]>(kImageWorkBufferSize);
    buffers.second = std::make_unique<uint8_t[]>(kImageWorkBufferSize);
  } catch (const std::bad_alloc&) {
    ReleaseImageWorkBuffers();
    return false;
  }
  buffers.output = CreateImageOutputContext(
      dc, mode, std::span(buffers.second.get(), kImageWorkBufferSize), false, false, false);
  if (!buffers.output) {
    ReleaseImageWorkBuffers();
    return false;
  }
  return true;
}

void ReleaseImageWorkBuffers() {
  ImageWorkBuffers& buffers = Buffers();
  // The context was created over the second block, so it goes first; the assignment below would
  // free the blocks before it.
  if (buffers.output) FreeImageOutputContext(std::move(buffers.output));
  buffers = ImageWorkBuffers{};
}

bool HasImageWorkBuffers() {
  const ImageWorkBuffers& buffers = Buffers();
  return buffers.first && buffers.second && buffers.output;
}

}  // namespace crv
