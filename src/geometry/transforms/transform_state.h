// The matrices that take a drawing object's coordinates to the device: the stack of object
// transforms of the objects being drawn (object to world), the view matrix (world to view) and
// the device matrix (view to device), with the products kept lazily up to date by stale bits.
// Every rendering context holds one; the map family below takes points, rectangles and vectors
// between the four spaces.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/elements/element_list.h"
#include "geometry/matrix.h"
#include "geometry/transforms/transform_stack.h"

namespace crv {

// Bits of `TransformState::staleFlags`; bits 3-7 belong to the rendering context.
inline constexpr uint8_t kFullMatrixStale = 0x01;
inline constexpr uint8_t kStackViewMatrixStale = 0x02;
inline constexpr uint8_t kStackMatrixStale = 0x04;
inline constexpr uint8_t kTransformStaleBits = 0x07;

struct TransformState {
  uint8_t staleFlags = 0;
  CTransformStack stack;
  CMatrix viewMatrix;
  CMatrix deviceMatrix;
  // stackMatrix, then viewDeviceMatrix: object to device.
  CMatrix fullMatrix;
  // The stack entries' matrices, the top first: object to world.
  CMatrix stackMatrix;
  // stackMatrix, then viewMatrix.
  CMatrix stackViewMatrix;
  // viewMatrix, then deviceMatrix; always current.
  CMatrix viewDeviceMatrix;
};

TransformState& InitTransformState(TransformState& state);
void UpdateStackMatrix(TransformState& state);
void UpdateStackViewMatrix(TransformState& state);
void UpdateFullMatrix(TransformState& state);
void EnsureFullMatrix(TransformState& state);
// Without envelopes and with `throughStack` clear, the full matrix maps the element or goes to
// `matrixOut` (the element unchanged). Otherwise the element goes through every entry with its
// envelopes, and then viewDeviceMatrix maps it or goes to `matrixOut`.
void MapElementThroughStack(CGraphicElement& e, CMatrix* matrixOut, bool throughStack,
                            TransformState& state);
void MapElementListThroughStack(CElementList& list, CMatrix* matrixOut, bool throughStack,
                                TransformState& state);

// Points go through envelopes on the stack; rectangles, vectors and every inverse use the
// level's matrix alone.
void MapPointsToWorld(std::span<LongPoint> points, TransformState& state);
void MapPointsToView(std::span<LongPoint> points, TransformState& state);
void MapPointsToDevice(std::span<LongPoint> points, TransformState& state);
void MapRectToWorld(LongRect& rect, TransformState& state);
void MapRectToView(LongRect& rect, TransformState& state);
void MapRectToDevice(LongRect& rect, TransformState& state);
void MapVectorsToWorld(std::span<LongPoint> vectors, TransformState& state);
void MapVectorsToView(std::span<LongPoint> vectors, TransformState& state);
void MapVectorsToDevice(std::span<LongPoint> vectors, TransformState& state);
void MapVectorRectToWorld(LongRect& rect, TransformState& state);
void MapVectorRectToView(LongRect& rect, TransformState& state);
void MapVectorRectToDevice(LongRect& rect, TransformState& state);
void MapPointToWorld(LongPoint& point, TransformState& state);
void MapPointToView(LongPoint& point, TransformState& state);
void MapPointToDevice(LongPoint& point, TransformState& state);
void MapVectorToWorld(LongPoint& vector, TransformState& state);
void MapVectorToView(LongPoint& vector, TransformState& state);
void MapVectorToDevice(LongPoint& vector, TransformState& state);

void UnmapPointsFromWorld(std::span<LongPoint> points, TransformState& state);
void UnmapPointsFromView(std::span<LongPoint> points, TransformState& state);
void UnmapPointsFromDevice(std::span<LongPoint> points, TransformState& state);
void UnmapRectFromWorld(LongRect& rect, TransformState& state);
void UnmapRectFromView(LongRect& rect, TransformState& state);
void UnmapRectFromDevice(LongRect& rect, TransformState& state);
void UnmapVectorsFromWorld(std::span<LongPoint> vectors, TransformState& state);
void UnmapVectorsFromView(std::span<LongPoint> vectors, TransformState& state);
void UnmapVectorsFromDevice(std::span<LongPoint> vectors, TransformState& state);
void UnmapVectorRectFromWorld(LongRect& rect, TransformState& state);
void UnmapVectorRectFromView(LongRect& rect, TransformState& state);
void UnmapVectorRectFromDevice(LongRect& rect, TransformState& state);

}  // namespace crv
