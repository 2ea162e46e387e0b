// The decoration of the two ends of an open outline (arrowheads), as the render pipeline sees
// it. The pipeline finds the ends of the list it renders and hands them to `Draw`.
#pragma once

#include <cstdint>
#include <memory>

#include "base/byte_stream.h"
#include "color/color_record.h"
#include "geometry/elements/element.h"

namespace crv {

class CRenderContext;
class CLineStyle;

// The first word of every line-end record. Kind 0 belongs to the drawing model's symbol ends.
enum LineEndKind : uint16_t {
  LE_SYMBOL = 0,
  LE_NONE = 1,
  LE_ARROWHEAD = 2,
};

// The ends of the first open element and the directions leaving the line at each.
using LineEndGeometry = ElementEnds;

class CLineEnd {
 public:
  explicit CLineEnd(uint16_t kind) : kind(kind) {}
  CLineEnd(const CLineEnd&) = default;
  CLineEnd& operator=(const CLineEnd&) = default;
  virtual ~CLineEnd() = default;

  virtual std::unique_ptr<CLineEnd> Clone() const = 0;
  // The base compares kinds.
  virtual bool IsEqual(const CLineEnd& other) const;
  // Draws at the ends with the line's style; the base draws nothing.
  [[nodiscard]] virtual bool Draw(CRenderContext& context, const LineEndGeometry& ends,
                                  const CLineStyle* lineStyle) const;
  virtual const ColorRecord& GetColor() const;
  virtual const ColorRecord& GetBackColor() const;
  virtual bool SetColor(const ColorRecord& color);
  virtual bool SetBackColor(const ColorRecord& color);
  virtual uint32_t StreamSize() const;
  [[nodiscard]] virtual bool Read(ByteStream& stream);
  [[nodiscard]] virtual bool Write(ByteStream& stream) const;

  uint16_t kind;
};

}  // namespace crv
