#include "scene3d/solids/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene3d/records/typed_record.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// The volume that the faces enclose (divergence theorem), fanning each face from its first
// vertex; outward normals give a positive volume.
double EnclosedVolume(const CMesh3D& mesh) {
  double volume = 0;
  for (size_t f = 0; f < mesh.FaceCount(); ++f) {
    const auto face = mesh.Face(f);
    const Vector3F& p = mesh.vertices[static_cast<size_t>(std::abs(face[0]))];
    for (size_t k = 1; k + 1 < face.size(); ++k) {
      const Vector3F& q = mesh.vertices[static_cast<size_t>(std::abs(face[k]))];
      const Vector3F& r = mesh.vertices[static_cast<size_t>(std::abs(face[k + 1]))];
      volume += (double{p.x} * (double{q.y} * r.z - double{q.z} * r.y) -
                 double{p.y} * (double{q.x} * r.z - double{q.z} * r.x) +
                 double{p.z} * (double{q.x} * r.y - double{q.y} * r.x)) /
                6.0;
    }
  }
  return volume;
}

GrowArray3D<Vector3F> Points(std::initializer_list<Vector3F> points) {
  GrowArray3D<Vector3F> array;
  for (const Vector3F& point : points) array.Append(point);
  return array;
}

TEST(Mesh3D, FaceNormalsFollowTheVertexOrder) {
  CMesh3D mesh;
  mesh.vertices.items() = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int16_t square[] = {0, 1, 2, 3};
  const int16_t triangle[] = {0, 1, 2};
  const int16_t outside[] = {0, 1, 4};
  ASSERT_TRUE(mesh.AddFace(square, false));
  ASSERT_TRUE(mesh.AddFace(triangle, false));
  EXPECT_FALSE(mesh.AddFace(outside, true));
  EXPECT_EQ(mesh.FaceCount(), 2u);
  // The summed normal of the unit square, and (p0 - p1) x (p0 - p2) of the triangle.
  EXPECT_EQ(mesh.faceNormals[0], (Vector3F{0, 0, 4}));
  EXPECT_EQ(mesh.faceNormals[1], (Vector3F{0, 0, 1}));
  ComputeVertexNormals(mesh);
  EXPECT_EQ(mesh.vertexNormals[3], (Vector3F{0, 0, 1}));

  CMesh3D polygon;
  const auto points = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  ASSERT_TRUE(MakePolygonMesh(points.items(), {0, 0, -1}, true, polygon));
  EXPECT_EQ(polygon.faceNormals[0], (Vector3F{0, 0, -1}));
  Box3D box;
  EXPECT_EQ(polygon.GetBounds(box), 3);
  EXPECT_EQ(box.maximum, (Vector3F{1, 1, 0}));
  EXPECT_EQ(CMesh3D().GetBounds(box), 0);
  EXPECT_EQ(box, Box3D{});
}

TEST(Mesh3D, ExtrudedRectangleEnclosesItsVolume) {
  const auto rectangle = Points({{0, 0, 0}, {30000, 0, 0}, {30000, 18000, 0}, {0, 18000, 0}});
  CMesh3D mesh;
  ASSERT_TRUE(ExtrudeToMesh(rectangle.items(), {0, 0, 12000},
                            {.steps = 1, .caps = true, .orient = true}, mesh));
  EXPECT_EQ(mesh.FaceCount(), 6u);
  // The winding of this rectangle points the sides inwards, so the volume comes out negative;
  // its size is the solid's.
  EXPECT_NEAR(std::fabs(EnclosedVolume(mesh)), 6.48e12, 1e6);
  // The caps face away from each other along the extrusion.
  EXPECT_LE(mesh.faceNormals[0].z, 0);
  EXPECT_GE(mesh.faceNormals[5].z, 0);

  CMesh3D triangles;
  ASSERT_TRUE(
      ExtrudeToMesh(rectangle.items(), {0, 0, 10}, {.steps = 2, .triangles = true}, triangles));
  EXPECT_EQ(triangles.vertices.size(), 12u);
  EXPECT_EQ(triangles.FaceCount(), 16u);
}

