// The interior attribute of a shape as the render pipeline and the devices see it. The concrete
// fills (solid, none, hatch, bitmap, gradient, and the drawing model's patterns) derive from it;
// the context offers a fill to the device first and calls `Render` only for what the device
// cannot paint.
#pragma once

#include <cstdint>
#include <memory>

#include "base/byte_stream.h"
#include "color/color_record.h"
#include "geometry/elements/element_list.h"
#include "paint/attribute_description.h"

namespace crv {

class CRenderContext;
class CLineStyle;

// The first word of every fill record.
enum FillType : uint16_t {
  FT_PATTERN = 0,   // pattern fills of the drawing model
  FT_OLD_NONE = 1,  // record form only: read as a no-fill object
  FT_SOLID = 2,
  FT_HATCH = 3,
  FT_BITMAP = 4,
  FT_GRADIENT = 5,
  FT_NONE = 6,
};
inline constexpr uint16_t kFillRuleAlternate = 1;
inline constexpr uint16_t kFillRuleWinding = 2;

class CFill {
 public:
  explicit CFill(uint16_t type, uint16_t fillRule = kFillRuleAlternate)
      : type(type), fillRule(fillRule) {}
  CFill(const CFill&) = default;
  CFill& operator=(const CFill&) = default;
  virtual ~CFill() = default;

  // Paints the list, in device pixels, through the context. The base draws nothing.
  [[nodiscard]] virtual bool Render(CRenderContext& context, CElementList& list) const;
  // Null when memory runs out.
  virtual std::unique_ptr<CFill> Clone() const = 0;
  // The base compares type and fill rule.
  virtual bool IsEqual(const CFill& other) const;
  // A sample of the fill in `rect` (device pixels) outlined with `pen`; the context's slots are
  // as they were afterwards, except where a fill documents otherwise.
  virtual void DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const = 0;
  // The base gives the engine's white and refuses to change.
  virtual const ColorRecord& GetColor() const;
  virtual const ColorRecord& GetBackColor() const;
  virtual bool SetColor(const ColorRecord& color);
  virtual bool SetBackColor(const ColorRecord& color);
  // Every byte `Write` writes, type word included.
  virtual uint32_t StreamSize() const;
  // After the reader has taken the type word; the base reads the fill rule.
  [[nodiscard]] virtual bool Read(ByteStream& stream);
  // The whole record, type word first; the base writes type and fill rule.
  [[nodiscard]] virtual bool Write(ByteStream& stream) const;
  // What a device needs to paint the fill natively.
  virtual FillDescription Describe() const;

  uint16_t type;
  uint16_t fillRule;
};

}  // namespace crv
