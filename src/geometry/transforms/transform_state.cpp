/*
 * Maps points, rectangles, vectors and elements between object coordinates and the world, view or
 * device level. A change of the stack only raises stale bits; the next mapping that needs a
 * product recomputes it, the stack's own product before those built on it. Points and elements
 * leave the single-matrix path as soon as an entry distorts and then pass through the stack entry
 * by entry. The mappings take the state by non-const reference because a plain query may refresh
 * its matrices.
 */
#include "geometry/transforms/transform_state.h"

namespace crv {
namespace {

enum class Level { World, View, Device };

// The level's matrix, brought up to date.
const CMatrix& LevelMatrix(Level level, TransformState& state) {
  switch (level) {
    case Level::World:
      if (state.staleFlags & kStaleStackMatrix) UpdateStackMatrix(state);
      return state.stackMatrix;
    case Level::View:
      // Both bits are tested because a stack change raises only the stack bit; the view bit
      // follows when UpdateStackMatrix runs. Testing the view bit alone would return the old
      // product right after a push.
      if (state.staleFlags & (kStaleStackViewMatrix | kStaleStackMatrix)) {
        UpdateStackViewMatrix(state);
      }
      return state.stackViewMatrix;
    case Level::Device: break;
  }
  EnsureFullMatrix(state);
  return state.fullMatrix;
}

void MapPoints(std::span<LongPoint> points, Level level, TransformState& state) {
  if (state.stack.envelopeEntries == 0) {
    TransformPoints(points, LevelMatrix(level, state));
    return;
  }
  // An envelope cannot be folded into a matrix, so the points are taken to the world entry by
  // entry and only the remaining matrix is applied. At world level nothing remains to be done.
  MapPointsThroughStack(points, state.stack);
  if (level == Level::View) TransformPoints(points, state.viewMatrix);
  if (level == Level::Device) TransformPoints(points, state.viewDeviceMatrix);
}

// The view bit is left out since UpdateStackMatrix raises it. From clean flags a push gives 0x05,
// a world mapping then turns that into 0x03, a view mapping into 0x01 and a device mapping into 0.
void MarkStackChanged(TransformState& state) {
  state.staleFlags |= kStaleFullMatrix | kStaleStackMatrix;
}

}  // namespace

TransformState& InitTransformState(TransformState& state) {
  state.stack = {};
  state.viewMatrix = state.deviceMatrix = state.fullMatrix = kIdentityMatrix;
  state.stackMatrix = state.stackViewMatrix = state.viewDeviceMatrix = kIdentityMatrix;
  // With an empty stack the identity products are already right, so nothing is stale. Only the low
  // three bits are cleared; the others are not this code's to change.
  state.staleFlags &= static_cast<uint8_t>(~kStaleTransformBits);
  return state;
}

// Trades the stack bit for the view bit, because a new stack product outdates stackViewMatrix. The
// full matrix bit is not raised here, so whoever marks the stack stale must mark the full matrix
// too, as MarkStackChanged does.
void UpdateStackMatrix(TransformState& state) {
  state.stackMatrix = CombineTransformStack(state.stack);
  state.staleFlags =
      static_cast<uint8_t>((state.staleFlags & ~kStaleStackMatrix) | kStaleStackViewMatrix);
}

void UpdateStackViewMatrix(TransformState& state) {
  // Must come before the view bit is cleared, as UpdateStackMatrix raises that bit again.
  if (state.staleFlags & kStaleStackMatrix) UpdateStackMatrix(state);
  state.stackViewMatrix = MultiplyMatrix(state.stackMatrix, state.viewMatrix);
  state.staleFlags &= static_cast<uint8_t>(~kStaleStackViewMatrix);
}

void UpdateFullMatrix(TransformState& state) {
  if (state.staleFlags & kStaleStackMatrix) UpdateStackMatrix(state);
  // Relies on viewDeviceMatrix being current. No stale bit covers that matrix, so a new view or
  // device matrix must be multiplied into it before this runs.
  state.fullMatrix = MultiplyMatrix(state.stackMatrix, state.viewDeviceMatrix);
  state.staleFlags &= static_cast<uint8_t>(~kStaleFullMatrix);
}

void EnsureFullMatrix(TransformState& state) {
  if (state.staleFlags & kStaleFullMatrix) UpdateFullMatrix(state);
}

bool PushTransform(const CObjectTransform& t, TransformState& state) {
  if (!PushTransform(t, state.stack)) return false;
  MarkStackChanged(state);
  return true;
}

bool PopTransform(TransformState& state) {
  if (!PopTransform(state.stack)) return false;
  MarkStackChanged(state);
  return true;
}

// Marks the matrices stale even when the replacement reports failure; at worst that costs one
// needless recomputation.
bool ReplaceTopTransform(const CObjectTransform& t, TransformState& state) {
  const bool replaced = ReplaceTopTransform(t, state.stack);
  MarkStackChanged(state);
  return replaced;
}

void MapElementThroughStack(CGraphicElement& e, CMatrix* matrixOut, bool throughStack,
                            TransformState& state) {
  if (state.stack.envelopeEntries == 0 && !throughStack) {
    EnsureFullMatrix(state);
    if (matrixOut) {
      *matrixOut = state.fullMatrix;
    } else {
      TransformElement(e, state.fullMatrix);
    }
    return;
  }
  // Curves are refitted up to and including the first entry that distorts. With a plain top entry
  // above two distorting ones, the calls get true, true and false.
  bool refit = true;
  for (auto entry = state.stack.entries.rbegin(); entry != state.stack.entries.rend(); ++entry) {
    TransformElementBy(e, *entry, refit);
    if (!EnvelopeListIsEmpty(entry->envelopes)) refit = false;
  }
  if (matrixOut) {
    *matrixOut = state.viewDeviceMatrix;
  } else {
    TransformElement(e, state.viewDeviceMatrix);
  }
}

void MapElementListThroughStack(CElementList& list, CMatrix* matrixOut, bool throughStack,
                                TransformState& state) {
  // Each element writes the same matrix to matrixOut, as it depends on the state and not on the
  // element. An empty list leaves matrixOut unwritten.
  for (CGraphicElement& e : list.elements)
    MapElementThroughStack(e, matrixOut, throughStack, state);
}

void MapPointsToWorld(std::span<LongPoint> points, TransformState& state) {
  MapPoints(points, Level::World, state);
}
void MapPointsToView(std::span<LongPoint> points, TransformState& state) {
  MapPoints(points, Level::View, state);
}
void MapPointsToDevice(std::span<LongPoint> points, TransformState& state) {
  MapPoints(points, Level::Device, state);
}
void MapRectToWorld(LongRect& r, TransformState& state) {
  // The combined matrix is used even while entries distort, so a rectangle's corner may land
  // elsewhere than the same corner mapped as a point.
  TransformRect(r, LevelMatrix(Level::World, state));
}
void MapRectToView(LongRect& r, TransformState& state) {
  TransformRect(r, LevelMatrix(Level::View, state));
}
void MapRectToDevice(LongRect& r, TransformState& state) {
  TransformRect(r, LevelMatrix(Level::Device, state));
}
void MapVectorsToWorld(std::span<LongPoint> vectors, TransformState& state) {
  TransformVectors(vectors, LevelMatrix(Level::World, state).Linear());
}
void MapVectorsToView(std::span<LongPoint> vectors, TransformState& state) {
  TransformVectors(vectors, LevelMatrix(Level::View, state).Linear());
}
void MapVectorsToDevice(std::span<LongPoint> vectors, TransformState& state) {
  TransformVectors(vectors, LevelMatrix(Level::Device, state).Linear());
}
void MapVectorRectToWorld(LongRect& r, TransformState& state) {
  TransformVectorRect(r, LevelMatrix(Level::World, state).Linear());
}
void MapVectorRectToView(LongRect& r, TransformState& state) {
  TransformVectorRect(r, LevelMatrix(Level::View, state).Linear());
}
void MapVectorRectToDevice(LongRect& r, TransformState& state) {
  TransformVectorRect(r, LevelMatrix(Level::Device, state).Linear());
}
// The single forms wrap the caller's variable in a span of one, so it is changed in place.
void MapPointToWorld(LongPoint& p, TransformState& state) { MapPointsToWorld({&p, 1}, state); }
void MapPointToView(LongPoint& p, TransformState& state) { MapPointsToView({&p, 1}, state); }
void MapPointToDevice(LongPoint& p, TransformState& state) { MapPointsToDevice({&p, 1}, state); }
void MapVectorToWorld(LongPoint& v, TransformState& state) { MapVectorsToWorld({&v, 1}, state); }
void MapVectorToView(LongPoint& v, TransformState& state) { MapVectorsToView({&v, 1}, state); }
void MapVectorToDevice(LongPoint& v, TransformState& state) { MapVectorsToDevice({&v, 1}, state); }

// Undoes the matrices only. While an entry distorts, mapping a point and then unmapping it need
// not give back the starting point.
void UnmapPointsFromWorld(std::span<LongPoint> points, TransformState& state) {
  InvTransformPoints(points, LevelMatrix(Level::World, state));
}
void UnmapPointsFromView(std::span<LongPoint> points, TransformState& state) {
  InvTransformPoints(points, LevelMatrix(Level::View, state));
}
void UnmapPointsFromDevice(std::span<LongPoint> points, TransformState& state) {
  InvTransformPoints(points, LevelMatrix(Level::Device, state));
}
void UnmapRectFromWorld(LongRect& r, TransformState& state) {
  InvTransformRect(r, LevelMatrix(Level::World, state));
}
void UnmapRectFromView(LongRect& r, TransformState& state) {
  InvTransformRect(r, LevelMatrix(Level::View, state));
}
void UnmapRectFromDevice(LongRect& r, TransformState& state) {
  InvTransformRect(r, LevelMatrix(Level::Device, state));
}
void UnmapVectorsFromWorld(std::span<LongPoint> vectors, TransformState& state) {
  InvTransformVectors(vectors, LevelMatrix(Level::World, state).Linear());
}
void UnmapVectorsFromView(std::span<LongPoint> vectors, TransformState& state) {
  InvTransformVectors(vectors, LevelMatrix(Level::View, state).Linear());
}
void UnmapVectorsFromDevice(std::span<LongPoint> vectors, TransformState& state) {
  InvTransformVectors(vectors, LevelMatrix(Level::Device, state).Linear());
}
void UnmapVectorRectFromWorld(LongRect& r, TransformState& state) {
  InvTransformVectorRect(r, LevelMatrix(Level::World, state).Linear());
}
void UnmapVectorRectFromView(LongRect& r, TransformState& state) {
  InvTransformVectorRect(r, LevelMatrix(Level::View, state).Linear());
}
void UnmapVectorRectFromDevice(LongRect& r, TransformState& state) {
  InvTransformVectorRect(r, LevelMatrix(Level::Device, state).Linear());
}

}  // namespace crv
