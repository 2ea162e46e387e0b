// Creating, selecting, describing and deleting pens, brushes and the other drawing objects.
#include <new>

#include "crvrendr/system.h"
#include "platform/gdi/bitmaps/dib_format.h"
#include "platform/gdi/device_context.h"

namespace crv::platform {

// The pointers own nothing, so a context must leave the list before it is destroyed: DeleteObject
// follows each of them.
std::vector<DeviceContext*>& RecordingContexts() { return Immortal<std::vector<DeviceContext*>>(); }

}  // namespace crv::platform

using namespace crv::platform;

namespace {

// The eight rows of each hatch, bit 7 the leftmost pixel.
constexpr std::array<std::array<uint8_t, 8>, 6> kHatches = {{
    {0xFF, 0, 0, 0, 0, 0, 0, 0},                       // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL: falls to the right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
}};

// Lets the makers below report bad arguments as a null object, which becomes a null handle here. A
// full table also gives null.
template <class Handle>
Handle Enter(std::shared_ptr<GdiObject> object) {
  return object ? AddObject<Handle>(std::move(object)) : nullptr;
}

std::shared_ptr<Brush> MakeSolid(COLORREF color) {
  return std::make_shared<Brush>(LOGBRUSH{BS_SOLID, color, 0}, color);
}

std::shared_ptr<Brush> MakeHatch(int style, COLORREF color) {
  // The range check also guards the index into `kHatches` below.
  if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) return nullptr;
  BrushTile tile;
  tile.kind = BrushTile::Kind::Hatch;
  tile.color = color;
  tile.mask = kHatches[static_cast<size_t>(style)];
  return std::make_shared<Brush>(LOGBRUSH{BS_HATCHED, color, static_cast<uintptr_t>(style)}, tile);
}

// The top left 8 by 8 pixels of a bitmap, repeated when it is smaller.
std::shared_ptr<Brush> MakePattern(HBITMAP handle) {
  // The pixels are copied into the tile, so the brush goes on painting the same after the bitmap
  // is changed or deleted. The record keeps the handle merely as a number.
  const auto bitmap = FindObject<Bitmap>(handle);
  if (!bitmap || bitmap->width < 1 || bitmap->height < 1) return nullptr;
  BrushTile tile;
  tile.kind = bitmap->IsMonochrome() ? BrushTile::Kind::Mono : BrushTile::Kind::Colors;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      // The remainders repeat a small bitmap: with a width of 3, columns 0 to 7 read pixels 0, 1,
      // 2, 0, 1, 2, 0, 1.
      const uint32_t pixel = bitmap->Row(row % bitmap->height)[column % bitmap->width];
      tile.colors[static_cast<size_t>(row) * 8 + static_cast<size_t>(column)] = pixel;
      // Both forms of the tile are filled, and its kind decides which one counts. Bit 7 is the
      // leftmost pixel, so column 3 sets 0x80 >> 3 = 0x10.
      if (pixel) tile.mask[static_cast<size_t>(row)] |= static_cast<uint8_t>(0x80 >> column);
    }
  return std::make_shared<Brush>(LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<uintptr_t>(handle)},
                                 tile);
}

