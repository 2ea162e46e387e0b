// Copying the text of an object list: text objects are tied to their frame chains, so a list
// that is to be changed on its own gets copies of its text objects, linked again chain by chain.
#pragma once

#include "model/object_list.h"

namespace crv {

// Replaces each text object of the list by a copy, and each group that holds text by a copy
// whose children are copied the same way. Copies of frames linked in one chain are linked as
// one new chain, in the chain's order. False when a copy or a link fails; what was replaced by
// then stays replaced.
[[nodiscard]] bool CopyListWithTextChains(CObjectList& list);

}  // namespace crv
