// The lights of a scene: each answers, for a surface point, the unit direction towards it and an
// intensity. A directional light shines from one direction everywhere; a point light from its
// position; an attenuated light fades linearly to nothing at its range; a spot light lights only
// the cone about its axis.
#pragma once

#include <cstdint>

#include "scene3d/graph/base_appearance.h"
#include "scene3d/math/vector3f.h"
#include "scene3d/records/object3d.h"

namespace crv {

inline constexpr uint32_t kDirectionalLightTypeId = 0x1012;
inline constexpr uint32_t kPointLightTypeId = 0x1026;
inline constexpr uint32_t kAttenuatedLightTypeId = 0x1010;
inline constexpr uint32_t kSpotLightTypeId = 0x1042;
// Both simple lights write this sub-record type for their colour.
inline constexpr uint32_t kLightColourRecordType = 0x1012;

class CLight3D : public CObject3D {
 public:
  // The direction towards the light (directional) or its position (the others).
  void SetVector(double x, double y, double z);
  const Vector3F& GetVector() const { return vector; }
  void SetColourBytes(uint32_t bytes);
  uint32_t GetColourBytes() const;
  const Vector3F& GetColour() const { return colour; }

  // The derived fields.
  virtual void Update();
  // The direction towards the light from `point` into `direction`, and the intensity there
  // (the attenuated and spot lights' `LightAtPoint`).
  virtual double LightAt(const Vector3F& point, const Vector3F& normal,
                         Vector3F& direction) const = 0;

  Vector3F vector{1, 1, 1};
  ColourBytes3D colourBytes{255, 255, 255, 0};
  Vector3F colour;
  Vector3F working;

 protected:
  CLight3D() = default;
  CLight3D(const Vector3F& lightVector, uint32_t bytes);
  CLight3D(const CLight3D& source);
  CLight3D& operator=(const CLight3D&) = delete;

  [[nodiscard]] bool ReadLightBody(CObjectStream3D& stream);
  [[nodiscard]] bool WriteLightBody(CObjectStream3D& stream) const;
};

class CDirectionalLight3D final : public CLight3D {
 public:
  CDirectionalLight3D() { Update(); }
  CDirectionalLight3D(const Vector3F& lightVector, uint32_t bytes) : CLight3D(lightVector, bytes) {
    Update();
  }
  CDirectionalLight3D(const CDirectionalLight3D& source) : CLight3D(source) { Update(); }

  RefPtr<CRefObject> Clone() const override;
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t TypeId() const override { return kDirectionalLightTypeId; }
  // A zero direction stays as it is.
  void Update() override;
  double LightAt(const Vector3F& point, const Vector3F& normal, Vector3F& direction) const override;
};

class CPointLight3D : public CLight3D {
 public:
  CPointLight3D() { CPointLight3D::Update(); }
  CPointLight3D(const Vector3F& position, uint32_t bytes) : CLight3D(position, bytes) {
    CPointLight3D::Update();
  }
  CPointLight3D(const CPointLight3D& source) : CLight3D(source) { CPointLight3D::Update(); }

  RefPtr<CRefObject> Clone() const override;
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t TypeId() const override { return kPointLightTypeId; }
  void Update() override;
  double LightAt(const Vector3F& point, const Vector3F& normal, Vector3F& direction) const override;
};

class CAttenuatedLight3D : public CPointLight3D {
 public:
  CAttenuatedLight3D() { SetRange(100); }
  CAttenuatedLight3D(const Vector3F& position, uint32_t bytes, double range)
      : CPointLight3D(position, bytes) {
    SetRange(range);
  }
  CAttenuatedLight3D(const CAttenuatedLight3D& source)
      : CPointLight3D(source), reciprocalRange(source.reciprocalRange) {}

  RefPtr<CRefObject> Clone() const override;
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t TypeId() const override { return kAttenuatedLightTypeId; }
  void SetRange(double range);
  // 1 at the light, 0 at its range and negative beyond.
  double LightAt(const Vector3F& point, const Vector3F& normal, Vector3F& direction) const override;

  double reciprocalRange = 0.01;
};

class CSpotLight3D final : public CAttenuatedLight3D {
 public:
  CSpotLight3D() { SetConeAngle(kQuarterTurn / 2); }
  CSpotLight3D(const CSpotLight3D& source)
      : CAttenuatedLight3D(source), spotVector(source.spotVector), cosCone(source.cosCone) {}

  RefPtr<CRefObject> Clone() const override;
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t TypeId() const override { return kSpotLightTypeId; }
  // The angle in radians, taken modulo a full turn.
  void SetConeAngle(double angle);
  // The attenuated intensity inside the cone, scaled by how far the point lies within it: full
  // on the axis, falling linearly with the cosine of the angle off the axis to nothing at the
  // cone's edge, and nothing outside. The direction is the attenuated light's, towards it.
  double LightAt(const Vector3F& point, const Vector3F& normal, Vector3F& direction) const override;
  // The unit direction in which the light shines: `spotVector`, or towards the origin from the
  // light's position when `spotVector` is zero. Zero when both are.
  Vector3F Axis() const;

  static constexpr double kQuarterTurn = 1.5707963267948966;

  // The direction in which the light shines; zero aims it at the origin.
  Vector3F spotVector;
  // The cosine of the angle between the axis and the cone's edge.
  double cosCone = 0;
};

}  // namespace crv