// Builds the tile from a packed DIB, that is header, colours and rows in one global block. The
// block is needed only during the call, as the decoded pixels are copied into the brush.
std::shared_ptr<Brush> MakeDibPattern(HGLOBAL block, int colorUse) {
  const size_t size = GlobalSize(block);
  // The block must hold a whole header before one is copied out of it.
  if (size < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  if (!bytes) return nullptr;
  std::shared_ptr<Brush> brush;
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes, sizeof header);
  const auto layout = ReadDibLayout(header, colorUse);
  // The header's size is compared first, so that the subtraction cannot wrap below zero. Comparing
  // with the remainder also avoids adding two sizes taken from the caller's data.
  if (layout && layout->headerBytes <= size && layout->ImageBytes() <= size - layout->headerBytes) {
    // Palette indices find their colours when the brush is made, in the default palette.
    const std::vector<uint32_t> colors =
        DibColors(*reinterpret_cast<const BITMAPINFO*>(bytes), *layout, DIB_RGB_COLORS, nullptr);
    BrushTile tile;
    tile.kind = BrushTile::Kind::Colors;
    for (int row = 0; row < 8; ++row) {
      const uint8_t* stored =
          DibRowFromTop(*layout, bytes + layout->headerBytes, row % layout->height);
      std::array<uint32_t, 8> pixels{};
      // One pixel is decoded per call because the column wraps at the DIB's width, so the eight
      // pixels need not lie next to each other in the stored row.
      for (int column = 0; column < 8; ++column)
        DecodeDibRow(*layout, stored, colors, column % layout->width, 1, &pixels[column]);
      std::copy(pixels.begin(), pixels.end(), tile.colors.begin() + row * 8);
    }
    brush = std::make_shared<Brush>(
        LOGBRUSH{BS_DIBPATTERN, static_cast<COLORREF>(colorUse), uintptr_t{block}}, tile);
  }
  // A refused layout comes through here as well, with `brush` still null, so the lock taken above
  // is given back.
  GlobalUnlock(block);
  return brush;
}

// Puts `object` into the slot and answers what was there, whose share passes to the caller. That
// keeps the replaced object alive until HandleOf has named it.
template <class T>
std::shared_ptr<T> Swap(std::shared_ptr<T>& slot, std::shared_ptr<T> object) {
  return std::exchange(slot, std::move(object));
}

// The handle to answer for an object that a selection replaced. One deleted while it was
// selected gets a handle again, so that the caller can put it back and delete it then.
HGDIOBJ HandleOf(const std::shared_ptr<HandleObject>& object) {
  // A slot that held nothing has no previous object to name. The caller then gets null, just as
  // for a failed selection.
  if (!object) return nullptr;
  if (!object->Handle()) Objects().Add(object);
  return reinterpret_cast<HGDIOBJ>(object->Handle());
}

// Makes the bitmap the surface of a memory context and answers the handle of the one it replaces.
// The checks come before any change, so a refusal leaves the context as it was.
HGDIOBJ SelectBitmap(DeviceContext& dc, const std::shared_ptr<Bitmap>& bitmap) {
  if (dc.kind != DcKind::Memory) return nullptr;
  // Selecting the bitmap again into the context that already has it is allowed.
  if (bitmap->selectedInto && bitmap->selectedInto != &dc) return nullptr;
  const std::shared_ptr<Bitmap> previous = dc.state.bitmap;
  // Released before the new bitmap is marked. When both are the same bitmap, the other order would
  // leave it selected but unmarked, free for a second context to take.
  if (previous && previous->selectedInto == &dc) previous->selectedInto = nullptr;
  // Stock bitmaps are never marked, so any number of memory contexts can hold the same one.
  if (!bitmap->IsStock()) bitmap->selectedInto = &dc;
  dc.state.bitmap = bitmap;
  dc.surface = bitmap;
  // The cached visible region was worked out for the old surface, whose size may differ.
  dc.VisibleChanged();
  return HandleOf(previous);
}

}  // namespace

