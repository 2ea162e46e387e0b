/*
 * Places objects by a matrix followed by a list of envelopes, and joins two such placements into
 * one. The matrix runs before the envelopes, so their source rectangles are in coordinates the
 * matrix has already produced. Mapping, joining and the stream all keep that order.
 */
#include "geometry/transforms/object_transform.h"

#include <algorithm>

namespace crv {

CObjectTransform& CopyObjectTransform(const CObjectTransform& source,
                                      CObjectTransform& destination) {
  // CopyEnvelopeList clears the destination first, so copying onto itself would lose the
  // envelopes.
  if (&source == &destination) return destination;
  (void)CopyEnvelopeList(source.envelopes, destination.envelopes);
  destination.matrix = source.matrix;
  return destination;
}

CObjectTransform& ConcatObjectTransform(const CObjectTransform& second, CObjectTransform& target) {
  if (!IsIdentityMatrix(second.matrix)) {
    // An envelope's result is an affine combination of its grid points, so transforming the grid
    // of the last envelope that distorts applies the matrix after every envelope of the target.
    auto& items = target.envelopes.items;
    // Searched from the back, and before the envelopes of `second` are appended, because its
    // matrix has to act between the two lists; entries without a grid are passed over.
    const auto last =
        std::find_if(items.rbegin(), items.rend(), [](const CEnvelope& e) { return e.HasGrid(); });
    if (last == items.rend()) {
      ConcatMatrix(target.matrix, second.matrix);
    } else {
      TransformEnvelopeGrid(second.matrix, *last);
    }
  }
  if (!EnvelopeListIsEmpty(second.envelopes)) {
    for (const CEnvelope& e : second.envelopes.items) (void)AppendEnvelope(e, target.envelopes);
  }
  return target;
}

CObjectTransform& CombineObjectTransforms(CObjectTransform& result, const CObjectTransform& second,
                                          const CObjectTransform& first) {
  // Built apart, so `result` may be the same object as `first` or `second`.
  CObjectTransform combined;
  CopyObjectTransform(first, combined);
  ConcatObjectTransform(second, combined);
  result = std::move(combined);
  return result;
}

void MapPointsThroughObjectTransform(std::span<LongPoint> points, const CObjectTransform& t) {
  TransformPoints(points, t.matrix);
  // The identity is passed because the matrix has already been applied and would otherwise act
  // again on each grid.
  if (!t.envelopes.items.empty()) MapPointsThroughEnvelopes(points, kIdentityMatrix, t.envelopes);
}

uint32_t ObjectTransformStreamSize(const CObjectTransform& t) {
  return MatrixStreamSize(t.matrix) + EnvelopeListStreamSize(t.envelopes);
}

bool ReadObjectTransform(ByteStream& stream, CObjectTransform& t) {
  // Cleared here too, so a matrix that fails to read leaves no old envelopes behind.
  FreeEnvelopeList(t.envelopes);
  return ReadMatrix(stream, t.matrix) && ReadEnvelopeList(stream, t.envelopes);
}

bool WriteObjectTransform(ByteStream& stream, const CObjectTransform& t) {
  return WriteMatrix(stream, t.matrix) && WriteEnvelopeList(stream, t.envelopes);
}

// Belongs with the element operations, but needs the object transform.
void TransformElementBy(CGraphicElement& e, const CObjectTransform& transform, bool refit) {
  TransformElement(e, transform.matrix);
  if (!transform.envelopes.items.empty()) {
    MapElementThroughEnvelopes(e, kIdentityMatrix, refit, transform.envelopes);
  }
}

}  // namespace crv
