/*
 * Implements device contexts: how they are made and released, how coordinates and colours are
 * resolved, and how their state is saved and restored. The creating calls build a DeviceContext,
 * attach what it draws into or records to, and enter it in the handle table, from which FindDc
 * fetches it for later calls. The visible region is computed on demand from the surface, origin,
 * limit and clip and then kept, so code that changes one of these has to call VisibleChanged
 * afterwards, as RestoreDC does.
 */
#include "platform/gdi/device_context.h"

#include <cstdlib>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/system/global_blocks.h"

namespace crv::platform {
namespace {

// (value * numerator) / denominator, rounded half away from zero; a zero denominator gives the
// value unchanged. Saturated to 32 bits.
int32_t MulDivRound(int64_t value, int64_t numerator, int64_t denominator) {
  if (denominator == 0)
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  int64_t product = value * numerator;
  // The sign moves to the product so that the rounding below can assume a positive denominator.
  if (denominator < 0) {
    product = -product;
    denominator = -denominator;
  }
  // Half the denominator is added to the magnitude: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives
  // -3.
  const int64_t half = denominator / 2;
  const int64_t result =
      product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  return static_cast<int32_t>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

}  // namespace

// Starts with stock objects selected, but with no bitmap or surface; the creating functions add
// those.
DeviceContext::DeviceContext(DcKind kind, const DeviceCaps& caps)
    : HandleObject(kKind), kind(kind), caps(caps) {
  state.pen = std::static_pointer_cast<Pen>(StockObject(BLACK_PEN));
  state.brush = std::static_pointer_cast<Brush>(StockObject(WHITE_BRUSH));
  state.font = std::static_pointer_cast<Font>(StockObject(SYSTEM_FONT));
  state.palette = std::static_pointer_cast<Palette>(StockObject(DEFAULT_PALETTE));
}

DeviceContext::~DeviceContext() {
  // The list holds raw pointers, so the context must leave it before its memory goes.
  if (kind == DcKind::Metafile) std::erase(RecordingContexts(), this);
  // Releases the bitmap for selection elsewhere. Saved levels can hold other bitmaps, so they are
  // gone through as well, and a bitmap that now belongs to another context is left alone.
  if (state.bitmap && state.bitmap->selectedInto == this) state.bitmap->selectedInto = nullptr;
  for (const DcState& level : saved)
    if (level.bitmap && level.bitmap->selectedInto == this) level.bitmap->selectedInto = nullptr;
  // The handle may have been freed and given to another block since.
  if (lockedBlock && ShareGlobalBlock(lockedBlock) == blockStorage) GlobalUnlock(lockedBlock);
}

const PixelRegion& DeviceContext::Visible() {
  if (!visible_) {
    PixelRegion visible;
    // Without a surface the region stays empty.
    if (surface) {
      // The surface's bounds as seen from the context's origin: 640 by 480 with the origin at
      // (100, 50) runs from (-100, -50) to (540, 430).
      visible = PixelRegion(
          PixelRect{-origin.x, -origin.y, surface->width - origin.x, surface->height - origin.y});
      if (limit) visible.Intersect(*limit);
      if (state.clip) visible.Intersect(*state.clip);
    }
    // Both summaries are taken before the region is moved into the cache.
    visibleIsRect_ = visible.Boxes().size() == 1;
    visibleRect_ = visible.Bounds();
    visible_ = std::move(visible);
  }
  return *visible_;
}

// One axis of the mapping from one space to the other. Device coordinates stay within
// kDeviceReach, so that sizes and sums of them never overflow.
static int32_t MapAxis(int32_t value, int32_t fromOrigin, int32_t fromExtent, int32_t toExtent,
                       int32_t toOrigin) {
  // A value of 200 with origin 0, extents 100 to -96 and target origin 480 gives -192 + 480 = 288.
  // The sum is made in 64 bits, then limited.
  const int64_t mapped =
      int64_t{MulDivRound(int64_t{value} - fromOrigin, toExtent, fromExtent)} + toOrigin;
  return static_cast<int32_t>(std::clamp<int64_t>(mapped, -kDeviceReach, kDeviceReach));
}

DevicePoint DeviceContext::MappedToDevice(DevicePoint logical) const {
  return {MapAxis(logical.x, state.windowOrigin.x, state.windowExtent.x, state.viewportExtent.x,
                  state.viewportOrigin.x),
          MapAxis(logical.y, state.windowOrigin.y, state.windowExtent.y, state.viewportExtent.y,
                  state.viewportOrigin.y)};
}

// The same mapping with window and viewport exchanged. Rounding means a round trip need not return
// the same point: with extents 100 to 96 and zero origins, logical 12 becomes device 12, which
// comes back as 13.
DevicePoint DeviceContext::ToLogical(DevicePoint device) const {
  return {MapAxis(device.x, state.viewportOrigin.x, state.viewportExtent.x, state.windowExtent.x,
                  state.windowOrigin.x),
          MapAxis(device.y, state.viewportOrigin.y, state.viewportExtent.y, state.windowExtent.y,
                  state.windowOrigin.y)};
}

// A width is a distance, so origins play no part and the sign of a flipped axis is dropped.
int32_t DeviceContext::WidthToDevice(int32_t logical) const {
  return std::min(std::abs(MulDivRound(logical, state.viewportExtent.x, state.windowExtent.x)),
                  kDeviceReach);
}

uint32_t DeviceContext::DeviceColor(COLORREF color) const {
  // The surface decides the depth where there is one; a context without a surface falls back on
  // its capabilities.
  const int bits = surface ? surface->bitsPixel : caps.bitsPixel;
  // A reference to the palette's own entries: a conditional with a temporary would copy them.
  static const std::vector<PALETTEENTRY> kNoEntries;
  const std::vector<PALETTEENTRY>& entries = state.palette ? state.palette->entries : kNoEntries;
  // The top byte tells how to read the rest: 1 for a palette index, 2 for a palette-relative
  // colour, otherwise plain RGB.
  switch (color >> 24) {
    case 1: {
      // A palette index; a missing entry gives the first.
      const size_t index = color & 0xFFFF;
      if (entries.empty()) return 0;
      const PALETTEENTRY& entry = entries[index < entries.size() ? index : 0];
      return SnapColor(PixelOf(RGB(entry.peRed, entry.peGreen, entry.peBlue)), bits);
    }
    case 2:
      // Palette-relative: the nearest entry of the selected palette on a palette device, the
      // colour itself elsewhere.
      if (caps.rasterCaps & RC_PALETTE && !entries.empty()) {
        const PALETTEENTRY& entry = entries[state.palette->Nearest(color & 0xFFFFFF)];
        return SnapColor(PixelOf(RGB(entry.peRed, entry.peGreen, entry.peBlue)), bits);
      }
      break;
    default: break;
  }
  return SnapColor(PixelOf(color & 0xFFFFFF), bits);
}

std::shared_ptr<DeviceContext> FindDc(HDC dc) { return FindObject<DeviceContext>(dc); }

}  // namespace crv::platform

using namespace crv::platform;

namespace {

HDC Enter(std::shared_ptr<DeviceContext> dc) { return AddObject<HDC>(std::move(dc)); }

std::shared_ptr<DeviceContext> MakeDisplayDc(DcKind kind) {
  auto dc = std::make_shared<DeviceContext>(kind, DisplayCaps());
  // An information context gets no surface, so its visible region is empty.
  if (kind == DcKind::Display) dc->surface = ScreenSurface();
  return dc;
}

bool IsDisplayDriver(const char* driver) { return driver && lstrcmpi(driver, "DISPLAY") == 0; }

}  // namespace

namespace crv::platform {
// Made in printing.cpp: a printer context of a known driver, or null.
std::shared_ptr<DeviceContext> MakePrinterDc(const char* driver, const char* device,
                                             const char* port, DcKind kind);
}  // namespace crv::platform

HDC CreateDC(const char* driver, const char* device, const char* port, const void*) {
  return OrFailure([&]() -> HDC {
    if (IsDisplayDriver(driver)) return Enter(MakeDisplayDc(DcKind::Display));
    auto dc = MakePrinterDc(driver, device, port, DcKind::Printer);
    return dc ? Enter(std::move(dc)) : nullptr;
  });
}

HDC CreateIC(const char* driver, const char* device, const char* port, const void*) {
  return OrFailure([&]() -> HDC {
    if (IsDisplayDriver(driver)) return Enter(MakeDisplayDc(DcKind::Information));
    auto dc = MakePrinterDc(driver, device, port, DcKind::Information);
    return dc ? Enter(std::move(dc)) : nullptr;
  });
}

HDC CreateCompatibleDC(HDC parent) {
  return OrFailure([&]() -> HDC {
    DeviceCaps caps = DisplayCaps();
    if (parent) {
      const auto source = FindDc(parent);
      // A metafile context cannot be a parent. A null parent means the display.
      if (!source || source->kind == DcKind::Metafile) return nullptr;
      caps = source->caps;
    }
    auto dc = std::make_shared<DeviceContext>(DcKind::Memory, caps);
    // A fresh memory context holds the stock 1 by 1 monochrome bitmap, which any number of
    // contexts may share.
    dc->state.bitmap = StockBitmap();
    // In a memory context the surface is the selected bitmap, so the two must change together.
    dc->surface = dc->state.bitmap;
    return Enter(std::move(dc));
  });
}

namespace crv::platform {

HDC CreateRecordingDC(std::unique_ptr<DcRecorder> recorder) {
  if (!recorder) return nullptr;
  return OrFailure([&]() -> HDC {
    DeviceCaps caps;
    caps.technology = DT_METAFILE;
    auto dc = std::make_shared<DeviceContext>(DcKind::Metafile, caps);
    dc->recorder = std::move(recorder);
    // Room first: a context entered in the table must reach the list of recording ones.
    RecordingContexts().reserve(RecordingContexts().size() + 1);
    const HDC handle = Enter(dc);
    // A raw pointer, which the destructor takes out again.
    if (handle) RecordingContexts().push_back(dc.get());
    return handle;
  });
}

}  // namespace crv::platform

HDC CreateSurfaceDC(uint32_t* pixels, int width, int height, size_t stride) {
  // The stride is in bytes and must cover a row of 4-byte pixels, at least 40 for a width of 10;
  // it is handed on in pixels, hence the multiple of 4.
  if (!pixels || width < 1 || height < 1 || width > 32767 || height > 32767 ||
      stride < static_cast<size_t>(width) * 4 || stride % 4 != 0)
    return nullptr;
  return OrFailure([&]() -> HDC {
    auto dc = MakeDisplayDc(DcKind::Display);
    dc->surface = std::make_shared<Bitmap>(pixels, width, height, stride / 4, Screen().bitsPixel);
    return Enter(std::move(dc));
  });
}

HDC CreateGlobalSurfaceDC(HGLOBAL block, int width, int height) {
  if (width < 1 || height < 1 || width > 32767 || height > 32767) return nullptr;
  // The sides are limited first, so the product stays below 2^32 and fits even a 32-bit size_t.
  if (GlobalSize(block) < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return nullptr;
  void* bytes = GlobalLock(block);
  if (!bytes) return nullptr;
  const HDC dc =
      CreateSurfaceDC(static_cast<uint32_t*>(bytes), width, height, static_cast<size_t>(width) * 4);
  if (!dc) {
    GlobalUnlock(block);
    return nullptr;
  }
  // The block stays locked for as long as the context lives. Its storage is remembered beside the
  // handle so that the destructor can tell whether the handle still means this block.
  const auto context = FindDc(dc);
  context->lockedBlock = block;
  context->blockStorage = ShareGlobalBlock(block);
  return dc;
}

bool DeleteDC(HDC handle) {
  return OrFailure([&] {
    const auto dc = FindDc(handle);
    // Contexts of windows go back with ReleaseDC or EndPaint.
    if (!dc || dc->window) return false;
    return Objects().Remove(dc->Handle());
  });
}

int SaveDC(HDC handle) {
  return OrFailure([&]() -> int {
    const auto dc = FindDc(handle);
    if (!dc) return 0;
    // Recording writes the call and saves no state, so the answer is 1 or 0 and not a level.
    if (dc->recorder) return dc->recorder->Record(META_SAVEDC, {}) ? 1 : 0;
    dc->saved.push_back(dc->state);
    // Levels count from 1, so the new depth is the level to pass to RestoreDC.
    return static_cast<int>(dc->saved.size());
  });
}

bool RestoreDC(HDC handle, int level) {
  return OrFailure([&] {
    const auto dc = FindDc(handle);
    if (!dc) return false;
    if (dc->recorder) {
      const uint16_t word = static_cast<uint16_t>(level);
      return dc->recorder->Record(META_RESTOREDC, {&word, 1});
    }
    const int depth = static_cast<int>(dc->saved.size());
    // Negative levels count back from the latest: at depth 3, -1 is level 3 and -2 is level 2.
    const int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth) return false;
    DcState restored = std::move(dc->saved[static_cast<size_t>(target - 1)]);
    // The restored level and those saved after it are dropped: going back to level 2 of 3 leaves
    // one.
    dc->saved.resize(static_cast<size_t>(target - 1));
    // A memory context keeps drawing into the bitmap that it had then.
    if (dc->kind == DcKind::Memory && restored.bitmap != dc->state.bitmap) {
      if (dc->state.bitmap && dc->state.bitmap->selectedInto == dc.get())
        dc->state.bitmap->selectedInto = nullptr;
      // The stock bitmap may be in several contexts at once, so it gets no owner.
      if (!restored.bitmap->IsStock()) restored.bitmap->selectedInto = dc.get();
      dc->surface = restored.bitmap;
    }
    dc->state = std::move(restored);
    // Comes after the state is replaced, since the clip, and perhaps the surface, have changed.
    dc->VisibleChanged();
    return true;
  });
}
