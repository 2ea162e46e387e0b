// The placement of a drawing object or group: a matrix, then a list of envelopes.
#pragma once

#include <cstdint>

#include "base/byte_stream.h"
#include "geometry/matrix.h"
#include "geometry/transforms/envelope.h"

namespace crv {

class CObjectTransform {
 public:
  CMatrix matrix;
  EnvelopeList envelopes;

  friend bool operator==(const CObjectTransform&, const CObjectTransform&) = default;
};

// The identity matrix with no envelopes.
inline const CObjectTransform kDefaultObjectTransform{};

CObjectTransform& CopyObjectTransform(const CObjectTransform& source,
                                      CObjectTransform& destination);
// `target` then maps as itself followed by `second`.
CObjectTransform& ConcatObjectTransform(const CObjectTransform& second, CObjectTransform& target);
// `result` maps as `first` followed by `second`.
CObjectTransform& CombineObjectTransforms(CObjectTransform& result, const CObjectTransform& second,
                                          const CObjectTransform& first);
// Maps points as the transform does: the matrix, then each envelope.
void MapPointsThroughObjectTransform(std::span<LongPoint> points, const CObjectTransform& t);

uint32_t ObjectTransformStreamSize(const CObjectTransform& t);
// The matrix in its mask-byte form, then the envelope list. True when both succeed.
[[nodiscard]] bool ReadObjectTransform(ByteStream& stream, CObjectTransform& t);
[[nodiscard]] bool WriteObjectTransform(ByteStream& stream, const CObjectTransform& t);

}  // namespace crv
