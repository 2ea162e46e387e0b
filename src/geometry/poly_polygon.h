// A list of point lists: what a flattened element list becomes before it is filled, stroked,
// walked edge by edge or stored. Sub-polygons hold exactly their points, with no spare capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/byte_stream.h"
#include "geometry/point_array.h"
#include "geometry/point_callback.h"
#include "geometry/point_rect.h"

namespace crv {

using SubPolygon = std::vector<LongPoint>;

struct CPolyPolygon {
  std::vector<SubPolygon> subpolygons;

  size_t size() const { return subpolygons.size(); }
  bool empty() const { return subpolygons.empty(); }
  friend bool operator==(const CPolyPolygon&, const CPolyPolygon&) = default;
};

// A new empty sub-polygon at the end, or null when the list cannot grow. The pointer lasts until
// the list next changes.
SubPolygon* AppendSubPolygonSlot(CPolyPolygon& pp);
// Takes over the array's points (the array becomes new); false, the array untouched, when no
// sub-polygon could be added.
[[nodiscard]] bool AddSubPolygon(CPolyPolygon& pp, PointArray& array);
// Adds a copy of the points; no points add nothing and succeed.
[[nodiscard]] bool AddSubPolygonCopy(CPolyPolygon& pp, std::span<const LongPoint> points);
[[nodiscard]] inline bool AddPointArrayCopy(CPolyPolygon& pp, const PointArray& array) {
  return AddSubPolygonCopy(pp, array.points());
}
// Appends copies of the non-empty sub-polygons of `source`; `destination` is left as it was when
// it cannot grow.
void AppendPolyPolygonCopy(const CPolyPolygon& source, CPolyPolygon& destination);
CPolyPolygon& CopyPolyPolygon(const CPolyPolygon& source, CPolyPolygon& destination);
void FreePolyPolygon(CPolyPolygon& pp);
inline void ReleasePolyPolygon(CPolyPolygon& pp) { FreePolyPolygon(pp); }

// In place over every point, in wrapping 32-bit arithmetic; division truncates toward zero.
void OffsetPolyPolygon(CPolyPolygon& pp, LongPoint offset);
void OffsetPolyPolygonBy(CPolyPolygon& pp, int32_t dx, int32_t dy);
void SubtractPolyPolygonOffset(CPolyPolygon& pp, LongPoint offset);
void MultiplyPolyPolygon(CPolyPolygon& pp, int32_t factor);
// A zero divisor leaves the points as they are.
void DividePolyPolygon(CPolyPolygon& pp, int32_t divisor);
void SwapPolyPolygonXY(CPolyPolygon& pp);
void ReversePolyPolygon(CPolyPolygon& pp);
// One simplification pass of the curve fitter over each sub-polygon.
void SimplifyPolyPolygon(CPolyPolygon& pp, int32_t tolerance);
// Grows `bounds` by every point.
void PolyPolygonBounds(LongRect& bounds, const CPolyPolygon& pp);

// The stream form: an unsigned 16-bit count of sub-polygons, then each as a point list.
uint32_t PolyPolygonStreamSize(const CPolyPolygon& pp);
// Frees `pp` first; on failure it keeps the sub-polygons read so far.
[[nodiscard]] bool ReadPolyPolygon(ByteStream& stream, CPolyPolygon& pp);
[[nodiscard]] bool WritePolyPolygon(ByteStream& stream, const CPolyPolygon& pp);

// Steps along the edges of each sub-polygon in turn (closing edges excluded); false as soon as a
// walk is stopped.
bool WalkPolyPolygonEdges(RunCallback callback, const CPolyPolygon& pp);
bool WalkPolyPolygonEdgesSimple(PointCallback callback, const CPolyPolygon& pp);

}  // namespace crv
