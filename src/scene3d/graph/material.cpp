/*
 * Shades a surface point by adding up what the scene's lights give it and tinting the sums with
 * the material's colours. Shade works from the derived values (diffuse, specular, specularFactor)
 * that Update computes from the stored bytes and roughness, so Update must follow any direct
 * change to those. The constructors and Read call it themselves.
 */
#include "scene3d/graph/material.h"

#include <algorithm>

#include "scene3d/graph/lights.h"

namespace crv {

namespace {

// Negative components are raised to zero, so the material's colours cannot take light away.
Vector3F ClampedTriple(const ColourBytes3D& bytes) {
  return {std::max(ByteColour3D(bytes[0]), 0.0f), std::max(ByteColour3D(bytes[1]), 0.0f),
          std::max(ByteColour3D(bytes[2]), 0.0f)};
}

// sum += colour x factor, per component.
void AddScaled(Vector3F& sum, const Vector3F& colour, double factor) {
  MakeVector3F(sum.x + colour.x * factor, sum.y + colour.y * factor, sum.z + colour.z * factor,
               sum);
}

// sum += a x b, per component.
void AddProduct(Vector3F& sum, const Vector3F& a, const Vector3F& b) {
  MakeVector3F(sum.x + double{a.x} * b.x, sum.y + double{a.y} * b.y, sum.z + double{a.z} * b.z,
               sum);
}

}  // namespace

CMaterial3D::CMaterial3D() {
  // Only the first three bytes are set; the fourth keeps the value that the base gave it.
  color1 = {64, 64, 64, color1[3]};
  Update();
}

CMaterial3D::CMaterial3D(const CMaterial3D& source)
    : CBaseAppearance3D(source),
      diffuseBytes(source.diffuseBytes),
      specularBytes(source.specularBytes),
      roughness(source.roughness) {
  Update();
}

RefPtr<CRefObject> CMaterial3D::Clone() const { return MakeRef<CMaterial3D>(*this); }

bool CMaterial3D::Read(CObjectStream3D& stream) {
  if (!ReadBaseBody(stream)) return false;
  // Everything is read into locals first, so a failure in this sub-record leaves the material's
  // own fields unchanged. The base body has been read by then.
  ColourBytes3D diffuseRead, specularRead;
  double roughnessRead = 0;
  uint32_t type = 0;
  if (!stream.SkipHeader() || !stream.stream().Read(diffuseRead.data(), diffuseRead.size()) ||
      !stream.stream().Read(specularRead.data(), specularRead.size()) ||
      !stream.stream().ReadFields(roughnessRead) || !stream.EndRead(type))
    return false;
  diffuseBytes = diffuseRead;
  specularBytes = specularRead;
  roughness = roughnessRead;
  Update();
  return true;
}

bool CMaterial3D::Write(CObjectStream3D& stream) const {
  return WriteBaseBody(stream) && stream.BeginWrite(kMaterialTypeId, kMaterialBodySize) &&
         stream.stream().Write(diffuseBytes.data(), diffuseBytes.size()) &&
         stream.stream().Write(specularBytes.data(), specularBytes.size()) &&
         stream.stream().WriteFields(roughness) && stream.EndWrite(kMaterialTypeId);
}

void CMaterial3D::Update() {
  CBaseAppearance3D::Update();
  diffuse = ClampedTriple(diffuseBytes);
  specular = ClampedTriple(specularBytes);
  hasSpecular = specularBytes[0] || specularBytes[1] || specularBytes[2];
  // The square of the roughness shapes the highlight in Shade; the default of 0.5 gives 0.25.
  specularFactor = roughness * roughness;
}

bool CMaterial3D::Shade(const Vector3F& point, const Vector3F& normal, const Vector3F& eye,
                        LightList3D lights, Vector3F& colour, Vector3F& secondColour) const {
  Vector3F view = SubtractVector3F(eye, point);
  NormalizeVector3F(view);
  Vector3F n = normal;
  NormalizeVector3F(n);
  Vector3F diffuseSum, specularSum;
  for (const RefPtr<CObject3D>& member : lights) {
    const auto* light = dynamic_cast<const CLight3D*>(member.get());
    // Members of the list that are not lights are passed over.
    if (!light) continue;
    Vector3F toLight;
    // The intensity scales what a light adds, so that attenuated and spot lights fade; the
    // directional and point lights answer 1.
    const double value = light->LightAt(point, n, toLight);
    // This drops the negative intensity that an attenuated light gives beyond its range, and the
    // negated form also drops a value that is not a number.
    if (!(value > kMinLightValue)) continue;
    const double d = DotVector3F(n, toLight);
    // A light behind the surface has a negative d and adds no diffuse part.
    if (d > 0.0) AddScaled(diffuseSum, light->colour, value * d);
    // The reflection of the light about the normal, also for a light behind the surface.
    Vector3F reflected;
    MakeVector3F(2 * d * n.x - toLight.x, 2 * d * n.y - toLight.y, 2 * d * n.z - toLight.z,
                 reflected);
    const double s = DotVector3F(view, reflected);
    if (s > 0.0) {
      const double k = specularFactor;
      // The fraction is 1 when the eye looks straight along the reflection and falls off faster
      // for a smaller k. With k at 0.25, s of 1 gives 0.25 / 0.25 = 1, and s of 0.5 gives 0.125 /
      // 0.8125, about 0.15.
      AddScaled(specularSum, light->colour, s * k / ((k - 1) * s * s + 1) * value);
    }
  }
  colour = AmbientColour();
  // The material's colours are applied once to the finished sums, since they are the same for
  // every light.
  AddProduct(colour, diffuseSum, diffuse);
  AddProduct(colour, specularSum, specular);
  secondColour = ThirdColour();
  return true;
}

}  // namespace crv
