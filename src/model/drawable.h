// What sheets, layers and drawing objects have in common: a property bag (property 2 = visible),
// the five attribute slots that the objects below inherit, and the attribute flags that say which
// of them an owner keeps for itself or imposes on what it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "model/attribute_block.h"
#include "model/property_bag.h"
#include "render/context/render_context.h"

namespace crv {

class CFill;
class CLineEnd;
class CLineStyle;
class CRenderContext;
class CRiffStream;
class CShapeEffect;

// The attribute objects that drawing selects, made from the stored records when first drawn.
// A record of a class that no reader knows makes none, and the slot then counts as unset.
struct RealizedAttributes {
  RealizedAttributes();
  ~RealizedAttributes();
  void Reset();
  std::unique_ptr<CLineStyle> lineStyle;
  std::unique_ptr<CLineEnd> lineEnds;
  std::unique_ptr<CFill> fill;
  std::unique_ptr<CShapeEffect> effect;
};

// The attribute bits, in the high word of the attribute flags: the low byte keeps the owner's
// own attribute when its parent imposes one; the high byte imposes it on the children.
enum AttributeBit : uint16_t {
  kAttributeLineStyle = 0x01 | 0x02,
  kAttributeLineEnds = 0x04,
  kAttributeEffect = 0x08,
  kAttributeFill = 0x10 | 0x20,
  kAttributeFont = 0x40,
};
// The bits of the setters' flag word that each slot copies into the high word.
enum AttributeFlagMask : uint16_t {
  kFlagMaskLineStyle = 0x0303,
  kFlagMaskLineEnds = 0x0404,
  kFlagMaskFill = 0x3030,
  kFlagMaskEffect = 0x0808,
  kFlagMaskFont = 0x4040,
};

// Bits of the draw flags.
enum DrawFlag : uint16_t {
  kDrawHidden = 0x4000,
  kDrawReversed = 0x8000,
  kDrawSkipMarkedLayers = 0x0800,
};

class CDrawable {
 public:
  CDrawable();
  // The objects made from the records are not copied: a copy makes its own when drawn.
  CDrawable(const CDrawable& other);
  CDrawable& operator=(const CDrawable& other);
  virtual ~CDrawable();

  // Answers false when drawing should stop.
  virtual bool Draw(CRenderContext& context, uint16_t simplify, uint16_t drawFlags);

  const AttributeSet& attributes() const { return attributes_; }
  const RealizedAttributes& realized() const;
  // Each setter stores a copy (nothing for none) and takes the slot's bits of `flags`.
  virtual void SetLineStyle(const AttributeRecord* style, uint16_t flags);
  virtual void SetLineEnds(const AttributeRecord* ends, uint16_t flags);
  virtual void SetFill(const AttributeRecord* fill, uint16_t flags);
  virtual void SetEffect(const AttributeRecord* effect, uint16_t flags);
  virtual void SetFontRecord(const FontRecord* font, uint16_t flags);
  // The whole set as read from a block.
  void SetAttributes(AttributeSet attributes);
  // The set, for a block to be read into: what was realized from it is forgotten.
  AttributeSet& EditAttributes();

  CPropertyBag& properties() { return properties_; }
  const CPropertyBag& properties() const { return properties_; }
  bool IsVisible() const { return properties_.flags() & CPropertyBag::kFlagVisible; }
  uint32_t attributeFlags() const { return attributeFlags_; }
  void setAttributeFlags(uint32_t flags) { attributeFlags_ = flags; }

 protected:
  // Notified after an attribute changed, so that cached bounds can go.
  virtual void AttributesChanged() {}

 private:
  void TakeFlags(uint16_t mask, uint16_t flags);

  // Forgets the objects made from the records; the next drawing makes them again.
  void ForgetRealized() const;

  CPropertyBag properties_;
  uint32_t attributeFlags_ = 0;
  mutable bool realizedMade_ = false;
  AttributeSet attributes_;
  mutable RealizedAttributes realized_;
};

// What a drawing saves of the context's attributes while a drawable's own are installed, and the
// copies made for this drawing (a line style or fill adapted to the parent's, or simplified).
struct SavedAttributes {
  SavedAttributes();
  ~SavedAttributes();
  // Declared first, so that they outlive the override that borrows them.
  std::unique_ptr<CLineStyle> lineStyle;
  std::unique_ptr<CFill> fill;
  std::optional<ScopedAttributes> attributes;
  std::optional<FontRecord> font;
};

// The attributes that a drawing installs: its own, or none where it sets none.
struct OwnAttributes {
  const CLineStyle* lineStyle = nullptr;
  const CLineEnd* lineEnds = nullptr;
  const CFill* fill = nullptr;
  const CShapeEffect* effect = nullptr;
  const FontRecord* font = nullptr;
};

// Installs `own` in the context, saving the context's attributes in `saved`. An attribute that
// the drawable does not set, or that its parent imposes (the bits of the draw flags that the
// attribute flags do not keep), stays as the context has it, or is adapted to it: line mode 1
// takes the context's line colour, 2 a plain pen; fill mode 0x10 the context's fill colours,
// 0x20 a solid fill. The simplify mask turns fills of the types it names into solid fills.
// Answers the state the drawable hands its children; `inherit` gets the inherited bits.
uint32_t ApplyObjectAttributes(CRenderContext& context, uint16_t simplify, uint16_t drawFlags,
                               uint32_t attributeFlags, uint16_t& inherit, SavedAttributes& saved,
                               const OwnAttributes& own);
// Puts back what ApplyObjectAttributes saved.
void RestoreObjectAttributes(CRenderContext& context, uint16_t inherit, SavedAttributes& saved);

// ApplyObjectAttributes with a drawable's attributes, for the length of a scope.
class [[nodiscard]] ObjectAttributeScope {
 public:
  ObjectAttributeScope(CRenderContext& context, const CDrawable& drawable, uint16_t simplify,
                       uint16_t drawFlags);
  ObjectAttributeScope(const ObjectAttributeScope&) = delete;
  ObjectAttributeScope& operator=(const ObjectAttributeScope&) = delete;
  ~ObjectAttributeScope();

  // What the drawable hands its children: simplify mask high, draw flags low.
  uint32_t state() const { return state_; }
  uint16_t childSimplify() const { return static_cast<uint16_t>(state_ >> 16); }
  uint16_t childFlags() const { return static_cast<uint16_t>(state_); }

 private:
  CRenderContext& context_;
  uint16_t inherit_ = 0;
  uint32_t state_ = 0;
  SavedAttributes saved_;
};

constexpr ItemTag kTagDrawableBlock = 0x80000042;
constexpr ItemTag kTagDrawableBlockEnd = 0x80000043;
constexpr ItemTag kTagObjectProperties = 0x80000044;
constexpr ItemTag kTagObjectPropertiesEnd = 0x80000045;

// The group 0x80000044 ... 0x80000045 around a drawable's bag; read after its opening tag.
[[nodiscard]] bool ReadObjectPropertyBlock(CRiffStream& stream, CDrawable& drawable);
[[nodiscard]] bool WriteObjectPropertyBlock(CRiffStream& stream, const CDrawable& drawable);
// The block of sheets and layers: the bag, the attribute flags and the attributes. Read after
// its opening tag.
[[nodiscard]] bool ReadDrawableBlock(CRiffStream& stream, CDrawable& drawable);
[[nodiscard]] bool WriteDrawableBlock(CRiffStream& stream, const CDrawable& drawable);

}  // namespace crv
