// Regions, and the clip of a context, which is a region of its own.
#include "platform/gdi/device_context.h"
#include "platform/gdi/record_call.h"
#include "platform/raster/shape_geometry.h"

using namespace crv::platform;

namespace {

// Regions live in 16-bit device space, and polygons may reach beyond it; this is far enough.
// Whatever a caller asks for, a region keeps within it, so that its sizes never overflow.
constexpr PixelRect kEverywhere{-kDeviceReach, -kDeviceReach, kDeviceReach, kDeviceReach};
// Limits both the number of figures and the sum of their points in ValidCounts.
constexpr int kMaxPoints = 1 << 20;

// Runs the body on the region behind a handle, or returns the failure value if the handle names no
// region. The reference held here keeps the region alive until the body is done.
template <class Result, class Body>
Result WithRegion(HRGN handle, Result failure, Body&& body) {
  return OrFailure([&]() -> Result {
    const auto region = FindObject<Region>(handle);
    return region ? static_cast<Result>(body(*region)) : failure;
  });
}

// Puts the pixels into a new region object and returns its handle.
HRGN Enter(PixelRegion pixels) {
  return AddObject<HRGN>(std::make_shared<Region>(std::move(pixels)));
}

// Accepts the edges in either order and then brings each within reach: 10, 5, 2, 9 becomes left 2,
// top 5, right 10, bottom 9.
PixelRect Ordered(int left, int top, int right, int bottom) {
  return {WithinReach(std::min(left, right)), WithinReach(std::min(top, bottom)),
          WithinReach(std::max(left, right)), WithinReach(std::max(top, bottom))};
}

RECT ToRect(const PixelRect& rect) {
  return {static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top),
          static_cast<int16_t>(rect.right), static_cast<int16_t>(rect.bottom)};
}

// A logical rectangle in device pixels.
PixelRect DeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom) {
  // Both corners are converted before they are ordered, because a mapping whose axis runs the
  // other way swaps them.
  const DevicePoint a = dc.ToDevice({left, top});
  const DevicePoint b = dc.ToDevice({right, bottom});
  return Ordered(a.x, a.y, b.x, b.y);
}

// What a context without a clip may draw on, in its device pixels.
PixelRegion DeviceArea(DeviceContext& dc) {
  // Without a surface there are no edges to keep to, so the whole reach stands in.
  if (!dc.surface) return PixelRegion(kEverywhere);
  // Coordinates count from the context's origin, not from the surface's corner: on a surface 100
  // wide with origin.x 30, x runs from -30 to 70.
  PixelRegion area(PixelRect{-dc.origin.x, -dc.origin.y, dc.surface->width - dc.origin.x,
                             dc.surface->height - dc.origin.y});
  if (dc.limit) area.Intersect(*dc.limit);
  return area;
}

// Every change of a context's own clip in this file ends here. The new clip is stored before
// VisibleChanged, so that what is visible follows from it. No value means no clip, which is
// reported as SIMPLEREGION.
int SetClip(DeviceContext& dc, std::optional<PixelRegion> clip) {
  dc.state.clip = std::move(clip);
  dc.VisibleChanged();
  return dc.state.clip ? dc.state.clip->Complexity() : SIMPLEREGION;
}

// Splits one run of points into figures. The index runs on from figure to figure: counts 3 and 4
// take points 0 to 2 and 3 to 6. ValidCounts must have accepted the counts, and the points must be
// as many as their sum.
std::vector<Figure> FiguresOf(const POINT* points, const int16_t* counts, int figures) {
  std::vector<Figure> result;
  size_t next = 0;
  for (int i = 0; i < figures; ++i) {
    Figure figure;
    for (int16_t k = 0; k < counts[i]; ++k, ++next)
      figure.push_back({double(points[next].x), double(points[next].y)});
    result.push_back(std::move(figure));
  }
  return result;
}

bool ValidCounts(const int16_t* counts, int figures) {
  if (!counts || figures < 1 || figures > kMaxPoints) return false;
  // The sum needs 64 bits: 1,048,576 figures of 32,767 points each would come to over 34 billion.
  int64_t total = 0;
  for (int i = 0; i < figures; ++i) {
    if (counts[i] < 0) return false;
    total += counts[i];
  }
  return total <= kMaxPoints;
}

