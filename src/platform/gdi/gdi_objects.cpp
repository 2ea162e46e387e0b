/*
 * Gives bitmaps their pixels, finds the nearest palette entry to a colour, and makes the stock
 * objects that GetStockObject and fresh memory contexts use. A bitmap allocates at once, on first
 * use, or borrows the caller's memory. Stock objects are made when first asked for, marked as
 * stock, entered in the handle table and then kept in one shared record, so later requests get the
 * same object. Installing another font maker drops the stock fonts already made, so that the next
 * request builds them anew.
 */
#include "platform/gdi/gdi_objects.h"

#include <limits>

#include "platform/boundary.h"
#include "platform/gdi/device_context.h"

namespace crv::platform {

// The vector fills itself with zeros, which is black. `pixels_` takes its address from `storage_`,
// which works because the class declares `storage_` first; swapping those members would read the
// vector before it exists. Width and height must not be negative, since the casts would turn them
// into huge sizes.
Bitmap::Bitmap(int32_t width, int32_t height, int bitsPixel)
    : GdiObject(kKind),
      width(width),
      height(height),
      bitsPixel(bitsPixel),
      storage_(static_cast<size_t>(width) * static_cast<size_t>(height)),
      pixels_(storage_.data()),
      stride_(static_cast<size_t>(width)) {}

// The null `pixels_` is the sign that nothing has been allocated yet: Pixels() sees it and calls
// MakePixels, which fills with `blank_`.
Bitmap::Bitmap(int32_t width, int32_t height, int bitsPixel, uint32_t blank)
    : GdiObject(kKind),
      width(width),
      height(height),
      bitsPixel(bitsPixel),
      pixels_(nullptr),
      blank_(blank),
      stride_(static_cast<size_t>(width)) {}

// The slow path of Pixels(), const because reading a row of an untouched bitmap also has to
// produce its pixels.
uint32_t* Bitmap::MakePixels() const {
  const std::lock_guard lock(making_);
  // Another thread may have made the pixels while this one waited for the lock. A second assign
  // would wipe what was drawn since. Relaxed order is enough here, as the mutex already orders the
  // two threads.
  if (uint32_t* pixels = pixels_.load(std::memory_order_relaxed)) return pixels;
  storage_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), blank_);
  // Published only after the fill. The release pairs with the acquire in Pixels(), so a thread
  // that sees the pointer without locking also sees the blank pixels behind it.
  pixels_.store(storage_.data(), std::memory_order_release);
  return storage_.data();
}

// `storage_` stays empty and the memory remains the caller's, so it has to outlast the bitmap's
// use. `stride` counts pixels, not bytes.
Bitmap::Bitmap(uint32_t* pixels, int32_t width, int32_t height, size_t stride, int bitsPixel)
    : GdiObject(kKind),
      width(width),
      height(height),
      bitsPixel(bitsPixel),
      pixels_(pixels),
      stride_(stride) {}

size_t Bitmap::StoredRowBytes() const {
  const size_t bits = static_cast<size_t>(width) * static_cast<size_t>(bitsPixel);
  // Rounds the bits up to whole 16-bit words: 17 pixels of 1 bit give (17 + 15) / 16 = 2 words,
  // hence 4 bytes.
  return (bits + 15) / 16 * 2;
}

size_t Bitmap::Describe(std::span<uint8_t> out) const {
  // The pixel pointer is null because the pixels in memory are 32-bit values, not the layout that
  // this record describes.
  const BITMAP record{0,
                      static_cast<int16_t>(width),
                      static_cast<int16_t>(height),
                      static_cast<int16_t>(StoredRowBytes()),
                      1,
                      static_cast<uint8_t>(bitsPixel),
                      nullptr};
  return DescribeAs(record, out);
}

// The squared distance, without a root because only the order matters. At most 3 * 255 * 255 =
// 195075, well within an int.
int ColorDistance(COLORREF a, COLORREF b) {
  const int red = int{GetRValue(a)} - GetRValue(b);
  const int green = int{GetGValue(a)} - GetGValue(b);
  const int blue = int{GetBValue(a)} - GetBValue(b);
  return red * red + green * green + blue * blue;
}

