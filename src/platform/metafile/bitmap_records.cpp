// The records that carry pictures: DIBs drawn as they are, device bitmaps blitted through a
// memory context, and blits without a source, which are pattern blits.
#include <cstdio>
#include <cstring>

#include "platform/gdi/bitmaps/bitmap_bits.h"
#include "platform/gdi/bitmaps/dib_format.h"
#include "platform/metafile/older_dibs.h"
#include "platform/metafile/record_player.h"

namespace crv::platform {
namespace {

constexpr size_t kBitmapFixedBytes = 10;

// The parameter words of a blit without a source, whose size the function number gives.
size_t SourcelessWords(uint16_t function) { return function >> 8; }

// BITBLT and DIBBITBLT: rop, source y and x, height, width, destination y and x; without a source
// a reserved word stands after the source point.
struct BlitWords {
  uint32_t rop;
  int sourceX, sourceY, sourceWidth, sourceHeight;
  int x, y, width, height;
  size_t pictureAt;  // the word where the picture begins
};

std::optional<BlitWords> ReadBlitWords(const RecordView& record, bool stretch) {
  const bool sourceless = record.Words() == SourcelessWords(record.Function());
  const size_t fixed = stretch ? 10 : 8;
  if (!record.Has(sourceless ? fixed + 1 : fixed)) return std::nullopt;
  BlitWords blit{};
  blit.rop = record.Long(0);
  size_t at = 2;
  if (stretch) {
    blit.sourceHeight = record.Int(at++);
    blit.sourceWidth = record.Int(at++);
  }
  blit.sourceY = record.Int(at++);
  blit.sourceX = record.Int(at++);
  if (sourceless) ++at;
  blit.height = record.Int(at++);
  blit.width = record.Int(at++);
  blit.y = record.Int(at++);
  blit.x = record.Int(at++);
  if (!stretch) {
    blit.sourceWidth = blit.width;
    blit.sourceHeight = blit.height;
  }
  blit.pictureAt = sourceless ? 0 : at;
  return blit;
}

bool PlayDibBlit(HDC dc, const RecordView& record, bool stretch) {
  const auto blit = ReadBlitWords(record, stretch);
  if (!blit) return false;
  if (!blit->pictureAt) return PatBlt(dc, blit->x, blit->y, blit->width, blit->height, blit->rop);
  const auto dib = ReadRecordDib(record.BytesFrom(blit->pictureAt), DIB_RGB_COLORS);
  if (!dib) return false;
  // A blit counts its source from the top; a DIB from its bottom.
  const int sourceY = dib->height - blit->sourceY - blit->sourceHeight;
  return StretchDIBits(dc, blit->x, blit->y, blit->width, blit->height, blit->sourceX, sourceY,
                       blit->sourceWidth, blit->sourceHeight, dib->bits, dib->info, DIB_RGB_COLORS,
                       blit->rop) != 0;
}

bool PlayDeviceBlit(HDC dc, const RecordView& record, bool stretch) {
  const auto blit = ReadBlitWords(record, stretch);
  if (!blit) return false;
  if (!blit->pictureAt) return PatBlt(dc, blit->x, blit->y, blit->width, blit->height, blit->rop);
  const HBITMAP bitmap = ReadRecordBitmap(record.BytesFrom(blit->pictureAt), kBitmapFixedBytes);
  if (!bitmap) return false;
  const HDC source = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = source ? SelectObject(source, bitmap) : nullptr;
  const bool drawn =
      previous && StretchBlt(dc, blit->x, blit->y, blit->width, blit->height, source, blit->sourceX,
                             blit->sourceY, blit->sourceWidth, blit->sourceHeight, blit->rop);
  if (previous) SelectObject(source, previous);
  if (source) DeleteDC(source);
  DeleteObject(bitmap);
  return drawn;
}

// SETDIBTODEV: colour use, scan count, first scan, source y and x, height, width, destination y
// and x, then the DIB with the scans it names.
bool PlaySetDibToDevice(HDC dc, const RecordView& record) {
  if (!record.Has(9)) return false;
  const int colorUse = record.Int(0);
  const int count = record.Word(1);
  const auto dib = ReadRecordDib(record.BytesFrom(9), colorUse, count);
  if (!dib) return false;
  return SetDIBitsToDevice(dc, record.Int(8), record.Int(7), record.Int(6), record.Int(5),
                           record.Int(4), record.Int(3), record.Word(2), count, dib->bits,
                           dib->info, colorUse) != 0;
}

// STRETCHDIB: rop, colour use, source height, width, y and x, destination height, width, y, x.
bool PlayStretchDib(HDC dc, const RecordView& record) {
  if (!record.Has(11)) return false;
  const int colorUse = record.Int(2);
  const auto dib = ReadRecordDib(record.BytesFrom(11), colorUse);
  if (!dib) return false;
  return StretchDIBits(dc, record.Int(10), record.Int(9), record.Int(8), record.Int(7),
                       record.Int(6), record.Int(5), record.Int(4), record.Int(3), dib->bits,
                       dib->info, colorUse, record.Long(0)) != 0;
}

// PATBLT: rop, height, width, y, x.
bool PlayPatBlt(HDC dc, const RecordView& record) {
  if (!record.Has(6)) return false;
  return PatBlt(dc, record.Int(5), record.Int(4), record.Int(3), record.Int(2), record.Long(0));
}

}  // namespace

std::optional<RecordDib> ReadRecordDib(std::span<const uint8_t> bytes, int colorUse, int32_t rows) {
  const auto plain = PlainDib(bytes, colorUse);
  if (plain) bytes = *plain;
  BITMAPINFOHEADER header;
  if (bytes.size() < sizeof header) return std::nullopt;
  std::memcpy(&header, bytes.data(), sizeof header);
  const auto layout = ReadDibLayout(header, colorUse);
  if (!layout || layout->headerBytes > bytes.size()) return std::nullopt;
  const size_t rowCount = rows < 0 ? static_cast<size_t>(layout->height) : size_t(rows);
  if (rowCount > static_cast<size_t>(layout->height) ||
      layout->rowBytes * rowCount > bytes.size() - layout->headerBytes)
    return std::nullopt;
  const size_t size = layout->headerBytes + layout->rowBytes * rowCount;
  RecordDib dib;
  dib.storage.resize(size / 4 + 1);
  std::memcpy(dib.storage.data(), bytes.data(), size);
  const auto* first = reinterpret_cast<const uint8_t*>(dib.storage.data());
  dib.info = reinterpret_cast<const BITMAPINFO*>(first);
  dib.bits = first + layout->headerBytes;
  dib.height = layout->height;
  dib.size = size;
  return dib;
}

HBITMAP ReadRecordBitmap(std::span<const uint8_t> bytes, size_t bitsOffset) {
  if (bytes.size() < kBitmapFixedBytes || bitsOffset < kBitmapFixedBytes) return nullptr;
  const int width = static_cast<int16_t>(WordAt(bytes, 2));
  const int height = static_cast<int16_t>(WordAt(bytes, 4));
  const size_t widthBytes = WordAt(bytes, 6);
  const int planes = bytes[8];
  const int bitsPixel = bytes[9];
  if (width < 1 || height < 1 || planes < 1 || !IsBitmapDepth(bitsPixel)) return nullptr;
  if (planes > 1 && (bitsPixel != 1 || planes > 4)) return nullptr;
  const size_t planeRow = (static_cast<size_t>(width) * static_cast<size_t>(bitsPixel) + 7) / 8;
  if (widthBytes < planeRow || bytes.size() < bitsOffset) return nullptr;
  const auto bits = bytes.subspan(bitsOffset);
  if (bits.size() / widthBytes / static_cast<size_t>(planes) < static_cast<size_t>(height))
    return nullptr;
  // Rows of the layer's layout, padded to two bytes.
  const int depth = planes > 1 ? 4 : bitsPixel;
  const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(depth) + 15) / 16 * 2;
  std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(height));
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    const uint8_t* in = bits.data() + y * widthBytes * static_cast<size_t>(planes);
    uint8_t* out = rows.data() + y * rowBytes;
    if (planes == 1) {
      std::memcpy(out, in, planeRow);
      continue;
    }
    // Plane p of a scan holds bit p of each pixel's colour index.
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      uint8_t index = 0;
      for (size_t p = 0; p < static_cast<size_t>(planes); ++p)
        if (in[p * widthBytes + x / 8] & (0x80 >> (x % 8))) index |= static_cast<uint8_t>(1 << p);
      out[x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
    }
  }
  return CreateBitmap(width, height, 1, depth, rows.data());
}

HBITMAP ReadPatternBrushBitmap(std::span<const uint8_t> bytes) {
  // The bitmap's 10-byte header, a 4-byte pointer and 18 reserved bytes stand before the bits.
  constexpr size_t kPatternBitsOffset = 32;
  return ReadRecordBitmap(bytes, kPatternBitsOffset);
}

bool PlayBitmapRecord(HDC dc, const RecordView& record) {
  switch (record.Function()) {
    case META_PATBLT: return PlayPatBlt(dc, record);
    case META_BITBLT: return PlayDeviceBlit(dc, record, false);
    case META_STRETCHBLT: return PlayDeviceBlit(dc, record, true);
    case META_DIBBITBLT: return PlayDibBlit(dc, record, false);
    case META_DIBSTRETCHBLT: return PlayDibBlit(dc, record, true);
    case META_SETDIBTODEV: return PlaySetDibToDevice(dc, record);
    case META_STRETCHDIB: return PlayStretchDib(dc, record);
    default: return false;
  }
}

}  // namespace crv::platform
