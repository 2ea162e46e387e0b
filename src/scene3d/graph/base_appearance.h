// The simplest appearance a node can carry: three 8-bit RGB colours and one value, with their
// float forms and a few derived terms. It shades with its own colours and ignores the lights;
// the lit material builds on it.
#pragma once

#include <array>
#include <cstdint>

#include "scene3d/graph/appearance.h"

namespace crv {

inline constexpr uint32_t kBaseAppearanceTypeId = 0x101C;
inline constexpr uint32_t kBaseAppearanceBodySize = 16;

// Red, green, blue and a pad byte that is kept as read.
using ColourBytes3D = std::array<uint8_t, 4>;

// A component byte as a float from 0.0 to 1.0.
float ByteColour3D(uint8_t byte);

class CBaseAppearance3D : public CAppearance3D {
 public:
  CBaseAppearance3D();
  CBaseAppearance3D(const CBaseAppearance3D& source);
  CBaseAppearance3D& operator=(const CBaseAppearance3D&) = delete;

  RefPtr<CRefObject> Clone() const override;
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t TypeId() const override { return kBaseAppearanceTypeId; }

  // The first colour and the third, whatever the lights.
  bool Shade(const Vector3F& point, const Vector3F& normal, const Vector3F& eye, LightList3D lights,
             Vector3F& colour, Vector3F& secondColour) const override;

  int16_t HasSecondColour() const override { return hasColor2; }
  int16_t ThirdColourNotWhite() const override { return color3NotWhite; }
  const Vector3F& ThirdMinusSecond() const override { return color3Minus2; }
  const Vector3F& AmbientColour() const override { return color1F; }
  const Vector3F& SecondColour() const override { return color2F; }
  const Vector3F& ThirdColour() const override { return color3F; }
  const Vector3F& ThirdComplement() const override { return color3Complement; }
  double GetScalar() const override { return materialValue; }

  // Every float field and both flags from the byte colours.
  virtual void Update();

  Vector3F color1F;
  Vector3F color2F;
  Vector3F color3F;
  Vector3F color3Complement;
  int16_t hasColor2 = 0;
  int16_t color3NotWhite = 0;
  double materialValue = 1.0;
  Vector3F color3Minus2;
  ColourBytes3D color1{64, 64, 64, 0};
  // Never stored and never set by the library.
  ColourBytes3D color2{0, 0, 0, 0};
  ColourBytes3D color3{255, 255, 255, 0};

 protected:
  // The body of this class, for the classes built on it.
  [[nodiscard]] bool ReadBaseBody(CObjectStream3D& stream);
  [[nodiscard]] bool WriteBaseBody(CObjectStream3D& stream) const;
};

}  // namespace crv
