// Drawing the current sheet of a document, with its background sheet, into a destination
// rectangle of a rendering context: the paper first, then the content fitted into the rectangle
// less a margin of 2 device units. The drawing exports use it on a caller's device context, and
// programs that drive a device of their own (an EPS file) on theirs.
#pragma once

#include "geometry/point_rect.h"
#include "model/document.h"
#include "render/context/render_context.h"

namespace crv {

// `destination` and `clip` (which may be null) are in device units of a context in world
// units. False when the document has no current sheet or a sheet fails to draw.
[[nodiscard]] bool DrawDocumentPage(CRenderContext& context, const CDrawingDocument& document,
                                    const LongRect& destination, const LongRect* clip);

}  // namespace crv
