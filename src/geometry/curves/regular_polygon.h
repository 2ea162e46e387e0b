// The vertices of regular polygons and stars given by their centre, one vertex and a count,
// appended to a point array and closed.
#pragma once

#include <cstdint>

#include "geometry/point_array.h"
#include "geometry/point_rect.h"

namespace crv {

// With `fit_edges` the given vertex marks the middle of an edge instead of a corner. A count
// below 3 or a vertex on the centre appends the centre and the vertex. False when an append
// failed.
bool RegularPolygonPoints(PointArray& out, const LongPoint& centre, const LongPoint& vertex,
                          uint16_t vertex_count, bool fit_edges);
// Outer vertices alternate with inner ones at `inner_radius` (a length, not a ratio).
bool StarPolygonPoints(PointArray& out, const LongPoint& centre, const LongPoint& outer_vertex,
                       uint16_t point_count, int32_t inner_radius);

}  // namespace crv
