#include "model/drawable.h"

#include "model/riff/item_fields.h"

namespace crv {
namespace {

constexpr uint32_t kItemAttributeFlags = 64;

}  // namespace

bool CDrawable::Draw(CRenderContext&, uint16_t, uint16_t) { return true; }

void CDrawable::TakeFlags(uint16_t mask, uint16_t flags) {
  const uint32_t high = uint32_t{mask} << 16;
  attributeFlags_ = (attributeFlags_ & ~high) | ((uint32_t{flags} << 16) & high);
  AttributesChanged();
}

void CDrawable::SetLineStyle(const AttributeRecord* style, uint16_t flags) {
  attributes_.lineStyle = style ? std::optional(*style) : std::nullopt;
  TakeFlags(kFlagMaskLineStyle, flags);
}

void CDrawable::SetLineEnds(const AttributeRecord* ends, uint16_t flags) {
  attributes_.lineEnds = ends ? std::optional(*ends) : std::nullopt;
  TakeFlags(kFlagMaskLineEnds, flags);
}

void CDrawable::SetFill(const AttributeRecord* fill, uint16_t flags) {
  attributes_.fill = fill ? std::optional(*fill) : std::nullopt;
  TakeFlags(kFlagMaskFill, flags);
}

void CDrawable::SetEffect(const AttributeRecord* effect, uint16_t flags) {
  attributes_.effect = effect ? std::optional(*effect) : std::nullopt;
  TakeFlags(kFlagMaskEffect, flags);
}

void CDrawable::SetFontRecord(const FontRecord* font, uint16_t flags) {
  attributes_.font = font ? std::optional(*font) : std::nullopt;
  TakeFlags(kFlagMaskFont, flags);
}

bool ReadObjectPropertyBlock(CRiffStream& stream, CDrawable& drawable) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagObjectPropertiesEnd) return true;
    if (*tag == kTagPropertyBag) {
      if (!ReadPropertyBag(stream, drawable.properties())) return false;
    } else {
      stream.SkipItem(*tag);
    }
  }
}

bool WriteObjectPropertyBlock(CRiffStream& stream, const CDrawable& drawable) {
  return stream.WriteFields(kTagObjectProperties) &&
         WritePropertyBag(stream, drawable.properties()) &&
         stream.WriteFields(kTagObjectPropertiesEnd);
}

bool ReadDrawableBlock(CRiffStream& stream, CDrawable& drawable) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    bool read = true;
    if (*tag == kTagDrawableBlockEnd) return true;
    if (*tag == kTagObjectProperties) {
      read = ReadObjectPropertyBlock(stream, drawable);
    } else if (*tag == kItemAttributeFlags) {
      uint32_t flags = drawable.attributeFlags();
      read = ReadItemFields(stream, flags);
      drawable.setAttributeFlags(flags);
    } else if (*tag == kTagAttributeBlock) {
      AttributeSet attributes = drawable.attributes();
      read = ReadAttributeBlock(stream, kAcceptAllAttributes, attributes);
      drawable.SetAttributes(std::move(attributes));
    } else {
      stream.SkipItem(*tag);
    }
    if (!read) return false;
  }
}

bool WriteDrawableBlock(CRiffStream& stream, const CDrawable& drawable) {
  if (!stream.WriteFields(kTagDrawableBlock) || !WriteObjectPropertyBlock(stream, drawable) ||
      !WriteItemFields(stream, kItemAttributeFlags, drawable.attributeFlags()))
    return false;
  if (drawable.attributes().any() && !WriteAttributeBlock(stream, drawable.attributes()))
    return false;
  return stream.WriteFields(kTagDrawableBlockEnd);
}

}  // namespace crv
