/*
 * Supplies the plain behaviour of an effect: it draws nothing, succeeds, and has a record of one
 * 16-bit word, its kind.
 */
#include "paint/shape_effect.h"

namespace crv {

bool CShapeEffect::Render(CRenderContext&, CElementList&) const { return true; }
bool CShapeEffect::IsEqual(const CShapeEffect& other) const { return kind == other.kind; }
uint32_t CShapeEffect::StreamSize() const { return 2; }
bool CShapeEffect::Read(ByteStream&) { return true; }
bool CShapeEffect::Write(ByteStream& stream) const { return stream.WriteFields(kind); }

}  // namespace crv
