/*
 * Stores lights, reads and writes them, and works out the direction and strength of their light at
 * a point. The set values (vector, colour bytes, range, cone) are kept apart from the derived
 * colour and working vector, which Update refreshes and LightAt relies on, so a direct change to
 * the vector or the bytes must be followed by Update. The kinds build on each other: the
 * attenuated light reads and writes through the point light, and the spot light scales the
 * attenuated light's intensity.
 */
#include "scene3d/graph/lights.h"

#include <cmath>
#include <numbers>

#include "base/byte_order.h"
#include "scene3d/math/vector_records.h"

namespace crv {

namespace {

constexpr uint32_t kLightColourBytes = 4;
constexpr uint32_t kAttenuationBytes = 8;

}  // namespace

CLight3D::CLight3D(const Vector3F& lightVector, uint32_t bytes) : vector(lightVector) {
  StoreLittle(colourBytes.data(), bytes);
}

// The derived colour and working vector are not copied. The constructors of the concrete lights
// call Update for them, because a virtual call made here would not reach the derived class.
CLight3D::CLight3D(const CLight3D& source)
    : CObject3D(source), vector(source.vector), colourBytes(source.colourBytes) {}

void CLight3D::SetVector(double x, double y, double z) {
  MakeVector3F(x, y, z, vector);
  Update();
}

void CLight3D::SetColourBytes(uint32_t bytes) {
  StoreLittle(colourBytes.data(), bytes);
  Update();
}

uint32_t CLight3D::GetColourBytes() const { return LoadLittle<uint32_t>(colourBytes.data()); }

void CLight3D::Update() {
  colour = {ByteColour3D(colourBytes[0]), ByteColour3D(colourBytes[1]),
            ByteColour3D(colourBytes[2])};
}

bool CLight3D::ReadLightBody(CObjectStream3D& stream) {
  ColourBytes3D bytes;
  uint32_t type = 0;
  if (!ReadVector3F(stream, vector) || !stream.SkipHeader() ||
      !stream.stream().Read(bytes.data(), bytes.size()) || !stream.EndRead(type))
    return false;
  colourBytes = bytes;
  // Update is virtual, so this one call also refreshes the working vector of the concrete light
  // being read.
  Update();
  return true;
}

bool CLight3D::WriteLightBody(CObjectStream3D& stream) const {
  // The point light writes the directional light's sub-record type too.
  return WriteVector3F(stream, vector) &&
         stream.BeginWrite(kLightColourRecordType, kLightColourBytes) &&
         stream.stream().Write(colourBytes.data(), colourBytes.size()) &&
         stream.EndWrite(kLightColourRecordType);
}

RefPtr<CRefObject> CDirectionalLight3D::Clone() const {
  return MakeRef<CDirectionalLight3D>(*this);
}

bool CDirectionalLight3D::Read(CObjectStream3D& stream) { return ReadLightBody(stream); }

bool CDirectionalLight3D::Write(CObjectStream3D& stream) const { return WriteLightBody(stream); }

void CDirectionalLight3D::Update() {
  CLight3D::Update();
  // The plain copy is what remains for a zero vector, which must not reach the division. A vector
  // of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
  working = vector;
  const double length = std::sqrt(DotVector3F(vector, vector));
  if (length > 0.0) MakeVector3F(vector.x / length, vector.y / length, vector.z / length, working);
}

// The point and the normal play no part, and the direction is already of unit length from Update.
double CDirectionalLight3D::LightAt(const Vector3F&, const Vector3F&, Vector3F& direction) const {
  direction = working;
  return 1.0;
}

RefPtr<CRefObject> CPointLight3D::Clone() const { return MakeRef<CPointLight3D>(*this); }

bool CPointLight3D::Read(CObjectStream3D& stream) { return ReadLightBody(stream); }

bool CPointLight3D::Write(CObjectStream3D& stream) const { return WriteLightBody(stream); }

void CPointLight3D::Update() {
  CLight3D::Update();
  working = vector;
}

double CPointLight3D::LightAt(const Vector3F& point, const Vector3F&, Vector3F& direction) const {
  // A light at the point itself gives a zero vector, whose normalised form is not used.
  direction = SubtractVector3F(working, point);
  NormalizeVector3F(direction);
  return 1.0;
}

RefPtr<CRefObject> CAttenuatedLight3D::Clone() const { return MakeRef<CAttenuatedLight3D>(*this); }

bool CAttenuatedLight3D::Read(CObjectStream3D& stream) {
  double reciprocal = 0;
  if (!CPointLight3D::Read(stream) || !stream.SkipHeader() ||
      !stream.stream().ReadFields(reciprocal))
    return false;
  reciprocalRange = reciprocal;
  return true;
}

// The reciprocal is what the stream carries, so a range of 200 is written as 0.005.
bool CAttenuatedLight3D::Write(CObjectStream3D& stream) const {
  return CPointLight3D::Write(stream) &&
         stream.BeginWrite(kAttenuatedLightTypeId, kAttenuationBytes) &&
         stream.stream().WriteFields(reciprocalRange) && stream.EndWrite(kAttenuatedLightTypeId);
}

void CAttenuatedLight3D::SetRange(double range) {
  reciprocalRange = 1 / range;
  Update();
}

double CAttenuatedLight3D::LightAt(const Vector3F& point, const Vector3F&,
                                   Vector3F& direction) const {
  // A light at the point itself leaves a zero direction, which lights nothing.
  direction = SubtractVector3F(working, point);
  const double length = NormalizeVector3F(direction);
  // With a range of 100 the reciprocal is 0.01, so a point 25 away gets 0.75 and one 150 away gets
  // -0.5. The negative value is passed on as it is, and callers must treat it as no light.
  return 1.0 - reciprocalRange * length;
}

RefPtr<CRefObject> CSpotLight3D::Clone() const { return MakeRef<CSpotLight3D>(*this); }

bool CSpotLight3D::Read(CObjectStream3D& stream) {
  // The axis and the cosine are read into locals, so a failure here leaves the old cone in place.
  Vector3F spot;
  double cosine = 0;
  if (!CAttenuatedLight3D::Read(stream) || !ReadVector3F(stream, spot) ||
      !stream.stream().ReadFields(cosine))
    return false;
  spotVector = spot;
  cosCone = cosine;
  Update();
  return true;
}

bool CSpotLight3D::Write(CObjectStream3D& stream) const {
  return CAttenuatedLight3D::Write(stream) && WriteVector3F(stream, spotVector) &&
         stream.stream().WriteFields(cosCone);
}

void CSpotLight3D::SetConeAngle(double angle) {
  // An angle and its negative have the same cosine and so give the same cone. The default of an
  // eighth of a turn gives about 0.707.
  cosCone = std::cos(std::fmod(angle, 2 * std::numbers::pi));
  Update();
}

Vector3F CSpotLight3D::Axis() const {
  Vector3F axis = spotVector;
  // The working vector is the light's position, so its negative points from the light to the
  // origin.
  if (axis == Vector3F{}) axis = {-working.x, -working.y, -working.z};
  NormalizeVector3F(axis);
  return axis;
}

double CSpotLight3D::LightAt(const Vector3F& point, const Vector3F& normal,
                             Vector3F& direction) const {
  const double intensity = CAttenuatedLight3D::LightAt(point, normal, direction);
  // The cosine of the angle between the axis and the ray from the light to the point.
  const double c = -DotVector3F(direction, Axis());
  // The negated test also turns away a cosine that is not a number. The second test keeps the
  // divisor below above zero, since rounding can lift c slightly over 1.
  if (!(c > cosCone) || cosCone >= 1.0) return 0.0;
  // For a cone cosine of 0.5, a point with c at 0.75 gets half the attenuated intensity, and one
  // on the axis gets it in full.
  return intensity * ((c - cosCone) / (1.0 - cosCone));
}

}  // namespace crv
