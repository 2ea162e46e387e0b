// The lit material: the base appearance's colours plus a diffuse and a specular colour and a
// roughness, shading each point from the scene's lights.
#pragma once

#include "scene3d/graph/base_appearance.h"

namespace crv {

inline constexpr uint32_t kMaterialTypeId = 0x1040;
inline constexpr uint32_t kMaterialBodySize = 16;
// A light whose intensity at a point is not above this adds nothing there.
inline constexpr double kMinLightValue = 0.0001;

class CMaterial3D final : public CBaseAppearance3D {
 public:
  CMaterial3D();
  CMaterial3D(const CMaterial3D& source);

  RefPtr<CRefObject> Clone() const override;
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t TypeId() const override { return kMaterialTypeId; }

  // Ambient, then the diffuse and specular sums of the lights; not clamped.
  bool Shade(const Vector3F& point, const Vector3F& normal, const Vector3F& eye, LightList3D lights,
             Vector3F& colour, Vector3F& secondColour) const override;
  const Vector3F& DiffuseColour() const override { return diffuse; }
  const Vector3F& SpecularColour() const override { return specular; }
  void Update() override;

  Vector3F diffuse;
  Vector3F specular;
  int16_t hasSpecular = 0;
  double specularFactor = 0;
  ColourBytes3D diffuseBytes{200, 200, 200, 0};
  ColourBytes3D specularBytes{255, 255, 255, 0};
  double roughness = 0.5;
};

}  // namespace crv
