/*
 * Turns stored attribute records into the objects that drawing selects, and installs them in a
 * render context while a drawable is drawn. Changing a record drops the objects made so far, and
 * realized() makes them again on request. ObjectAttributeScope passes them to
 * ApplyObjectAttributes, which decides slot by slot between the drawable's own attribute, the
 * context's and an adapted copy; RestoreObjectAttributes undoes this when the scope ends. The
 * context borrows plain pointers into the drawable and into SavedAttributes, so neither may change
 * or go away meanwhile. The block functions at the end store and load the same records and flags.
 */
#include "model/drawable.h"

#include "model/drawing_object.h"
#include "model/riff/item_fields.h"
#include "paint/default_attributes.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "render/attributes/readers.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr uint32_t kItemAttributeFlags = 64;

}  // namespace

RealizedAttributes::RealizedAttributes() = default;
RealizedAttributes::~RealizedAttributes() = default;

void RealizedAttributes::Reset() {
  lineStyle.reset();
  lineEnds.reset();
  fill.reset();
  effect.reset();
}

CDrawable::CDrawable() = default;
CDrawable::CDrawable(const CDrawable& other)
    : properties_(other.properties_),
      attributeFlags_(other.attributeFlags_),
      attributes_(other.attributes_) {}
// Unlike a new copy, the target may already hold objects made from its former records, and would
// go on drawing with them.
CDrawable& CDrawable::operator=(const CDrawable& other) {
  properties_ = other.properties_;
  attributeFlags_ = other.attributeFlags_;
  attributes_ = other.attributes_;
  ForgetRealized();
  return *this;
}
CDrawable::~CDrawable() = default;

bool CDrawable::Draw(CRenderContext&, uint16_t, uint16_t) { return true; }

void CDrawable::SetAttributes(AttributeSet attributes) {
  attributes_ = std::move(attributes);
  ForgetRealized();
}

// Forgetting happens once, before the caller writes. A realized() call before the last edit would
// keep objects made from half-edited records.
AttributeSet& CDrawable::EditAttributes() {
  ForgetRealized();
  return attributes_;
}

void CDrawable::ForgetRealized() const {
  realized_.Reset();
  realizedMade_ = false;
}

namespace {

// Leaves the slot null without a record, or when the record has a service, which RealizeRegistered
// handles. A reader that fails may have filled the slot already, so it is emptied and counts as
// unset.
template <class T, class Reader>
void Realize(const AttributeRecordSlot& record, std::unique_ptr<T>& slot, Reader read) {
  if (!record || record->service) return;
  ByteReader reader(record->data);
  if (!read(reader, slot)) slot.reset();
}

// A record of a registered class is made into its object by the class's factory.
template <class T>
void RealizeRegistered(const AttributeRecordSlot& record, std::unique_ptr<T>& slot,
                       std::unique_ptr<T> (*make)(const AttributeRecord&)) {
  if (record && record->service) slot = make(*record);
}

// A geometric pen whose inner fill is a registered class strokes with the fill that the class
// makes; without the class it keeps what its record gave.
void RealizeInnerFill(const AttributeRecordSlot& record, std::unique_ptr<CLineStyle>& style) {
  if (!record || record->innerFill.empty()) return;
  auto* geometric = dynamic_cast<CGeometricLineStyle*>(style.get());
  if (!geometric) return;
  if (auto fill = MakeInnerFill(*record)) geometric->fill = std::move(fill);
}

}  // namespace

const RealizedAttributes& CDrawable::realized() const {
  if (!realizedMade_) {
    // Stays set until ForgetRealized, even if a record made no object, so a failing record is not
    // tried again at every drawing.
    realizedMade_ = true;
    Realize(attributes_.lineStyle, realized_.lineStyle, ReadLineStyle);
    RealizeInnerFill(attributes_.lineStyle, realized_.lineStyle);
    Realize(attributes_.lineEnds, realized_.lineEnds, ReadLineEnd);
    RealizeRegistered(attributes_.lineEnds, realized_.lineEnds, &MakeRegisteredLineEnd);
    Realize(attributes_.fill, realized_.fill, ReadFill);
    RealizeRegistered(attributes_.fill, realized_.fill, &MakeRegisteredFill);
    Realize(attributes_.effect, realized_.effect, ReadEffect);
  }
  return realized_;
}

SavedAttributes::SavedAttributes() = default;
SavedAttributes::~SavedAttributes() = default;

