// The prefix table of the main dictionary: every 4-character beginning of a dictionary word,
// grouped by its first two characters. Letter listings and suggestion rules walk it.
#pragma once

#include <array>
#include <cstdint>

#include "base/function_ref.h"

namespace crv {

struct DictionaryState;

using Prefix = std::array<uint8_t, 4>;  // shorter beginnings are padded with spaces

// Walks the groups in order. `group` answers whether to visit a group's prefixes (d0, d1); the
// visitor answers false to stop the walk. Damaged group data end the walk.
void WalkPrefixes(const DictionaryState& state, FunctionRef<bool(uint8_t, uint8_t)> group,
                  FunctionRef<bool(const Prefix&)> visit);

// The length of a prefix without its space padding.
size_t PrefixLength(const Prefix& prefix);

}  // namespace crv
