// How a node's faces are coloured. An appearance shades a point of a surface from its normal,
// the eye and the scene's lights, and answers the colours and terms that the render modes ask
// for; the empty appearance has no colour of its own, so that its faces draw with the rendering
// context's current line style and fill.
#pragma once

#include <cstdint>
#include <span>

#include "render/context/render_context.h"
#include "scene3d/math/vector3f.h"
#include "scene3d/records/object3d.h"

namespace crv {

inline constexpr uint32_t kEmptyAppearanceTypeId = 0x1050;

// The scene's list members; those that are lights shade.
using LightList3D = std::span<const RefPtr<CObject3D>>;

// The library-wide colour triples that the default accessors answer.
inline constexpr Vector3F kWhiteTriple3D{1, 1, 1};
inline constexpr Vector3F kBlackTriple3D{0, 0, 0};

// The byte of a colour component (0.0 to 1.0): times 255, truncated toward zero.
uint8_t ColourByte3D(float component);
// The RGB colour record of a triple.
ColorRecord ColourRecord3D(const Vector3F& colour);

class CAppearance3D : public CObject3D {
 public:
  // Shades the surface point `point` with `normal` seen from `eye` into `colour` and
  // `secondColour`; false when it cannot.
  virtual bool Shade(const Vector3F& point, const Vector3F& normal, const Vector3F& eye,
                     LightList3D lights, Vector3F& colour, Vector3F& secondColour) const = 0;

  // No appearance of the library answers other than 0 here.
  virtual int16_t ReservedFlag() const { return 0; }
  virtual int16_t HasSecondColour() const { return 0; }
  virtual int16_t ThirdColourNotWhite() const { return 0; }
  virtual const Vector3F& ThirdMinusSecond() const { return kWhiteTriple3D; }
  virtual const Vector3F& AmbientColour() const { return kBlackTriple3D; }
  virtual const Vector3F& DiffuseColour() const { return kBlackTriple3D; }
  virtual const Vector3F& SpecularColour() const { return kBlackTriple3D; }
  virtual const Vector3F& SecondColour() const { return kBlackTriple3D; }
  virtual const Vector3F& ThirdColour() const { return kBlackTriple3D; }
  virtual const Vector3F& ThirdComplement() const { return kBlackTriple3D; }
  virtual double GetScalar() const { return 1.0; }
  // Added to the bounds of a node that carries the appearance; zero in every class here.
  virtual Vector3F GetOffset() const { return {}; }

  // The stock null line style and a solid fill of the colour (owned by the context); true when
  // both are selected.
  bool SelectSolidFill(const Vector3F& colour, CRenderContext& context) const;
};

// Has no colour and stores nothing.
class CEmptyAppearance3D final : public CAppearance3D {
 public:
  CEmptyAppearance3D() = default;
  CEmptyAppearance3D(const CEmptyAppearance3D&) = default;

  RefPtr<CRefObject> Clone() const override;
  [[nodiscard]] bool Read(CObjectStream3D&) override { return true; }
  [[nodiscard]] bool Write(CObjectStream3D&) const override { return true; }
  uint32_t TypeId() const override { return kEmptyAppearanceTypeId; }

  // Leaves both colours as they are.
  bool Shade(const Vector3F&, const Vector3F&, const Vector3F&, LightList3D, Vector3F&,
             Vector3F&) const override {
    return true;
  }
};

// Whether faces of this appearance draw in the context's own attributes.
bool DrawsWithContextAttributes(const CObject3D* appearance);

}  // namespace crv
