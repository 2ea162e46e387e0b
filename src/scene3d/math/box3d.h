// Axis-aligned 3D boxes: the minimum corner, a middle triple (a centre, where a class fills one
// in) and the maximum corner. The empty box has its minimum at the largest float and its
// maximum at the lowest, so that the first point grown in sets both.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "scene3d/math/transform3d.h"
#include "scene3d/math/vector3f.h"

namespace crv {

inline constexpr float kEmptyBoxExtent = std::numeric_limits<float>::max();

struct Box3D {
  Vector3F minimum{kEmptyBoxExtent, kEmptyBoxExtent, kEmptyBoxExtent};
  Vector3F middle;
  Vector3F maximum{-kEmptyBoxExtent, -kEmptyBoxExtent, -kEmptyBoxExtent};

  friend constexpr bool operator==(const Box3D&, const Box3D&) = default;
};

using BoxCorners = std::array<Vector3F, 8>;

void InitBox3D(Box3D& box);
// `out` = `box` grown to take in `point`; the middle triple is copied.
void ExtendBox3D(Box3D& out, const Box3D& box, const Vector3F& point);
// `out` = `box` grown by the eight corners of `other`.
void UnionBoxCorners3D(Box3D& out, const Box3D& box, const Box3D& other);
// The corners: the four of the maximum z counter-clockwise from the minimum x and y, then the
// four of the minimum z in the same order.
void BoxCorners3D(const Box3D& box, BoxCorners& corners);
void BoxCornersArray(std::vector<Vector3F>& array, const Box3D& box);
// The corners of `box` become the extent of `points`; the middle triple is not touched. No
// points leave the box alone.
void PointsBox3D(std::span<const Vector3F> points, Box3D& box);
// The box of the transformed box; the middle triple becomes zero.
void TransformBox3D(Box3D& box, const Transform3D& transform);

// The type id that stands among the box operations; no class carries it.
inline constexpr uint32_t kBoxOperationsTypeId = 0x105E;

}  // namespace crv