namespace {

// Values of the two line bits (mask 0x03) and the two fill bits (mask 0x30) among the inherited
// bits. With both bits of a pair set, the context's attribute is taken whole and no adapting
// function is called.
enum : uint16_t {
  kLineModeOwn = 0x00,
  kLineModeContextColor = 0x01,
  kLineModePlain = 0x02,
  kFillModeContextColors = 0x10,
  kFillModeSolid = 0x20,
};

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

// The fill that a drawable with `own` draws with under fill mode `mode`, or null for its own
// fill as it is.
std::unique_ptr<CFill> AdaptedFill(const CFill& own, uint16_t mode, uint16_t simplify,
                                   const CFill* current) {
  // The mode is applied first, then the simplify mask to its result. With mode 0x10, simplify 0x02
  // and an own gradient, a clone takes the context's two colours and is then replaced by a solid
  // fill of the first. With mode 0x20 the gradient is solid already and the mask changes nothing.
  std::unique_ptr<CFill> adapted;
  if (mode == kFillModeContextColors && own.type != FT_NONE && current) {
    adapted = own.Clone();
    if (adapted) {
      adapted->SetColor(current->GetColor());
      adapted->SetBackColor(current->GetBackColor());
    }
  } else if (mode == kFillModeSolid && own.type != FT_NONE && own.type != FT_SOLID) {
    adapted = std::make_unique<CSolidFill>(own.GetColor(), own.fillRule);
  }
  const CFill& result = adapted ? *adapted : own;
  // The new fill is finished before the assignment destroys the clone that `result` may refer to.
  if (SimplifiesFill(simplify, result.type))
    adapted = std::make_unique<CSolidFill>(result.GetColor(), result.fillRule);
  return adapted;
}

// A geometric pen whose inner fill is of a type the simplify mask names strokes with a solid
// fill of its colour; null when it stays as it is.
std::unique_ptr<CLineStyle> SimplifiedInnerFill(const CLineStyle& own, uint16_t simplify) {
  const auto* geometric = dynamic_cast<const CGeometricLineStyle*>(&own);
  if (!geometric) return nullptr;
  const CFill* inner = geometric->fill ? geometric->fill.get() : Defaults().blackFill;
  if (!inner || !SimplifiesFill(simplify, inner->type)) return nullptr;
  auto copy = std::make_unique<CGeometricLineStyle>(*geometric);
  copy->fill = std::make_unique<CSolidFill>(inner->GetColor(), inner->fillRule);
  return copy;
}

// The line style that a drawable with `own` draws with under line mode `mode`, or null for
// its own style as it is.
std::unique_ptr<CLineStyle> AdaptedLineStyle(const CLineStyle& own, uint16_t mode,
                                             uint16_t fillMode, uint16_t simplify,
                                             const CLineStyle* current) {
  switch (mode) {
    case kLineModeContextColor: {
      if (own.kind == LS_NONE || !current) return nullptr;
      // Both colours: a pen of one colour keeps the first, set last.
      auto adapted = own.Clone();
      if (adapted) {
        adapted->SetBackColor(current->GetBackColor());
        adapted->SetColor(current->GetColor());
      }
      return adapted;
    }
    // A geometric pen is reduced to its colour and dash style; other kinds are cloned without
    // change.
    case kLineModePlain: {
      if (const auto* geometric = dynamic_cast<const CGeometricLineStyle*>(&own))
        return std::make_unique<CDashedLineStyle>(geometric->GetColor(),
                                                  static_cast<int16_t>(geometric->dashStyle));
      return own.Clone();
    }
    default:
      // A wide pen's own fill is simplified with the shape's, unless the fill is inherited.
      if (own.kind == LS_GEOMETRIC && fillMode == 0) return SimplifiedInnerFill(own, simplify);
      return nullptr;
  }
}

}  // namespace

uint32_t ApplyObjectAttributes(CRenderContext& context, uint16_t simplify, uint16_t drawFlags,
                               uint32_t attributeFlags, uint16_t& inherit, SavedAttributes& saved,
                               const OwnAttributes& own) {
  // Comes first because it fills `inherit`, from which both modes are cut. Draw flags 0x0011 with
  // attribute flags 0 give line mode 0x01 and fill mode 0x10. Attribute flags 0x00030000 keep the
  // line style: line mode becomes 0, while the fill is still adapted.
  const uint32_t state = ComputeAttributeState(simplify, drawFlags, attributeFlags, inherit);
  AttributeOverride with;
  const uint16_t lineMode = inherit & kAttributeLineStyle;
  const uint16_t fillMode = inherit & kAttributeFill;
  if (lineMode != kAttributeLineStyle && own.lineStyle) {
    // The override takes a plain pointer, so an adapted copy is kept in `saved`, which outlives
    // it.
    saved.lineStyle =
        AdaptedLineStyle(*own.lineStyle, lineMode, fillMode, simplify, context.lineStyle.get());
    with.lineStyle = saved.lineStyle ? saved.lineStyle.get() : own.lineStyle;
  }
  // Unset line ends and effects are not inherited: the object's absence replaces the context's.
  if (!(inherit & kAttributeLineEnds)) with.lineEnds = own.lineEnds;
  if (fillMode != kAttributeFill && own.fill) {
    saved.fill = AdaptedFill(*own.fill, fillMode, simplify, context.fill.get());
    with.fill = saved.fill ? saved.fill.get() : own.fill;
  }
  if (!(inherit & kAttributeEffect)) with.effect = own.effect;
  // Installed after both adaptations, which read the parent's line style and fill from the
  // context; any earlier, the drawable would be adapted to itself.
  saved.attributes.emplace(context, with);
  // The font is a value in the context, outside the override, so it is saved separately when
  // replaced.
  if (!(inherit & kAttributeFont) && own.font) {
    saved.font = context.font;
    context.font = *own.font;
  }
  return state;
}

