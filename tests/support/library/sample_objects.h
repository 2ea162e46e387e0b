// Drawing objects of the kinds that stand on the drawing model, made in memory as a drawing
// program makes them: a dimension line with its label, a lit cube in a 3D scene and a line of
// point text.
#pragma once

#include "dimension/linear_dimension.h"
#include "model/drawing_object.h"
#include "support/test_files.h"

namespace crv {

// A dimension line from `first` to `second`, its line through `anchor`, labelled in centimetres
// in 3000-unit Liberation Sans, with arrowheads and a black pen.
RefPtr<CDrawingObject> SampleDimension(DimensionKind kind, LongPoint first, LongPoint second,
                                       LongPoint anchor);
// A cube of edge 2000 seen from the upper right in parallel, 6000 units wide, its middle at
// `middle`, filled grey.
RefPtr<CDrawingObject> SampleCubeScene(LongPoint middle);
// `text` in black `height`-unit Liberation Sans, its point frame at `origin`.
RefPtr<CDrawingObject> SamplePointText(const char* text, int32_t height, LongPoint origin);

// The object's stored form, as a layer's item bytes.
Bytes ItemsOf(CDrawingObject& object);

}  // namespace crv
