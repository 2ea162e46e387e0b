// The curve-fitting pass: the Bézier and polyline runs of a poly are fitted again with fewer
// Bézier points, within a tolerance of about one device pixel. Nothing in the library calls it;
// it serves editors that tidy outlines imported point by point.
#pragma once

#include <cstdint>

namespace crv {

class CCompoundPrimitive;
class CPolyPrimitive;

// The tolerance in world units: one device pixel of the task's render context, or without one
// `parameter`, at most 300.
int32_t FittingTolerance(int32_t parameter);
// Fits the runs of one poly in place; curve-through and spline runs stay. False when the points
// cannot be replaced.
[[nodiscard]] bool FitPolyCurves(CPolyPrimitive& poly, int32_t parameter);
// Fits every poly of the compound's path shapes, members of nested compounds too, each on a
// private copy set back into its shape. Stops at the first failure.
[[nodiscard]] bool FitCompoundCurves(CCompoundPrimitive& compound, int32_t parameter);

}  // namespace crv
