/*
 * Rewrites two older kinds of DIB as a 40-byte header, a colour table and uncompressed rows in one
 * new buffer. PlainDib chooses by the header's size: 12 bytes leads to FromCore, which widens the
 * header and colours, and 40 or more to FromRuns, which has Unpacked decode the rows. Input that
 * fits neither gives nothing.
 */
#include "platform/metafile/older_dibs.h"

#include <algorithm>
#include <cstring>

#include "crvrendr/gdi.h"
#include "platform/gdi/bitmaps/dib_format.h"
#include "platform/metafile/metafile_format.h"

namespace crv::platform {
namespace {

constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;

// Sets the length of `out` to the header's, so it has to come before anything else is appended.
void PutHeader(std::vector<uint8_t>& out, const BITMAPINFOHEADER& header) {
  out.resize(sizeof header);
  std::memcpy(out.data(), &header, sizeof header);
}

// BITMAPCOREHEADER: size, 16-bit width and height, planes, bits; then RGBTRIPLEs or indices.
std::optional<std::vector<uint8_t>> FromCore(std::span<const uint8_t> bytes, int colorUse) {
  if (bytes.size() < kCoreHeaderBytes) return std::nullopt;
  BITMAPINFOHEADER header{kInfoHeaderBytes,
                          WordAt(bytes, 4),
                          WordAt(bytes, 6),
                          WordAt(bytes, 8),
                          WordAt(bytes, 10),
                          BI_RGB,
                          0,
                          0,
                          0,
                          0,
                          0};
  // Up to 8 bits a pixel the table is always full: 4 bits mean 16 entries, which take 48 bytes as
  // triples or 32 as palette indices. Deeper pixels have no table.
  const size_t colors = header.biBitCount <= 8 ? size_t{1} << header.biBitCount : 0;
  const size_t entry = colorUse == DIB_PAL_COLORS ? 2 : 3;
  if (bytes.size() - kCoreHeaderBytes < colors * entry) return std::nullopt;
  std::vector<uint8_t> out;
  PutHeader(out, header);
  const uint8_t* table = bytes.data() + kCoreHeaderBytes;
  for (size_t i = 0; i < colors; ++i) {
    if (entry == 2)
      out.insert(out.end(), table + 2 * i, table + 2 * i + 2);
    else
      out.insert(out.end(), {table[3 * i], table[3 * i + 1], table[3 * i + 2], 0});
  }
  // The rows are copied as they stand, since both forms are bottom-up and pad rows to four bytes.
  out.insert(out.end(), table + colors * entry, bytes.data() + bytes.size());
  return out;
}

// Runs of BI_RLE8 or BI_RLE4 decoded into bottom-up rows: a count and a value repeat the value; a
// zero count and 0 ends the row, 1 the picture, 2 moves by the next two bytes, and more copies
// that many pixels that follow, padded to a word. Pixels not reached stay index 0.
std::optional<std::vector<uint8_t>> Unpacked(const BITMAPINFOHEADER& header,
                                             const DibLayout& layout,
                                             std::span<const uint8_t> runs) {
  const bool four = header.biCompression == kRle4;
  std::vector<uint8_t> rows(layout.ImageBytes());
  int64_t x = 0;
  int64_t y = 0;
  // A pixel beyond the row is dropped but still moves x; only an escape starts another row. With 4
  // bits the even pixel is the high half of its byte, and the other half is kept.
  const auto put = [&](uint8_t index) {
    if (x < layout.width && y < layout.height) {
      uint8_t& byte =
          rows[static_cast<size_t>(y) * layout.rowBytes + static_cast<size_t>(four ? x / 2 : x)];
      byte = four ? static_cast<uint8_t>(x % 2 ? (byte & 0xF0) | index : (byte & 0x0F) | index << 4)
                  : index;
    }
    ++x;
  };
  size_t at = 0;
  // Runs that stop without an end mark give the rows decoded so far; only an escape cut short is
  // an error.
  while (at + 2 <= runs.size() && y < layout.height) {
    const uint8_t count = runs[at];
    const uint8_t value = runs[at + 1];
    at += 2;
    if (count) {
      for (int i = 0; i < count; ++i)
        put(four ? static_cast<uint8_t>(i % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (at + 2 > runs.size()) return std::nullopt;
      x += runs[at];
      y += runs[at + 1];
      at += 2;
    } else {
      // In 4-bit runs 5 pixels take 3 bytes and 1 of padding, in 8-bit runs 5 and 1. The loop has
      // checked the two bytes just read, so `at` is within the runs and the subtraction below
      // cannot wrap.
      const size_t bytes = four ? (value + 1u) / 2 : value;
      if (runs.size() - at < bytes) return std::nullopt;
      for (int i = 0; i < value; ++i)
        put(four ? static_cast<uint8_t>(i % 2 ? runs[at + i / 2] & 0x0F : runs[at + i / 2] >> 4)
                 : runs[at + i]);
      at += bytes + bytes % 2;
    }
  }
  return rows;
}

// Needs at least 40 bytes, which PlainDib checks. A 40-byte DIB that is already plain ends at the
// `fits` test.
std::optional<std::vector<uint8_t>> FromRuns(std::span<const uint8_t> bytes, int colorUse) {
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes.data(), sizeof header);
  const bool fits = (header.biCompression == kRle8 && header.biBitCount == 8) ||
                    (header.biCompression == kRle4 && header.biBitCount == 4);
  if (!fits || header.biHeight < 0) return std::nullopt;
  BITMAPINFOHEADER plain = header;
  // With the compression cleared, the layout measures the decoded rows, not the runs.
  plain.biCompression = BI_RGB;
  const auto layout = ReadDibLayout(plain, colorUse);
  if (!layout || layout->headerBytes > bytes.size()) return std::nullopt;
  // A biSizeImage of 0 means all that follows the table. With 500 bytes left, 0 gives 500, 300
  // gives 300 and 900 gives 500.
  const auto runs = bytes.subspan(
      layout->headerBytes, std::min<size_t>(header.biSizeImage ? header.biSizeImage : bytes.size(),
                                            bytes.size() - layout->headerBytes));
  const auto rows = Unpacked(header, *layout, runs);
  if (!rows) return std::nullopt;
  plain.biSizeImage = static_cast<uint32_t>(rows->size());
  std::vector<uint8_t> out;
  PutHeader(out, plain);
  // Copies all that lies between the first 40 bytes and the runs, the colour table included,
  // unchanged.
  out.insert(out.end(), bytes.begin() + sizeof plain, bytes.begin() + layout->headerBytes);
  out.insert(out.end(), rows->begin(), rows->end());
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> PlainDib(std::span<const uint8_t> bytes, int colorUse) {
  if (bytes.size() < 4) return std::nullopt;
  const uint32_t size = LongAt(bytes, 0);
  if (size == kCoreHeaderBytes) return FromCore(bytes, colorUse);
  if (size >= kInfoHeaderBytes && bytes.size() >= kInfoHeaderBytes)
    return FromRuns(bytes, colorUse);
  return std::nullopt;
}

}  // namespace crv::platform
