// The outline attribute of a shape as the render pipeline and the devices see it: no outline, a
// cosmetic pen of one pixel, or a geometric pen stroked by the wide-line stroker. The device
// draws the outline when it can; otherwise the pipeline calls `Stroke`.
#pragma once

#include <cstdint>
#include <memory>

#include "base/byte_stream.h"
#include "color/color_record.h"
#include "geometry/elements/element_list.h"
#include "paint/attribute_description.h"

namespace crv {

class CRenderContext;

// The first word of every line-style record.
enum LineStyleKind : uint16_t {
  LS_OLD_NONE = 1,       // record form only: read as a no-line style
  LS_PEN = 2,            // cosmetic pen
  LS_OLD_GEOMETRIC = 3,  // record form only: read as a geometric pen
  LS_GEOMETRIC = 4,
  LS_NONE = 5,
};

// Bits of a geometric pen's flags byte.
inline constexpr uint8_t kLineCapMask = 0x07;
inline constexpr uint8_t kLineJoinShift = 3;
inline constexpr uint8_t kLineJoinMask = 0x38;
inline constexpr uint8_t kLineWidthFollowsTransforms = 0x40;
inline constexpr uint8_t kLineStrokeBeforeFill = 0x80;

class CLineStyle {
 public:
  explicit CLineStyle(uint16_t kind) : kind(kind) {}
  CLineStyle(const CLineStyle&) = default;
  CLineStyle& operator=(const CLineStyle&) = default;
  virtual ~CLineStyle() = default;

  virtual std::unique_ptr<CLineStyle> Clone() const = 0;
  // The base compares kinds.
  virtual bool IsEqual(const CLineStyle& other) const;
  // Draws the outline of the list, in device pixels, through the context. The base draws
  // nothing.
  [[nodiscard]] virtual bool Stroke(CRenderContext& context, CElementList& list) const;
  // The base gives the engine's white and refuses to change.
  virtual const ColorRecord& GetColor() const;
  virtual const ColorRecord& GetBackColor() const;
  virtual bool SetColor(const ColorRecord& color);
  virtual bool SetBackColor(const ColorRecord& color);
  virtual uint32_t StreamSize() const;
  // After the reader has taken the kind word; the base reads nothing.
  [[nodiscard]] virtual bool Read(ByteStream& stream);
  // The whole record, kind word first; the base writes the kind word.
  [[nodiscard]] virtual bool Write(ByteStream& stream) const;
  virtual LineDescription Describe() const;
  // A copy of a geometric pen with the widths replaced (device pixels, for the pipeline's width
  // resolution); null for other kinds.
  virtual std::unique_ptr<CLineStyle> WithWidths(int32_t dx, int32_t dy) const;

  uint16_t kind;
};

}  // namespace crv
