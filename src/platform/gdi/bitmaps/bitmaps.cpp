// Device bitmaps and device-independent bitmaps: making them, reading and writing their bits,
// and drawing DIBs on a context.
#include <algorithm>
#include <cstring>

#include "platform/gdi/bitmaps/bitmap_bits.h"
#include "platform/gdi/bitmaps/blit.h"
#include "platform/gdi/bitmaps/dib_format.h"
#include "platform/gdi/record_call.h"

using namespace crv::platform;

namespace {

// The one gate for new bitmaps here: callers take null as failure. The area is multiplied in 64
// bits, so that large sides cannot wrap around below the pixel limit.
std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bitsPixel) {
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      !IsBitmapDepth(bitsPixel) || int64_t{width} * height > kMaxBitmapPixels)
    return nullptr;
  return std::make_shared<Bitmap>(width, height, bitsPixel);
}

// A row stored as the one before it, as enlarged pictures give, is copied from that row's pixels
// rather than unpacked again.
void WriteStoredBits(Bitmap& bitmap, const uint8_t* bits, size_t size) {
  // Only rows that `size` covers in full are written; the bitmap's remaining rows keep their
  // pixels.
  const size_t rowBytes = bitmap.StoredRowBytes();
  const auto width = static_cast<size_t>(bitmap.width);
  for (int32_t y = 0; y < bitmap.height && (static_cast<size_t>(y) + 1) * rowBytes <= size; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * rowBytes;
    // Row y - 1 was written earlier in this same loop, so its pixels are what unpacking these
    // equal bytes would give. The comparison takes in the padding: rows that differ only there are
    // unpacked again.
    if (y > 0 && std::memcmp(row, row - rowBytes, rowBytes) == 0)
      std::copy_n(bitmap.Row(y - 1), width, bitmap.Row(y));
    else
      UnpackRow(row, bitmap.bitsPixel, true, {bitmap.Row(y), width});
  }
}

// A DIB's layout, checked, and its colours.
struct DibPicture {
  DibLayout layout;
  std::vector<uint32_t> colors;
};

// Gives nothing for null pointers or a header that ReadDibLayout refuses. The bits come without a
// length, so callers must supply rowBytes bytes for every row they claim to hold.
std::optional<DibPicture> ReadDib(const BITMAPINFO* info, const void* bits, int colorUse,
                                  const DeviceContext* dc) {
  if (!info || !bits) return std::nullopt;
  const auto layout = ReadDibLayout(info->bmiHeader, colorUse);
  if (!layout) return std::nullopt;
  return DibPicture{*layout, DibColors(*info, *layout, colorUse, dc)};
}

// Copies part of a DIB into a colour bitmap: source columns `left`.., the DIB's stored rows
// `firstStored`.. (counted from the bottom), of which the bits hold rows `start`..`start+count`.
std::shared_ptr<Bitmap> DibPart(const DibPicture& dib, const uint8_t* bits, int32_t left,
                                int32_t width, int32_t bottomRow, int32_t height, int32_t start,
                                int32_t count) {
  // 24 bits whatever the DIB's own depth, so that its colours are kept in full until the blit fits
  // them to the surface.
  auto part = MakeBitmap(width, height, 24);
  if (!part) return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    // Row y of the part, from its top, is the DIB row bottomRow + height - 1 - y from the bottom.
    const int32_t fromBottom = bottomRow + height - 1 - y;
    // Turns a row counted from the bottom into its place in storage: in a DIB 10 rows high, row 2
    // from the bottom is stored row 2, or row 7 when the DIB is top-down.
    const int32_t stored = dib.layout.topDown ? dib.layout.height - 1 - fromBottom : fromBottom;
    uint32_t* out = part->Row(y);
    // Rows that the bits do not hold come out black, and so do those above or below the picture,
    // for which `stored` falls outside the range.
    if (stored < start || stored >= start + count || left >= dib.layout.width) {
      std::fill_n(out, width, 0u);
      continue;
    }
    // The bits begin with row `start`, not row 0, hence the difference.
    const uint8_t* row = bits + static_cast<size_t>(stored - start) * dib.layout.rowBytes;
    // Columns beyond the picture's edges stay black.
    const int32_t from = std::max(left, 0);
    const int32_t to = std::min(left + width, dib.layout.width);
    std::fill_n(out, width, 0u);
    // With `left` -2, `width` 5 and a DIB 10 wide, columns 0 to 2 are decoded to out + 2, and the
    // first two pixels stay black.
    if (from < to) DecodeDibRow(dib.layout, row, dib.colors, from, to - from, out + (from - left));
  }
  return part;
}

