// Polygons handed to a render pass and drawn by the depth sort (render mode 3) and the scanline
// renderer (modes 4 and 5), judged against a ray caster of the test's own and against
// mathematics.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "scene3d/graph/base_appearance.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/render/depth_sort.h"
#include "scene3d/render/scanline.h"
#include "scene3d/render/vertex_stages.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

struct Quad {
  std::array<Vector3F, 4> corners;
  Vector3F normal;  // outward
};

// A convex solid of six quads in one colour.
struct Solid {
  std::vector<Quad> faces;
  ColourBytes3D colour;
};

Vector3F Add(const Vector3F& a, const Vector3F& b, double k = 1) {
  Vector3F out;
  MakeVector3F(a.x + b.x * k, a.y + b.y * k, a.z + b.z * k, out);
  return out;
}

// The parallelepiped of `corner` and three edges; normals point away from its centre.
Solid Parallelepiped(const Vector3F& corner, const Vector3F& u, const Vector3F& v,
                     const Vector3F& w, ColourBytes3D colour) {
  const auto at = [&](int i, int j, int k) { return Add(Add(Add(corner, u, i), v, j), w, k); };
  const Vector3F centre = at(1, 1, 1);
  const Vector3F middle = {centre.x / 2 + corner.x / 2, centre.y / 2 + corner.y / 2,
                           centre.z / 2 + corner.z / 2};
  Solid solid{.colour = colour};
  const std::array<std::array<int, 3>, 4> sides[6] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
      {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
      {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
      {{{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}},
      {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}},
      {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}}};
  for (const auto& side : sides) {
    Quad quad;
    for (int k = 0; k < 4; ++k) quad.corners[k] = at(side[k][0], side[k][1], side[k][2]);
    Vector3F n = CrossVector3F(SubtractVector3F(quad.corners[1], quad.corners[0]),
                               SubtractVector3F(quad.corners[3], quad.corners[0]));
    if (DotVector3F(n, SubtractVector3F(quad.corners[0], middle)) < 0) n = {-n.x, -n.y, -n.z};
    NormalizeVector3F(n);
    quad.normal = n;
    solid.faces.push_back(quad);
  }
  return solid;
}

Solid Box(const Vector3F& min, const Vector3F& max, ColourBytes3D colour) {
  return Parallelepiped(min, {max.x - min.x, 0, 0}, {0, max.y - min.y, 0}, {0, 0, max.z - min.z},
                        colour);
}

// Where the ray first enters the solid, if it does.
std::optional<double> Enter(const Solid& solid, const Vector3F& origin, const Vector3F& direction) {
  double enter = -1e300, leave = 1e300;
  for (const Quad& face : solid.faces) {
    const double denominator = DotVector3F(face.normal, direction);
    const double distance = DotVector3F(face.normal, SubtractVector3F(face.corners[0], origin));
    if (std::fabs(denominator) < 1e-12) {
      if (distance < 0) return std::nullopt;
      continue;
    }
    const double t = distance / denominator;
    if (denominator < 0)
      enter = std::max(enter, t);
    else
      leave = std::min(leave, t);
  }
  if (enter > leave || leave <= 0) return std::nullopt;
  return enter;
}

class ScenePipeline {
 public:
  static constexpr int kSize = 200;

  ScenePipeline(int16_t mode, const Vector3F& eye, double viewSize) : canvas(kSize, kSize) {
    camera.eye = eye;
    camera.viewSize = viewSize;
    camera.SetMode(mode);
    UpdateCameraDerived(camera);
    InitRenderState(*root, pass.state);
    pass.camera = &camera;
    pass.lights = &lights;
    pass.context = &canvas.context;
    pass.sx = kSize / 2;
    pass.sy = -kSize / 2;
    canvas.context.SetViewMatrix({.tx = kSize / 2, .ty = kSize / 2});
    canvas.context.GetDeviceClipRect(pass.deviceClip);
  }