// Only packs the arguments into a LOGPEN; the style is checked in CreatePenIndirect.
HPEN CreatePen(int style, int width, COLORREF color) {
  const LOGPEN pen{static_cast<uint16_t>(style), {static_cast<int16_t>(width), 0}, color};
  return CreatePenIndirect(&pen);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  // Line style, end cap and join share one word, so each is masked out and held against its own
  // highest value. A style with any bit of 0x00F0 set is refused.
  if (!pen || (pen->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME ||
      (pen->lopnStyle & PS_ENDCAP_MASK) > PS_ENDCAP_FLAT ||
      (pen->lopnStyle & PS_JOIN_MASK) > PS_JOIN_MITER || (pen->lopnStyle & 0x00F0))
    return nullptr;
  return OrFailure([&] { return Enter<HPEN>(std::make_shared<Pen>(*pen)); });
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return OrFailure([&] { return Enter<HBRUSH>(MakeSolid(color)); });
}

HBRUSH CreateHatchBrush(int style, COLORREF color) {
  return OrFailure([&] { return Enter<HBRUSH>(MakeHatch(style, color)); });
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  return OrFailure([&] { return Enter<HBRUSH>(MakePattern(bitmap)); });
}

HBRUSH CreateDIBPatternBrush(HGLOBAL packedDib, int colorUse) {
  return OrFailure([&] { return Enter<HBRUSH>(MakeDibPattern(packedDib, colorUse)); });
}

// What `lbHatch` holds depends on the style: a hatch number, a bitmap handle or a global block.
// Solid and hollow brushes ignore it.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  return OrFailure([&]() -> HBRUSH {
    switch (brush->lbStyle) {
      case BS_SOLID: return Enter<HBRUSH>(MakeSolid(brush->lbColor));
      case BS_HOLLOW: {
        // A default tile is already hollow.
        BrushTile tile;
        return Enter<HBRUSH>(std::make_shared<Brush>(LOGBRUSH{BS_HOLLOW, brush->lbColor, 0}, tile));
      }
      case BS_HATCHED:
        // Compared at full width before the cast to int. On a 64-bit build 0x100000001 would
        // otherwise narrow to 1 and pass as a valid hatch.
        return brush->lbHatch > HS_DIAGCROSS
                   ? nullptr
                   : Enter<HBRUSH>(MakeHatch(static_cast<int>(brush->lbHatch), brush->lbColor));
      case BS_PATTERN: return Enter<HBRUSH>(MakePattern(reinterpret_cast<HBITMAP>(brush->lbHatch)));
      case BS_DIBPATTERN:
        // Refused before the cast, which could cut a larger value down to the handle of some other
        // block. For this style `lbColor` carries the colour use, as in the record that
        // MakeDibPattern stores.
        if (brush->lbHatch > 0xFFFF) return nullptr;
        return Enter<HBRUSH>(
            MakeDibPattern(static_cast<HGLOBAL>(brush->lbHatch), static_cast<int>(brush->lbColor)));
      default: return nullptr;
    }
  });
}

HGDIOBJ GetStockObject(int index) {
  return OrFailure([&]() -> HGDIOBJ {
    const auto object = StockObject(index);
    return object ? reinterpret_cast<HGDIOBJ>(object->Handle()) : nullptr;
  });
}

// Puts an object into the context and answers the one it replaces, so that the caller can restore
// it later. Regions and recording contexts answer differently, and are dealt with before the
// switch.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
  return WithDc(handle, static_cast<HGDIOBJ>(nullptr), [&](DeviceContext& dc) -> HGDIOBJ {
    auto found = Objects().Find(reinterpret_cast<uintptr_t>(objectHandle));
    if (!found) return nullptr;
    if (found->Kind() == HandleKind::Region) {
      // A region becomes the clip, and the answer is the complexity code that SelectClipRgn
      // returns, not a handle to select back later.
      const int complexity = SelectClipRgn(handle, objectHandle);
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(complexity));
    }
    if (dc.recorder) {
      // Bitmaps and palettes cannot be selected into a recording context through this call.
      if (found->Kind() == HandleKind::Bitmap || found->Kind() == HandleKind::Palette)
        return nullptr;
      const auto object = std::static_pointer_cast<GdiObject>(std::move(found));
      // The selection goes to the recorder and `dc.state` is left alone, so there is no previous
      // object to name. The object's own handle stands for success.
      return dc.recorder->RecordSelect(object) ? objectHandle : nullptr;
    }
    // The share that Find took passes on to the context.
    switch (found->Kind()) {
      case HandleKind::Pen:
        return HandleOf(Swap(dc.state.pen, std::static_pointer_cast<Pen>(std::move(found))));
      case HandleKind::Brush:
        return HandleOf(Swap(dc.state.brush, std::static_pointer_cast<Brush>(std::move(found))));
      case HandleKind::Font:
        return HandleOf(Swap(dc.state.font, std::static_pointer_cast<Font>(std::move(found))));
      case HandleKind::Bitmap:
        return SelectBitmap(dc, std::static_pointer_cast<Bitmap>(std::move(found)));
      // Palettes end here too, as do the handles of contexts, windows and metafiles.
      default: return nullptr;
    }
  });
}