// DIB colours reach a monochrome surface as their nearest of black and white, as a device
// matches them, not by the blit rule that keeps only the source's background white.
void MatchDibToSurface(const DeviceContext& dc, Bitmap& part, BlitSource& from) {
  // Changes the part in place, so it has to run before the blit that reads it. Colour surfaces
  // need nothing here.
  if (!dc.surface || !dc.surface->IsMonochrome()) return;
  for (int32_t y = 0; y < part.height; ++y) {
    uint32_t* row = part.Row(y);
    for (int32_t x = 0; x < part.width; ++x) row[x] = SnapColor(row[x], 1);
  }
  // With source and destination both monochrome, Blit converts nothing and the matched pixels pass
  // as they are.
  from.monochrome = true;
}

// Joins the first headerBytes bytes of `info` and `rows` rows of bits into one block, as the
// metafile record carries them. Callers make sure that `rows` is not negative.
std::vector<uint8_t> PackedDib(const BITMAPINFO& info, const DibLayout& layout, const void* bits,
                               int32_t rows) {
  std::vector<uint8_t> bytes(layout.headerBytes + layout.rowBytes * static_cast<size_t>(rows));
  std::memcpy(bytes.data(), &info, layout.headerBytes);
  std::memcpy(bytes.data() + layout.headerBytes, bits, bytes.size() - layout.headerBytes);
  return bytes;
}

// The values come in the order of the call and are written last first, each cut to 16 bits, so -1
// is kept as 0xFFFF. A raster operation goes before them, low word first: SRCCOPY, 0x00CC0020,
// becomes 0x0020, 0x00CC.
bool RecordDib(DeviceContext& dc, uint16_t function, std::initializer_list<int> values,
               std::optional<uint32_t> rop, const BITMAPINFO& info, const DibLayout& layout,
               const void* bits, int32_t rows) {
  std::vector<uint16_t> words;
  if (rop) words = {static_cast<uint16_t>(*rop), static_cast<uint16_t>(*rop >> 16)};
  for (auto value = std::rbegin(values); value != std::rend(values); ++value)
    words.push_back(static_cast<uint16_t>(*value));
  return dc.recorder->Record(function, words, PackedDib(info, layout, bits, rows));
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, int planes, int bitsPixel, const void* bits) {
  if (planes != 1) return nullptr;
  return OrFailure([&]() -> HBITMAP {
    auto bitmap = MakeBitmap(width, height, bitsPixel);
    if (!bitmap) return nullptr;
    // No size is passed in, so the bits must hold `height` full rows of StoredRowBytes each.
    if (bits)
      WriteStoredBits(*bitmap, static_cast<const uint8_t*>(bits),
                      bitmap->StoredRowBytes() * static_cast<size_t>(height));
    return AddObject<HBITMAP>(std::move(bitmap));
  });
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
  if (!bitmap) return nullptr;
  // Rows are read StoredRowBytes apart; the structure's bmWidthBytes plays no part.
  return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel,
                      bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  return WithDc(handle, static_cast<HBITMAP>(nullptr), [&](DeviceContext& dc) -> HBITMAP {
    if (dc.kind == DcKind::Metafile) return nullptr;
    // A memory context makes bitmaps like the one it holds: monochrome when fresh.
    int bits = dc.kind == DcKind::Memory && dc.state.bitmap ? dc.state.bitmap->bitsPixel
                                                            : dc.caps.bitsPixel;
    // A zero side gives a 1 by 1 monochrome bitmap whatever the other side is: 0 by 50 becomes 1
    // by 1. Negative sides go on to MakeBitmap, which refuses them.
    if (width == 0 || height == 0) width = height = bits = 1;
    auto bitmap = MakeBitmap(width, height, bits);
    return bitmap ? AddObject<HBITMAP>(std::move(bitmap)) : nullptr;
  });
}

