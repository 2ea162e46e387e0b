#include "model/drawable.h"

#include "model/drawing_object.h"
#include "model/riff/item_fields.h"
#include "render/attributes/plain_fills.h"
#include "render/attributes/readers.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr uint32_t kItemAttributeFlags = 64;

}  // namespace

RealizedAttributes::RealizedAttributes() = default;
RealizedAttributes::~RealizedAttributes() = default;

CDrawable::CDrawable() = default;
CDrawable::CDrawable(const CDrawable& other)
    : properties_(other.properties_),
      attributeFlags_(other.attributeFlags_),
      attributes_(other.attributes_) {}
CDrawable& CDrawable::operator=(const CDrawable& other) {
  properties_ = other.properties_;
  attributeFlags_ = other.attributeFlags_;
  attributes_ = other.attributes_;
  realized_.reset();
  return *this;
}
CDrawable::~CDrawable() = default;

bool CDrawable::Draw(CRenderContext&, uint16_t, uint16_t) { return true; }

void CDrawable::SetAttributes(AttributeSet attributes) {
  attributes_ = std::move(attributes);
  realized_.reset();
}

namespace {

template <class T, class Reader>
void Realize(const std::optional<AttributeRecord>& record, std::unique_ptr<T>& slot, Reader read) {
  if (!record || record->service) return;
  ByteReader reader(record->data);
  if (!read(reader, slot)) slot.reset();
}

// A record of a registered class is made into its object by the class's factory.
template <class T>
void RealizeRegistered(const std::optional<AttributeRecord>& record, std::unique_ptr<T>& slot,
                       std::unique_ptr<T> (*make)(const AttributeRecord&)) {
  if (record && record->service) slot = make(*record);
}

}  // namespace

const RealizedAttributes& CDrawable::realized() const {
  if (!realized_) {
    realized_ = std::make_unique<RealizedAttributes>();
    Realize(attributes_.lineStyle, realized_->lineStyle, ReadLineStyle);
    Realize(attributes_.lineEnds, realized_->lineEnds, ReadLineEnd);
    RealizeRegistered(attributes_.lineEnds, realized_->lineEnds, &MakeRegisteredLineEnd);
    Realize(attributes_.fill, realized_->fill, ReadFill);
    RealizeRegistered(attributes_.fill, realized_->fill, &MakeRegisteredFill);
    Realize(attributes_.effect, realized_->effect, ReadEffect);
  }
  return *realized_;
}

struct ObjectAttributeScope::Saved {
  // Copies made for this drawing; declared first, so that they outlive the override.
  std::unique_ptr<CLineStyle> lineStyle;
  std::unique_ptr<CFill> fill;
  std::optional<ScopedAttributes> attributes;
};

namespace {

// Simplify mask bits by the fill type they turn into a solid fill of the fill's colour.
bool SimplifiesFill(uint16_t simplify, uint16_t type) {
  switch (type) {
    case FT_BITMAP: return simplify & 0x01;
    case FT_GRADIENT: return simplify & 0x02;
    case FT_HATCH: return simplify & 0x04;
    case FT_PATTERN: return simplify & 0x08;
    default: return false;
  }
}

// The fill that a drawable with `own` draws with under fill mode `mode` (0x10 the context's
// colours, 0x20 solid), or null for its own fill as it is.
std::unique_ptr<CFill> AdaptedFill(const CFill& own, uint16_t mode, uint16_t simplify,
                                   const CFill* current) {
  std::unique_ptr<CFill> adapted;
  if (mode == 0x10 && own.type != FT_NONE && current) {
    adapted = own.Clone();
    if (adapted) {
      adapted->SetColor(current->GetColor());
      adapted->SetBackColor(current->GetBackColor());
    }
  } else if (mode == 0x20 && own.type != FT_NONE && own.type != FT_SOLID) {
    adapted = std::make_unique<CSolidFill>(own.GetColor(), own.fillRule);
  }
  const CFill& result = adapted ? *adapted : own;
  if (SimplifiesFill(simplify, result.type))
    adapted = std::make_unique<CSolidFill>(result.GetColor(), result.fillRule);
  return adapted;
}

// Line mode 1: the object's style in the colours of the context's, unless it draws no line.
std::unique_ptr<CLineStyle> AdaptedLineStyle(const CLineStyle& own, uint16_t mode,
                                             const CLineStyle* current) {
  constexpr uint16_t kNoLineKind = 5;
  if (mode != 0x01 || own.kind == kNoLineKind || !current) return nullptr;
  auto adapted = own.Clone();
  if (adapted) adapted->SetColor(current->GetColor());
  return adapted;
}

}  // namespace

ObjectAttributeScope::ObjectAttributeScope(CRenderContext& context, const CDrawable& drawable,
                                           uint16_t simplify, uint16_t drawFlags)
    : saved_(std::make_unique<Saved>()) {
  uint16_t inherit = 0;
  state_ = ComputeAttributeState(simplify, drawFlags, drawable.attributeFlags(), inherit);
  const RealizedAttributes& own = drawable.realized();
  AttributeOverride with;
  const uint16_t lineMode = inherit & kAttributeLineStyle;
  if (lineMode != kAttributeLineStyle && own.lineStyle) {
    saved_->lineStyle = AdaptedLineStyle(*own.lineStyle, lineMode, context.lineStyle.get());
    with.lineStyle = saved_->lineStyle ? saved_->lineStyle.get() : own.lineStyle.get();
  }
  // Unset line ends and effects are not inherited: the object's absence replaces the context's.
  if (!(inherit & kAttributeLineEnds)) with.lineEnds = own.lineEnds.get();
  const uint16_t fillMode = inherit & kAttributeFill;
  if (fillMode != kAttributeFill && own.fill) {
    saved_->fill = AdaptedFill(*own.fill, fillMode, simplify, context.fill.get());
    with.fill = saved_->fill ? saved_->fill.get() : own.fill.get();
  }
  if (!(inherit & kAttributeEffect)) with.effect = own.effect.get();
  saved_->attributes.emplace(context, with);
}

ObjectAttributeScope::~ObjectAttributeScope() = default;

void CDrawable::TakeFlags(uint16_t mask, uint16_t flags) {
  realized_.reset();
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
