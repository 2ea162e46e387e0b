// The blit records of a metafile as strip bitmap records: device bitmaps are stretched with the
// record's raster operation into a bitmap of the destination's size, DIBs copied row by row.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "base/arithmetic.h"
#include "import/convert/convert_record.h"
#include "import/kqv/kqv_object_reader.h"
#include "import/metafile/metafile_import.h"
#include "platform/metafile/record_bitmap.h"

namespace crv {
namespace {

constexpr size_t kSourceRect = 36;
constexpr size_t kBitsPerPixel = 44;
constexpr size_t kRowBytes = 46;
constexpr size_t kPlanes = 48;
constexpr size_t kBitmapHeight = 50;
constexpr size_t kBitmapWidth = 52;
constexpr uint8_t kBitmapRecordFlags = 0x10;
constexpr size_t kStoredBitmapWords = 7;
constexpr size_t kDibHeaderBytes = 40;
// A brush paints an 8 x 8 tile of its pattern.
constexpr int kTileSide = 8;

struct Blit {
  int x, y, width, height;
  int sourceX, sourceY, sourceWidth, sourceHeight;
  uint32_t rop;
  size_t bitmapAt;
};

// The parameters of each blit record with a source; nothing for one without.
std::optional<Blit> ReadBlit(const MetaParameters& p, uint16_t function) {
  switch (function) {
    case META_BITBLT:
    case META_DIBBITBLT:
      if (!p.Has(9)) return std::nullopt;
      return Blit{p.Int(7), p.Int(6), p.Int(5), p.Int(4),  p.Int(3),
                  p.Int(2), p.Int(5), p.Int(4), p.Long(0), 8};
    case META_STRETCHBLT:
    case META_DIBSTRETCHBLT:
      if (!p.Has(11)) return std::nullopt;
      return Blit{p.Int(9), p.Int(8), p.Int(7), p.Int(6),  p.Int(5),
                  p.Int(4), p.Int(3), p.Int(2), p.Long(0), 10};
    case META_SETDIBTODEV:
      if (!p.Has(10)) return std::nullopt;
      return Blit{p.Int(8), p.Int(7), p.Int(6), p.Int(5), p.Int(4),
                  p.Int(3), p.Int(6), p.Int(5), 0,        9};
    case META_STRETCHDIB:
      if (!p.Has(12)) return std::nullopt;
      return Blit{p.Int(10), p.Int(9), p.Int(8), p.Int(7),  p.Int(6),
                  p.Int(5),  p.Int(4), p.Int(3), p.Long(0), 11};
    default: return std::nullopt;
  }
}

bool SizeIsSound(int width, int height, int bitsPerPixel) {
  // A bitmap of no bits per pixel has rows of no bytes: nothing to read it by.
  if (width <= 0 || height <= 0 || bitsPerPixel <= 0) return false;
  const size_t rowBytes = (size_t(width) * size_t(bitsPerPixel) + 15) / 16 * 2;
  return rowBytes * size_t(height) <= kMaxLegacyBitmapBytes;
}

// The bitmap turned over left to right: pixel x of each row goes to width - 1 - x, whatever its
// depth.
void MirrorColumns(LegacyBitmap& bitmap) {
  const size_t depth = bitmap.bitsPerPixel;
  const size_t width = size_t(bitmap.width);
  const auto bitAt = [&](size_t row, size_t bit) { return row * bitmap.rowBytes * 8 + bit; };
  const auto get = [&](size_t at) { return (bitmap.bits[at / 8] >> (7 - at % 8)) & 1; };
  const auto put = [&](size_t at, int value) {
    const auto mask = uint8_t(0x80 >> (at % 8));
    bitmap.bits[at / 8] = uint8_t(value ? bitmap.bits[at / 8] | mask : bitmap.bits[at / 8] & ~mask);
  };
  for (size_t row = 0; row < size_t(bitmap.height); ++row)
    for (size_t x = 0; x < width / 2; ++x) {
      const size_t a = bitAt(row, x * depth), b = bitAt(row, (width - 1 - x) * depth);
      for (size_t k = 0; k < depth; ++k) {
        const int first = get(a + k), second = get(b + k);
        put(a + k, second);
        put(b + k, first);
      }
    }
}

// The bitmap turned upside down.
void MirrorRows(LegacyBitmap& bitmap) {
  const auto row = [&](size_t y) {
    return bitmap.bits.begin() + std::ptrdiff_t(y * bitmap.rowBytes);
  };
  for (size_t y = 0; y < size_t(bitmap.height) / 2; ++y)
    std::swap_ranges(row(y), row(y) + bitmap.rowBytes, row(size_t(bitmap.height) - 1 - y));
}

std::unique_ptr<LegacyRecord> BitmapRecord(MetafileImportContext& context, HDC dc,
                                           std::unique_ptr<LegacyBitmap> bitmap, const Blit& blit) {
  auto record = context.reader->pool.AllocRecord();
  record->setType(LR_STRIP_BITMAP);
  record->setFlags(kBitmapRecordFlags);
  record->SetRect(kSourceRect,
                  {0, 0, Wrap<int16_t>(bitmap->width - 1), Wrap<int16_t>(bitmap->height - 1)});
  record->SetInt16(kBitsPerPixel, bitmap->bitsPerPixel);
  record->SetInt16(kRowBytes, static_cast<int16_t>(bitmap->rowBytes));
  record->SetInt16(kPlanes, bitmap->planes);
  record->SetInt16(kBitmapHeight, bitmap->height);
  record->SetInt16(kBitmapWidth, bitmap->width);
  Point16 a = ToDevice(dc, blit.x, blit.y);
  Point16 b = ToDevice(dc, blit.x + blit.width, blit.y + blit.height);
  // A destination that runs backwards on the device shows the bitmap mirrored that way; the
  // record's rectangle runs forwards.
  if (b.x < a.x) {
    MirrorColumns(*bitmap);
    std::swap(a.x, b.x);
  }
  if (b.y < a.y) {
    MirrorRows(*bitmap);
    std::swap(a.y, b.y);
  }
  record->SetRect(LO_BOUNDS, {a.x, a.y, b.x, b.y});
  record->SetPoint(LO_ORIGIN, a);
  record->bitmap = std::move(bitmap);
  return record;
}

// The layout of a packed DIB (header, colour table, rows bottom first) that we read: uncompressed,
// of 1, 4, 8 or 24 bits a pixel, its rows all there.
struct PackedDib {
  std::span<const uint8_t> bytes;
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t depth = 0;
  size_t colours = 0;
  size_t stride = 0;
  size_t bitsAt = 0;

