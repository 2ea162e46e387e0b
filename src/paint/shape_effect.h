// An effect drawn with a shape, such as a transformed copy behind it, as the render pipeline
// sees it. The pipeline renders the effect on a copy of the list with the no-effect object in
// the slot, so that the effect's own drawing is not decorated again.
#pragma once

#include <cstdint>
#include <memory>

#include "base/byte_stream.h"
#include "geometry/elements/element_list.h"

namespace crv {

class CRenderContext;

// The first word of every effect record.
enum EffectKind : uint16_t {
  FX_OLD_NONE = 1,  // record form only: read as a no-effect object
  FX_TRANSFORMED_COPY = 2,
  FX_NONE = 4,
};

class CShapeEffect {
 public:
  explicit CShapeEffect(uint16_t kind) : kind(kind) {}
  CShapeEffect(const CShapeEffect&) = default;
  CShapeEffect& operator=(const CShapeEffect&) = default;
  virtual ~CShapeEffect() = default;

  // The list is in object coordinates, a copy the effect may change. The base draws nothing.
  [[nodiscard]] virtual bool Render(CRenderContext& context, CElementList& list) const;
  virtual std::unique_ptr<CShapeEffect> Clone() const = 0;
  virtual bool IsEqual(const CShapeEffect& other) const;
  virtual uint32_t StreamSize() const;
  [[nodiscard]] virtual bool Read(ByteStream& stream);
  [[nodiscard]] virtual bool Write(ByteStream& stream) const;

  uint16_t kind;
};

}  // namespace crv
