// Fills of point lists and poly-polygons in software: the spans of the polygon filler, gathered
// into rectangles, or further into closed polygons, and handed to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/function_ref.h"
#include "geometry/elements/element.h"
#include "geometry/elements/element_list.h"
#include "geometry/point_rect.h"
#include "geometry/poly_polygon.h"

namespace crv {

struct FillMode {
  bool winding = false;   // the nonzero rule; else alternate
  bool halfOpen = false;  // right ends and bottom rows unpainted, as GDI polygons; else inclusive
  // The caller's device clip: rows above and below it are neither scanned nor handed out, so a
  // shape far larger than the device costs only its visible rows. Spans are not cut.
  std::optional<LongRect> clip;
};

// Inclusive bounds. False stops the fill, which then fails.
using SpanRectCallback = FunctionRef<bool(const LongRect& rect)>;
// A closed outline. False fails the fill, also for the outlines that leave when it ends.
using PolygonCallback = FunctionRef<bool(std::span<const LongPoint> points)>;

[[nodiscard]] bool FillPolyPolygonSpans(SpanRectCallback callback, FillMode mode,
                                        const CPolyPolygon& pp);
[[nodiscard]] bool FillPolyPolygonAsPolygons(PolygonCallback callback, FillMode mode,
                                             const CPolyPolygon& pp);
// One point list, not copied.
[[nodiscard]] bool FillPolygonSpans(SpanRectCallback callback, FillMode mode,
                                    std::span<const LongPoint> points);
[[nodiscard]] bool FillPolygonAsPolygons(PolygonCallback callback, FillMode mode,
                                         std::span<const LongPoint> points);

// The flattened elements, one sub-polygon each; the elements themselves do not change. False also
// when an element cannot be flattened.
[[nodiscard]] bool FillElementListSpans(SpanRectCallback callback, FillMode mode,
                                        const CElementList& list);
[[nodiscard]] bool FillElementListPainter(PolygonCallback callback, FillMode mode,
                                          const CElementList& list);
[[nodiscard]] bool FillElementSpans(SpanRectCallback callback, FillMode mode,
                                    const CGraphicElement& e);
[[nodiscard]] bool FillElementAsPolygons(PolygonCallback callback, FillMode mode,
                                         const CGraphicElement& e);

}  // namespace crv
