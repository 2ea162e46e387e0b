/*
 * Turns float colour triples into byte colour records for the rendering context, and recognises
 * the appearance that has no colour to select.
 */
#include "scene3d/graph/appearance.h"

#include "base/arithmetic.h"
#include "color/color_record.h"
#include "paint/default_attributes.h"
#include "render/attributes/plain_fills.h"

namespace crv {

uint8_t ColourByte3D(float component) { return Saturate<uint8_t>(double{component} * 255.0); }

ColorRecord ColourRecord3D(const Vector3F& colour) {
  return RgbRecord(ColourByte3D(colour.x), ColourByte3D(colour.y), ColourByte3D(colour.z));
}

bool CAppearance3D::SelectSolidFill(const Vector3F& colour, CRenderContext& context) const {
  const CSolidFill fill(ColourRecord3D(colour), kFillRuleAlternate);
  // Both results are stored before they are combined, so the fill is still selected when the line
  // style fails.
  const bool line = context.SetLineStyle(false, Defaults().noLine);
  const bool filled = context.SetFill(true, &fill);
  return line && filled;
}

RefPtr<CRefObject> CEmptyAppearance3D::Clone() const { return MakeRef<CEmptyAppearance3D>(*this); }

// A null appearance answers false, as does one of another type.
bool DrawsWithContextAttributes(const CObject3D* appearance) {
  return appearance && appearance->TypeId() == kEmptyAppearanceTypeId;
}

}  // namespace crv