// The size comes from `header` but the depth from the device. `info` and `bits` count only with
// CBM_INIT, and they describe the picture on their own.
HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, uint32_t init, const void* bits,
                       const BITMAPINFO* info, int colorUse) {
  return WithDc(handle, static_cast<HBITMAP>(nullptr), [&](DeviceContext& dc) -> HBITMAP {
    if (!header || dc.kind == DcKind::Metafile) return nullptr;
    // A negative height marks a top-down DIB; the bitmap needs only its size.
    const int32_t height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    auto bitmap = MakeBitmap(header->biWidth, height, dc.caps.bitsPixel);
    if (!bitmap) return nullptr;
    // The object gets its handle before it is filled, because SetDIBits finds the bitmap by
    // handle.
    const HBITMAP created = AddObject<HBITMAP>(bitmap);
    if (created && (init & CBM_INIT) &&
        SetDIBits(handle, created, 0, height, bits, info, colorUse) != height) {
      // Unless every row was set, the caller gets no bitmap, so the handle must be released here.
      // A DIB in `info` with fewer rows than `header` asks for ends here too.
      DeleteObject(created);
      return nullptr;
    }
    return created;
  });
}

int32_t GetBitmapBits(HBITMAP handle, int32_t size, void* bits) {
  return OrFailure([&]() -> int32_t {
    const auto bitmap = FindObject<Bitmap>(handle);
    if (!bitmap || !bits || size <= 0) return 0;
    const size_t rowBytes = bitmap->StoredRowBytes();
    std::vector<uint8_t> row(rowBytes);
    size_t copied = 0;
    for (int32_t y = 0; y < bitmap->height && copied < static_cast<size_t>(size); ++y) {
      // PackRow leaves padding bytes alone; clearing the row sends them out as zeros.
      std::fill(row.begin(), row.end(), 0);
      PackRow({bitmap->Row(y), static_cast<size_t>(bitmap->width)}, bitmap->bitsPixel, true,
              row.data());
      // The last row may be cut short: with rows of 4 bytes and a size of 10, the parts are 4, 4
      // and 2.
      const size_t part = std::min(rowBytes, static_cast<size_t>(size) - copied);
      std::memcpy(static_cast<uint8_t*>(bits) + copied, row.data(), part);
      copied += part;
    }
    return static_cast<int32_t>(copied);
  });
}

int32_t SetBitmapBits(HBITMAP handle, int32_t size, const void* bits) {
  return OrFailure([&]() -> int32_t {
    const auto bitmap = FindObject<Bitmap>(handle);
    if (!bitmap || !bits || size <= 0) return 0;
    const size_t rowBytes = bitmap->StoredRowBytes();
    // Unlike GetBitmapBits, this takes whole rows only: 10 bytes for rows of 4 set two rows and
    // return 8.
    const size_t rows =
        std::min(static_cast<size_t>(size) / rowBytes, static_cast<size_t>(bitmap->height));
    WriteStoredBits(*bitmap, static_cast<const uint8_t*>(bits), rows * rowBytes);
    return static_cast<int32_t>(rows * rowBytes);
  });
}

int SetDIBits(HDC handle, HBITMAP bitmapHandle, int start, int count, const void* bits,
              const BITMAPINFO* info, int colorUse) {
  return WithDc(handle, 0, [&](DeviceContext& dc) -> int {
    const auto bitmap = FindObject<Bitmap>(bitmapHandle);
    const auto dib = ReadDib(info, bits, colorUse, &dc);
    if (!bitmap || !dib || start < 0 || count < 0) return 0;
    // A `start` past the DIB's height makes this negative; the loop then never runs and the result
    // is 0.
    const int32_t rows = std::min(count, dib->layout.height - start);
    // Nothing is scaled: the wider side is cut, and bitmap columns beyond the DIB keep their
    // pixels.
    const int32_t width = std::min(dib->layout.width, bitmap->width);
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    int set = 0;
    for (int32_t i = 0; i < rows; ++i) {
      const int32_t fromBottom = start + i;
      // The DIB's height, not the bitmap's, places the rows: with 10 rows and `start` 2, the first
      // row given goes to y 7, or to y 2 when top-down.
      const int32_t y = dib->layout.topDown ? fromBottom : dib->layout.height - 1 - fromBottom;
      // Rows that fall outside the bitmap are skipped and not counted in the result.
      if (y < 0 || y >= bitmap->height) continue;
      const auto* row =
          static_cast<const uint8_t*>(bits) + static_cast<size_t>(i) * dib->layout.rowBytes;
      DecodeDibRow(dib->layout, row, dib->colors, 0, width, pixels.data());
      uint32_t* out = bitmap->Row(y);
      for (int32_t x = 0; x < width; ++x)
        out[x] = SnapColor(pixels[static_cast<size_t>(x)], bitmap->bitsPixel);
      ++set;
    }
    return set;
  });
}