  void FitDepth(const std::vector<Solid>& solids) {
    Box3D box;
    for (const Solid& solid : solids)
      for (const Quad& face : solid.faces)
        for (const Vector3F& p : face.corners) ExtendBox3D(box, box, p);
    camera.FitDepthToBox(box);
    UpdateCameraDerived(camera);
  }

  void AddSolid(const Solid& solid, RefPtr<CAppearance3D> appearance = nullptr) {
    if (!appearance) {
      auto colour = MakeRef<CBaseAppearance3D>();
      colour->color1 = solid.colour;
      colour->Update();
      appearance = colour;
    }
    root->SetAppearance(appearance);
    for (const Quad& face : solid.faces) {
      std::array<Vector3F, 4> points = face.corners;
      Vector3F normal = face.normal;
      EXPECT_TRUE(AddPolygon({.points = points, .normals = std::span(&normal, 1)}, pass));
    }
  }

  // Renders the solids in `mode`; true when the rendering answered true.
  bool Draw(int16_t mode, const std::vector<Solid>& solids) {
    FitDepth(solids);
    pass.renderMode = mode;
    if (mode == 3) {
      CDepthSortList3D list;
      pass.faceList = &list;
      for (const Solid& solid : solids) AddSolid(solid);
      const bool sorted = list.SortFaces(pass, true, true);
      faceCount = list.FaceCount();
      return sorted && list.OutputFaces(0, pass);
    }
    CScanlineRenderer3D renderer(kSize, kSize, 96, 96, 0, 0);
    pass.faceList = &renderer;
    for (const Solid& solid : solids) AddSolid(solid);
    return renderer.RenderImage(0, pass);
  }

  // The ray through the centre of pixel (x, y), in world coordinates.
  void Ray(int x, int y, Vector3F& origin, Vector3F& direction) const {
    const double px = x + 0.5 - kSize / 2, py = y + 0.5 - kSize / 2;
    double ex, ey;
    if (camera.mode == CAMERA_PERSPECTIVE) {
      ex = px / (camera.projScale * pass.sx);
      ey = py / (camera.projScale * pass.sy);
      origin = camera.eye;
      direction = Add(Add(Add({}, camera.viewV, ex), camera.viewW, ey), camera.viewU, -1);
    } else {
      ex = px * camera.projScale / pass.sx;
      ey = py * camera.projScale * camera.aspect / pass.sy;
      origin = Add(Add(camera.eye, camera.viewV, ex), camera.viewW, ey);
      direction = {-camera.viewU.x, -camera.viewU.y, -camera.viewU.z};
    }
  }

