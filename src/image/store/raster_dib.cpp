/*
 * Converts raster images to device-independent bitmaps in memory and back. A bitmap here is a
 * header, a colour table of four-byte entries and rows padded to four bytes, stored bottom row
 * first, so both directions turn the row order round. Writing chooses depth and table size from
 * the pixel type, allocates everything at once and then fills header, table and rows. Reading
 * checks the header, the table and the room for the rows before it creates an image, and then one
 * of three fillers, chosen by depth, copies the pixels.
 */
#include "image/store/raster_dib.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/byte_order.h"
#include "image/store/row_convert.h"

namespace crv {
namespace {

// ReadHeader fills the members by position, so their order must stay that of the stored fields.
struct DibHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

std::optional<DibHeader> ReadHeader(std::span<const uint8_t> dib) {
  if (dib.size() < kDibHeaderBytes) return std::nullopt;
  const uint8_t* p = dib.data();
  DibHeader h{
      LoadLittle<uint32_t>(p),      LoadLittle<int32_t>(p + 4),   LoadLittle<int32_t>(p + 8),
      LoadLittle<uint16_t>(p + 12), LoadLittle<uint16_t>(p + 14), LoadLittle<uint32_t>(p + 16),
      LoadLittle<uint32_t>(p + 20), LoadLittle<int32_t>(p + 24),  LoadLittle<int32_t>(p + 28),
      LoadLittle<uint32_t>(p + 32), LoadLittle<uint32_t>(p + 36)};
  // A longer header is accepted, and the colour table is then looked for after its stated size.
  // The upper bound matters later: ReadColorTable subtracts this size from the buffer length
  // without a test of its own.
  if (h.size < kDibHeaderBytes || h.size > dib.size()) return std::nullopt;
  return h;
}

// The caller provides at least 40 bytes at `p`; the last field starts at byte 36.
void WriteHeader(uint8_t* p, const DibHeader& h) {
  StoreLittle(p, h.size);
  StoreLittle(p + 4, h.width);
  StoreLittle(p + 8, h.height);
  StoreLittle(p + 12, h.planes);
  StoreLittle(p + 14, h.bitCount);
  StoreLittle(p + 16, h.compression);
  StoreLittle(p + 20, h.sizeImage);
  StoreLittle(p + 24, h.xPelsPerMeter);
  StoreLittle(p + 28, h.yPelsPerMeter);
  StoreLittle(p + 32, h.clrUsed);
  StoreLittle(p + 36, h.clrImportant);
}

// What the rows of the rectangle are written as.
struct DibShape {
  uint16_t bitCount = 0;
  // Includes the padding to a multiple of four.
  size_t rowBytes = 0;
  // Entries in the colour table; 0 for 24-bit rows, which have none.
  uint32_t colors = 0;
};

// Each row is rounded up to whole bytes and then to four: 33 one-bit pixels need 5 bytes and take
// 8, and 5 RGB pixels need 15 and take 16.
DibShape ShapeFor(int16_t type, size_t w) {
  switch (type) {
    case RIT_MONO: return {1, ((w + 7) / 8 + 3) / 4 * 4, 2};
    case RIT_GRAY:
    case RIT_PALETTE: return {8, (w + 3) / 4 * 4, 256};
    default: return {24, (3 * w + 3) / 4 * 4, 0};
  }
}

void WriteColorTable(const RasterImage& image, uint8_t* table) {
  // These types have no table, and `table` already points at the pixel rows, so nothing may be
  // written.
  if (image.type == RIT_RGB || image.type == RIT_CMYK) return;
  // Entries are stored blue, green, red and a zero byte.
  auto put = [&](int i, const RasterRgb& rgb) {
    table[4 * i] = rgb[2];
    table[4 * i + 1] = rgb[1];
    table[4 * i + 2] = rgb[0];
    table[4 * i + 3] = 0;
  };
  if (image.type == RIT_MONO) {
    put(0, {0, 0, 0});
    put(1, {255, 255, 255});
    return;
  }
  // A palette image that has no palette gets the same grey ramp as a grey one.
  for (int i = 0; i < 256; ++i)
    put(i, image.type == RIT_PALETTE && image.palette
               ? image.palette->entries[i]
               : RasterRgb{uint8_t(i), uint8_t(i), uint8_t(i)});
}

// `out` must arrive zeroed: one-bit pixels are only ORed in, and a row that cannot be had is left
// as it is.
void WriteRow(RasterImage& image, const RasterRect& r, int32_t row, uint8_t* out,
              std::vector<uint8_t>& rgbRow) {
  const int32_t w = r.right - r.left + 1;
  if (image.type == RIT_MONO) {
    const uint8_t* bits = GetRasterRow(&image, 0, row, false);
    if (!bits) return;
    // Bits are moved one by one because the rectangle may start inside a byte: with left = 3, bit
    // 3 from the left becomes the first bit of the output.
    for (int32_t i = 0; i < w; ++i) {
      const int32_t x = r.left + i;
      if ((bits[x >> 3] >> (7 - (x & 7))) & 1) out[i >> 3] |= uint8_t(0x80 >> (i & 7));
    }
    return;
  }
  const uint8_t* pixels = GetRasterRowExpanded(&image, r.left, row, false);
  if (!pixels) return;
  if (image.type == RIT_GRAY || image.type == RIT_PALETTE)
    return (void)std::memcpy(out, pixels, size_t(w));
  // CMYK goes through the scratch row, which the caller has sized to 3 bytes a pixel, and then on
  // to the swap of red and blue below.
  if (image.type == RIT_CMYK) {
    ConvertRasterRow(pixels, RIT_CMYK, nullptr, row, rgbRow.data(), RIT_RGB, nullptr, w);
    pixels = rgbRow.data();
  }
  for (int32_t i = 0; i < w; ++i) {
    out[3 * i] = pixels[3 * i + 2];
    out[3 * i + 1] = pixels[3 * i + 1];
    out[3 * i + 2] = pixels[3 * i];
  }
}

// The colour table as colours; its length is the stored count, or the full table for the depth
// when that is 0, and never more than the depth can index.
std::optional<std::vector<RasterRgb>> ReadColorTable(std::span<const uint8_t> dib,
                                                     const DibHeader& h) {
  // 2, 16 or 256 entries for 1, 4 or 8 bits. Deeper bitmaps need no table, but one of up to 256
  // entries may be present and has to be stepped over to find the rows.
  const uint32_t full = h.bitCount <= 8 ? 1u << h.bitCount : 0;
  const uint32_t count = h.clrUsed ? h.clrUsed : full;
  if (h.bitCount <= 8 ? count > full : count > 256) return std::nullopt;
  if (dib.size() - h.size < size_t{count} * 4) return std::nullopt;
  std::vector<RasterRgb> colors(count);
  const uint8_t* at = dib.data() + h.size;
  for (uint32_t i = 0; i < count; ++i) colors[i] = {at[4 * i + 2], at[4 * i + 1], at[4 * i]};
  return colors;
}

// Copies whole bytes, since both sides keep the leftmost pixel in the highest bit. Inverting
// therefore also flips any bits past the width.
void FillMonoRows(RasterImage& image, const uint8_t* bits, size_t stride, bool invert) {
  for (int32_t y = 0; y < image.height; ++y) {
    // The first stored row is the bottom one, so y = 0 goes to row height - 1.
    uint8_t* row = GetRasterRow(&image, 0, image.height - 1 - y, true);
    if (!row) continue;
    const uint8_t* from = bits + stride * static_cast<size_t>(y);
    for (int32_t i = 0; i < image.rowBytes; ++i) row[i] = invert ? uint8_t(~from[i]) : from[i];
  }
}

void FillIndexedRows(RasterImage& image, const uint8_t* bits, size_t stride, int bitCount,
                     const std::vector<RasterRgb>& colors) {
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = GetRasterRow(&image, 0, image.height - 1 - y, true);
    if (!row) continue;
    const uint8_t* from = bits + stride * static_cast<size_t>(y);
    for (int32_t x = 0; x < image.width; ++x) {
      // At four bits the left pixel of a pair is the high half: x = 4 takes the high half of byte
      // 2, x = 5 the low half.
      const uint8_t index =
          bitCount == 8 ? from[x] : uint8_t(x & 1 ? from[x / 2] & 0x0F : from[x / 2] >> 4);
      // An index past the table takes black.
      const RasterRgb rgb = index < colors.size() ? colors[index] : RasterRgb{};
      // An RGB image takes the table's colour and a grey one its level, as the table need not be a
      // plain ramp; only a palette image keeps the index itself.
      if (image.type == RIT_RGB)
        std::memcpy(row + 3 * x, rgb.data(), 3);
      else
        row[x] = image.type == RIT_GRAY ? rgb[0] : index;
    }
  }
}

void FillDirectRows(RasterImage& image, const uint8_t* bits, size_t stride, int bitCount) {
  // Multiplying by 8 would stop at 248, so 31 is lifted to 255 to keep full white; 30 gives 240.
  static constexpr auto kFive = [](unsigned v) { return v == 31 ? uint8_t(255) : uint8_t(v * 8); };
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = GetRasterRow(&image, 0, image.height - 1 - y, true);
    if (!row) continue;
    const uint8_t* from = bits + stride * static_cast<size_t>(y);
    for (int32_t x = 0; x < image.width; ++x) {
      if (bitCount == 24) {
        row[3 * x] = from[3 * x + 2];
        row[3 * x + 1] = from[3 * x + 1];
        row[3 * x + 2] = from[3 * x];
      } else {
        // Red is in the high bits here, unlike the 15-bit words of the colour reduction: 0x7C00 is
        // pure red.
        const uint16_t word = LoadLittle<uint16_t>(from + 2 * x);
        row[3 * x] = kFive(word >> 10 & 31u);
        row[3 * x + 1] = kFive(word >> 5 & 31u);
        row[3 * x + 2] = kFive(word & 31u);
      }
    }
  }
}

}  // namespace

