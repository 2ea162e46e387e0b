// The records that create objects. Each takes the first empty slot of the table. A damaged object
// still takes its slot, with a stand-in that draws nothing, so that the slots of the objects after
// it stay where the metafile counts them.
#include <algorithm>
#include <cstring>
#include <memory>

#include "crvrendr/fonts.h"
#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/metafile/record_player.h"

namespace crv::platform {
namespace {

// Records of Windows 2 that make objects this layer has no use for; they keep their slots.
constexpr uint16_t kCreateBrush = 0x00F8;
constexpr uint16_t kCreateBitmapIndirect = 0x02FD;
constexpr uint16_t kCreateBitmap = 0x06FE;

HGDIOBJ CreatePen(const RecordView& record) {
  if (!record.Has(5)) return nullptr;
  LOGPEN pen{};
  pen.lopnStyle = record.Word(0);
  pen.lopnWidth = {static_cast<int16_t>(record.Int(1)), static_cast<int16_t>(record.Int(2))};
  pen.lopnColor = record.Long(3);
  return CreatePenIndirect(&pen);
}

HGDIOBJ CreateBrush(const RecordView& record) {
  if (!record.Has(4)) return nullptr;
  const LOGBRUSH brush{record.Word(0), record.Long(1), record.Word(3)};
  // Patterns name bitmaps and blocks of the program that recorded them: only their own records
  // carry them.
  if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_HOLLOW && brush.lbStyle != BS_HATCHED)
    return nullptr;
  return CreateBrushIndirect(&brush);
}

// The monochrome device bitmap of a 1-bit DIB. The DIB's colours decide the bits: black gives 0,
// anything else 1.
HBITMAP MonochromeBitmapOf(const RecordDib& dib) {
  const HBITMAP bitmap = CreateBitmap(dib.info->bmiHeader.biWidth, dib.height, 1, 1, nullptr);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = dc && bitmap ? SelectObject(dc, bitmap) : nullptr;
  if (previous) {
    SetDIBits(dc, bitmap, 0, dib.height, dib.bits, dib.info, DIB_RGB_COLORS);
    SelectObject(dc, previous);
  }
  if (dc) DeleteDC(dc);
  if (bitmap && !previous) DeleteObject(bitmap);
  return previous ? bitmap : nullptr;
}

// DIBCREATEPATTERNBRUSH: style, colour use, DIB. BS_PATTERN makes a device bitmap of the DIB,
// so that a monochrome one takes the text and background colours; others keep the DIB's colours.
HGDIOBJ CreateDibPatternBrush(const RecordView& record) {
  if (!record.Has(2)) return nullptr;
  const bool devicePattern = record.Word(0) == BS_PATTERN;
  const int colorUse = devicePattern ? DIB_RGB_COLORS : record.Int(1);
  const auto dib = ReadRecordDib(record.BytesFrom(2), colorUse);
  if (!dib) return nullptr;
  if (devicePattern && dib->info->bmiHeader.biBitCount == 1) {
    const HBITMAP bitmap = MonochromeBitmapOf(*dib);
    if (!bitmap) return nullptr;
    const HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
  }
  const size_t size = dib->size;
  const HGLOBAL block = GlobalAlloc(size);
  void* bytes = GlobalLock(block);
  HBRUSH brush = nullptr;
  if (bytes) {
    std::memcpy(bytes, dib->info, size);
    GlobalUnlock(block);
    brush = CreateDIBPatternBrush(block, colorUse);
  }
  if (block) GlobalFree(block);
  return brush;
}

HGDIOBJ CreateOldPatternBrush(const RecordView& record) {
  const HBITMAP bitmap = ReadPatternBrushBitmap(record.BytesFrom(0));
  if (!bitmap) return nullptr;
  const HBRUSH brush = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return brush;
}

HGDIOBJ CreateFont(const RecordView& record) {
  const auto font = ReadStoredFont(record.BytesFrom(0));
  return font ? CreateFontIndirect(&*font) : nullptr;
}

// CREATEPALETTE: version, entry count, entries of red, green, blue and flags.
HGDIOBJ CreatePaletteOf(const RecordView& record) {
  if (!record.Has(2)) return nullptr;
  const size_t count = record.Word(1);
  const auto entries = record.BytesFrom(2);
  if (count == 0 || entries.size() / 4 < count) return nullptr;
  std::vector<uint32_t> storage(1 + count);
  auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  palette->palVersion = kMetafileVersion;
  palette->palNumEntries = static_cast<uint16_t>(count);
  std::memcpy(palette->palPalEntry, entries.data(), count * 4);
  return CreatePalette(palette);
}

HGDIOBJ CreateRegion(const RecordView& record) {
  auto pixels = ReadStoredRegion(record.BytesFrom(0));
  if (!pixels) return nullptr;
  return OrFailure([&] { return AddObject<HRGN>(std::make_shared<Region>(std::move(*pixels))); });
}

// What stands in a slot whose object is damaged: an object of the same kind that draws nothing.
HGDIOBJ StandIn(uint16_t function) {
  switch (function) {
    case META_CREATEPENINDIRECT: return GetStockObject(NULL_PEN);
    case META_CREATEFONTINDIRECT: return GetStockObject(SYSTEM_FONT);
    case META_CREATEPALETTE: return GetStockObject(DEFAULT_PALETTE);
    case META_CREATEREGION: return CreateRectRgn(0, 0, 0, 0);
    case kCreateBitmap:
    case kCreateBitmapIndirect: return CreateBitmap(1, 1, 1, 1, nullptr);
    default: return GetStockObject(NULL_BRUSH);
  }
}

}  // namespace

HBITMAP ReadDibPatternBitmap(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4 || (bytes[0] | bytes[1] << 8) != BS_PATTERN) return nullptr;
  const auto dib = ReadRecordDib(bytes.subspan(4), DIB_RGB_COLORS);
  if (!dib || dib->info->bmiHeader.biBitCount != 1) return nullptr;
  return MonochromeBitmapOf(*dib);
}

bool PlayObjectRecord(HDC, std::span<HGDIOBJ> objects, const RecordView& record) {
  const auto slot = std::find(objects.begin(), objects.end(), nullptr);
  if (slot == objects.end()) return false;
  HGDIOBJ object = nullptr;
  switch (record.Function()) {
    case META_CREATEPENINDIRECT: object = CreatePen(record); break;
    case META_CREATEBRUSHINDIRECT: object = CreateBrush(record); break;
    case META_DIBCREATEPATTERNBRUSH: object = CreateDibPatternBrush(record); break;
    case META_CREATEPATTERNBRUSH: object = CreateOldPatternBrush(record); break;
    case META_CREATEFONTINDIRECT: object = CreateFont(record); break;
    case META_CREATEPALETTE: object = CreatePaletteOf(record); break;
    case META_CREATEREGION: object = CreateRegion(record); break;
    case kCreateBrush:
    case kCreateBitmap:
    case kCreateBitmapIndirect: break;
    default: return false;
  }
  *slot = object ? object : StandIn(record.Function());
  return object != nullptr;
}

bool IsObjectRecord(uint16_t function) {
  switch (function) {
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEFONTINDIRECT:
    case META_CREATEPALETTE:
    case META_CREATEREGION:
    case kCreateBrush:
    case kCreateBitmap:
    case kCreateBitmapIndirect: return true;
    default: return false;
  }
}

}  // namespace crv::platform
