/*
 * Supplies the defaults and small helpers that the primitives share.
 */
#include "model/primitives/path_primitive.h"

#include "model/primitives/poly_primitive.h"
#include "model/riff/riff_stream.h"
#include "render/context/render_context.h"

namespace crv {

RefPtr<CPolyPrimitive> CPathPrimitive::ToPoly() const { return nullptr; }

bool CPathPrimitive::Read(CRiffStream&) { return true; }

bool CPathPrimitive::Write(CRiffStream&) { return true; }

// ClosedFigure defaults to true, so without the test for lines they would count as closed.
bool CPathPrimitive::IsClosed() const {
  if (type_ == PRIM_LINE) return false;
  return ClosedFigure();
}

LineEndsScope::LineEndsScope(CRenderContext& context, bool open)
    : context_(context), flags_(context.GetRenderFlags()) {
  if (open) context.SetRenderFlags(flags_ | RF_LINE_ENDS);
}

// Restores the whole saved word, undoing other flag changes made meanwhile.
LineEndsScope::~LineEndsScope() { context_.SetRenderFlags(flags_); }

PrimitiveType GetPrimitiveType(const CPathPrimitive* primitive) {
  return primitive ? primitive->type() : PRIM_UNKNOWN;
}

int32_t PercentOf(int32_t value, int32_t percent) {
  // 5 at 50 percent: 250 + 50 = 300, giving 3; -5 gives -3.
  const int64_t product = int64_t{value} * percent;
  return static_cast<int32_t>((product > 0 ? product + 50 : product - 50) / 100);
}

}  // namespace crv
