/*
 * Supplies the plain behaviour of a line style, which strokes nothing, reports white, records its
 * kind word alone and offers no copy with other widths.
 */
#include "paint/line_style.h"

namespace crv {

bool CLineStyle::IsEqual(const CLineStyle& other) const { return kind == other.kind; }
bool CLineStyle::Stroke(CRenderContext&, CElementList&) const { return true; }
const ColorRecord& CLineStyle::GetColor() const { return kWhiteColor; }
const ColorRecord& CLineStyle::GetBackColor() const { return kWhiteColor; }
bool CLineStyle::SetColor(const ColorRecord&) { return false; }
bool CLineStyle::SetBackColor(const ColorRecord&) { return false; }
uint32_t CLineStyle::StreamSize() const { return 2; }
bool CLineStyle::Read(ByteStream&) { return true; }
bool CLineStyle::Write(ByteStream& stream) const { return stream.WriteFields(kind); }

// GetColor is virtual, so a style that overrides only the colour is still described with it; the
// remaining fields keep their defaults, solid and without a fill.
LineDescription CLineStyle::Describe() const { return {.kind = kind, .color = GetColor()}; }

std::unique_ptr<CLineStyle> CLineStyle::WithWidths(int32_t, int32_t) const { return nullptr; }

}  // namespace crv
