// The shaded image of a sphere against drawing an image of the same size, and the splitting depth
// sort of many cubes against that of a tenth as many.
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "comparison.h"
#include "geometry/elements/element.h"
#include "image/cached_image.h"
#include "image/image_ref.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/render/depth_sort.h"
#include "scene3d/render/mesh_pipelines.h"
#include "scene3d/render/scanline.h"
#include "scene3d/render/vertex_stages.h"
#include "scene3d/solids/contour_groups.h"
#include "scene3d/solids/mesh.h"
#include "scene3d/solids/outline_solids.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

// Times the 3D pipeline against drawing a plain image, or against itself with a tenth of the load.
// Each benchmark builds a BenchScene before its timed loop; the ones with geometry make a fresh
// face list in every iteration and hang it on the pass before adding faces. A Comparison pairs a
// workload with its yardstick and a target for the ratio of their times.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A sphere of 52 rings of 104 quads, 5408 faces, wound outwards.
RefPtr<CMesh3D> Sphere(double radius) {
  constexpr int kRings = 52, kSegments = 104;
  auto mesh = MakeRef<CMesh3D>(true);
  // Both poles count, so there are 53 rows of 104 vertices. The vertices of a pole row coincide up
  // to rounding, which makes the quads there triangles in shape.
  for (int r = 0; r <= kRings; ++r) {
    const double polar = std::numbers::pi * r / kRings;
    for (int s = 0; s < kSegments; ++s) {
      const double azimuth = 2 * std::numbers::pi * s / kSegments;
      const Vector3F p{static_cast<float>(radius * std::sin(polar) * std::cos(azimuth)),
                       static_cast<float>(radius * std::cos(polar)),
                       static_cast<float>(radius * std::sin(polar) * std::sin(azimuth))};
      mesh->vertices.SetAtGrow(mesh->vertices.size(), p);
      mesh->ExtendBounds(p);
    }
  }
  // The modulo closes the seam: at(r, 104) is at(r, 0). The largest index is 52 * 104 + 103 =
  // 5511; a much finer sphere would overflow int16_t.
  const auto at = [](int r, int s) { return static_cast<int16_t>(r * kSegments + s % kSegments); };
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const int16_t face[] = {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)};
      static_cast<void>(mesh->AddFace(face, false));
    }
  }
  return mesh;
}

// A pass on a canvas of 800 x 600, the scene's origin at its centre.
struct BenchScene {
  // The depth is fitted before the derived camera values are computed, and the root has its
  // material before InitRenderState is given it.
  BenchScene() {
    camera.eye = {0, 0, 1000};
    camera.viewSize = 520;
    Box3D box;
    box.minimum = {-300, -300, -300};
    box.maximum = {300, 300, 300};
    camera.FitDepthToBox(box);
    UpdateCameraDerived(camera);
    auto material = MakeRef<CMaterial3D>();
    root->SetAppearance(material);
    lights.push_back(MakeRef<CDirectionalLight3D>(Vector3F{1, 2, 3}, 0x00FFFFFF));
    InitRenderState(*root, pass.state);
    pass.camera = &camera;
    pass.lights = &lights;
    pass.context = &canvas.context;
    pass.sx = kHeight / 2;
    pass.sy = -kHeight / 2;
    canvas.context.SetViewMatrix({.tx = kWidth / 2, .ty = kHeight / 2});
    canvas.context.GetDeviceClipRect(pass.deviceClip);
  }

  SceneCanvas canvas{kWidth, kHeight};
  CCamera3D camera;
  RefPtr<CShape3D> root = MakeRef<CShape3D>();
  std::vector<RefPtr<CObject3D>> lights;
  // Holds addresses of this object's own camera, lights and context, so a BenchScene must not be
  // copied or moved.
  RenderPass3D pass;
};

void ShadedSphere(benchmark::State& state, int16_t mode) {
  BenchScene scene;
  const auto sphere = Sphere(330);
  scene.pass.renderMode = mode;
  for (auto _ : state) {
    CScanlineRenderer3D renderer(kWidth, kHeight, 96, 96, 0, 0);
    scene.pass.faceList = &renderer;
    if (!RenderMesh(scene.pass, *sphere) || !renderer.RenderImage(0, scene.pass))
      state.SkipWithError("render");
  }
}

void FullImage(benchmark::State& state) {
  BenchScene scene;
  CCachedImage image(RIT_RGB, kWidth, kHeight, 0);
  const CImageRef reference(image, true);
  const LongRect source{0, 0, kWidth - 1, kHeight - 1};
  // The constructor moved the origin to (400, 300); without this reset most of the image would
  // fall off the canvas.
  scene.canvas.context.SetViewMatrix(kIdentityMatrix);
  for (auto _ : state) {
    if (!scene.canvas.context.DrawImage(source, 0x00CC0020, reference, &source))
      state.SkipWithError("image");
  }
}