int GetDIBits(HDC handle, HBITMAP bitmapHandle, int start, int count, void* bits, BITMAPINFO* info,
              int colorUse) {
  return WithDc(handle, 0, [&](DeviceContext&) -> int {
    const auto bitmap = FindObject<Bitmap>(bitmapHandle);
    if (!bitmap || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        colorUse != DIB_RGB_COLORS || start < 0 || count < 0)
      return 0;
    BITMAPINFOHEADER& header = info->bmiHeader;
    // A bit count of 0 asks for the bitmap's own depth. The check below still applies, so a 16-bit
    // or 32-bit bitmap must be asked for in one of the listed depths.
    const int bitCount = header.biBitCount ? header.biBitCount : bitmap->bitsPixel;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return 0;
    header.biWidth = bitmap->width;
    header.biHeight = bitmap->height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<uint16_t>(bitCount);
    header.biCompression = BI_RGB;
    // DIB rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which makes 16 bytes.
    const size_t rowBytes = (static_cast<size_t>(bitmap->width) * bitCount + 31) / 32 * 4;
    header.biSizeImage = static_cast<uint32_t>(rowBytes * static_cast<size_t>(bitmap->height));
    header.biClrUsed = 0;
    const std::span<const uint32_t> colors = IndexColors(bitCount);
    // The colour table follows the header, so the caller's structure needs room there for 2, 16 or
    // 256 entries of 4 bytes; 24 bits need none. It is written even when no bits are asked for.
    auto* table = reinterpret_cast<uint8_t*>(info) + header.biSize;
    for (size_t i = 0; i < colors.size(); ++i) {
      // RGBQUAD keeps blue first, and blue is the low byte of a pixel.
      const RGBQUAD quad{static_cast<uint8_t>(colors[i]), static_cast<uint8_t>(colors[i] >> 8),
                         static_cast<uint8_t>(colors[i] >> 16), 0};
      std::memcpy(table + 4 * i, &quad, 4);
    }
    // Without a buffer this is a query: the header and colours are filled in, and the height tells
    // how many rows there are to fetch.
    if (!bits) return bitmap->height;
    const int32_t rows = std::min(count, bitmap->height - start);
    for (int32_t i = 0; i < rows; ++i) {
      // The positive biHeight promises bottom-up rows, so row 0 of the output is the bitmap's
      // last: with height 10 and `start` 2, the first row written is y 7.
      const int32_t y = bitmap->height - 1 - (start + i);
      PackRow({bitmap->Row(y), static_cast<size_t>(bitmap->width)}, bitCount, false,
              static_cast<uint8_t*>(bits) + static_cast<size_t>(i) * rowBytes);
    }
    // `rows` is negative when `start` lies past the top of the bitmap.
    return std::max(rows, 0);
  });
}

