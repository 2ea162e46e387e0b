/*
 * Checks how appearances turn a surface point, a normal, an eye position and a list of lights into
 * a colour, and how lights report direction and intensity at a point. The shading tests hand Shade
 * two output vectors and compare them with sums worked out by hand, which start from a base part
 * of 64/255. The storage tests write an object to plain bytes and read those into a default
 * object, so what they check must come from the stored body. The last test cuts stored bodies at
 * each possible length to show that a partial read is reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "render/attributes/plain_fills.h"
#include "scene3d/graph/appearance.h"
#include "scene3d/graph/base_appearance.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "support/render/pixel_device.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// Each component is compared on its own against an absolute tolerance. Callers that add several
// float terms to a sum above 1 pass 1e-5 instead of the default.
void ExpectTriple(const Vector3F& v, double x, double y, double z, double tolerance = 1e-6) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Writes the object to bytes and reads them into a fresh T, so T needs a default constructor.
// Failures are recorded with EXPECT, which does not stop the test, so the object comes back even
// after a failed read. A null size means the caller does not want the body length.
template <class T>
RefPtr<T> RoundTrip(const T& object, size_t* size = nullptr) {
  const Bytes body = Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(object.Write(stream)); });
  if (size) *size = body.size();
  auto read = MakeRef<T>();
  EXPECT_TRUE(Read3D(body, [&](CObjectStream3D& stream) { EXPECT_TRUE(read->Read(stream)); }));
  return read;
}

TEST(BaseAppearance, ShadesWithItsOwnColours) {
  const CBaseAppearance3D appearance;
  Vector3F colour, second;
  const std::vector<RefPtr<CObject3D>> lights = {MakeRef<CDirectionalLight3D>()};
  // The light in the list adds nothing here: the colour stays at 64/255 = 0.2509804.
  EXPECT_TRUE(appearance.Shade({}, {0, 0, 1}, {0, 0, 10}, lights, colour, second));
  ExpectTriple(colour, 0.2509804, 0.2509804, 0.2509804);
  ExpectTriple(second, 1, 1, 1);
  ExpectTriple(appearance.ThirdMinusSecond(), 1, 1, 1);
  ExpectTriple(appearance.ThirdComplement(), 0, 0, 0);
  EXPECT_EQ(appearance.HasSecondColour(), 0);
  EXPECT_EQ(appearance.ThirdColourNotWhite(), 0);
}

TEST(BaseAppearance, ThirdColourDerivesItsTermsAndKeepsPadBytes) {
  CBaseAppearance3D appearance;
  // Green is the one channel of color3 below 255, so its complement is 1 - 128/255 = 127/255 =
  // 0.4980392 and the other two are 0. The fourth bytes, 7 and 9, have no part in those terms but
  // must survive the stored form.
  appearance.color3 = {255, 128, 255, 7};
  appearance.color1 = {1, 2, 3, 9};
  appearance.materialValue = 0.25;
  // The byte fields were assigned directly, so Update has to run before the derived terms are
  // read.
  appearance.Update();
  EXPECT_EQ(appearance.ThirdColourNotWhite(), 1);
  ExpectTriple(appearance.ThirdComplement(), 0, 0.4980392, 0);

  size_t size = 0;
  const auto read = RoundTrip(appearance, &size);
  EXPECT_EQ(size, 24u);
  EXPECT_EQ(read->color3, appearance.color3);
  EXPECT_EQ(read->color1, appearance.color1);
  EXPECT_EQ(read->GetScalar(), 0.25);
  EXPECT_EQ(read->ThirdColourNotWhite(), 1);
  // No Update call follows the cloning, so the complement checked below shows that the clone
  // arrives with its derived terms in place.
  const auto clone = CloneAs(*read);
  EXPECT_EQ(clone->color3, appearance.color3);
  EXPECT_EQ(clone->materialValue, 0.25);
  ExpectTriple(clone->ThirdComplement(), 0, 0.4980392, 0);
}

TEST(Material, DefaultsDeriveFromTheirBytes) {
  const CMaterial3D material;
  const auto read = RoundTrip(material);
  // The cast adds const to the second pointer. Without it the braced list would mix two pointer
  // types and the loop would not compile.
  for (const CMaterial3D* m : {&material, static_cast<const CMaterial3D*>(read.get())}) {
    ExpectTriple(m->diffuse, 200 / 255.0, 200 / 255.0, 200 / 255.0);
    ExpectTriple(m->specular, 1, 1, 1);
    EXPECT_EQ(m->hasSpecular, 1);
    EXPECT_EQ(m->specularFactor, 0.25);
  }
}

TEST(Material, LightAlongTheNormalAddsDiffuseAndSpecular) {
  const CMaterial3D material;
  const std::vector<RefPtr<CObject3D>> lights = {
      MakeRef<CDirectionalLight3D>(Vector3F{0, 0, 5}, 0x00FFFFFF)};
  Vector3F colour, second;
  // The normal has length 2 and the light vector length 5, yet the result is that of unit vectors,
  // so neither length may scale the colour.
  EXPECT_TRUE(material.Shade({}, {0, 0, 2}, {0, 0, 100}, lights, colour, second));
  // Base, diffuse and specular parts are added without a clamp: 0.251 + 0.784 + 1 = 2.035, well
  // above 1.
  const double expected = 64 / 255.0 + 200 / 255.0 + 1;
  ExpectTriple(colour, expected, expected, expected, 1e-5);
  ExpectTriple(second, 1, 1, 1);
}

TEST(Material, LightSixtyDegreesOffTheNormalHalvesTheDiffuse) {
  CMaterial3D material;
  // The cosine of 60 degrees is 0.5, so red gives 64 + 0.5 * 200 = 164, green 64 + 50 = 114 and
  // blue 64 + 25 = 89. Zero specular bytes keep the highlight out of these sums.
  material.diffuseBytes = {200, 100, 50, 0};
  material.specularBytes = {0, 0, 0, 0};
  material.Update();
  const double angle = std::numbers::pi / 3;
  const std::vector<RefPtr<CObject3D>> lights = {MakeRef<CDirectionalLight3D>(
      Vector3F{static_cast<float>(std::sin(angle)), 0, static_cast<float>(std::cos(angle))},
      0x00FFFFFF)};
  Vector3F colour, second;
  EXPECT_TRUE(material.Shade({}, {0, 0, 1}, {0, 0, 100}, lights, colour, second));
  EXPECT_NEAR(colour.x * 255, 164, 1);
  EXPECT_NEAR(colour.y * 255, 114, 1);
  EXPECT_NEAR(colour.z * 255, 89, 1);
}

TEST(Material, LightsOutOfReachAndOtherMembersAddNothing) {
  const CMaterial3D material;
  auto faded = MakeRef<CAttenuatedLight3D>();
  faded->SetVector(0, 0, 100);  // exactly at its range from the origin
  // The first light has faded to 1 - 100/100 = 0 at this distance. The second entry is an object
  // that is not a light, and Shade must pass over it and still succeed.
  const std::vector<RefPtr<CObject3D>> lights = {faded, MakeRef<CBaseAppearance3D>()};
  Vector3F colour, second;
  EXPECT_TRUE(material.Shade({}, {0, 0, 1}, {0, 0, 100}, lights, colour, second));
  ExpectTriple(colour, 64 / 255.0, 64 / 255.0, 64 / 255.0);
}

TEST(Material, AttenuatedLightsFadeWhatTheyAdd) {
  const CMaterial3D material;
  // At distance 50 with a range of 100 the intensity is 1 - 50/100 = 0.5.
  const auto half = MakeRef<CAttenuatedLight3D>(Vector3F{0, 0, 50}, 0x00FFFFFF, 100);
  const std::vector<RefPtr<CObject3D>> lights = {half};
  Vector3F colour, second;
  EXPECT_TRUE(material.Shade({}, {0, 0, 1}, {0, 0, 100}, lights, colour, second));
  // Along the normal with the eye on it: d = s = spec = 1, each halved.
  const double expected = 64 / 255.0 + 0.5 * 200 / 255.0 + 0.5;
  ExpectTriple(colour, expected, expected, expected, 1e-5);
}

TEST(EmptyAppearance, LeavesTheColoursAndDrawsWithTheContext) {
  const CEmptyAppearance3D empty;
  // Distinct nonzero values make any write by Shade visible, where zeros could hide a reset.
  Vector3F colour{0.1f, 0.2f, 0.3f}, second{0.4f, 0.5f, 0.6f};
  EXPECT_TRUE(empty.Shade({}, {}, {}, {}, colour, second));
  EXPECT_EQ(colour, (Vector3F{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(second, (Vector3F{0.4f, 0.5f, 0.6f}));
  EXPECT_TRUE(DrawsWithContextAttributes(&empty));
  const CMaterial3D material;
  EXPECT_FALSE(DrawsWithContextAttributes(&material));
  // A null appearance is accepted and answers false; it is not treated like an empty one.
  EXPECT_FALSE(DrawsWithContextAttributes(nullptr));
}

TEST(Appearance, SelectSolidFillTruncatesTheColour) {
  const ScopedRealDefaults defaults;
  PixelContext pixels(10, 10);
  const CBaseAppearance3D appearance;
  EXPECT_TRUE(appearance.SelectSolidFill({1.0f, 0.5f, 0.999f}, pixels.context));
  const auto* fill = dynamic_cast<const CSolidFill*>(pixels.context.fill.get());
  ASSERT_TRUE(fill);
  // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, and 0.999 gives
  // 254.7 and so 254.
  EXPECT_EQ(fill->color, RgbRecord(255, 127, 254));
  EXPECT_EQ(pixels.context.lineStyle.get()->kind, LS_NONE);
}

TEST(Lights, AttenuationFallsLinearlyAndIsNotClamped) {
  CAttenuatedLight3D light;
  // The default light sits at (1, 1, 1) with a range of 100, so a point at 1 - distance on x lies
  // exactly that far away. Past the range the intensity goes below zero: 1 - 150/100 = -0.5. Code
  // that uses LightAt must expect negative values.
  const struct {
    float distance;
    double intensity;
  } cases[] = {{50, 0.5}, {100, 0}, {150, -0.5}};
  for (const auto& [distance, intensity] : cases) {
    Vector3F direction;
    EXPECT_NEAR(light.LightAt({1 - distance, 1, 1}, {}, direction), intensity, 1e-6) << distance;
    ExpectTriple(direction, 1, 0, 0);
  }
  light.SetRange(0.5);
  EXPECT_EQ(light.reciprocalRange, 2);
}

// A spot 100 over the origin shining down, its cone 60 degrees wide and its range 1000.
TEST(Lights, SpotLightsItsConeFadingToTheEdge) {
  CSpotLight3D spot;
  spot.SetVector(0, 0, 100);
  spot.SetRange(1000);
  spot.SetConeAngle(std::numbers::pi / 3);
  const double root2 = std::sqrt(2.0);
  // Intensity is the linear attenuation times a cone factor (cos - 0.5) / (1 - 0.5), where cos
  // belongs to the angle between the axis and the ray to the point. At (100, 0, 0) the distance is
  // 141.4, giving 0.8586, and cos is 0.7071, giving 0.4142, so about 0.3556. The 60 degrees run
  // from the axis to the edge: at x = 173.2 and a height of 100 the factor reaches 0. The axis of
  // length 2 gives the same 0.9 as an unset one, so its length does not count.
  const struct {
    Vector3F spotVector, point;
    double intensity;
  } cases[] = {
      {{0, 0, -2}, {0, 0, 0}, 0.9},  // on the axis: the attenuation alone
      {{}, {0, 0, 0}, 0.9},          // no direction of its own: aimed at the origin
      {{0, 0, -1}, {100, 0, 0}, (1 - 0.1 * root2) * (1 / root2 - 0.5) / 0.5},
      {{0, 0, -1}, {100 * std::sqrt(3.0f), 0, 0}, 0},  // on the edge
      {{0, 0, -1}, {300, 0, 0}, 0},                    // outside
      {{0, 0, -1}, {0, 0, 200}, 0},                    // behind
      {{1, 0, 0}, {0, 0, 0}, 0},                       // aimed away
  };
  for (const auto& [axis, point, intensity] : cases) {
    spot.spotVector = axis;
    Vector3F direction;
    EXPECT_NEAR(spot.LightAt(point, {0, 0, 1}, direction), intensity, 1e-5) << point.x;
    // The direction is a unit vector from the point towards the light, and it must be filled in
    // even for the rows whose intensity is 0.
    Vector3F towards = SubtractVector3F(spot.working, point);
    NormalizeVector3F(towards);
    ExpectTriple(direction, towards.x, towards.y, towards.z);
  }
}

TEST(Lights, StoredFormsKeepEveryField) {
  size_t size = 0;
  CPointLight3D point(Vector3F{1, 2, 3}, 0x00102030);
  const Bytes body = Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(point.Write(stream)); });
  // The point light writes the directional light's sub-record type.
  EXPECT_EQ(Bytes(body.begin() + 20, body.begin() + 32), FromHex("12100000 04000000 30201000"));

  CSpotLight3D spot;
  spot.spotVector = {4, 5, 6};
  // A full turn is added on purpose: the cosine is the same as for 60 degrees, 0.5.
  spot.SetConeAngle(2 * std::numbers::pi + std::numbers::pi / 3);
  EXPECT_NEAR(spot.cosCone, 0.5, 1e-12);
  spot.SetRange(40);
  const auto read = RoundTrip(spot, &size);
  EXPECT_EQ(size, 32u + 16 + 20 + 8);
  EXPECT_EQ(read->spotVector, spot.spotVector);
  EXPECT_EQ(read->cosCone, spot.cosCone);
  EXPECT_EQ(read->reciprocalRange, spot.reciprocalRange);
  const auto clone = CloneAs(spot);
  EXPECT_EQ(clone->spotVector, spot.spotVector);
  EXPECT_EQ(clone->cosCone, spot.cosCone);

  // The vector (0, 3, 4) has length 5 and comes back as (0, 0.6, 0.8). The low colour byte is the
  // x component, so 0x00FF8000 reads as 0, 128/255 and 1.
  const auto directional = RoundTrip(CDirectionalLight3D(Vector3F{0, 3, 4}, 0x00FF8000));
  ExpectTriple(directional->working, 0, 0.6, 0.8);
  ExpectTriple(directional->GetColour(), 0, 128 / 255.0, 1);
  EXPECT_EQ(directional->GetColourBytes(), 0x00FF8000u);
}

// Every truncation of each class's body fails its read, and the whole body reads.
TEST(Records3D, EveryTruncatedBodyFailsCleanly) {
  CSpotLight3D spot;
  spot.spotVector = {1, 2, 3};
  const std::vector<RefPtr<CObject3D>> objects = {MakeRef<CCamera3D>(),
                                                  MakeRef<CBaseAppearance3D>(),
                                                  MakeRef<CMaterial3D>(),
                                                  MakeRef<CDirectionalLight3D>(),
                                                  MakeRef<CPointLight3D>(),
                                                  MakeRef<CAttenuatedLight3D>(),
                                                  CloneAs(spot)};
  for (const RefPtr<CObject3D>& object : objects) {
    const Bytes body =
        Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(object->Write(stream)); });
    // The bound is inclusive so that the last pass reads the whole body, the one length that must
    // succeed.
    for (size_t length = 0; length <= body.size(); ++length) {
      // Cloning supplies an object of the right concrete class for each pass, so nothing read by
      // an earlier pass carries over.
      const auto fresh = object->Clone3D();
      bool read = false;
      const Bytes cut(body.begin(), body.begin() + static_cast<ptrdiff_t>(length));
      // Read3D itself must return true even when the object's Read fails, so the inner result is
      // kept in a separate variable.
      EXPECT_TRUE(Read3D(cut, [&](CObjectStream3D& stream) { read = fresh->Read(stream); }));
      EXPECT_EQ(read, length == body.size()) << object->TypeId() << " at " << length;
    }
  }
}

}  // namespace
}  // namespace crv
