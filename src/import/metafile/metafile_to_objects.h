// Metafile pictures as drawing objects: the metafile is played into legacy records on the
// desktop's context, mapped so that one logical unit is one device unit, and the records become
// the children of a group at ten world units to the unit.
#pragma once

#include <cstdint>

#include "crvrendr/gdi.h"
#include "model/objects/group.h"

namespace crv {

// The picture's content, or null when there is none or it cannot be had. `xExtent` and
// `yExtent` are the picture's size, their signs ignored; the group is laid out at ten world units
// to its unit, times `sx` across and `sy` down.
RefPtr<CGroupObject> MetafileToObjects(HMETAFILE metafile, int16_t xExtent, int16_t yExtent,
                                       double sx = 1.0, double sy = 1.0);

}  // namespace crv