// The override ends before the copies it borrows are freed. Emptying saved.font makes a second
// call leave the context's font alone.
void RestoreObjectAttributes(CRenderContext& context, uint16_t, SavedAttributes& saved) {
  if (saved.font) context.font = *saved.font;
  saved.font.reset();
  saved.attributes.reset();
  saved.lineStyle.reset();
  saved.fill.reset();
}

ObjectAttributeScope::ObjectAttributeScope(CRenderContext& context, const CDrawable& drawable,
                                           uint16_t simplify, uint16_t drawFlags)
    : context_(context) {
  // The pointers gathered here lead into the drawable: calling one of its attribute setters inside
  // the scope would destroy objects the context still uses.
  const RealizedAttributes& own = drawable.realized();
  const auto& font = drawable.attributes().font;
  state_ = ApplyObjectAttributes(context, simplify, drawFlags, drawable.attributeFlags(), inherit_,
                                 saved_,
                                 {.lineStyle = own.lineStyle.get(),
                                  .lineEnds = own.lineEnds.get(),
                                  .fill = own.fill.get(),
                                  .effect = own.effect.get(),
                                  .font = font ? &*font : nullptr});
}

ObjectAttributeScope::~ObjectAttributeScope() {
  RestoreObjectAttributes(context_, inherit_, saved_);
}

// Replaces the slot's bits in the high word and leaves the other slots and the low word alone. For
// SetFill with flags 0x2121, mask 0x3030 lets 0x2020 through: the low 0x20 refuses that bit from
// the parent, the high 0x20 imposes a solid fill on the children. The notification comes last,
// when record and flags are both new.
void CDrawable::TakeFlags(uint16_t mask, uint16_t flags) {
  ForgetRealized();
  const uint32_t high = uint32_t{mask} << 16;
  attributeFlags_ = (attributeFlags_ & ~high) | ((uint32_t{flags} << 16) & high);
  AttributesChanged();
}

// The copy is built before the slot is assigned, so `style` may point at the drawable's own
// record. The slot is stored before TakeFlags, because that notifies AttributesChanged.
void CDrawable::SetLineStyle(const AttributeRecord* style, uint16_t flags) {
  attributes_.lineStyle = style ? AttributeRecordSlot(*style) : std::nullopt;
  TakeFlags(kFlagMaskLineStyle, flags);
}

void CDrawable::SetLineEnds(const AttributeRecord* ends, uint16_t flags) {
  attributes_.lineEnds = ends ? AttributeRecordSlot(*ends) : std::nullopt;
  TakeFlags(kFlagMaskLineEnds, flags);
}

void CDrawable::SetFill(const AttributeRecord* fill, uint16_t flags) {
  attributes_.fill = fill ? AttributeRecordSlot(*fill) : std::nullopt;
  TakeFlags(kFlagMaskFill, flags);
}

void CDrawable::SetEffect(const AttributeRecord* effect, uint16_t flags) {
  attributes_.effect = effect ? AttributeRecordSlot(*effect) : std::nullopt;
  TakeFlags(kFlagMaskEffect, flags);
}

void CDrawable::SetFontRecord(const FontRecord* font, uint16_t flags) {
  attributes_.font = font ? FontRecordSlot(*font) : std::nullopt;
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
      // Read into a copy that starts from the present set, then handed over through SetAttributes,
      // so that objects made from the former records are dropped.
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
  // An empty set writes no group, and a reader that meets none leaves its drawable's attributes as
  // they are.
  if (drawable.attributes().any() && !WriteAttributeBlock(stream, drawable.attributes()))
    return false;
  return stream.WriteFields(kTagDrawableBlockEnd);
}

}  // namespace crv
