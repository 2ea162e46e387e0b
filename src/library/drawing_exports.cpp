// The drawing entry points. A drawing handle is the address of a document that LOADDRAWING made
// and FREEDRAWING has not yet freed; any other value is refused. Nothing thrown inside leaves an
// entry point: it answers failure instead.

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "base/arithmetic.h"
#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "library/export_guard.h"
#include "library/page_drawing.h"
#include "library/page_fit.h"
#include "library/startup.h"
#include "model/section_loader.h"
#include "paint/default_attributes.h"
#include "render/attributes/readers.h"
#include "render/context/render_context.h"

namespace crv {

namespace {

// The documents handed out and not yet freed.
class LiveDrawings {
 public:
  void Add(CDrawingDocument* document) {
    std::lock_guard lock(mutex_);
    documents_.insert(document);
  }
  // Null for a value that names no live drawing.
  CDrawingDocument* Find(void* handle) {
    std::lock_guard lock(mutex_);
    auto* document = static_cast<CDrawingDocument*>(handle);
    return documents_.contains(document) ? document : nullptr;
  }
  std::unique_ptr<CDrawingDocument> Take(void* handle) {
    std::lock_guard lock(mutex_);
    auto* document = static_cast<CDrawingDocument*>(handle);
    if (!documents_.erase(document)) return nullptr;
    return std::unique_ptr<CDrawingDocument>(document);
  }

 private:
  std::mutex mutex_;
  std::unordered_set<CDrawingDocument*> documents_;
};

LiveDrawings& Drawings() {
  static LiveDrawings drawings;
  return drawings;
}

LongRect ToLongRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Saves the caller's device context and gives it plain pixel mapping, unless it records a
// metafile, which keeps its own; the state comes back when the scope ends.
class PixelMapping {
 public:
  explicit PixelMapping(HDC dc) : dc_(dc), saved_(SaveDC(dc) != 0) {
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE) return;
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
  }
  PixelMapping(const PixelMapping&) = delete;
  PixelMapping& operator=(const PixelMapping&) = delete;
  ~PixelMapping() {
    if (saved_) RestoreDC(dc_, -1);
  }

 private:
  HDC dc_;
  bool saved_;
};

// A context on the caller's device context in world units, or null.
std::unique_ptr<CRenderContext> MakeWorldContext(HDC dc) {
  auto context = std::make_unique<CRenderContext>(dc);
  if (!context->device || !context->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false)) return nullptr;
  return context;
}

int16_t DrawPage(const CDrawingDocument& document, HDC dc, const RECT& destination,
                 const RECT* clip) {
  if (!FindCurrentSheet(document)) return 0;
  const PixelMapping mapping(dc);
  auto context = MakeWorldContext(dc);
  if (!context) return 0;
  const std::optional<LongRect> deviceClip =
      clip ? std::optional<LongRect>(ToLongRect(*clip)) : std::nullopt;
  return DrawDocumentPage(*context, document, ToLongRect(destination),
                          deviceClip ? &*deviceClip : nullptr)
             ? 1
             : 0;
}

int16_t ClampExtent(int32_t extent) { return int16_t(std::clamp(extent, 0, 32767)); }

int16_t MeasurePage(const CDrawingDocument& document, HDC dc, RECT& out, int16_t& unitsPerInch) {
  CSheet* sheet = FindCurrentSheet(document);
  if (!sheet) return 0;
  CSheet* background = FindBackgroundSheet(document);

  const PixelMapping mapping(dc);
  auto context = MakeWorldContext(dc);
  if (!context) return 0;
  LongRect content;
  GetPageContentBounds(*sheet, background, content);
  out = {0, 0, 0, 0};
  if (content != kEmptyLongRect) {
    TransformRect(content, context->transforms.deviceMatrix);
    out.right = ClampExtent(WrapSub(content.right, content.left));
    out.bottom = ClampExtent(WrapSub(content.bottom, content.top));
  }
  unitsPerInch = context->device->caps.pixelsPerInchX;
  return 1;
}

}  // namespace

}  // namespace crv

using crv::Drawings;
using crv::Guarded;

CRV_API void* LOADDRAWING(const char* path) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!path) return nullptr;
    auto document = std::make_unique<crv::CDrawingDocument>();
    document->SetFileName(path);
    // A drawing that lost a part to a shortage of memory is not handed out.
    if (!crv::LoadDrawingSections(*document, {}) || crv::platform::MemoryRanOut()) return nullptr;
    Drawings().Add(document.get());
    return document.release();
  });
}

CRV_API int16_t SAVEDRAWING(void*) { return 0; }

CRV_API int16_t FREEDRAWING(void* drawing) {
  return crv::GuardedRelease<int16_t>(0, [&]() -> int16_t {
    auto document = Drawings().Take(drawing);
    return document && !document->sections().empty() ? 1 : 0;
  });
}

CRV_API int16_t DRAWPAGE(void* drawing, HDC dc, const RECT* destination, const RECT* clipOrNull,
                         int16_t, int16_t) {
  return Guarded<int16_t>(0, [&]() -> int16_t {
    const auto* document = Drawings().Find(drawing);
    if (!document || !destination) return 0;
    return crv::DrawPage(*document, dc, *destination, clipOrNull);
  });
}

CRV_API int16_t GETNUMBEROFPAGES(void*) { return 0; }

CRV_API uint32_t GETCRVRENDERVERSION(void) { return crv::kLibraryVersion; }

CRV_API int16_t GETNUMBEROFLAYERS(void*, int16_t) { return 0; }

CRV_API int16_t GETBOUNDINGRECT(void* drawing, HDC dc, RECT* out, int16_t* unitsPerInch) {
  return Guarded<int16_t>(0, [&]() -> int16_t {
    const auto* document = Drawings().Find(drawing);
    if (!document || !out || !unitsPerInch) return 0;
    RECT measured;
    int16_t units = 0;
    if (!crv::MeasurePage(*document, dc, measured, units) || crv::platform::MemoryRanOut())
      return 0;
    *out = measured;
    *unitsPerInch = units;
    return 1;
  });
}

CRV_API void SETCURRENTPAGE(void*) {}
CRV_API void GETMARGINS(void*, void*) {}
CRV_API void GETPAGESIZE(void*, void*) {}
CRV_API int16_t DRAWPREVIEW(void*, int16_t) { return 0; }
CRV_API void GETSYMBOLSSIZE(void*, void*, int16_t) {}