  // Colour `i` of the table as a COLORREF.
  uint32_t Colour(size_t i) const {
    const auto quad = bytes.subspan(headerSize + 4 * i, 4);
    return quad[2] | quad[1] << 8 | uint32_t(quad[0]) << 16;
  }
};

std::optional<PackedDib> ReadPackedDib(std::span<const uint8_t> dib) {
  if (dib.size() < kDibHeaderBytes) return std::nullopt;
  const auto dword = [&](size_t at) {
    return uint32_t(dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16) | uint32_t(dib[at + 3]) << 24;
  };
  const auto word = [&](size_t at) { return uint16_t(dib[at] | dib[at + 1] << 8); };
  PackedDib packed{.bytes = dib,
                   .headerSize = dword(0),
                   .width = static_cast<int32_t>(dword(4)),
                   .height = static_cast<int32_t>(dword(8)),
                   .depth = word(14)};
  const uint16_t planes = word(12);
  const uint32_t compression = dword(16);
  const uint32_t used = dword(32);
  const uint16_t depth = packed.depth;
  if (packed.headerSize < kDibHeaderBytes || planes != 1 || compression != 0) return std::nullopt;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return std::nullopt;
  if (!SizeIsSound(packed.width, packed.height, depth) || packed.width > 0x7FFF ||
      packed.height > 0x7FFF)
    return std::nullopt;
  packed.colours = used ? used : depth == 24 ? 0 : size_t{1} << depth;
  packed.stride = (size_t(packed.width) * depth + 31) / 32 * 4;
  packed.bitsAt = packed.headerSize + 4 * packed.colours;
  if (packed.colours > 256 || packed.bitsAt > dib.size() ||
      dib.size() - packed.bitsAt < packed.stride * size_t(packed.height))
    return std::nullopt;
  return packed;
}

}  // namespace

std::unique_ptr<LegacyRecord> BuildDeviceBitmapRecord(MetafileImportContext& context, HDC dc,
                                                      const MetaParameters& p, uint16_t function) {
  const std::optional<Blit> blit = ReadBlit(p, function);
  if (!blit || !p.Has(blit->bitmapAt + kStoredBitmapWords)) return nullptr;
  const size_t at = blit->bitmapAt;
  const int width = p.Int(at + 1);
  const int height = p.Int(at + 2);
  const int widthBytes = p.Int(at + 3);
  const int planes = p.Word(at + 4) & 0xFF;
  const int depth = p.Word(at + 4) >> 8;
  const auto stored = p.BytesFrom(at + kStoredBitmapWords);
  if (planes != 1 || !SizeIsSound(width, height, depth)) return nullptr;
  // The rows as the bitmap keeps them, word-aligned; the record's own may be wider.
  const size_t rowBytes = (size_t(width) * size_t(depth) + 15) / 16 * 2;
  if (widthBytes < 0 || size_t(widthBytes) < rowBytes ||
      stored.size() / size_t(widthBytes) < size_t(height))
    return nullptr;
  std::vector<uint8_t> bits(rowBytes * size_t(height));
  for (size_t row = 0; row < size_t(height); ++row)
    std::copy_n(stored.begin() + std::ptrdiff_t(row * size_t(widthBytes)), rowBytes,
                bits.begin() + std::ptrdiff_t(row * rowBytes));
  // A BitBlt's one size is both the source's and the destination's.
  const int destWidth = blit->width;
  const int destHeight = blit->height;
  if (!SizeIsSound(destWidth, destHeight, depth)) return nullptr;
  HBITMAP source = CreateBitmap(width, height, planes, depth, bits.data());
  HBITMAP destination = CreateBitmap(destWidth, destHeight, planes, depth, nullptr);
  HDC sourceDc = CreateCompatibleDC(dc);
  HDC destDc = CreateCompatibleDC(dc);
  std::unique_ptr<LegacyBitmap> bitmap;
  if (source && destination && sourceDc && destDc) {
    HGDIOBJ oldSource = SelectObject(sourceDc, source);
    HGDIOBJ oldDest = SelectObject(destDc, destination);
    (void)PatBlt(destDc, 0, 0, destWidth, destHeight, WHITENESS);
    (void)StretchBlt(destDc, 0, 0, destWidth, destHeight, sourceDc, blit->sourceX, blit->sourceY,
                     blit->sourceWidth, blit->sourceHeight, blit->rop);
    SelectObject(sourceDc, oldSource);
    SelectObject(destDc, oldDest);
    bitmap = std::make_unique<LegacyBitmap>();
    bitmap->width = static_cast<int16_t>(destWidth);
    bitmap->height = static_cast<int16_t>(destHeight);
    bitmap->bitsPerPixel = static_cast<uint8_t>(depth);
    bitmap->rowBytes = static_cast<uint16_t>((size_t(destWidth) * size_t(depth) + 15) / 16 * 2);
    bitmap->bits.resize(size_t(bitmap->rowBytes) * size_t(destHeight));
    const auto size = static_cast<int32_t>(bitmap->bits.size());
    if (GetBitmapBits(destination, size, bitmap->bits.data()) != size) bitmap.reset();
  }
  if (sourceDc) DeleteDC(sourceDc);
  if (destDc) DeleteDC(destDc);
  if (source) DeleteObject(source);
  if (destination) DeleteObject(destination);
  if (!bitmap) return nullptr;
  return BitmapRecord(context, dc, std::move(bitmap), *blit);
}

std::unique_ptr<LegacyRecord> BuildDibRecord(MetafileImportContext& context, HDC dc,
                                             const MetaParameters& p, uint16_t function) {
  const std::optional<Blit> blit = ReadBlit(p, function);
  if (!blit) return nullptr;
  const std::optional<PackedDib> dib = ReadPackedDib(p.BytesFrom(blit->bitmapAt));
  if (!dib) return nullptr;
  const uint16_t depth = dib->depth;
  const int width = std::min<int>(blit->sourceWidth, dib->width);
  const int height = std::min<int>(blit->sourceHeight, dib->height);
  if (width <= 0 || height <= 0) return nullptr;
  auto bitmap = std::make_unique<LegacyBitmap>();
  bitmap->width = static_cast<int16_t>(width);
  bitmap->height = static_cast<int16_t>(height);
  bitmap->bitsPerPixel = static_cast<uint8_t>(depth);
  bitmap->rowBytes = static_cast<uint16_t>((size_t(width) * depth + 15) / 16 * 2);
  bitmap->bits.assign(size_t(bitmap->rowBytes) * size_t(height), 0);
  for (size_t i = 0; i < dib->colours && depth != 24; ++i)
    bitmap->palette.push_back(dib->Colour(i));
  const size_t copied = std::min<size_t>(bitmap->rowBytes, dib->stride);
  for (size_t row = 0; row < size_t(height); ++row) {
    // The last DIB row is the first bitmap row.
    const auto from =
        dib->bytes.subspan(dib->bitsAt + (size_t(dib->height) - 1 - row) * dib->stride, copied);
    auto to = bitmap->bits.begin() + std::ptrdiff_t(row * bitmap->rowBytes);
    std::copy(from.begin(), from.end(), to);
    if (depth == 24) {
      for (size_t x = 0; x + 2 < copied; x += 3)
        std::swap(to[std::ptrdiff_t(x)], to[std::ptrdiff_t(x + 2)]);
    }
  }
  return BitmapRecord(context, dc, std::move(bitmap), *blit);
}

std::shared_ptr<const CDibImage> ReadPatternDib(std::span<const uint8_t> bytes) {
  const std::optional<PackedDib> dib = ReadPackedDib(bytes);
  if (!dib || dib->width <= 0 || dib->height <= 0) return nullptr;
  // The image keeps a whole table for its depth; entries the DIB does not give are black.
  std::vector<ColorRecord> palette(dib->depth <= 8 ? size_t{1} << dib->depth : 0,
                                   ColorFromColorRef(0));
  for (size_t i = 0; i < std::min(dib->colours, palette.size()); ++i)
    palette[i] = ColorFromColorRef(dib->Colour(i));
  const DibHeader header{.width = dib->width,
                         .height = dib->height,
                         .bitsPerPixel = int16_t(dib->depth),
                         .colorsUsed = int16_t(dib->colours)};
  return std::make_shared<const CDibImage>(
      header, palette.empty() ? nullptr : palette.data(),
      dib->bytes.subspan(dib->bitsAt, dib->stride * size_t(dib->height)));
}

namespace {

// The tile that `bitmap` paints as a brush; the bitmap is deleted.
PatternTile TileOfBitmap(HBITMAP bitmap) {
  if (!bitmap) return {};
  BITMAP stored{};
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = dc ? SelectObject(dc, bitmap) : nullptr;
  PatternTile tile;
  if (previous && GetObject(bitmap, sizeof stored, &stored) == sizeof stored &&
      stored.bmWidth > 0 && stored.bmHeight > 0) {
    tile.monochrome = stored.bmPlanes == 1 && stored.bmBitsPixel == 1;
    // The tile is of 24-bit pixels whatever the bitmap's depth: an 8 x 8 image of one bit is
    // taken for a device pattern, which prints at 96 pixels an inch instead of the picture's.
    constexpr size_t kStride = (size_t(kTileSide) * 24 + 31) / 32 * 4;
    std::vector<uint8_t> bits(kStride * kTileSide, 0);
    for (int row = 0; row < kTileSide; ++row) {
      // The last DIB row is the tile's top one.
      uint8_t* to = bits.data() + size_t(kTileSide - 1 - row) * kStride;
      for (int column = 0; column < kTileSide; ++column) {
        // The pixel as the layer paints it: black or white in a monochrome bitmap.
        const COLORREF pixel = GetPixel(dc, column % stored.bmWidth, row % stored.bmHeight);
        uint8_t* quad = to + size_t(column) * 3;  // blue, green, red
        quad[0] = uint8_t(pixel >> 16), quad[1] = uint8_t(pixel >> 8), quad[2] = uint8_t(pixel);
      }
    }
    tile.image = std::make_shared<const CDibImage>(
        DibHeader{.width = kTileSide, .height = kTileSide, .bitsPerPixel = 24}, nullptr, bits);
  }
  if (previous) SelectObject(dc, previous);
  if (dc) DeleteDC(dc);
  DeleteObject(bitmap);
  return tile;
}

}  // namespace

PatternTile ReadPatternBitmap(std::span<const uint8_t> record) {
  return TileOfBitmap(platform::ReadPatternBrushBitmap(record));
}

PatternTile ReadDibPatternBrush(std::span<const uint8_t> record) {
  // A monochrome DIB of style BS_PATTERN plays as a device bitmap would.
  if (const HBITMAP bitmap = platform::ReadDibPatternBitmap(record)) return TileOfBitmap(bitmap);
  // The style and the colour table's use, then the DIB; its colours are taken as they stand.
  constexpr size_t kDibAt = 4;
  if (record.size() < kDibAt) return {};
  return {ReadPatternDib(record.subspan(kDibAt))};
}

}  // namespace crv