bool DeleteObject(HGDIOBJ handle) {
  return OrFailure([&] {
    const auto object = Objects().Find(reinterpret_cast<uintptr_t>(handle));
    if (!object) return false;
    // These kinds share the handle table but are not drawing objects. Turning them away here is
    // also what makes the cast to GdiObject below valid.
    switch (object->Kind()) {
      case HandleKind::DeviceContext:
      case HandleKind::Window:
      case HandleKind::Metafile: return false;
      default: break;
    }
    // Reported as deleted, yet the object and its handle stay in use.
    if (object->IsStock()) return true;
    // A recorder that runs out of memory noting the deletion still lets the object go.
    try {
      // The recorders are told while the object still has its handle, since Remove sets it to 0.
      for (DeviceContext* dc : RecordingContexts())
        if (dc->recorder) dc->recorder->ObjectDeleted(static_cast<const GdiObject&>(*object));
    } catch (const std::bad_alloc&) {
    }
    // Ends the handle and drops the table's share. Contexts that have the object selected keep
    // theirs and go on drawing with it.
    return Objects().Remove(object->Handle());
  });
}

int GetObject(HGDIOBJ handle, int size, void* out) {
  return OrFailure([&]() -> int {
    const auto found = Objects().Find(reinterpret_cast<uintptr_t>(handle));
    // A negative size must stop here, because the cast to size_t below would turn it into an
    // enormous buffer.
    if (!found || size < 0) return 0;
    switch (found->Kind()) {
      case HandleKind::DeviceContext:
      case HandleKind::Window:
      case HandleKind::Metafile: return 0;
      default: break;
    }
    const auto& object = static_cast<const GdiObject&>(*found);
    if (!out) {
      // The size of the whole record.
      std::array<uint8_t, 256> scratch{};
      // `size` plays no part here. Describe cuts a record to the buffer it is given, so the answer
      // is the full size for records of up to 256 bytes.
      return static_cast<int>(object.Describe(scratch));
    }
    // A short buffer gets the start of the record and the answer is the number of bytes copied: a
    // palette's record is a 16-bit count, so a size of 1 yields one byte.
    return static_cast<int>(
        object.Describe({static_cast<uint8_t*>(out), static_cast<size_t>(size)}));
  });
}

int GetObjectType(HGDIOBJ handle) {
  return OrFailure([&] {
    const auto found = Objects().Find(reinterpret_cast<uintptr_t>(handle));
    if (!found) return 0;
    switch (found->Kind()) {
      case HandleKind::Pen: return int{OBJ_PEN};
      case HandleKind::Brush: return int{OBJ_BRUSH};
      case HandleKind::Font: return int{OBJ_FONT};
      case HandleKind::Region: return int{OBJ_REGION};
      case HandleKind::Bitmap: return int{OBJ_BITMAP};
      case HandleKind::Palette: return int{OBJ_PAL};
      case HandleKind::DeviceContext: {
        // Metafile and memory contexts have types of their own; display, information and printer
        // contexts all answer OBJ_DC.
        const auto& dc = static_cast<const DeviceContext&>(*found);
        return dc.kind == DcKind::Metafile ? int{OBJ_METADC}
               : dc.kind == DcKind::Memory ? int{OBJ_MEMDC}
                                           : int{OBJ_DC};
      }
      // Windows and metafiles are live handles without a type here, so they answer 0 like an
      // unknown handle.
      default: return 0;
    }
  });
}

bool UnrealizeObject(HGDIOBJ handle) {
  // Brushes take the context's origin whenever they paint, and palettes are mapped afresh by
  // RealizePalette, so there is nothing to forget.
  return OrFailure([&] {
    const auto found = Objects().Find(reinterpret_cast<uintptr_t>(handle));
    // The answer tells only whether the handle names a live brush or palette; the object itself is
    // not changed.
    return found && (found->Kind() == HandleKind::Brush || found->Kind() == HandleKind::Palette);
  });
}