// The common path of FillRgn, PaintRgn and InvertRgn. A null brush handle stands for the brush
// selected in the context, and no mix keeps the raster operation that the ink came with. The
// region is taken as device pixels and is not mapped.
bool PaintRegion(HDC handle, HRGN regionHandle, HBRUSH brushHandle, uint16_t function,
                 std::optional<int> mix) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    const auto region = FindObject<Region>(regionHandle);
    if (!region) return false;
    // A handle that names no brush fails the call; it does not fall back to the selected brush.
    std::shared_ptr<Brush> brush = brushHandle ? FindObject<Brush>(brushHandle) : dc.state.brush;
    if (!brush) return false;
    if (dc.recorder) {
      std::vector<std::shared_ptr<GdiObject>> objects{region};
      // The brush is recorded only if the caller named one, after the region. For the other calls
      // the record holds the region alone.
      if (brushHandle) objects.push_back(brush);
      return dc.recorder->RecordWithObjects(function, objects);
    }
    if (!dc.surface) return false;
    // Inverting depends only on the pixels already there, so the ink's colour has no effect under
    // R2_NOT and 0 will do.
    std::optional<Ink> ink =
        function == META_INVERTREGION ? std::optional(ColorInk(dc, 0)) : BrushInk(dc, *brush, true);
    // No ink means that there is nothing to paint, which counts as success.
    if (!ink) return true;
    if (mix) ink->rop2 = *mix;
    return PaintPixels(dc, region->pixels, *ink);
  });
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return OrFailure([&] { return Enter(PixelRegion(Ordered(left, top, right, bottom))); });
}

// A null rectangle gives a null handle.
HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // Clamping comes before the narrowing to 16 bits, which could turn a bad count into a good one:
  // -65535 would become 1. Clamped, every negative count is -1, and ValidCounts refuses it.
  const int16_t counts[] = {static_cast<int16_t>(std::clamp(count, -1, 32767))};
  // Without this test a larger count, clamped to 32767, would quietly build a region from only the
  // first points.
  if (count > 32767) return nullptr;
  return CreatePolyPolygonRgn(points, counts, 1, fillMode);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int16_t* counts, int figures, int fillMode) {
  if (!points || !ValidCounts(counts, figures) || (fillMode != ALTERNATE && fillMode != WINDING))
    return nullptr;
  return OrFailure([&] {
    // The polygon is cut to kEverywhere, so points far outside cannot make a region larger than
    // that.
    return Enter(PolygonArea(FiguresOf(points, counts, figures), fillMode, kEverywhere));
  });
}

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode) {
  // The destination must already be a region; its pixels are replaced and its handle stays the
  // same.
  return WithRegion(destination, int{ERROR}, [&](Region& result) -> int {
    const auto a = FindObject<Region>(first);
    // A copy has no use for the second region, so its handle is not looked up and may be null.
    // Letting b be a satisfies the test below.
    const auto b = mode == RGN_COPY ? a : FindObject<Region>(second);
    if (!a || !b) return ERROR;
    // The work is done on a copy, as the destination may also be one of the sources. It also means
    // that an unknown mode leaves the destination unchanged.
    PixelRegion pixels = a->pixels;
    switch (mode) {
      case RGN_AND: pixels.Intersect(b->pixels); break;
      case RGN_OR: pixels.Unite(b->pixels); break;
      case RGN_XOR: pixels.Xor(b->pixels); break;
      case RGN_DIFF: pixels.Subtract(b->pixels); break;
      case RGN_COPY: break;
      default: return ERROR;
    }
    result.pixels = std::move(pixels);
    return result.pixels.Complexity();
  });
}

bool SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
  return WithRegion(handle, false, [&](Region& region) {
    region.pixels = PixelRegion(Ordered(left, top, right, bottom));
    return true;
  });
}

int OffsetRgn(HRGN handle, int dx, int dy) {
  return WithRegion(handle, int{ERROR}, [&](Region& region) {
    region.pixels.Translate(dx, dy);
    // What moves beyond the reach is cut off for good; moving the region back does not restore it.
    region.pixels.Intersect(kEverywhere);
    return region.pixels.Complexity();
  });
}

int GetRgnBox(HRGN handle, RECT* box) {
  return WithRegion(handle, int{ERROR}, [&](Region& region) -> int {
    if (!box) return ERROR;
    *box = ToRect(region.pixels.Bounds());
    return region.pixels.Complexity();
  });
}

bool PtInRegion(HRGN handle, int x, int y) {
  return WithRegion(handle, false, [&](Region& region) { return region.pixels.Contains(x, y); });
}

bool EqualRgn(HRGN first, HRGN second) {
  return WithRegion(first, false, [&](Region& a) {
    const auto b = FindObject<Region>(second);
    // Compares the pixels, so two different handles can be equal. A second handle that names no
    // region gives false.
    return b && a.pixels == b->pixels;
  });
}

bool FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  // Refused here because PaintRegion would take a null brush as a request for the selected one.
  if (!brush) return false;
  return PaintRegion(dc, region, brush, META_FILLREGION, R2_COPYPEN);
}