  // The solid the ray caster sees at each pixel, -1 for none.
  std::vector<int> Oracle(const std::vector<Solid>& solids) const {
    std::vector<int> seen(kSize * kSize, -1);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        Vector3F origin, direction;
        Ray(x, y, origin, direction);
        double nearest = 1e300;
        for (size_t k = 0; k < solids.size(); ++k) {
          const auto t = Enter(solids[k], origin, direction);
          if (t && *t < nearest) {
            nearest = *t;
            seen[y * kSize + x] = static_cast<int>(k);
          }
        }
      }
    }
    return seen;
  }

  // Pixels more than 2 pixels from any edge of the oracle's picture that show the wrong solid.
  int Mismatches(const std::vector<Solid>& solids, int& judged) const {
    const std::vector<int> seen = Oracle(solids);
    int wrong = 0;
    judged = 0;
    for (int y = 2; y < kSize - 3; ++y) {
      for (int x = 2; x < kSize - 3; ++x) {
        const int id = seen[y * kSize + x];
        bool interior = true;
        for (int dy = -2; dy <= 2 && interior; ++dy)
          for (int dx = -2; dx <= 2; ++dx) interior &= seen[(y + dy) * kSize + x + dx] == id;
        if (!interior) continue;
        ++judged;
        const uint32_t pixel = canvas.At(x, y);
        uint32_t expected = 0xFFFFFF;
        if (id >= 0) {
          const ColourBytes3D& c = solids[id].colour;
          expected = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        }
        for (int shift : {16, 8, 0}) {
          if (std::abs(int(pixel >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 2) {
            ++wrong;
            break;
          }
        }
      }
    }
    return wrong;
  }

  SceneCanvas canvas;
  CCamera3D camera;
  RefPtr<CShape3D> root = MakeRef<CShape3D>();
  std::vector<RefPtr<CObject3D>> lights;
  RenderPass3D pass;
  size_t faceCount = 0;
};

std::vector<Solid> PiercingBoxes() {
  return {Box({-60, -10, -10}, {60, 10, 10}, {200, 40, 40, 0}),
          Box({-10, -60, -14}, {10, 60, 6}, {40, 40, 200, 0})};
}

// Three bars, each passing over the next at one end and under it at the other.
std::vector<Solid> CyclicBars() {
  std::vector<Solid> bars;
  const ColourBytes3D colours[] = {{220, 60, 60, 0}, {60, 180, 60, 0}, {60, 60, 220, 0}};
  for (int k = 0; k < 3; ++k) {
    const double angle = 2 * std::numbers::pi * k / 3;
    const Vector3F along{static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)),
                         0};
    const Vector3F side{-along.y, along.x, 0};
    const Vector3F start = Add(Add(Add({}, side, 20), along, -60), {0, 0, 1}, 15);
    const Vector3F axis = Add(Add({}, along, 120), {0, 0, 1}, -30);
    bars.push_back(
        Parallelepiped(Add(start, side, -6), axis, Add({}, side, 12), {0, 0, 6}, colours[k]));
  }
  return bars;
}

// Boxes strewn through a cube, some of them piercing others.
std::vector<Solid> ScatteredBoxes() {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> place(-70, 50), size(8, 30);
  std::vector<Solid> boxes;
  for (int k = 0; k < 30; ++k) {
    const Vector3F corner{place(random), place(random), place(random)};
    const Vector3F far{corner.x + size(random), corner.y + size(random), corner.z + size(random)};
    boxes.push_back(Box(corner, far,
                        {static_cast<uint8_t>(40 + 7 * k), static_cast<uint8_t>(230 - 6 * k),
                         static_cast<uint8_t>(k % 2 ? 60 : 200), 0}));
  }
  return boxes;
}

TEST(ScenePipeline, DepthSortAndScanlineAgreeWithTheRayCaster) {
  // Cut pieces meet their uncut neighbours at T-junctions, where rounding the outlines to whole
  // pixels can open cracks of a pixel; an ordering fault shows as whole patches.
  const struct {
    const char* name;
    std::vector<Solid> solids;
    Vector3F eye;
    int cracks;
  } scenes[] = {{"piercing", PiercingBoxes(), {70, 90, 220}, 0},
                {"cyclic", CyclicBars(), {20, 30, 300}, 0},
                {"scattered", ScatteredBoxes(), {90, 140, 260}, 10}};
  for (const auto& scene : scenes) {
    for (const int16_t projection : {CAMERA_PERSPECTIVE, CAMERA_PARALLEL}) {
      for (const int16_t mode : {3, 4}) {
        ScenePipeline pipeline(projection, scene.eye, 180);
        ASSERT_TRUE(pipeline.Draw(mode, scene.solids));
        const std::string name = std::string("scene3d-") + scene.name + "-" +
                                 (projection ? "perspective" : "parallel") + "-mode" +
                                 std::to_string(mode);
        pipeline.canvas.Save(name);
        int judged = 0;
        EXPECT_LE(pipeline.Mismatches(scene.solids, judged), mode == 3 ? scene.cracks : 0) << name;
        EXPECT_GT(judged, 15000) << name;
      }
    }
  }
}

