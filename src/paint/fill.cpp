/*
 * Supplies the plain behaviour a fill has unless its class overrides it: it paints nothing,
 * reports white and records two words.
 */
#include "paint/fill.h"

namespace crv {

bool CFill::Render(CRenderContext&, CElementList&) const { return true; }

bool CFill::IsEqual(const CFill& other) const {
  return type == other.type && fillRule == other.fillRule;
}

const ColorRecord& CFill::GetColor() const { return kWhiteColor; }
const ColorRecord& CFill::GetBackColor() const { return kWhiteColor; }
bool CFill::SetColor(const ColorRecord&) { return false; }
bool CFill::SetBackColor(const ColorRecord&) { return false; }

// Two 16-bit words, type and fill rule. A fill whose Write adds fields must raise this by the same
// number of bytes.
uint32_t CFill::StreamSize() const { return 4; }

bool CFill::Read(ByteStream& stream) { return stream.ReadFields(fillRule); }

bool CFill::Write(ByteStream& stream) const { return stream.WriteFields(type, fillRule); }

FillDescription CFill::Describe() const {
  return {.type = type, .rule = fillRule, .color = GetColor(), .backColor = GetBackColor()};
}

}  // namespace crv
