/*
 * Builds, transforms, stores and walks lists of sub-polygons, handing the work on each point list
 * to the point array, kernel and simplifier functions. The coordinate transforms share a single
 * in-place loop and leave the number of points alone; simplification can shorten a list. Functions
 * that add or copy sub-polygons catch std::bad_alloc here and turn it into a null, a false or a
 * shorter result. Reading and writing go through the list in order and stop at the first failure.
 */
#include "geometry/poly_polygon.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/arithmetic.h"
#include "geometry/point_kernels.h"
#include "geometry/simplify.h"

namespace crv {
namespace {

// The map gets each point by value and returns a whole new one, so a swap can read both
// coordinates before either is overwritten.
template <class Map>
void ForEachPoint(CPolyPolygon& pp, Map map) {
  for (SubPolygon& sub : pp.subpolygons) {
    for (LongPoint& p : sub) p = map(p);
  }
}

}  // namespace

SubPolygon* AppendSubPolygonSlot(CPolyPolygon& pp) {
  try {
    return &pp.subpolygons.emplace_back();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool AddSubPolygon(CPolyPolygon& pp, PointArray& array) {
  SubPolygon* slot = AppendSubPolygonSlot(pp);
  // The slot must exist before Release empties the array, or a failed growth would lose the
  // points.
  if (!slot) return false;
  *slot = array.Release();
  return true;
}

bool AddSubPolygonCopy(CPolyPolygon& pp, std::span<const LongPoint> points) {
  if (points.empty()) return true;
  try {
    // The copy is finished before the list is touched, so running out of memory leaves no
    // half-filled sub-polygon behind.
    SubPolygon copy(points.begin(), points.end());
    pp.subpolygons.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void AppendPolyPolygonCopy(const CPolyPolygon& source, CPolyPolygon& destination) {
  if (source.empty()) return;
  try {
    // Room for every source entry, empty ones included, is made up front, so the outer list does
    // not reallocate during the loop.
    destination.subpolygons.reserve(destination.size() + source.size());
  } catch (const std::bad_alloc&) {
    return;
  }
  // A sub-polygon whose copy cannot be made is skipped.
  for (const SubPolygon& sub : source.subpolygons) {
    if (!sub.empty()) (void)AddSubPolygonCopy(destination, sub);
  }
}

CPolyPolygon& CopyPolyPolygon(const CPolyPolygon& source, CPolyPolygon& destination) {
  destination = {};
  try {
    // Unlike the appending copy, this keeps empty sub-polygons, and a failure gives an empty list
    // rather than a partial one.
    destination.subpolygons = source.subpolygons;
  } catch (const std::bad_alloc&) {
    destination = {};
  }
  return destination;
}

void FreePolyPolygon(CPolyPolygon& pp) { pp = {}; }

void OffsetPolyPolygon(CPolyPolygon& pp, LongPoint offset) {
  OffsetPolyPolygonBy(pp, offset.x, offset.y);
}

void OffsetPolyPolygonBy(CPolyPolygon& pp, int32_t dx, int32_t dy) {
  ForEachPoint(pp, [&](LongPoint p) { return LongPoint{WrapAdd(p.x, dx), WrapAdd(p.y, dy)}; });
}

void SubtractPolyPolygonOffset(CPolyPolygon& pp, LongPoint offset) {
  ForEachPoint(pp, [&](LongPoint p) {
    return LongPoint{WrapSub(p.x, offset.x), WrapSub(p.y, offset.y)};
  });
}

void MultiplyPolyPolygon(CPolyPolygon& pp, int32_t factor) {
  ForEachPoint(pp, [&](LongPoint p) {
    return LongPoint{WrapMul(p.x, factor), WrapMul(p.y, factor)};
  });
}

void DividePolyPolygon(CPolyPolygon& pp, int32_t divisor) {
  if (divisor == 0) return;
  // -2^31 / -1 wraps back to -2^31, as the two's-complement division did.
  ForEachPoint(pp, [&](LongPoint p) {
    // The 64-bit quotient can hold 2^31 until Wrap narrows it. Dividing -7 by 2 gives -3.
    return LongPoint{Wrap<int32_t>(int64_t{p.x} / divisor), Wrap<int32_t>(int64_t{p.y} / divisor)};
  });
}

void SwapPolyPolygonXY(CPolyPolygon& pp) {
  ForEachPoint(pp, [](LongPoint p) { return LongPoint{p.y, p.x}; });
}

void ReversePolyPolygon(CPolyPolygon& pp) {
  for (SubPolygon& sub : pp.subpolygons) ReversePoints(sub);
}

void SimplifyPolyPolygon(CPolyPolygon& pp, int32_t tolerance) {
  // Clamping first keeps the narrowing cast exact: -5 becomes 0 and 70000 becomes 65535.
  const auto corridor = static_cast<uint16_t>(std::clamp(tolerance, 0, 0xFFFF));
  for (SubPolygon& sub : pp.subpolygons) {
    // The returned count is at most the current size, so the resize only drops the tail left after
    // the kept points.
    sub.resize(SimplifyPoints(sub, SimplifyMode::Points, corridor));
  }
}

void PolyPolygonBounds(LongRect& bounds, const CPolyPolygon& pp) {
  // The caller must set bounds beforehand, to kEmptyLongRect for a fresh result; a zeroed
  // rectangle would pull the origin in.
  for (const SubPolygon& sub : pp.subpolygons) UnionLongRect(bounds, PointsBounds(sub), bounds);
}

uint32_t PolyPolygonStreamSize(const CPolyPolygon& pp) {
  // Starts with the 2-byte count. Sub-polygons of 3 and 4 points then add 26 and 34 bytes, 62 in
  // all.
  uint32_t size = 2;
  for (const SubPolygon& sub : pp.subpolygons) size += PointArrayStreamSize(sub);
  return size;
}

bool ReadPolyPolygon(ByteStream& stream, CPolyPolygon& pp) {
  FreePolyPolygon(pp);
  const auto count = stream.ReadUInt16();
  if (!count) return false;
  for (uint16_t i = 0; i < *count; ++i) {
    SubPolygon* slot = AppendSubPolygonSlot(pp);
    // The slot is added before its points are read, so a list that fails to read remains as an
    // empty last sub-polygon.
    if (!slot || !ReadPointArray(stream, *slot)) return false;
  }
  return true;
}

bool WritePolyPolygon(ByteStream& stream, const CPolyPolygon& pp) {
  // The size is checked before the cast, which would turn 65536 into a count of 0.
  if (pp.size() > 0xFFFF || !stream.WriteFields(static_cast<uint16_t>(pp.size()))) return false;
  for (const SubPolygon& sub : pp.subpolygons) {
    if (!WritePointArray(stream, sub)) return false;
  }
  return true;
}

bool WalkPolyPolygonEdges(RunCallback callback, const CPolyPolygon& pp) {
  for (const SubPolygon& sub : pp.subpolygons) {
    // A sub-polygon with fewer than two points answers true, so it does not end the walk.
    if (!StepPointArrayEdges(callback, sub)) return false;
  }
  return true;
}

bool WalkPolyPolygonEdgesSimple(PointCallback callback, const CPolyPolygon& pp) {
  for (const SubPolygon& sub : pp.subpolygons) {
    if (!WalkPointArrayEdges(callback, sub)) return false;
  }
  return true;
}

}  // namespace crv
