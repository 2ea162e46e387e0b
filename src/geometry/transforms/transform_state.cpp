#include "geometry/transforms/transform_state.h"

namespace crv {
namespace {

const CMatrix& WorldMatrix(TransformState& s) {
  if (s.staleFlags & kStackMatrixStale) UpdateStackMatrix(s);
  return s.stackMatrix;
}

const CMatrix& ViewMatrix(TransformState& s) {
  if (s.staleFlags & (kStackViewMatrixStale | kStackMatrixStale)) UpdateStackViewMatrix(s);
  return s.stackViewMatrix;
}

const CMatrix& DeviceMatrix(TransformState& s) {
  EnsureFullMatrix(s);
  return s.fullMatrix;
}

// Points through the stack's envelopes, then the rest of the way by `after` (null: none).
void MapPointsThroughEnvelopes(std::span<LongPoint> points, const CMatrix* after,
                               TransformState& s) {
  MapPointsThroughStack(points, s.stack);
  if (after) TransformPoints(points, *after);
}

}  // namespace

TransformState& InitTransformState(TransformState& s) {
  s.stack = {};
  s.viewMatrix = s.deviceMatrix = s.fullMatrix = s.stackMatrix = s.stackViewMatrix =
      s.viewDeviceMatrix = kIdentityMatrix;
  s.staleFlags &= uint8_t(~kTransformStaleBits);
  return s;
}

void UpdateStackMatrix(TransformState& s) {
  s.stackMatrix = CombineTransformStack(s.stack);
  s.staleFlags = uint8_t((s.staleFlags & ~kStackMatrixStale) | kStackViewMatrixStale);
}

void UpdateStackViewMatrix(TransformState& s) {
  if (s.staleFlags & kStackMatrixStale) UpdateStackMatrix(s);
  s.stackViewMatrix = MultiplyMatrix(s.stackMatrix, s.viewMatrix);
  s.staleFlags &= uint8_t(~kStackViewMatrixStale);
}

void UpdateFullMatrix(TransformState& s) {
  if (s.staleFlags & kStackMatrixStale) UpdateStackMatrix(s);
  s.fullMatrix = MultiplyMatrix(s.stackMatrix, s.viewDeviceMatrix);
  s.staleFlags &= uint8_t(~kFullMatrixStale);
}

void EnsureFullMatrix(TransformState& s) {
  if (s.staleFlags & kFullMatrixStale) UpdateFullMatrix(s);
}

void MapElementThroughStack(CGraphicElement& e, CMatrix* matrixOut, bool throughStack,
                            TransformState& s) {
  if (s.stack.envelopeEntries == 0 && !throughStack) {
    EnsureFullMatrix(s);
    if (matrixOut)
      *matrixOut = s.fullMatrix;
    else
      TransformElement(e, s.fullMatrix);
    return;
  }
  // Curves are fitted again only until the first entry that distorts has been applied.
  bool refit = true;
  for (auto entry = s.stack.entries.rbegin(); entry != s.stack.entries.rend(); ++entry) {
    TransformElementBy(e, *entry, refit);
    if (entry->envelopes.size() != 0) refit = false;
  }
  if (matrixOut)
    *matrixOut = s.viewDeviceMatrix;
  else
    TransformElement(e, s.viewDeviceMatrix);
}

void MapElementListThroughStack(CElementList& list, CMatrix* matrixOut, bool throughStack,
                                TransformState& s) {
  for (CGraphicElement& e : list.elements) MapElementThroughStack(e, matrixOut, throughStack, s);
}

void MapPointsToWorld(std::span<LongPoint> points, TransformState& s) {
  if (s.stack.envelopeEntries) return MapPointsThroughEnvelopes(points, nullptr, s);
  TransformPoints(points, WorldMatrix(s));
}
void MapPointsToView(std::span<LongPoint> points, TransformState& s) {
  if (s.stack.envelopeEntries) return MapPointsThroughEnvelopes(points, &s.viewMatrix, s);
  TransformPoints(points, ViewMatrix(s));
}
void MapPointsToDevice(std::span<LongPoint> points, TransformState& s) {
  if (s.stack.envelopeEntries) return MapPointsThroughEnvelopes(points, &s.viewDeviceMatrix, s);
  TransformPoints(points, DeviceMatrix(s));
}

void MapRectToWorld(LongRect& r, TransformState& s) { TransformRect(r, WorldMatrix(s)); }
void MapRectToView(LongRect& r, TransformState& s) { TransformRect(r, ViewMatrix(s)); }
void MapRectToDevice(LongRect& r, TransformState& s) { TransformRect(r, DeviceMatrix(s)); }

void MapVectorsToWorld(std::span<LongPoint> v, TransformState& s) {
  TransformVectors(v, WorldMatrix(s).Linear());
}
void MapVectorsToView(std::span<LongPoint> v, TransformState& s) {
  TransformVectors(v, ViewMatrix(s).Linear());
}
void MapVectorsToDevice(std::span<LongPoint> v, TransformState& s) {
  TransformVectors(v, DeviceMatrix(s).Linear());
}

void MapVectorRectToWorld(LongRect& r, TransformState& s) {
  TransformVectorRect(r, WorldMatrix(s).Linear());
}
void MapVectorRectToView(LongRect& r, TransformState& s) {
  TransformVectorRect(r, ViewMatrix(s).Linear());
}
void MapVectorRectToDevice(LongRect& r, TransformState& s) {
  TransformVectorRect(r, DeviceMatrix(s).Linear());
}

void MapPointToWorld(LongPoint& p, TransformState& s) { MapPointsToWorld({&p, 1}, s); }
void MapPointToView(LongPoint& p, TransformState& s) { MapPointsToView({&p, 1}, s); }
void MapPointToDevice(LongPoint& p, TransformState& s) { MapPointsToDevice({&p, 1}, s); }
void MapVectorToWorld(LongPoint& v, TransformState& s) { MapVectorsToWorld({&v, 1}, s); }
void MapVectorToView(LongPoint& v, TransformState& s) { MapVectorsToView({&v, 1}, s); }
void MapVectorToDevice(LongPoint& v, TransformState& s) { MapVectorsToDevice({&v, 1}, s); }

void UnmapPointsFromWorld(std::span<LongPoint> p, TransformState& s) {
  InvTransformPoints(p, WorldMatrix(s));
}
void UnmapPointsFromView(std::span<LongPoint> p, TransformState& s) {
  InvTransformPoints(p, ViewMatrix(s));
}
void UnmapPointsFromDevice(std::span<LongPoint> p, TransformState& s) {
  InvTransformPoints(p, DeviceMatrix(s));
}
void UnmapRectFromWorld(LongRect& r, TransformState& s) { InvTransformRect(r, WorldMatrix(s)); }
void UnmapRectFromView(LongRect& r, TransformState& s) { InvTransformRect(r, ViewMatrix(s)); }
void UnmapRectFromDevice(LongRect& r, TransformState& s) { InvTransformRect(r, DeviceMatrix(s)); }
void UnmapVectorsFromWorld(std::span<LongPoint> v, TransformState& s) {
  InvTransformVectors(v, WorldMatrix(s).Linear());
}
void UnmapVectorsFromView(std::span<LongPoint> v, TransformState& s) {
  InvTransformVectors(v, ViewMatrix(s).Linear());
}
void UnmapVectorsFromDevice(std::span<LongPoint> v, TransformState& s) {
  InvTransformVectors(v, DeviceMatrix(s).Linear());
}
void UnmapVectorRectFromWorld(LongRect& r, TransformState& s) {
  InvTransformVectorRect(r, WorldMatrix(s).Linear());
}
void UnmapVectorRectFromView(LongRect& r, TransformState& s) {
  InvTransformVectorRect(r, ViewMatrix(s).Linear());
}
void UnmapVectorRectFromDevice(LongRect& r, TransformState& s) {
  InvTransformVectorRect(r, DeviceMatrix(s).Linear());
}

}  // namespace crv
