// The stored layouts of pixels at the layer's edges: device bitmap rows (top-down, padded to 2
// bytes, high bit first, 24-bit as R, G, B) and the packed indices of palette formats.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi/gdi_objects.h"

namespace crv::platform {

// Packs `count` pixels (0x00RRGGBB) into a row of `bitsPixel` bits; 24 bits go R, G, B when
// `rgbOrder`, else B, G, R as DIBs keep them.
void PackRow(std::span<const uint32_t> pixels, int bitsPixel, bool rgbOrder, uint8_t* row);
void UnpackRow(const uint8_t* row, int bitsPixel, bool rgbOrder, std::span<uint32_t> pixels);

// The colours that indices of a format stand for: 2, 16 or 256 pixels, none for direct colour.
std::span<const uint32_t> IndexColors(int bitsPixel);

// The largest bitmap the layer makes, in pixels.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;

bool IsBitmapDepth(int bitsPixel);

}  // namespace crv::platform
