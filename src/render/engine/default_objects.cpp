/*
 * Builds the engine's default pens, fills and empty attributes and returns them in one structure
 * that owns them, together with a function for making further pens.
 */
#include "render/engine/default_objects.h"

#include "render/attributes/arrowhead.h"
#include "render/attributes/effects.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"

namespace crv {

OwnedDefaults MakeDefaultAttributeObjects() {
  OwnedDefaults d;
  d.noLine = std::make_unique<CNullLineStyle>();
  d.noLineEnd = std::make_unique<CNoLineEnd>();
  d.noFill = std::make_unique<CNoFill>();
  d.noEffect = std::make_unique<CNoEffect>();
  d.blackPen = std::make_unique<CDashedLineStyle>(kBlackColor);
  d.whitePen = std::make_unique<CDashedLineStyle>(kWhiteColor);
  d.blackFill = std::make_unique<CSolidFill>(kBlackColor);
  // Differs from blackFill only in its fill rule, which the other fills leave to the constructor's
  // default.
  d.blackWindingFill = std::make_unique<CSolidFill>(kBlackColor, kFillRuleWinding);
  d.darkGreyFill = std::make_unique<CSolidFill>(kDarkGreyColor);
  d.greyFill = std::make_unique<CSolidFill>(kGreyColor);
  d.lightGreyFill = std::make_unique<CSolidFill>(kLightGreyColor);
  d.whiteFill = std::make_unique<CSolidFill>(kWhiteColor);
  // The lambda captures nothing, which is what lets it convert to the plain function pointer in
  // `makePen`; the caller owns each pen.
  d.makePen = [](const ColorRecord& color, int16_t dash) -> std::unique_ptr<CLineStyle> {
    return std::make_unique<CDashedLineStyle>(color, dash);
  };
  return d;
}

}  // namespace crv