size_t Palette::Nearest(COLORREF rgb) const {
  size_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < entries.size(); ++i) {
    const PALETTEENTRY& entry = entries[i];
    const int distance = ColorDistance(rgb, RGB(entry.peRed, entry.peGreen, entry.peBlue));
    // Strictly less, so of equally near entries the lowest index wins.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

namespace {

// Indexed directly by the GetStockObject index. An entry stays null until requested, or for good
// where MakeStock knows no such object.
struct StockObjects {
  StockFontMaker fontMaker = nullptr;
  std::shared_ptr<GdiObject> objects[SYSTEM_FIXED_FONT + 1];
  std::shared_ptr<Bitmap> bitmap;
};

StockObjects& Stock() { return Immortal<StockObjects>(); }

// The fonts are not one unbroken run of indices, so loops over the range have to ask for each
// index.
bool IsFontIndex(int index) {
  return (index >= OEM_FIXED_FONT && index <= DEVICE_DEFAULT_FONT) || index == SYSTEM_FIXED_FONT;
}

std::shared_ptr<GdiObject> MakeStockPen(COLORREF color, int style) {
  return std::make_shared<Pen>(LOGPEN{static_cast<uint16_t>(style), {0, 0}, color});
}

std::shared_ptr<GdiObject> MakeStockBrush(COLORREF color, bool hollow) {
  BrushTile tile;
  tile.kind = hollow ? BrushTile::Kind::Hollow : BrushTile::Kind::Solid;
  tile.color = color;
  return std::make_shared<Brush>(
      LOGBRUSH{static_cast<uint16_t>(hollow ? BS_HOLLOW : BS_SOLID), color, 0}, tile);
}

// The twenty colours that a palette screen always has: the first and last ten entries.
std::vector<PALETTEENTRY> DefaultPaletteEntries() {
  std::vector<PALETTEENTRY> entries;
  for (const PALETTEENTRY& entry :
       SystemPalette().empty() ? std::vector<PALETTEENTRY>{} : SystemPalette())
    entries.push_back(entry);
  if (entries.size() == 256) {
    // Removes indices 10 to 245, leaving 0 to 9 and 246 to 255: twenty entries.
    entries.erase(entries.begin() + 10, entries.begin() + 246);
    return entries;
  }
  static constexpr uint32_t kStatic[20] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                           0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
                                           0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00,
                                           0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  for (const uint32_t color : kStatic)
    entries.push_back({GetRValue(color), GetGValue(color), GetBValue(color), 0});
  return entries;
}

std::shared_ptr<GdiObject> MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return MakeStockBrush(RGB(255, 255, 255), false);
    case LTGRAY_BRUSH: return MakeStockBrush(RGB(192, 192, 192), false);
    case GRAY_BRUSH: return MakeStockBrush(RGB(128, 128, 128), false);
    case DKGRAY_BRUSH: return MakeStockBrush(RGB(64, 64, 64), false);
    case BLACK_BRUSH: return MakeStockBrush(RGB(0, 0, 0), false);
    case NULL_BRUSH: return MakeStockBrush(0, true);
    case WHITE_PEN: return MakeStockPen(RGB(255, 255, 255), PS_SOLID);
    case BLACK_PEN: return MakeStockPen(RGB(0, 0, 0), PS_SOLID);
    case NULL_PEN: return MakeStockPen(0, PS_NULL);
    case DEFAULT_PALETTE: return std::make_shared<Palette>(DefaultPaletteEntries());
    default: break;
  }
  if (!IsFontIndex(index)) return nullptr;
  if (Stock().fontMaker) return Stock().fontMaker(index);
  return std::make_shared<Font>();
}

}  // namespace

void SetStockFontMaker(StockFontMaker maker) {
  Stock().fontMaker = maker;
  // Contexts that have an old font selected keep it through their own share, but its handle is
  // dead from here on. StockObject makes the replacement, under a new handle, when next asked.
  for (int index = OEM_FIXED_FONT; index <= SYSTEM_FIXED_FONT; ++index)
    if (IsFontIndex(index) && Stock().objects[index]) {
      Objects().Remove(Stock().objects[index]->Handle());
      Stock().objects[index].reset();
    }
}

std::shared_ptr<GdiObject> StockObject(int index) {
  if (index < 0 || index > SYSTEM_FIXED_FONT) return nullptr;
  std::shared_ptr<GdiObject>& object = Stock().objects[index];
  if (!object) {
    object = MakeStock(index);
    if (!object) return nullptr;
    object->MakeStock();
    // With the table full the slot is emptied again, so a later call retries instead of handing
    // out an object without a handle.
    if (!Objects().Add(object)) {
      object.reset();
      return nullptr;
    }
  }
  return object;
}

std::shared_ptr<Bitmap> StockBitmap() {
  std::shared_ptr<Bitmap>& bitmap = Stock().bitmap;
  if (!bitmap) {
    auto made = std::make_shared<Bitmap>(1, 1, 1);
    made->MakeStock();
    // Unlike StockObject, this still answers a bitmap when the table is full. It has no handle and
    // is not kept, so the next call tries again.
    if (!Objects().Add(made)) return made;
    bitmap = std::move(made);
  }
  return bitmap;
}

}  // namespace crv::platform
