// The shaded image of render modes 4 and 5. The pipelines hand every visible face in as edges;
// the renderer then walks the image row by row, activating the edges that start on a row,
// filling the spans between each face's edges with interpolated colour (mode 4) or per-pixel
// lighting (mode 5), resolving visibility with a one-row depth buffer, and sending each row's
// covered runs to the rendering context. Memory stays at one image row whatever the height.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/store/raster_image.h"
#include "scene3d/graph/appearance.h"
#include "scene3d/math/vector3f.h"
#include "scene3d/render/face_list.h"
#include "scene3d/render/line_walk.h"
#include "scene3d/render/shaded_fill.h"

namespace crv {

// A vertex in device coordinates with its depth (projected depth x 2^30).
struct DevicePoint3D {
  int32_t x = 0;
  int32_t y = 0;
  int32_t depth = 0;

  friend constexpr bool operator==(const DevicePoint3D&, const DevicePoint3D&) = default;
};

enum ScanEdgeFlags : uint8_t {
  SCAN_EDGE_LINE = 0x01,        // drawn by the line pass, not paired into spans
  SCAN_EDGE_HORIZONTAL = 0x02,  // a line edge whose ends share a row: it ends at once
};

// The depth buffer's mark of a column nothing has covered.
inline constexpr int32_t kEmptyDepth = -1;

struct ScanEdge3D {
  LineWalk3D walk;
  // The ends in device coordinates, until `AddEdge` starts the walk.
  DevicePoint3D start;
  DevicePoint3D end;
  uint8_t flags = 0;
  // Scene position at the current row and its change per row.
  Vector3F world;
  Vector3F worldStep;
  int16_t mode = 0;
  // Mode 4: the colour in 16.16 on a 0 to 255 scale. Mode 5: the normal.
  FixedTriple shadeColour{};
  FixedTriple shadeColourStep{};
  Vector3F shadeNormal;
  Vector3F shadeNormalStep;
  int32_t depth0 = 0;
  int32_t depthPerRow = 0;
  // The depth at the start of the current row's run, and its change per pixel step.
  int32_t depth = 0;
  int32_t depthStep = 0;
  RefPtr<CAppearance3D> appearance;
  int32_t faceNumber = 0;
  int32_t runStart = 0;
  int32_t runEnd = 0;
  int16_t objectId = 0;
  int64_t walkCount = 0;

  bool IsLine() const { return flags & SCAN_EDGE_LINE; }
};

using ScanEdgePtr = std::unique_ptr<ScanEdge3D>;

// Device units per image pixel for a resolution in dots per inch.
int32_t ResolutionStep(int32_t dotsPerInch);

class CScanlineRenderer3D final : public CFaceList3D {
 public:
  // The image covers `width` x `height` device units from (`left`, `top`).
  CScanlineRenderer3D(int32_t width, int32_t height, int32_t resolutionX, int32_t resolutionY,
                      int32_t left, int32_t top);

  // Releases every edge.
  void FreeFaces() override;
  [[nodiscard]] bool SortFaces(RenderPass3D&, bool, bool) override { return true; }
  void PrepareFaces(RenderPass3D&) override {}
  // Renders and outputs the image; `order` does not matter.
  [[nodiscard]] bool OutputFaces(int16_t order, RenderPass3D& pass) override {
    return RenderImage(order, pass);
  }
  [[nodiscard]] bool RenderImage(int16_t order, RenderPass3D& pass);

  // Takes a set-up edge: starts its walk in image pixels and walks it to the first visible row.
  bool AddEdge(ScanEdgePtr edge, RenderPass3D& pass);

  int32_t columns = 0;
  int32_t rows = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t firstRow = 0;
  int32_t firstColumn = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t fullColumns = 0;
  int32_t fullRows = 0;
  int32_t stepX = 1;
  int32_t stepY = 1;
  int16_t lineMode = 0;

 private:
  struct RowBuffers;
  [[nodiscard]] bool SetUpImage(RenderPass3D& pass, RowBuffers& buffers);
  void Activate(std::vector<ScanEdge3D*>& chain, RowBuffers& buffers) const;
  void SpanPass(RenderPass3D& pass, RowBuffers& buffers);
  void LinePass(RenderPass3D& pass, RowBuffers& buffers);
  [[nodiscard]] bool OutputRow(RenderPass3D& pass, RowBuffers& buffers, int32_t row);
  void WritePixel(RowBuffers& buffers, int64_t x, int64_t depth, const uint8_t* rgb,
                  int16_t objectId) const;

  std::vector<ScanEdgePtr> edges_;
  bool haveFirstRow_ = false;
};

// Sets the edge up between vertices A and B (scene positions, colours or normals, device
// points); false when it is to be dropped: horizontal, or outside the clip rows.
[[nodiscard]] bool SetUpEdge(const RenderPass3D& pass, const Vector3F& worldA,
                             const Vector3F& worldB, const Vector3F& shadeA, const Vector3F& shadeB,
                             const DevicePoint3D& screenA, const DevicePoint3D& screenB,
                             int32_t faceNumber, ScanEdge3D& edge);
// One row of the edge; true when it has ended.
bool AdvanceEdge(ScanEdge3D& edge);

}  // namespace crv
