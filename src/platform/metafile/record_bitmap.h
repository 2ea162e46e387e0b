// The device bitmaps that metafile records carry in the 16-bit layout, read into bitmaps of the
// layer. The import of metafiles reads pattern brushes with the same readers as the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "crvrendr/gdi.h"

namespace crv::platform {

// A device bitmap of the 16-bit layout (type, width, height, width bytes, planes, bits per pixel)
// at the start of `bytes`, its bits `bitsOffset` bytes in. Four planes of one bit become one
// plane of four bits. Null when the bits are not all there.
HBITMAP ReadRecordBitmap(std::span<const uint8_t> bytes, size_t bitsOffset);
// The bitmap of a CREATEPATTERNBRUSH record's parameters `bytes`; null when it is damaged.
__attribute__((visibility("default"))) HBITMAP ReadPatternBrushBitmap(
    std::span<const uint8_t> bytes);
// The monochrome device bitmap of a DIBCREATEPATTERNBRUSH record's parameters `bytes` of style
// BS_PATTERN and a DIB of one bit a pixel; null for another or a damaged one.
__attribute__((visibility("default"))) HBITMAP ReadDibPatternBitmap(std::span<const uint8_t> bytes);

}  // namespace crv::platform