TEST(Mesh3D, RevolvedRingEnclosesThePrismaticVolume) {
  // A rectangle of height h between radii a and b turned in n steps encloses
  // (n / 2) sin(2 pi / n) (b^2 - a^2) h.
  const double a = 1000;
  const double b = 3000;
  const double h = 500;
  const auto profile = Points({{static_cast<float>(a), 0, 0},
                               {static_cast<float>(b), 0, 0},
                               {static_cast<float>(b), static_cast<float>(h), 0},
                               {static_cast<float>(a), static_cast<float>(h), 0}});
  for (const int32_t n : {3, 12, 40}) {
    CMesh3D mesh;
    ASSERT_TRUE(RevolveToMesh(profile.items(), 2 * std::numbers::pi, n, false, mesh));
    EXPECT_EQ(mesh.FaceCount(), 4u * static_cast<size_t>(n));
    const double expected = n / 2.0 * std::sin(2 * std::numbers::pi / n) * (b * b - a * a) * h;
    EXPECT_NEAR(std::fabs(EnclosedVolume(mesh)), expected, expected * 1e-5) << n;
    Box3D box;
    ASSERT_TRUE(mesh.GetBounds(box));
    EXPECT_EQ(box.maximum.x, 3000);
    EXPECT_EQ(box.minimum.z, -3000);
  }
  CMesh3D cone;
  const auto tip = Points({{0.5f, -0.5f, 0}, {0, 0.5f, 0}});
  ASSERT_TRUE(RevolveToMesh(tip.items(), 2 * std::numbers::pi, 8, true, cone));
  EXPECT_EQ(cone.vertices.size(), 9u);
  EXPECT_EQ(cone.FaceCount(), 8u);
}

TEST(Mesh3D, CapsMarkTheirContourEnds) {
  const auto outline = Points({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}});
  // An end listed twice is still one mark.
  const int16_t ends[] = {2, 5, 5};
  CMesh3D mesh;
  mesh.vertices.Append({9, 9, 9});
  ASSERT_TRUE(AddExtrusionCaps(outline.items(), {0, 0, 5}, 1, 1, ends, true, mesh));
  ASSERT_EQ(mesh.FaceCount(), 2u);
  EXPECT_EQ(std::vector(mesh.Face(0).begin(), mesh.Face(0).end()),
            (std::vector<int16_t>{1, 2, -3, 4, 5, -6}));
  EXPECT_EQ(mesh.Face(1)[5], -12);
  EXPECT_EQ(mesh.vertices[12], (Vector3F{2, 2, 5}));
  EXPECT_LE(mesh.faceNormals[0].z, 0);
  EXPECT_GE(mesh.faceNormals[1].z, 0);
}

TEST(Mesh3D, StreamsItsFacesAndRefusesIndicesOutsideItsVertices) {
  const auto square = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  auto mesh = MakeRef<CMesh3D>();
  ASSERT_TRUE(ExtrudeToMesh(square.items(), {0, 0, 1}, {.caps = true}, *mesh));
  int32_t number = 0;
  const Bytes items =
      Written3D([&](auto& stream) { EXPECT_TRUE(WriteObject3D(*mesh, number, stream)); });
  RefPtr<CMesh3D> read;
  ASSERT_TRUE(Read3D(items, [&](auto& stream) {
    EXPECT_TRUE(ReadObjectAs3D(stream, read, Class3DGroup::Geometry));
  }));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->FaceCount(), mesh->FaceCount());
  EXPECT_EQ(read->faceNormals.items(), mesh->faceNormals.items());
  EXPECT_EQ(read->bounds(), mesh->bounds());
  EXPECT_EQ(Written3D([&](auto& stream) { EXPECT_TRUE(WriteObject3D(*read, number, stream)); }),
            items);

  // The first face's first index made to name vertex 8 of 8, then a truncation at every byte.
  Bytes damaged = items;
  // Record head, vertices, no vertex normals, six face normals, no fourth array, face count,
  // the first face's header and count.
  const size_t index = 8 + (10 + 8 * 12) + 10 + (10 + 6 * 12) + 10 + 10 + 10;
  damaged[index] = 8;
  ASSERT_TRUE(Read3D(damaged, [&](auto& stream) {
    RefPtr<CObject3D> object;
    EXPECT_FALSE(ReadObject3D(stream, object, Class3DGroup::Geometry));
  }));
  for (size_t size = 0; size < items.size(); ++size) {
    ASSERT_TRUE(Read3D(Bytes(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(size)),
                       [&](auto& stream) {
                         RefPtr<CObject3D> object;
                         EXPECT_FALSE(ReadObject3D(stream, object, Class3DGroup::Geometry));
                       }));
  }
}

}  // namespace
}  // namespace crv