// An inch is 0.0254 metres, so 3780 pixels a metre give 96. Zero, negative and tiny values fall
// back to 75, and large ones are capped to fit 16 bits.
int16_t DibResolutionToDpi(int32_t pelsPerMeter) {
  const int64_t dpi = int64_t{pelsPerMeter} * 254 / 10000;
  return dpi <= 0 ? 75 : static_cast<int16_t>(std::min<int64_t>(dpi, INT16_MAX));
}

// Truncates: 96 gives 3779. The largest 16-bit input times 10000 still fits 32 bits.
int32_t DpiToDibResolution(int16_t dpi) { return int32_t{dpi} * 10000 / 254; }

std::optional<std::vector<uint8_t>> RasterImageToDib(RasterImage* image,
                                                     const RasterRect* rectangle) {
  // The packing has to succeed before any row is read, because one-bit rows are taken below in
  // their packed form.
  if (!image || !PackExpandedRasterRow(image)) return std::nullopt;
  const RasterRect r =
      rectangle ? *rectangle : RasterRect{0, 0, image->width - 1, image->height - 1};
  // The rectangle's edges are inclusive, so one pixel has right equal to left. One that reaches
  // outside the image is refused, not clipped.
  if (r.left < 0 || r.top < 0 || r.right >= image->width || r.bottom >= image->height ||
      r.right < r.left || r.bottom < r.top)
    return std::nullopt;
  const auto w = static_cast<size_t>(r.right - r.left) + 1;
  const auto h = static_cast<size_t>(r.bottom - r.top) + 1;
  const DibShape shape = ShapeFor(image->type, w);
  std::vector<uint8_t> dib, rgbRow;
  try {
    // The zero fill supplies the row padding and the cleared bits that WriteRow relies on.
    dib.assign(kDibHeaderBytes + size_t{shape.colors} * 4 + shape.rowBytes * h, 0);
    if (image->type == RIT_CMYK) rgbRow.resize(3 * w);
  } catch (const std::bad_alloc&) {
    SetRasterError(RASTER_NO_MEMORY);
    return std::nullopt;
  }
  const int32_t pels = DpiToDibResolution(image->resolution);
  // `compression` is not named and so stays 0, the value for plain rows.
  WriteHeader(dib.data(), {.size = kDibHeaderBytes,
                           .width = int32_t(w),
                           .height = int32_t(h),
                           .planes = 1,
                           .bitCount = shape.bitCount,
                           .sizeImage = uint32_t(shape.rowBytes * h),
                           .xPelsPerMeter = pels,
                           .yPelsPerMeter = pels,
                           .clrUsed = shape.colors,
                           .clrImportant = shape.colors});
  WriteColorTable(*image, dib.data() + kDibHeaderBytes);
  uint8_t* bits = dib.data() + kDibHeaderBytes + size_t{shape.colors} * 4;
  for (size_t i = 0; i < h; ++i)
    WriteRow(*image, r, r.bottom - static_cast<int32_t>(i), bits + i * shape.rowBytes, rgbRow);
  return dib;
}

