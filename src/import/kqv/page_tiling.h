// Placing a converted top-level object on the pages of a KQV drawing: the file draws on one
// plane cut into tiles, and each tile touched becomes a sheet holding a moved copy.
#pragma once

#include "import/kqv/legacy_record.h"
#include "model/drawing_object.h"

namespace crv {

class CLegacyReader;

// A limit on the copies one object makes, far beyond any real drawing's page count.
constexpr int64_t kMaxTilesPerObject = 1024;

// False when a page or layer cannot be made, or the object would need too many.
[[nodiscard]] bool PlaceOnPages(CLegacyReader& reader, const RefPtr<CDrawingObject>& object,
                                const Rect16& bounds);

}  // namespace crv