bool PaintRgn(HDC dc, HRGN region) {
  // With no mix of its own, this paints with the selected brush and the raster operation of its
  // ink.
  return PaintRegion(dc, region, nullptr, META_PAINTREGION, std::nullopt);
}

bool InvertRgn(HDC dc, HRGN region) {
  return PaintRegion(dc, region, nullptr, META_INVERTREGION, R2_NOT);
}

int SelectClipRgn(HDC handle, HRGN regionHandle) {
  return WithDc(handle, int{ERROR}, [&](DeviceContext& dc) -> int {
    const auto region = regionHandle ? FindObject<Region>(regionHandle) : nullptr;
    // A bad handle is an error and leaves the clip alone; only a null handle removes the clip.
    if (regionHandle && !region) return ERROR;
    if (dc.recorder)
      return dc.recorder->RecordSelectClip(region ? &region->pixels : nullptr) ? SIMPLEREGION
                                                                               : ERROR;
    if (!region) return SetClip(dc, std::nullopt);
    // The context gets its own copy of the pixels, so changing or deleting the region later does
    // not alter the clip.
    return SetClip(dc, region->pixels);
  });
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  return WithDc(handle, int{ERROR}, [&](DeviceContext& dc) -> int {
    if (dc.recorder)
      return RecordCall(dc, META_INTERSECTCLIPRECT, left, top, right, bottom) ? SIMPLEREGION
                                                                              : ERROR;
    // A context without a clip starts from all that it may draw on, so the result is a real clip
    // from then on.
    PixelRegion clip = dc.state.clip ? *dc.state.clip : DeviceArea(dc);
    clip.Intersect(DeviceRect(dc, left, top, right, bottom));
    return SetClip(dc, std::move(clip));
  });
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
  return WithDc(handle, int{ERROR}, [&](DeviceContext& dc) -> int {
    if (dc.recorder)
      return RecordCall(dc, META_EXCLUDECLIPRECT, left, top, right, bottom) ? SIMPLEREGION : ERROR;
    // Something must be there to cut from, so the device area stands in for a missing clip. The
    // result may have a hole in it.
    PixelRegion clip = dc.state.clip ? *dc.state.clip : DeviceArea(dc);
    clip.Subtract(PixelRegion(DeviceRect(dc, left, top, right, bottom)));
    return SetClip(dc, std::move(clip));
  });
}

int OffsetClipRgn(HDC handle, int dx, int dy) {
  return WithDc(handle, int{ERROR}, [&](DeviceContext& dc) -> int {
    if (dc.recorder) return RecordCall(dc, META_OFFSETCLIPRGN, dx, dy) ? SIMPLEREGION : ERROR;
    // With no clip there is nothing to move, and the call still succeeds.
    if (!dc.state.clip) return SIMPLEREGION;
    // The offset is logical: only the extents scale it.
    const DevicePoint zero = dc.ToDevice({0, 0});
    // Subtracting the image of the zero point cancels the origins. If logical x maps to 2x + 10, a
    // dx of 5 gives 20 - 10, a move of 10 pixels.
    const DevicePoint moved = dc.ToDevice({dx, dy});
    PixelRegion clip = *dc.state.clip;
    clip.Translate(moved.x - zero.x, moved.y - zero.y);
    return SetClip(dc, std::move(clip));
  });
}

int GetClipBox(HDC handle, RECT* box) {
  return WithDc(handle, int{ERROR}, [&](DeviceContext& dc) -> int {
    // A recording context has no box to give, so it fails as a null box does.
    if (!box || dc.recorder) return ERROR;
    const PixelRegion& visible = dc.Visible();
    const PixelRect bounds = visible.Bounds();
    // The box is wanted in logical units. Its corners can change places on the way if an axis is
    // reversed, so they are ordered again.
    const DevicePoint a = dc.ToLogical({bounds.left, bounds.top});
    const DevicePoint b = dc.ToLogical({bounds.right, bounds.bottom});
    *box = ToRect(Ordered(a.x, a.y, b.x, b.y));
    return visible.Complexity();
  });
}

bool PtVisible(HDC handle, int x, int y) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    // The point is logical, unlike that of PtInRegion, which is compared with the region as it is.
    const DevicePoint point = dc.ToDevice({x, y});
    return dc.Visible().Contains(point.x, point.y);
  });
}

bool RectVisible(HDC handle, const RECT* rect) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    // One shared pixel is enough; the rectangle need not be visible as a whole. A null rectangle
    // is not visible.
    return rect &&
           dc.Visible().Overlaps(DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom));
  });
}
