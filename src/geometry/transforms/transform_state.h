// The matrices that take a drawing object's coordinates to the device: the stack of object
// transforms (object to world), the view matrix (world to view) and the device matrix (view to
// device), with their products kept lazily up to date.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/elements/element.h"
#include "geometry/elements/element_list.h"
#include "geometry/matrix.h"
#include "geometry/transforms/transform_stack.h"

namespace crv {

// Bits of `TransformState::staleFlags`; bits 3 to 7 belong to the rendering context.
inline constexpr uint8_t kStaleFullMatrix = 0x01;
inline constexpr uint8_t kStaleStackViewMatrix = 0x02;
inline constexpr uint8_t kStaleStackMatrix = 0x04;
inline constexpr uint8_t kStaleTransformBits = 0x07;

struct TransformState {
  uint8_t staleFlags = 0;
  CTransformStack stack;
  CMatrix viewMatrix;
  CMatrix deviceMatrix;
  // Derived: stackMatrix then viewDeviceMatrix (object to device).
  CMatrix fullMatrix;
  // Derived: the stack entries' matrices, the top first (object to world, envelopes left out).
  CMatrix stackMatrix;
  // Derived: stackMatrix then viewMatrix (object to view).
  CMatrix stackViewMatrix;
  // viewMatrix then deviceMatrix: whoever sets either recomputes it.
  CMatrix viewDeviceMatrix;
};

// An empty stack, every matrix the identity, the transform bits clear.
TransformState& InitTransformState(TransformState& state);
void UpdateStackMatrix(TransformState& state);
void UpdateStackViewMatrix(TransformState& state);
void UpdateFullMatrix(TransformState& state);
void EnsureFullMatrix(TransformState& state);

// Changes of the stack that mark the derived matrices stale.
[[nodiscard]] bool PushTransform(const CObjectTransform& t, TransformState& state);
bool PopTransform(TransformState& state);
bool ReplaceTopTransform(const CObjectTransform& t, TransformState& state);

// Without envelopes on the stack and without `throughStack`, the element goes to the device by
// `fullMatrix` at once, or is left alone with `fullMatrix` in `matrixOut`. Otherwise it goes
// through every entry from the top down (refitting curves for the first that distorts) and then
// by `viewDeviceMatrix`, or is left in world coordinates with that matrix in `matrixOut`.
void MapElementThroughStack(CGraphicElement& e, CMatrix* matrixOut, bool throughStack,
                            TransformState& state);
void MapElementListThroughStack(CElementList& list, CMatrix* matrixOut, bool throughStack,
                                TransformState& state);

// Points take the stack's envelopes into account; rectangles, vectors and every inverse use the
// level's matrix alone. Rectangles follow `TransformRect`: anchored, not a bounding box.
void MapPointsToWorld(std::span<LongPoint> points, TransformState& state);
void MapPointsToView(std::span<LongPoint> points, TransformState& state);
void MapPointsToDevice(std::span<LongPoint> points, TransformState& state);
void MapRectToWorld(LongRect& r, TransformState& state);
void MapRectToView(LongRect& r, TransformState& state);
void MapRectToDevice(LongRect& r, TransformState& state);
void MapVectorsToWorld(std::span<LongPoint> vectors, TransformState& state);
void MapVectorsToView(std::span<LongPoint> vectors, TransformState& state);
void MapVectorsToDevice(std::span<LongPoint> vectors, TransformState& state);
void MapVectorRectToWorld(LongRect& r, TransformState& state);
void MapVectorRectToView(LongRect& r, TransformState& state);
void MapVectorRectToDevice(LongRect& r, TransformState& state);
void MapPointToWorld(LongPoint& p, TransformState& state);
void MapPointToView(LongPoint& p, TransformState& state);
void MapPointToDevice(LongPoint& p, TransformState& state);
void MapVectorToWorld(LongPoint& v, TransformState& state);
void MapVectorToView(LongPoint& v, TransformState& state);
void MapVectorToDevice(LongPoint& v, TransformState& state);

void UnmapPointsFromWorld(std::span<LongPoint> points, TransformState& state);
void UnmapPointsFromView(std::span<LongPoint> points, TransformState& state);
void UnmapPointsFromDevice(std::span<LongPoint> points, TransformState& state);
void UnmapRectFromWorld(LongRect& r, TransformState& state);
void UnmapRectFromView(LongRect& r, TransformState& state);
void UnmapRectFromDevice(LongRect& r, TransformState& state);
void UnmapVectorsFromWorld(std::span<LongPoint> vectors, TransformState& state);
void UnmapVectorsFromView(std::span<LongPoint> vectors, TransformState& state);
void UnmapVectorsFromDevice(std::span<LongPoint> vectors, TransformState& state);
void UnmapVectorRectFromWorld(LongRect& r, TransformState& state);
void UnmapVectorRectFromView(LongRect& r, TransformState& state);
void UnmapVectorRectFromDevice(LongRect& r, TransformState& state);

}  // namespace crv
