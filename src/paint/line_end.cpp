/*
 * Supplies the plain behaviour of a line end: nothing drawn, white reported, and a record that is
 * the kind word alone.
 */
#include "paint/line_end.h"

namespace crv {

bool CLineEnd::IsEqual(const CLineEnd& other) const { return kind == other.kind; }
bool CLineEnd::Draw(CRenderContext&, const LineEndGeometry&, const CLineStyle*) const {
  return true;
}
const ColorRecord& CLineEnd::GetColor() const { return kWhiteColor; }
const ColorRecord& CLineEnd::GetBackColor() const { return kWhiteColor; }
bool CLineEnd::SetColor(const ColorRecord&) { return false; }
bool CLineEnd::SetBackColor(const ColorRecord&) { return false; }
uint32_t CLineEnd::StreamSize() const { return 2; }
// Succeeds without touching the stream, since the two bytes of the record are the kind word
// already taken.
bool CLineEnd::Read(ByteStream&) { return true; }
bool CLineEnd::Write(ByteStream& stream) const { return stream.WriteFields(kind); }

}  // namespace crv