RasterImagePtr DibToRasterImage(std::span<const uint8_t> dib, bool expand) {
  const auto header = ReadHeader(dib);
  if (!header || header->compression != 0) return nullptr;
  const DibHeader& h = *header;
  // A negative height, which marks a bitmap stored top row first, is refused, so the fillers can
  // assume bottom-up rows.
  if (h.width <= 0 || h.height <= 0 || h.width > kMaxRasterWidth || h.height > kMaxRasterWidth)
    return nullptr;
  const int bitCount = h.bitCount;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24)
    return nullptr;
  const auto colors = ReadColorTable(dib, h);
  if (!colors) return nullptr;
  const auto width = static_cast<size_t>(h.width);
  // Five pixels of 4 bits are 20 bits and take 4 bytes. The width is positive, so the stride is at
  // least 4 and can be divided by below.
  const size_t stride = (width * static_cast<size_t>(bitCount) + 31) / 32 * 4;
  const size_t bitsAt = h.size + colors->size() * 4;
  // Dividing the remaining bytes avoids an overflowing product. ReadColorTable has made sure that
  // bitsAt does not pass the end.
  if ((dib.size() - bitsAt) / stride < static_cast<size_t>(h.height)) return nullptr;
  // A size of 0 means that none was stated; a stated one must cover all the rows.
  if ((bitCount == 4 || bitCount == 8) && h.sizeImage != 0 &&
      stride * size_t(h.height) > h.sizeImage)
    return nullptr;
  const uint8_t* bits = dib.data() + bitsAt;
  const int16_t dpi = DibResolutionToDpi(h.xPelsPerMeter);

  if (bitCount == 1) {
    auto image = CreateRasterImage(RIT_MONO, h.width, h.height, dpi);
    // Only the first entry's blue decides: a table that starts light stores white as 0.
    if (image) FillMonoRows(*image, bits, stride, !colors->empty() && (*colors)[0][2] != 0);
    return image;
  }
  if (bitCount >= 16) {
    auto image = CreateRasterImage(RIT_RGB, h.width, h.height, dpi);
    if (image) FillDirectRows(*image, bits, stride, bitCount);
    return image;
  }
  // A table of greys alone gives a grey image whatever `expand` says; `expand` only decides
  // between RGB and palette for coloured tables.
  const bool grey = std::all_of(colors->begin(), colors->end(),
                                [](const RasterRgb& c) { return c[0] == c[1] && c[1] == c[2]; });
  const int16_t type = grey ? RIT_GRAY : expand ? RIT_RGB : RIT_PALETTE;
  auto image = CreateRasterImage(type, h.width, h.height, dpi);
  if (!image) return nullptr;
  if (type == RIT_PALETTE) {
    RasterPalette palette;
    palette.count = 256;
    // Fits because ReadColorTable allows at most 256 entries, though the table may be shorter than
    // the count set above.
    std::copy(colors->begin(), colors->end(), palette.entries.begin());
    if (!SetRasterPalette(image.get(), &palette)) return nullptr;
  }
  FillIndexedRows(*image, bits, stride, bitCount, *colors);
  return image;
}

}  // namespace crv