int SetDIBitsToDevice(HDC handle, int x, int y, int width, int height, int sourceX, int sourceY,
                      int start, int count, const void* bits, const BITMAPINFO* info,
                      int colorUse) {
  return WithDc(handle, 0, [&](DeviceContext& dc) -> int {
    const auto dib = ReadDib(info, bits, colorUse, &dc);
    if (!dib || width < 0 || height < 0 || start < 0 || count < 0) return 0;
    // The record takes the arguments as given, before any limiting to device reach, and just the
    // `count` rows that the caller holds.
    if (dc.recorder)
      return RecordDib(dc, META_SETDIBTODEV,
                       {x, y, width, height, sourceX, sourceY, start, count, colorUse},
                       std::nullopt, *info, dib->layout, bits, count)
                 ? count
                 : 0;
    if (!dc.surface || width == 0 || height == 0) return 0;
    // No part so large could be made; within reach, the sums below stay within 32 bits.
    if (width > kDeviceReach || height > kDeviceReach) return 0;
    sourceX = WithinReach(sourceX);
    sourceY = WithinReach(sourceY);
    const int32_t rows = WithinReach(count);
    start = WithinReach(start);
    const auto part = DibPart(*dib, static_cast<const uint8_t*>(bits), sourceX, width, sourceY,
                              height, start, rows);
    if (!part) return 0;
    // Only the rows that the bits hold are drawn.
    bool mirrorX = false;
    bool mirrorY = false;
    // Only the corner goes through the mapping: width and height are already device pixels, so the
    // picture is neither scaled nor mirrored.
    const DevicePoint origin = dc.ToDevice({x, y});
    const PixelRect target =
        OrderedRect(origin, {origin.x + width, origin.y + height}, mirrorX, mirrorY);
    // The overlap of the rows asked for and the rows held, counted from the bottom. With `sourceY`
    // 0, `height` 10, `start` 4 and 3 rows, it is 4 to 7, and the target runs from origin.y + 3 to
    // origin.y + 6.
    const int32_t firstShown = std::max(sourceY, start);
    const int32_t lastShown = std::min(sourceY + height, start + rows);
    // Having nothing to show is no failure: the rows still count as handled.
    if (firstShown >= lastShown) return count;
    const int32_t top = origin.y + (sourceY + height - lastShown);
    const int32_t bottom = origin.y + (sourceY + height - firstShown);
    BlitSource from;
    // A plain pointer: `part` owns the pixels and must live until the blit is done.
    from.bitmap = part.get();
    // The same band in the part's own coordinates, so source and target are equal in size and Blit
    // does not stretch.
    from.rect = {0, top - origin.y, width, bottom - origin.y};
    MatchDibToSurface(dc, *part, from);
    Blit(dc, {target.left, top, target.right, bottom}, false, false, &from, SRCCOPY);
    return count;
  });
}

int StretchDIBits(HDC handle, int x, int y, int width, int height, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info,
                  int colorUse, uint32_t rop) {
  return WithDc(handle, 0, [&](DeviceContext& dc) -> int {
    const auto dib = ReadDib(info, bits, colorUse, &dc);
    if (!dib) return 0;
    // The whole DIB is recorded, whatever part of it the source rectangle covers, and the result
    // is then the DIB's full height.
    if (dc.recorder)
      return RecordDib(dc, META_STRETCHDIB,
                       {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, colorUse},
                       rop, *info, dib->layout, bits, dib->layout.height)
                 ? dib->layout.height
                 : 0;
    if (!dc.surface) return 0;
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return 0;
    bool mirrorX = false;
    bool mirrorY = false;
    // Both corners are mapped, so the context's scale applies, and a negative size or a reversed
    // axis shows up as a mirror flag.
    const PixelRect target =
        OrderedRect(dc.ToDevice({x, y}), dc.ToDevice({FarEdge(x, width), FarEdge(y, height)}),
                    mirrorX, mirrorY);
    // The blit mirrors an axis only where the target's and the source's flags differ: two reversed
    // widths cancel out.
    bool sourceMirrorX = false;
    bool sourceMirrorY = false;
    // Source y counts from the bottom of the picture.
    const PixelRect source = OrderedRect(
        {WithinReach(sourceX), WithinReach(sourceY)},
        {WithinReach(FarEdge(sourceX, sourceWidth)), WithinReach(FarEdge(sourceY, sourceHeight))},
        sourceMirrorX, sourceMirrorY);
    // The bits must hold the entire DIB here, hence rows 0 to its height. source.top is the lowest
    // row wanted, as y grows upwards from the picture's bottom.
    const auto part = DibPart(*dib, static_cast<const uint8_t*>(bits), source.left, source.Width(),
                              source.top, source.Height(), 0, dib->layout.height);
    if (!part) return 0;
    BlitSource from;
    from.bitmap = part.get();
    from.rect = part->Bounds();
    MatchDibToSurface(dc, *part, from);
    // The part is upright; a source given upside down mirrors it.
    if (!Blit(dc, target, mirrorX != sourceMirrorX, mirrorY != sourceMirrorY, &from, rop)) return 0;
    // The rows of the source rectangle, including those beyond the picture that were drawn black.
    return source.Height();
  });
}