// Cubes of edge 20 strewn through a box that grows with their number, so that each overlaps
// about as many others in every run.
void SortCubes(benchmark::State& state, int count) {
  BenchScene scene;
  scene.pass.renderMode = 3;
  std::mt19937 random(3);
  // The area grows with the count, which keeps the density seen by the camera constant: 400 cubes
  // give a spread of 300, 4000 give about 949, and both leave 900 square units to a cube.
  const float spread = 300.0f * std::sqrt(count / 400.0f);
  std::uniform_real_distribution<float> place(-spread, spread);
  std::vector<Vector3F> corners(static_cast<size_t>(count));
  for (Vector3F& corner : corners) corner = {place(random), place(random), place(random) / 4};
  // The view must take in the wider field, 660 across for 400 cubes, and the derived values still
  // belong to the old size. The depth needs no new fit: z reaches at most 949 / 4 + 20, about 257,
  // inside the box of 300.
  scene.camera.viewSize = 2.2 * spread;
  UpdateCameraDerived(scene.camera);
  // Bit 0 of a corner number adds the edge in x, bit 1 in y and bit 2 in z, so corner 5 is (+20,
  // 0, +20). Each face is listed so that the cross product below points out of the cube;
  // reordering one would turn its normal inwards.
  static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                   {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (auto _ : state) {
    CDepthSortList3D list;
    scene.pass.faceList = &list;
    for (const Vector3F& corner : corners) {
      Vector3F v[8];
      for (int k = 0; k < 8; ++k)
        v[k] = {corner.x + (k & 1 ? 20 : 0), corner.y + (k & 2 ? 20 : 0),
                corner.z + (k & 4 ? 20 : 0)};
      for (const auto& face : kFaces) {
        Vector3F points[4] = {v[face[0]], v[face[1]], v[face[2]], v[face[3]]};
        Vector3F normal = CrossVector3F(SubtractVector3F(points[1], points[0]),
                                        SubtractVector3F(points[3], points[0]));
        static_cast<void>(
            AddPolygon({.points = points, .normals = std::span(&normal, 1)}, scene.pass));
      }
    }
    if (!list.SortFaces(scene.pass, true, true)) state.SkipWithError("sort");
    benchmark::DoNotOptimize(list.faces.data());
  }
}

// A ring of two 32-point circles about (x, y).
std::unique_ptr<CElementList> Ring(int32_t x, int32_t y) {
  auto list = std::make_unique<CElementList>();
  for (const int32_t radius : {40, 20}) {
    std::vector<LongPoint> points;
    // The 33rd point closes the circle; i % 32 gives it angle 0 again, so it equals the first
    // exactly.
    for (int i = 0; i <= 32; ++i) {
      const double angle = 2 * std::numbers::pi * (i % 32) / 32;
      points.push_back({x + static_cast<int32_t>(std::lround(radius * std::cos(angle))),
                        y + static_cast<int32_t>(std::lround(radius * std::sin(angle)))});
    }
    list->elements.push_back(InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0));
  }
  return list;
}

// Rings extruded and drawn as flat faces, laid out on a grid.
void ExtrudeRings(benchmark::State& state, int count) {
  BenchScene scene;
  scene.pass.renderMode = 3;
  for (auto _ : state) {
    CDepthSortList3D list;
    scene.pass.faceList = &list;
    for (int k = 0; k < count; ++k) {
      // The grid has 20 x 20 places, 25 apart: k = 45 lands in column 5, row 2, at (-125, -200).
      // From k = 400 on the places repeat. Each solid is destroyed before the list is sorted, so
      // the faces it leaves there must not depend on it.
      CExtrudedSolid solid(Ring(-250 + 25 * (k % 20), -250 + 25 * (k / 20 % 20)), 1);
      solid.SetExtrusion({0, 0, -30});
      if (!solid.Render(scene.pass)) state.SkipWithError("ring");
    }
    if (!list.SortFaces(scene.pass, false, true) || !list.OutputFaces(0, scene.pass))
      state.SkipWithError("draw");
  }
}

const Comparison kSmooth(
    "Sphere of 5408 faces, render mode 4, 800 x 600 : DrawImage 800 x 600",
    [](benchmark::State& state) { ShadedSphere(state, 4); }, FullImage, 6);
const Comparison kLit(
    "Sphere of 5408 faces, render mode 5, 800 x 600 : DrawImage 800 x 600",
    [](benchmark::State& state) { ShadedSphere(state, 5); }, FullImage, 40);
const Comparison kRings(
    "Extruding and drawing 500 rings : 50 rings",
    [](benchmark::State& state) { ExtrudeRings(state, 500); },
    [](benchmark::State& state) { ExtrudeRings(state, 50); }, 15);
// For ten times the faces, 24000 against 2400, n log n growth gives a ratio of about 13 and
// quadratic growth 100, so a target of 20 tells them apart.
const Comparison kSort(
    "Splitting depth sort, 4000 scattered cubes : 400 cubes",
    [](benchmark::State& state) { SortCubes(state, 4000); },
    [](benchmark::State& state) { SortCubes(state, 400); }, 20);

}  // namespace
}  // namespace crv