TEST(ScenePipeline, CubeAlongItsDiagonalShowsThreeFacesOfItsShadowArea) {
  const double s = 100;
  ScenePipeline pipeline(CAMERA_PARALLEL, {300, 300, 300}, 2);
  pipeline.pass.sx = pipeline.pass.sy = 1;
  const std::vector<Solid> cube = {Box({0, 0, 0}, {100, 100, 100}, {128, 128, 128, 0})};
  pipeline.FitDepth(cube);
  CDepthSortList3D list;
  pipeline.pass.faceList = &list;
  pipeline.pass.renderMode = 3;
  pipeline.AddSolid(cube[0]);
  ASSERT_EQ(list.FaceCount(), 3u);
  ASSERT_TRUE(list.SortFaces(pipeline.pass, true, true));
  double area = 0;
  for (const FacePtr& face : list.faces) {
    double twice = 0;
    const auto& p = face->points;
    for (size_t k = 0; k < p.size(); ++k) {
      const Point2F& a = p[k];
      const Point2F& b = p[(k + 1) % p.size()];
      twice += double{a.x} * b.y - double{b.x} * a.y;
    }
    area += std::fabs(twice) / 2;
  }
  EXPECT_NEAR(area, std::sqrt(3.0) * s * s, 0.01 * std::sqrt(3.0) * s * s);
}

TEST(ScenePipeline, LightSixtyDegreesOffShadesAlikeInEveryShadedMode) {
  auto material = MakeRef<CMaterial3D>();
  material->diffuseBytes = {200, 100, 50, 0};
  material->specularBytes = {0, 0, 0, 0};
  material->Update();
  const double angle = std::numbers::pi / 3;
  const std::vector<Solid> square = {Box({-40, -40, -1}, {40, 40, 0}, {0, 0, 0, 0})};
  for (const int16_t mode : {3, 4, 5}) {
    ScenePipeline pipeline(CAMERA_PERSPECTIVE, {0, 0, 300}, 180);
    pipeline.lights = {MakeRef<CDirectionalLight3D>(
        Vector3F{static_cast<float>(std::sin(angle)), 0, static_cast<float>(std::cos(angle))},
        0x00FFFFFF)};
    pipeline.FitDepth(square);
    pipeline.pass.renderMode = mode;
    CDepthSortList3D list;
    CScanlineRenderer3D renderer(ScenePipeline::kSize, ScenePipeline::kSize, 96, 96, 0, 0);
    pipeline.pass.faceList = mode == 3 ? static_cast<CFaceList3D*>(&list) : &renderer;
    pipeline.AddSolid(square[0], material);
    if (mode == 3) {
      ASSERT_TRUE(list.SortFaces(pipeline.pass, true, true));
      ASSERT_TRUE(list.OutputFaces(0, pipeline.pass));
    } else {
      ASSERT_TRUE(renderer.RenderImage(0, pipeline.pass));
    }
    const uint32_t pixel = pipeline.canvas.At(100, 100);
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), 164, 1) << mode;
    EXPECT_NEAR(int(pixel >> 8 & 0xFF), 114, 1) << mode;
    EXPECT_NEAR(int(pixel & 0xFF), 89, 1) << mode;
  }
}

