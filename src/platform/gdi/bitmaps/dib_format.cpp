/*
 * Turns a bitmap header into a checked layout and uses that layout to read colours and pixels.
 * ReadDibLayout comes first: it refuses headers it cannot handle, and the other functions rely on
 * its height, row size and colour count without checking them again. DibColors then builds the
 * table in which DecodeDibRow looks up pixels of 1, 4 and 8 bits, while DibRowFromTop finds where
 * a row of the picture is stored.
 */
#include "platform/gdi/bitmaps/dib_format.h"

#include "platform/gdi/bitmaps/bitmap_bits.h"
#include "platform/gdi/device_context.h"

namespace crv::platform {

std::optional<DibLayout> ReadDibLayout(const BITMAPINFOHEADER& header, int colorUse) {
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB) return {};
  if (header.biPlanes != 1 || header.biWidth < 1 || header.biWidth > kMaxBitmapSide) return {};
  if (header.biHeight == 0 || header.biHeight < -kMaxBitmapSide || header.biHeight > kMaxBitmapSide)
    return {};
  if (colorUse != DIB_RGB_COLORS && colorUse != DIB_PAL_COLORS) return {};
  DibLayout layout;
  layout.bitsPixel = header.biBitCount;
  switch (layout.bitsPixel) {
    case 1:
    case 4:
    case 8: {
      const size_t full = size_t{1} << layout.bitsPixel;
      // A biClrUsed of 0 stands for the full table, 16 entries at 4 bits; a smaller count shortens
      // the table and so headerBytes.
      if (header.biClrUsed > full) return {};
      layout.colorCount = header.biClrUsed ? header.biClrUsed : full;
      break;
    }
    case 16:
    case 24:
    case 32: break;
    default: return {};
  }
  layout.width = header.biWidth;
  layout.topDown = header.biHeight < 0;
  layout.height = layout.topDown ? -header.biHeight : header.biHeight;
  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
  // gives 8 words, so 32 bytes.
  layout.rowBytes = (static_cast<size_t>(layout.width) * layout.bitsPixel + 31) / 32 * 4;
  const size_t entryBytes = colorUse == DIB_PAL_COLORS ? 2 : sizeof(RGBQUAD);
  layout.headerBytes = header.biSize + layout.colorCount * entryBytes;
  return layout;
}

std::vector<uint32_t> DibColors(const BITMAPINFO& info, const DibLayout& layout, int colorUse,
                                const DeviceContext* dc) {
  std::vector<uint32_t> colors(layout.colorCount);
  const auto* table = reinterpret_cast<const uint8_t*>(&info) + info.bmiHeader.biSize;
  for (size_t i = 0; i < colors.size(); ++i) {
    if (colorUse == DIB_PAL_COLORS) {
      uint16_t index = 0;
      // Copied bytewise because biSize has only a lower bound, so the table may start at an
      // unaligned address.
      std::memcpy(&index, table + 2 * i, 2);
      colors[i] = dc ? dc->DeviceColor(PALETTEINDEX(index)) : 0;
    } else {
      RGBQUAD quad;
      std::memcpy(&quad, table + 4 * i, 4);
      colors[i] = uint32_t{quad.rgbRed} << 16 | uint32_t{quad.rgbGreen} << 8 | quad.rgbBlue;
    }
  }
  return colors;
}

void DecodeDibRow(const DibLayout& layout, const uint8_t* row, std::span<const uint32_t> colors,
                  int32_t first, int32_t count, uint32_t* out) {
  // A pixel value beyond a shortened table decodes as 0, black, instead of reading past its end.
  const auto indexed = [&](size_t index) { return index < colors.size() ? colors[index] : 0u; };
  for (int32_t i = 0; i < count; ++i) {
    const size_t x = static_cast<size_t>(first) + static_cast<size_t>(i);
    switch (layout.bitsPixel) {
      // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
      case 1: out[i] = indexed(row[x / 8] >> (7 - x % 8) & 1); break;
      case 4: out[i] = indexed(row[x / 2] >> (x % 2 ? 0 : 4) & 15); break;
      case 8: out[i] = indexed(row[x]); break;
      default: {
        // Direct colour is stored as DIBs store it, B, G, R.
        const size_t bytes = static_cast<size_t>(layout.bitsPixel / 8);
        UnpackRow(row + x * bytes, layout.bitsPixel, false, {out + i, 1});
      }
    }
  }
}

const uint8_t* DibRowFromTop(const DibLayout& layout, const uint8_t* bits, int32_t index) {
  // Bottom-up bitmaps store the lowest row first: with a height of 10, index 0 is stored row 9.
  const int32_t stored = layout.topDown ? index : layout.height - 1 - index;
  return bits + static_cast<size_t>(stored) * layout.rowBytes;
}

}  // namespace crv::platform
