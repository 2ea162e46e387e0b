// The object transforms of the objects and groups being drawn. The last entry is the top: the
// innermost transform, applied first. Entries are deep copies, so a pushing object may change its
// own transform while its entry is on the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/transforms/object_transform.h"

namespace crv {

struct CTransformStack {
  // Entries whose envelope list distorts: while there are none, a single matrix maps every level.
  uint16_t envelopeEntries = 0;
  std::vector<CObjectTransform> entries;

  size_t size() const { return entries.size(); }
};

[[nodiscard]] bool PushTransform(const CObjectTransform& t, CTransformStack& stack);
// False for an empty stack.
bool PopTransform(CTransformStack& stack);
// Pushes onto an empty stack.
bool ReplaceTopTransform(const CObjectTransform& t, CTransformStack& stack);
CTransformStack& CopyTransformStack(const CTransformStack& source, CTransformStack& destination);
// The product of the entries' matrices, the top first; envelopes are left out.
CMatrix CombineTransformStack(const CTransformStack& stack);
// Every entry has the identity matrix and no envelope that distorts.
bool IsIdentityStack(const CTransformStack& stack);
// Through every entry from the top down: its matrix, then its envelopes.
void MapPointsThroughStack(std::span<LongPoint> points, const CTransformStack& stack);

}  // namespace crv
