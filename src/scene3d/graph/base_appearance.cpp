/*
 * Derives floats, differences and flags from three byte colours. Constructing, copying and a
 * successful read all end in the update step; code that changes a byte colour directly must call
 * it too, or the accessors go on answering the old values. Shading just hands out the derived
 * first and third colours.
 */
#include "scene3d/graph/base_appearance.h"

namespace crv {

namespace {

// The stored factor of byte-to-float conversion, 1/255.
constexpr double kByteScale = 0.00392156862745098;

Vector3F BytesToTriple(const ColourBytes3D& bytes) {
  return {ByteColour3D(bytes[0]), ByteColour3D(bytes[1]), ByteColour3D(bytes[2])};
}

// With `equal` false, asks whether some component differs from `value`: (0, 0, 1) against 0 gives
// true. The pad byte is not looked at.
bool AnyColourByte(const ColourBytes3D& bytes, uint8_t value, bool equal) {
  for (int i = 0; i < 3; ++i) {
    if ((bytes[i] == value) == equal) return true;
  }
  return false;
}

}  // namespace

float ByteColour3D(uint8_t byte) { return static_cast<float>(byte * kByteScale); }

CBaseAppearance3D::CBaseAppearance3D() { Update(); }

CBaseAppearance3D::CBaseAppearance3D(const CBaseAppearance3D& source)
    : CAppearance3D(source),
      hasColor2(source.hasColor2),
      color3NotWhite(source.color3NotWhite),
      materialValue(source.materialValue),
      color1(source.color1),
      color2(source.color2),
      color3(source.color3) {
  CBaseAppearance3D::Update();
}

RefPtr<CRefObject> CBaseAppearance3D::Clone() const { return MakeRef<CBaseAppearance3D>(*this); }

bool CBaseAppearance3D::ReadBaseBody(CObjectStream3D& stream) {
  ColourBytes3D first, third;
  double value = 0;
  uint32_t type = 0;
  if (!stream.SkipHeader() || !stream.stream().Read(first.data(), first.size()) ||
      !stream.stream().Read(third.data(), third.size()) || !stream.stream().ReadFields(value) ||
      !stream.EndRead(type))
    return false;
  // Members are set only once the whole body has been read, so a failed read leaves the object as
  // it was. The second colour is not in the body and keeps its value.
  color1 = first;
  color3 = third;
  materialValue = value;
  // The qualified call skips overrides, so a class built on this one has to refresh its own
  // derived fields.
  CBaseAppearance3D::Update();
  return true;
}

bool CBaseAppearance3D::WriteBaseBody(CObjectStream3D& stream) const {
  return stream.BeginWrite(kBaseAppearanceTypeId, kBaseAppearanceBodySize) &&
         stream.stream().Write(color1.data(), color1.size()) &&
         stream.stream().Write(color3.data(), color3.size()) &&
         stream.stream().WriteFields(materialValue) && stream.EndWrite(kBaseAppearanceTypeId);
}

bool CBaseAppearance3D::Read(CObjectStream3D& stream) { return ReadBaseBody(stream); }

bool CBaseAppearance3D::Write(CObjectStream3D& stream) const { return WriteBaseBody(stream); }

bool CBaseAppearance3D::Shade(const Vector3F&, const Vector3F&, const Vector3F&, LightList3D,
                              Vector3F& colour, Vector3F& secondColour) const {
  colour = color1F;
  secondColour = color3F;
  return true;
}

void CBaseAppearance3D::Update() {
  color1F = BytesToTriple(color1);
  color2F = BytesToTriple(color2);
  color3F = BytesToTriple(color3);
  MakeVector3F(1.0 - color3F.x, 1.0 - color3F.y, 1.0 - color3F.z, color3Complement);
  hasColor2 = AnyColourByte(color2, 0, false);
  color3NotWhite = AnyColourByte(color3, 255, false);
  // Works out as third minus second: with 0.75 and 0.25, the complement is 0.25 and the result 1 -
  // (0.25 + 0.25) = 0.5. The complement must be set first.
  MakeVector3F(1.0 - (double{color2F.x} + color3Complement.x),
               1.0 - (double{color2F.y} + color3Complement.y),
               1.0 - (double{color2F.z} + color3Complement.z), color3Minus2);
}

}  // namespace crv
