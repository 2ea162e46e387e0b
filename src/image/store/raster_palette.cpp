// Palettes of raster images, nearest-colour look-up, and the library's global memory blocks.
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "image/store/raster_image.h"

namespace crv {
namespace {

// Blocks handed out as locked pointers, by their address.
std::unordered_map<void*, HGLOBAL>& GlobalPointers() {
  static std::unordered_map<void*, HGLOBAL> pointers;
  return pointers;
}

// The next multiple of 16 above `bytes`.
size_t RoundedBlockSize(size_t bytes) { return (bytes / 16 + 1) * 16; }

// Pairs index 0 with the colour of entry 0, an answer that is right for a non-empty palette. This
// has to run after the entries change, or a look-up could return an index found in the old
// colours.
void ResetLookupCache(RasterPalette& palette) {
  palette.cachedRed = palette.entries[0][0];
  palette.cachedGreen = palette.entries[0][1];
  palette.cachedBlue = palette.entries[0][2];
  palette.cachedIndex = 0;
}

}  // namespace

std::unique_ptr<RasterPalette> AllocRasterPalette() {
  return std::make_unique<RasterPalette>();  // zeroed, so nothing unset reaches a file
}

std::unique_ptr<RasterPalette> CreateDefaultRasterPalette() {
  auto palette = AllocRasterPalette();
  palette->count = 256;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        palette->entries[r * 36 + g * 6 + b] = {uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)};
  for (int i = 216; i < 256; ++i) palette->entries[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  ResetLookupCache(*palette);
  return palette;
}

void FreeRasterPalette(std::unique_ptr<RasterPalette> palette) { palette.reset(); }

RasterPalette* GetRasterPalette(RasterImage* image) {
  return image ? image->palette.get() : nullptr;
}

bool SetRasterPalette(RasterImage* image, const RasterPalette* palette) {
  if (!image || !palette) return false;
  if (!image->palette) image->palette = AllocRasterPalette();
  const int16_t count = std::clamp<int16_t>(palette->count, 0, 256);
  image->palette->count = count;
  // Entries from `count` up keep their former colours; look-ups stop at `count` and don't see
  // them.
  std::copy_n(palette->entries.begin(), count, image->palette->entries.begin());
  ResetLookupCache(*image->palette);
  return true;
}

int16_t FindRasterPaletteIndex(RasterPalette* palette, RasterRgb rgb) {
  if (!palette || palette->count <= 0) return 0;
  // A run of equal colours is searched once. The empty-palette test comes first, so the cached
  // pair is not consulted without entries.
  if (rgb == RasterRgb{palette->cachedRed, palette->cachedGreen, palette->cachedBlue})
    return palette->cachedIndex;
  int32_t best = std::numeric_limits<int32_t>::max();
  int16_t index = 0;
  const int16_t count = std::min<int16_t>(palette->count, 256);
  for (int16_t i = 0; i < count; ++i) {
    const auto& entry = palette->entries[i];
    const int32_t dr = rgb[0] - entry[0], dg = rgb[1] - entry[1], db = rgb[2] - entry[2];
    const int32_t distance = dr * dr + dg * dg + db * db;
    // Strictly less, so the lowest index wins a tie: in the default palette white is both entry
    // 215 and entry 255, and 215 is the answer.
    if (distance < best) {
      best = distance;
      index = i;
    }
  }
  palette->cachedRed = rgb[0];
  palette->cachedGreen = rgb[1];
  palette->cachedBlue = rgb[2];
  palette->cachedIndex = index;
  return index;
}

void* AllocGlobalPtrFlags(size_t bytes, uint16_t /*flags: every block here is fixed*/) {
  // The rounding adds 16 even to exact multiples, 0 becoming 16 and 16 becoming 32, so the request
  // is never for zero bytes.
  const HGLOBAL block = GlobalAlloc(RoundedBlockSize(bytes));
  if (!block) return nullptr;
  void* pointer = GlobalLock(block);
  if (!pointer) {
    GlobalFree(block);
    return nullptr;
  }
  // Callers hold just the address; resizing and freeing get the handle back from this entry.
  GlobalPointers()[pointer] = block;
  return pointer;
}

void* AllocGlobalPtr(size_t bytes) { return AllocGlobalPtrFlags(bytes, 0); }

void* ReallocGlobalPtr(void* pointer, size_t bytes) {
  auto& pointers = GlobalPointers();
  const auto found = pointers.find(pointer);
  // Null is never registered, so unlike `realloc` this does not allocate for a null pointer.
  if (found == pointers.end()) return nullptr;
  void* bigger = AllocGlobalPtr(bytes);
  // On failure the old block stays registered and still belongs to the caller.
  if (!bigger) return nullptr;
  std::memcpy(bigger, pointer, std::min(bytes, GlobalSize(found->second)));
  FreeGlobalPtr(pointer);
  return bigger;
}

void FreeGlobalPtr(void* pointer) {
  auto& pointers = GlobalPointers();
  const auto found = pointers.find(pointer);
  if (found == pointers.end()) {
    // Null is ignored silently; an address not handed out here, or already freed, beeps five times
    // and nothing is released.
    if (pointer)
      for (int beep = 0; beep < 5; ++beep) MessageBeep();
    return;
  }
  GlobalUnlock(found->second);
  GlobalFree(found->second);
  // Erased last, because `found` supplies the handle to both calls above.
  pointers.erase(found);
}

bool AllocRowBlock(std::vector<uint8_t>& block, std::vector<uint8_t*>& pointers, int32_t count,
                   int32_t width, int32_t bytesPerUnit) {
  const size_t rows = static_cast<size_t>(std::max(count, 1));
  // Exact multiples of 16 stay as they are: 5 units of 3 bytes take 16, 16 take 16, 17 take 32.
  const size_t rowBytes =
      (static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(bytesPerUnit, 0)) +
       15) /
      16 * 16;
  try {
    block.assign(rows * rowBytes, 0);
    pointers.resize(rows);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The pointers lead into `block`, so they hold only until it is resized or destroyed.
  for (size_t i = 0; i < rows; ++i) pointers[i] = block.data() + i * rowBytes;
  return true;
}

}  // namespace crv