// A square facing the eye, lit by one white light 100 units over its centre, drawn with a shade
// per pixel; every pixel across the middle row is worked out by hand from the light model: the
// ambient 64/255 plus intensity x (N . L) x the diffuse colour.
TEST(ScenePipeline, EveryKindOfLightShadesAsItsModelSays) {
  auto material = MakeRef<CMaterial3D>();
  material->diffuseBytes = {150, 100, 50, 0};
  material->specularBytes = {0, 0, 0, 0};
  material->Update();
  const Vector3F source{0, 0, 100};
  const double range = 200, cone = 20 * std::numbers::pi / 180;
  auto attenuated = MakeRef<CAttenuatedLight3D>(source, 0x00FFFFFF, range);
  auto spot = MakeRef<CSpotLight3D>();
  spot->SetVector(source.x, source.y, source.z);
  spot->SetRange(range);
  spot->SetConeAngle(cone);
  spot->spotVector = {0, 0, -3};
  const struct {
    const char* name;
    RefPtr<CObject3D> light;
    // The intensity at a distance from the light and a cosine off the downward axis.
    double (*intensity)(double distance, double cosine);
  } lights[] = {
      {"point", MakeRef<CPointLight3D>(source, 0x00FFFFFF), [](double, double) { return 1.0; }},
      {"attenuated", attenuated, [](double distance, double) { return 1 - distance / 200; }},
      {"spot", spot,
       [](double distance, double cosine) {
         const double edge = std::cos(20 * std::numbers::pi / 180);
         return cosine > edge ? (1 - distance / 200) * (cosine - edge) / (1 - edge) : 0.0;
       }},
  };
  const std::vector<Solid> square = {Box({-40, -40, -1}, {40, 40, 0}, {0, 0, 0, 0})};
  for (const auto& [name, light, intensity] : lights) {
    ScenePipeline pipeline(CAMERA_PERSPECTIVE, {0, 0, 300}, 180);
    pipeline.lights = {light};
    pipeline.FitDepth(square);
    pipeline.pass.renderMode = 5;
    CScanlineRenderer3D renderer(ScenePipeline::kSize, ScenePipeline::kSize, 96, 96, 0, 0);
    pipeline.pass.faceList = &renderer;
    pipeline.AddSolid(square[0], material);
    ASSERT_TRUE(renderer.RenderImage(0, pipeline.pass));
    pipeline.canvas.Save(std::string("scene3d-light-") + name);
    // Where the ray through the middle of pixel column x meets the square's plane; columns
    // map linearly onto the plane, which faces the eye.
    const auto onPlane = [&](int x) {
      Vector3F origin, direction;
      pipeline.Ray(x, 100, origin, direction);
      const double t = -origin.z / direction.z;
      return std::array<double, 2>{origin.x + t * direction.x, origin.y + t * direction.y};
    };
    // The colour bytes the model gives at a point of the plane.
    const auto model = [&](double px, double py, int c) {
      const double dx = source.x - px, dy = source.y - py, dz = source.z;
      const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double cosine = dz / distance;  // also N . L, the normal being +z
      const double value = intensity(distance, cosine);
      const double factor = value > 0.0001 ? value * cosine : 0;
      const int diffuse[] = {150, 100, 50};
      return std::min(64 / 255.0 + factor * diffuse[c] / 255.0, 1.0) * 255;
    };
    int lit = 0, judged = 0;
    for (int x = 1; x + 1 < ScenePipeline::kSize; ++x) {
      const auto [px, py] = onPlane(x);
      if (std::fabs(px) > 39 || std::fabs(py) > 39) continue;
      const auto left = onPlane(x - 1), right = onPlane(x + 1);
      const uint32_t pixel = pipeline.canvas.At(x, 100);
      // The renderer's sample lies within a pixel of the middle, its bytes truncated; the
      // model is monotonic over that span except at the peak, which is flat.
      for (int c = 0; c < 3; ++c) {
        const double a = model(left[0], left[1], c), b = model(right[0], right[1], c);
        const int got = int(pixel >> (16 - 8 * c) & 0xFF);
        EXPECT_GE(got, std::min(a, b) - 1.5) << name << " x " << x;
        EXPECT_LE(got, std::max({a, b, model(px, py, c)}) + 0.5) << name << " x " << x;
      }
      ++judged;
      lit += model(px, py, 2) > 64 + 3;
    }
    EXPECT_GT(judged, 80) << name;
    // The spot's cone meets the square in a disc of radius 36, short of its edges.
    if (light == spot) {
      EXPECT_LT(lit, judged - 10) << name;
      EXPECT_GT(lit, judged / 2) << name;
    } else {
      EXPECT_EQ(lit, judged) << name;
    }
  }
}

}  // namespace
}  // namespace crv
