/*
 * Checks that a 3D line style and a set of 3D segments come back unchanged from the stream, and
 * when line sets agree to render. Objects are written to bytes, read into another object and
 * compared. Rendering is tried with and without a camera, a geometry and an appearance, since the
 * answer depends on the pass's mode as well as on what the node holds.
 */
#include "scene3d/solids/line_set.h"

#include <gtest/gtest.h>

#include "paint/default_attributes.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/line_style3d.h"
#include "scene3d/render/render_pass.h"
#include "support/render/pixel_device.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

TEST(LineStyle3D, CarriesItsHeldStyleThroughTheStream) {
  CLineStyle3D bare;
  const Bytes empty = Written3D([&](auto& stream) { EXPECT_TRUE(bare.Write(stream)); });
  EXPECT_EQ(empty, FromHex("0a100000 00000000 00000000"));
  CLineStyle3D read;
  ASSERT_TRUE(Read3D(empty, [&](auto& stream) { EXPECT_TRUE(read.Read(stream)); }));
  EXPECT_FALSE(read.lineStyle);

  const ScopedRealDefaults defaults;
  CLineStyle3D held;
  held.lineStyle = Defaults().blackPen->Clone();
  const Bytes written = Written3D([&](auto& stream) { EXPECT_TRUE(held.Write(stream)); });
  // Reads into the object that took the empty record before, so a read has to replace what was
  // held.
  ASSERT_TRUE(Read3D(written, [&](auto& stream) { EXPECT_TRUE(read.Read(stream)); }));
  ASSERT_TRUE(read.lineStyle);
  EXPECT_TRUE(read.IsEqual(held));
  EXPECT_FALSE(read.IsEqual(bare));
  // A plain style is not equal to the 3D style that holds a copy of it.
  EXPECT_FALSE(read.IsEqual(*Defaults().blackPen));
  EXPECT_EQ(Written3D([&](auto& stream) { EXPECT_TRUE(read.Write(stream)); }), written);
  // The engine's copy is a 3D line style too.
  const auto copy = static_cast<const CLineStyle&>(held).Clone();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsEqual(held));

  // Tries each proper prefix, from no bytes to one byte short; a cut record must fail to read.
  for (size_t size = 0; size < written.size(); ++size) {
    const Bytes cut(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(size));
    CLineStyle3D partial;
    Read3D(cut, [&](auto& stream) { EXPECT_FALSE(partial.Read(stream)) << size; });
  }
}

TEST(LineSet3D, SegmentsKeepTheirBoundsAndTravelThroughTheStream) {
  CLineSet3D set;
  ASSERT_TRUE(set.AddSegment({1, 2, 3}, {-1, 5, 0}));
  // The flat segment lies at z = 0.
  ASSERT_TRUE(set.AddSegment2D(10, -4, 0, 0));
  ASSERT_TRUE(set.AddSegment({0, 0, -7}, {0, 0, 0}));
  Box3D box;
  // The result counts end points, two for each of the three segments.
  EXPECT_EQ(set.GetBounds(box), 6);
  EXPECT_EQ(box.minimum, (Vector3F{-1, -4, -7}));
  EXPECT_EQ(box.maximum, (Vector3F{10, 5, 3}));
  const Bytes written = Written3D([&](auto& stream) { EXPECT_TRUE(set.Write(stream)); });
  CLineSet3D read;
  ASSERT_TRUE(Read3D(written, [&](auto& stream) { EXPECT_TRUE(read.Read(stream)); }));
  Box3D readBox;
  EXPECT_EQ(read.GetBounds(readBox), 6);
  EXPECT_EQ(readBox, box);

  RenderPass3D pass;
  SizeEstimate3D estimate;
  pass.statistics = &estimate;
  pass.renderMode = kRenderModeEstimate;
  EXPECT_TRUE(set.Render(pass));
  // Six points of three 4-byte floats make 72 bytes. Estimating needs no camera.
  EXPECT_EQ(estimate.bytes, 72);
  EXPECT_EQ(estimate.vertices, 6);
  EXPECT_EQ(estimate.secondFlag, 1);
  // Every other mode draws, and needs a camera to.
  pass.renderMode = 0;
  EXPECT_FALSE(set.Render(pass));
  auto camera = MakeRef<CCamera3D>();
  pass.camera = camera.get();
  pass.sx = pass.sy = 100;
  EXPECT_TRUE(set.Render(pass));
}

TEST(LineSetShape3D, DrawsNothingShadedWithoutAnAppearance) {
  auto shape = MakeRef<CLineSetShape3D>();
  RenderPass3D pass;
  // Cleared first, so that the flag seen below can come only from Render.
  shape->ClearChanged();
  EXPECT_FALSE(shape->Render(pass));
  // Rendering marks the node changed, with or without a geometry.
  EXPECT_TRUE(shape->changed());
  auto set = MakeRef<CLineSet3D>();
  ASSERT_TRUE(set->AddSegment({0, 0, 0}, {1, 1, 1}));
  shape->SetGeometry(set);
  EXPECT_TRUE(shape->SetDetail(-5));
  // A negative detail is accepted and stored as 0.
  EXPECT_EQ(shape->detail(), 0);
  auto camera = MakeRef<CCamera3D>();
  pass.camera = camera.get();
  InitRenderState(*shape, pass.state);
  // The node has a geometry and a camera by now, so the missing appearance is what makes these
  // modes refuse; mode 1 draws without one.
  for (const int16_t mode : {3, 4, 5}) {
    pass.renderMode = mode;
    EXPECT_FALSE(shape->Render(pass)) << mode;
  }
  pass.renderMode = 1;
  EXPECT_TRUE(shape->Render(pass));
  // Pairs with InitRenderState above.
  FreeRenderState(pass.state);
}

}  // namespace
}  // namespace crv
