/*
 * Pushes, pops, replaces, copies and applies object transforms while keeping envelopeEntries equal
 * to the number of entries that distort. The transform state tests that count to choose between
 * one combined matrix and a walk through the entries. Both the combining and the walking run from
 * the back of the vector to its front, so they agree on the order.
 */
#include "geometry/transforms/transform_stack.h"

#include <new>

namespace crv {
namespace {

bool Distorts(const CObjectTransform& t) { return !EnvelopeListIsEmpty(t.envelopes); }

}  // namespace

bool PushTransform(const CObjectTransform& t, CTransformStack& stack) {
  try {
    // The deep copy is finished before the vector is touched, so running out of memory leaves the
    // entries and the count as they were.
    CObjectTransform entry;
    CopyObjectTransform(t, entry);
    stack.entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (Distorts(t)) ++stack.envelopeEntries;
  return true;
}

bool PopTransform(CTransformStack& stack) {
  if (stack.entries.empty()) return false;
  if (Distorts(stack.entries.back()) && stack.envelopeEntries > 0) --stack.envelopeEntries;
  stack.entries.pop_back();
  return true;
}

bool ReplaceTopTransform(const CObjectTransform& t, CTransformStack& stack) {
  if (stack.entries.empty()) return PushTransform(t, stack);
  CObjectTransform& top = stack.entries.back();
  // The old envelopes are counted out before the copy overwrites them: a plain transform replacing
  // the only distorting one takes the count from 1 to 0.
  if (Distorts(top) && stack.envelopeEntries > 0) --stack.envelopeEntries;
  CopyObjectTransform(t, top);
  if (Distorts(top)) ++stack.envelopeEntries;
  return true;
}

CTransformStack& CopyTransformStack(const CTransformStack& source, CTransformStack& destination) {
  if (&source == &destination) return destination;
  destination = {};
  try {
    destination.entries.reserve(source.size());
    for (const CObjectTransform& t : source.entries) {
      CopyObjectTransform(t, destination.entries.emplace_back());
    }
    destination.envelopeEntries = source.envelopeEntries;
  } catch (const std::bad_alloc&) {
    // A copy cut short would lack the innermost transforms, so it is dropped; an empty destination
    // is the only sign of failure.
    destination = {};
  }
  return destination;
}

CMatrix CombineTransformStack(const CTransformStack& stack) {
  CMatrix result;
  for (auto entry = stack.entries.rbegin(); entry != stack.entries.rend(); ++entry) {
    ConcatMatrix(result, entry->matrix);
  }
  return result;
}

bool IsIdentityStack(const CTransformStack& stack) {
  for (const CObjectTransform& t : stack.entries) {
    if (!IsIdentityMatrix(t.matrix) || Distorts(t)) return false;
  }
  return true;
}

void MapPointsThroughStack(std::span<LongPoint> points, const CTransformStack& stack) {
  for (auto entry = stack.entries.rbegin(); entry != stack.entries.rend(); ++entry) {
    TransformPoints(points, entry->matrix);
    MapPointsThroughEnvelopes(points, kIdentityMatrix, entry->envelopes);
  }
}

}  // namespace crv
