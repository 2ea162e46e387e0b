// The line style of a scene node's lines: a 3D object that is at the same time a line style of
// the engine, holding an ordinary line style so that the 3D stream can carry it. It does not
// stroke with the style it holds.
#pragma once

#include <cstdint>
#include <memory>

#include "paint/line_style.h"
#include "scene3d/records/object3d.h"

namespace crv {

inline constexpr uint32_t kLineStyle3DTypeId = 0x100A;

// The two sides each name a Clone of their own; each is answered here once.
class CLineStyle3DObjectSide : public CObject3D {
 public:
  RefPtr<CRefObject> Clone() const final { return CloneObject(); }

 protected:
  virtual RefPtr<CRefObject> CloneObject() const = 0;
};

class CLineStyle3DStyleSide : public CLineStyle {
 public:
  CLineStyle3DStyleSide() : CLineStyle(0) {}
  std::unique_ptr<CLineStyle> Clone() const final { return CloneStyle(); }

 protected:
  virtual std::unique_ptr<CLineStyle> CloneStyle() const = 0;
};

class CLineStyle3D final : public CLineStyle3DObjectSide, public CLineStyle3DStyleSide {
 public:
  CLineStyle3D() = default;
  // The kind and a copy of the held style; not the name.
  CLineStyle3D(const CLineStyle3D& source);
  CLineStyle3D& operator=(const CLineStyle3D&) = delete;

  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  // False when any part of the record could not be written.
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t TypeId() const override { return kLineStyle3DTypeId; }

  // True for the same object, and for a 3D line style of the same kind holding an equal style.
  bool IsEqual(const CLineStyle& other) const override;
  uint32_t StreamSize() const override;
  // Through a 3D stream around the drawing stream.
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;

  std::unique_ptr<CLineStyle> lineStyle;

 protected:
  RefPtr<CRefObject> CloneObject() const override { return MakeRef<CLineStyle3D>(*this); }
  std::unique_ptr<CLineStyle> CloneStyle() const override;
};

}  // namespace crv
