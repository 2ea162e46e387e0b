// Device-independent bitmaps as callers hand them in: the header checked once, the colour table
// turned into pixels, and rows decoded into 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "crvrendr/gdi.h"

namespace crv::platform {

class DeviceContext;

// The largest side of a bitmap: what 16-bit coordinates can address.
constexpr int32_t kMaxBitmapSide = 32767;

struct DibLayout {
  int32_t width = 0;
  int32_t height = 0;      // rows, never negative
  bool topDown = false;    // a negative biHeight
  int bitsPixel = 0;       // 1, 4, 8, 16, 24 or 32
  size_t rowBytes = 0;     // padded to 4
  size_t colorCount = 0;   // entries of the colour table
  size_t headerBytes = 0;  // the header and its colour table
  size_t ImageBytes() const { return rowBytes * static_cast<size_t>(height); }
};

// Nothing for a header that the layer cannot read.
std::optional<DibLayout> ReadDibLayout(const BITMAPINFOHEADER& header, int colorUse);

// The pixels of the colour table; DIB_PAL_COLORS entries index the context's palette.
std::vector<uint32_t> DibColors(const BITMAPINFO& info, const DibLayout& layout, int colorUse,
                                const DeviceContext* dc);

// Decodes `count` pixels of a stored row from pixel `first` on.
void DecodeDibRow(const DibLayout& layout, const uint8_t* row, std::span<const uint32_t> colors,
                  int32_t first, int32_t count, uint32_t* out);

// The stored row `index` counted from the top of the picture.
const uint8_t* DibRowFromTop(const DibLayout& layout, const uint8_t* bits, int32_t index);

}  // namespace crv::platform
