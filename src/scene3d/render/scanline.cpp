/*
 * Renders faces given as edges, one image row at a time, with a depth test per pixel. `SetUpEdge`
 * fills an edge in device coordinates, and `AddEdge` then scales it to image pixels, starts its
 * walk and keeps it. `RenderImage` sorts the edges into buckets by first row; for each row it
 * activates the new edges, writes the spans between paired edges, then the line edges, sends out
 * the covered runs and advances the edges. The row's pixels, depths and object ids are shared by
 * these steps through one `RowBuffers`.
 */
#include "scene3d/render/scanline.h"

#include <algorithm>
#include <cstdlib>

#include "base/arithmetic.h"
#include "base/scope_guard.h"
#include "image/cached_image.h"
#include "image/image_ref.h"
#include "scene3d/graph/camera.h"
#include "scene3d/records/block_pool.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/render/scene_output.h"

namespace crv {

namespace {

// Resolution thresholds in dots per inch and the image step above each.
struct ResolutionBand {
  int32_t upTo;
  int32_t step;
};
// The bounds are inclusive: 149 gives step 1, 150 gives step 2, and anything above 1200 falls
// through to `kFinestStep`.
constexpr ResolutionBand kResolutionBands[] = {{149, 1}, {300, 2}, {600, 3}, {1200, 5}};
constexpr int32_t kFinestStep = 7;
// The value 255 with 16 fraction bits, so that a shift by 16 yields at most 255.
constexpr int32_t kColourCeiling = 255 * 65536;

Vector3F Scaled(const Vector3F& v, double factor) {
  Vector3F out;
  MakeVector3F(v.x * factor, v.y * factor, v.z * factor, out);
  return out;
}

Vector3F Added(const Vector3F& a, const Vector3F& b, double times = 1) {
  Vector3F out;
  MakeVector3F(a.x + b.x * times, a.y + b.y * times, a.z + b.z * times, out);
  return out;
}

// A span edge gives up the row on which its count runs out: one from row 0 to row 4 covers rows 0
// to 3. An edge that goes on from row 4 then takes that row alone, which keeps the edges of a face
// in pairs. A line edge keeps its last row.
bool HasPixels(const ScanEdge3D& edge) {
  return edge.walk.count > 0 || (edge.IsLine() && edge.walk.count == 0);
}

// The depth at the start of the run just walked, from the pixel steps taken before it.
void UpdateRunDepth(ScanEdge3D& edge) {
  // `depthStep` is per pixel to the right, whatever way the walk goes, and the depth wanted is
  // that of the run's smaller x. A first run of four pixels going right gives 0 steps; going left
  // its smaller x is the last pixel walked, which gives -3. Working from `depth0` and the counts
  // lets skipped rows need no depth update.
  const int64_t steps = edge.walk.xStep == -1 ? int64_t{edge.walk.count} - edge.walkCount + 1
                                              : int64_t{edge.runStart} - edge.runEnd +
                                                    edge.walkCount - edge.walk.count - 1;
  edge.depth = Saturate<int32_t>(edge.depth0 + Int128{edge.depthStep} * steps);
}

bool StepEdgeWalk(ScanEdge3D& edge) {
  WalkRun run;
  if (!StepLineWalk(edge.walk, run)) return false;
  edge.runStart = run.start;
  edge.runEnd = run.end;
  UpdateRunDepth(edge);
  return true;
}

// The shade of an edge row's start moved on by `rows` rows.
void AddShadeRows(ScanEdge3D& edge, int64_t rows) {
  // Zero and -1 do occur, when an edge's walk was spent while the rows above the clip were
  // skipped.
  if (rows <= 0) return;
  edge.world = Added(edge.world, edge.worldStep, static_cast<double>(rows));
  if (edge.mode == 4) {
    for (int k = 0; k < 3; ++k)
      edge.shadeColour[k] =
          Saturate<int32_t>(edge.shadeColour[k] + Int128{edge.shadeColourStep[k]} * rows);
  } else {
    edge.shadeNormal = Added(edge.shadeNormal, edge.shadeNormalStep, static_cast<double>(rows));
  }
}

// The order of the active span edges: by face, then by the middle of the run, then by slope.
int CompareSpanEdges(const ScanEdge3D& a, const ScanEdge3D& b) {
  // The face comes first, so that the edges of one face stand next to each other and `SpanPass`
  // can take them two by two.
  if (a.faceNumber != b.faceNumber) return a.faceNumber < b.faceNumber ? -1 : 1;
  // The sum is twice the middle, which orders the runs without halving.
  const int64_t middleA = int64_t{a.runStart} + a.runEnd;
  const int64_t middleB = int64_t{b.runStart} + b.runEnd;
  if (middleA != middleB) return middleA < middleB ? -1 : 1;
  // The slopes dx / dy are compared by cross products, so a dy of 0 needs no case of its own. With
  // 1/2 against 1/3 the products are 3 and 2, and the first edge goes to the right.
  const Int128 slopeA = Int128{a.walk.dx} * a.walk.xStep * b.walk.dy;
  const Int128 slopeB = Int128{b.walk.dx} * b.walk.xStep * a.walk.dy;
  return slopeA < slopeB ? -1 : slopeA > slopeB ? 1 : 0;
}

// Puts the span edges back in their order on the row. An edge's place is judged from its run on
// the row where it is activated; two edges of a face that meet there in one pixel and in one
// slope (the two long sides of a sliver, a pixel apart) can be taken the wrong way round, and
// once their runs part, that pair would cover nothing. The list stays nearly in order, so an
// insertion sort costs a pass.
void ReorderSpanEdges(std::vector<ScanEdge3D*>& spans) {
  for (size_t i = 1; i < spans.size(); ++i) {
    ScanEdge3D* edge = spans[i];
    size_t j = i;
    // The strict comparison leaves equal edges in the order they had.
    for (; j > 0 && CompareSpanEdges(*edge, *spans[j - 1]) < 0; --j) spans[j] = spans[j - 1];
    spans[j] = edge;
  }
}

// The bytes of a lit colour: clamped to 1.0, times 255, truncated.
void LitBytes(const Vector3F& colour, uint8_t* rgb) {
  rgb[0] = ColourByte3D(std::min(colour.x, 1.0f));
  rgb[1] = ColourByte3D(std::min(colour.y, 1.0f));
  rgb[2] = ColourByte3D(std::min(colour.z, 1.0f));
}

void FixedBytes(const FixedTriple& colour, uint8_t* rgb) {
  for (int k = 0; k < 3; ++k) rgb[k] = static_cast<uint8_t>(colour[k] >> 16);
}

Vector3F ShadePoint(const RenderPass3D& pass, const CAppearance3D* appearance,
                    const Vector3F& position, const Vector3F& normal) {
  Vector3F colour, second;
  // Without an appearance or a camera the colour keeps its default value. The second colour that
  // `Shade` gives is dropped.
  if (appearance && pass.camera) {
    const LightList3D lights = pass.lights ? LightList3D(*pass.lights) : LightList3D();
    appearance->Shade(position, normal, pass.camera->eye, lights, colour, second);
  }
  return colour;
}

}  // namespace

// The working set of one `RenderImage` call. The edge pointers are borrowed from `edges_`, which
// must not change meanwhile, and `raster` belongs to what `image` holds.
struct CScanlineRenderer3D::RowBuffers {
  // The row image, wrapped once for every run of every row.
  CImageRef image;
  RasterImage* raster = nullptr;
  std::vector<int32_t> depthRow;
  std::vector<int16_t> idRow;
  std::vector<std::vector<ScanEdge3D*>> buckets;
  std::vector<ScanEdge3D*> spans;
  std::vector<ScanEdge3D*> lines;
  uint8_t* pixels = nullptr;
};

int32_t ResolutionStep(int32_t dotsPerInch) {
  for (const ResolutionBand& band : kResolutionBands) {
    if (dotsPerInch <= band.upTo) return band.step;
  }
  return kFinestStep;
}

CScanlineRenderer3D::CScanlineRenderer3D(int32_t width, int32_t height, int32_t resolutionX,
                                         int32_t resolutionY, int32_t left, int32_t top)
    : left(left),
      top(top),
      width(width),
      height(height),
      stepX(ResolutionStep(resolutionX)),
      stepY(ResolutionStep(resolutionY)) {
  // A remainder smaller than a step is dropped: a width of 1001 at step 2 gives 500 columns.
  // `SetUpImage` later narrows `columns` and `rows` to the clip, while the full counts stay.
  fullColumns = columns = width / stepX;
  fullRows = rows = height / stepY;
}

void CScanlineRenderer3D::FreeFaces() {
  edges_.clear();
  // With this cleared, the next edge added sets `firstRow` afresh instead of being compared with
  // the old one.
  haveFirstRow_ = false;
  CFaceList3D::FreeFaces();
}

bool SetUpEdge(const RenderPass3D& pass, const Vector3F& worldA, const Vector3F& worldB,
               const Vector3F& shadeA, const Vector3F& shadeB, const DevicePoint3D& screenA,
               const DevicePoint3D& screenB, int32_t faceNumber, ScanEdge3D& edge) {
  edge.faceNumber = faceNumber;
  edge.appearance = CurrentAppearance(pass.state);
  edge.mode = pass.renderMode;
  edge.objectId = pass.objectId;
  // The edge is turned so that it starts at its upper end, and the world, shade and depth values
  // are swapped with it. The walk therefore goes down.
  const bool forward = screenA.y <= screenB.y;
  // A level edge bounds no span, so a span edge is turned down. As a line it is still drawn, and
  // the flag limits it to one row.
  if (screenA.y == screenB.y) {
    if (!edge.IsLine()) return false;
    edge.flags |= SCAN_EDGE_HORIZONTAL;
  }
  const DevicePoint3D& start = forward ? screenA : screenB;
  const DevicePoint3D& end = forward ? screenB : screenA;
  if (start.y > pass.deviceClip.bottom || end.y < pass.deviceClip.top) return false;
  const Vector3F& worldStart = forward ? worldA : worldB;
  edge.world = worldStart;
  // This and the other steps hold the whole difference from start to end for now; `AddEdge`
  // divides them once the number of rows is known.
  edge.worldStep = SubtractVector3F(forward ? worldB : worldA, worldStart);
  edge.start = start;
  edge.end = end;
  const Vector3F& shadeStart = forward ? shadeA : shadeB;
  const Vector3F& shadeEnd = forward ? shadeB : shadeA;
  if (edge.mode == 4) {
    FixedTriple from = ToFixed3(shadeStart, 16);
    FixedTriple to = ToFixed3(shadeEnd, 16);
    for (int k = 0; k < 3; ++k) {
      // A component of 0.5 is 32768 in fixed point, times 255 gives 8355840, and the shift by 16
      // later makes that 127. The ceiling holds anything brighter than 1.0 at 255.
      from[k] = std::min(SaturateMul(from[k], 255), kColourCeiling);
      to[k] = std::min(SaturateMul(to[k], 255), kColourCeiling);
      edge.shadeColourStep[k] = SaturateSub(to[k], from[k]);
    }
    edge.shadeColour = from;
  } else {
    edge.shadeNormal = shadeStart;
    edge.shadeNormalStep = SubtractVector3F(shadeEnd, shadeStart);
  }
  edge.depth0 = edge.depth = start.depth;
  edge.depthPerRow = edge.depthStep = SaturateSub(end.depth, start.depth);
  return true;
}

// Answers true when the edge is finished and must leave the active list. Otherwise its run, depth
// and shade are those of the next row.
bool AdvanceEdge(ScanEdge3D& edge) {
  if (edge.flags & SCAN_EDGE_HORIZONTAL) {
    edge.walk.count = -1;
    return true;
  }
  // A line edge keeps the row on which its count runs out, and ends when its walk is spent.
  if (!StepEdgeWalk(edge) || !HasPixels(edge)) return true;
  AddShadeRows(edge, 1);
  return false;
}

bool CScanlineRenderer3D::AddEdge(ScanEdgePtr edge, RenderPass3D& pass) {
  ScanEdge3D& e = *edge;
  const auto pixelX = [&](int32_t x) { return Saturate<int32_t>((int64_t{x} - left) / stepX); };
  const auto pixelY = [&](int32_t y) { return Saturate<int32_t>((int64_t{y} - top) / stepY); };
  StartLineWalk(e.walk, pixelX(e.start.x), pixelY(e.start.y), pixelX(e.end.x), pixelY(e.end.y));
  e.walkCount = e.walk.count;
  // Both end rows count, so the divisor is at least 1 even for a level edge. An edge over four
  // rows moves its shade by a quarter of the difference a row.
  const int64_t rowCount = int64_t{e.walk.dy} + 1;
  e.worldStep = Scaled(e.worldStep, 1.0 / static_cast<double>(rowCount));
  if (e.mode == 4) {
    for (int32_t& step : e.shadeColourStep) step = static_cast<int32_t>(step / rowCount);
  } else {
    e.shadeNormalStep = Scaled(e.shadeNormalStep, 1.0 / static_cast<double>(rowCount));
  }
  // Not zero, as a fresh walk has at least one pixel. The sign makes the step one to the right:
  // ten pixels going left while the depth grows by 100 give -10.
  const int64_t pixelSteps = int64_t{e.walk.count} * e.walk.xStep;
  e.depthStep = static_cast<int32_t>((int64_t{e.end.depth} - e.start.depth) / pixelSteps);
  e.depthPerRow = static_cast<int32_t>(e.depthPerRow / rowCount);
  // Rows above the clip go by at once.
  const int64_t firstVisible = (int64_t{pass.deviceClip.top} - top) / stepY;
  if (e.walk.y < firstVisible) {
    if (e.flags & SCAN_EDGE_HORIZONTAL) {
      // With its count below zero the edge is dropped when its bucket is activated.
      e.walk.count = -1;
    } else {
      const WalkSkip skip = SkipLineWalkRows(e.walk, firstVisible - e.walk.y);
      // The shade moves once for each skipped row, to that of the next row to be drawn. Where the
      // walk is spent there is no next row, hence one less.
      AddShadeRows(e, HasPixels(e) ? skip.rows : skip.rows - 1);
    }
  }
  // Taken after the skipping, so the image's first row is the topmost one an edge starts on.
  // `SetUpImage` counts its buckets from here, which means all edges must have been added before
  // it runs.
  if (!haveFirstRow_ || e.walk.y < firstRow) firstRow = Saturate<int32_t>(e.walk.y);
  haveFirstRow_ = true;
  edges_.push_back(std::move(edge));
  return true;
}

bool CScanlineRenderer3D::SetUpImage(RenderPass3D& pass, RowBuffers& buffers) {
  const LongRect& clip = pass.deviceClip;
  firstColumn = static_cast<int32_t>(std::max<int64_t>(0, (int64_t{clip.left} - left) / stepX));
  // The clip's bounds are inclusive: its last column and row count too.
  columns = static_cast<int32_t>(
      std::min<int64_t>(columns, (int64_t{clip.right} - clip.left + 1) / stepX));
  rows =
      static_cast<int32_t>(std::min<int64_t>(rows, (int64_t{clip.bottom} - clip.top + 1) / stepY));
  CCachedImage rowImage;
  // One row of pixels is enough, since each row is sent out before the next one is written.
  rowImage.Attach(CreateRasterImage(RIT_RGB, columns, 1, 0));
  if (!rowImage.raster()) return false;
  buffers.image = CImageRef(rowImage, true);
  buffers.raster = buffers.image.cached() ? buffers.image.cached()->raster() : nullptr;
  if (!buffers.raster) return false;
  buffers.depthRow.assign(static_cast<size_t>(columns), kEmptyDepth);
  buffers.idRow.assign(static_cast<size_t>(columns), 0);
  buffers.buckets.assign(static_cast<size_t>(rows), {});
  for (const ScanEdgePtr& edge : edges_) {
    // Edges that begin below the last row get no bucket and are not walked.
    const int64_t index = int64_t{edge->walk.y} - firstRow;
    if (index >= 0 && index < rows)
      buffers.buckets[static_cast<size_t>(index)].push_back(edge.get());
  }
  buffers.spans.reserve(16);
  return true;
}

void CScanlineRenderer3D::Activate(std::vector<ScanEdge3D*>& chain, RowBuffers& buffers) const {
  for (ScanEdge3D* edge : chain) {
    // The first step gives the run on this row. A span edge with no more than this one row ends
    // here, by the rule of `HasPixels`.
    if (!StepEdgeWalk(*edge) || !HasPixels(*edge)) continue;
    if (edge->IsLine()) {
      buffers.lines.push_back(edge);
      continue;
    }
    std::vector<ScanEdge3D*>& spans = buffers.spans;
    // Inserted at its place in the span order, because the pairs are formed by position in the
    // list.
    InsertSorted<ScanEdge3D*>(
        edge,
        {.compare = [&](ScanEdge3D* const& item,
                        size_t index) { return CompareSpanEdges(*item, *spans[index]); },
         .insert = [&](size_t index,
                       ScanEdge3D* const& item) { spans.insert(spans.begin() + index, item); },
         .count = spans.size()});
  }
  chain.clear();
}

void CScanlineRenderer3D::WritePixel(RowBuffers& buffers, int64_t x, int64_t depth,
                                     const uint8_t* rgb, int16_t objectId) const {
  // The column is not checked, so callers must clamp x to the image's columns first.
  const size_t c = static_cast<size_t>(x - firstColumn);
  const int32_t stored = buffers.depthRow[c];
  const int32_t d = Saturate<int32_t>(depth);
  // A smaller depth wins. In the span pass a tie goes to the pixel written first. In the line pass
  // a tie goes to the line, and a line also covers pixels of its own object, if that id is not 0,
  // at whatever depth. Over a stored depth of 500 with id 7, a span at 500 fails, a line at 500
  // passes, and a line with id 7 passes even at 600.
  const bool passes =
      stored == kEmptyDepth ||
      (lineMode == 0 ? d < stored
                     : d <= stored || (buffers.idRow[c] != 0 && buffers.idRow[c] == objectId));
  if (!passes) return;
  uint8_t* pixel = buffers.pixels + c * 3;
  pixel[0] = rgb[0];
  pixel[1] = rgb[1];
  pixel[2] = rgb[2];
  buffers.depthRow[c] = d;
  buffers.idRow[c] = objectId;
}

void CScanlineRenderer3D::SpanPass(RenderPass3D& pass, RowBuffers& buffers) {
  std::fill_n(buffers.pixels, static_cast<size_t>(columns) * 3, 0);
  std::fill(buffers.depthRow.begin(), buffers.depthRow.end(), kEmptyDepth);
  std::fill(buffers.idRow.begin(), buffers.idRow.end(), 0);
  const int64_t lastColumn = int64_t{firstColumn} + columns - 1;
  // Two neighbours in the sorted list bound one span; an edge left over at the end covers nothing.
  for (size_t k = 0; k + 1 < buffers.spans.size(); k += 2) {
    const ScanEdge3D& l = *buffers.spans[k];
    const ScanEdge3D& r = *buffers.spans[k + 1];
    // Counts both end pixels, so it is at least 1 and can divide.
    const int64_t n = std::llabs(int64_t{r.runEnd} - l.runStart) + 1;
    const int64_t startDepth = l.depth;
    // An edge's depth belongs to the start of its run, so the right one is moved on to the run's
    // end, where the span ends.
    const int64_t endDepth = r.depth + int64_t{r.depthStep} * (int64_t{r.runEnd} - r.runStart);
    const int64_t depthStep = (endDepth - startDepth) / n;
    const Vector3F worldStep = Scaled(SubtractVector3F(r.world, l.world), 1.0 / n);
    // Pixels left of the image are skipped by arithmetic.
    const int64_t first = std::max<int64_t>(l.runStart, firstColumn);
    // The right edge's last pixel is left to whatever adjoins there. With runs 10 to 12 and 20 to
    // 22, `n` is 13 and pixels 10 to 21 are written. If the image starts at column 15, five pixels
    // are skipped and depth and shade start five steps on.
    const int64_t last = std::min<int64_t>(int64_t{r.runEnd} - 1, lastColumn);
    const int64_t skipped = first - l.runStart;
    int64_t depth = startDepth + depthStep * skipped;
    Vector3F world = Added(l.world, worldStep, static_cast<double>(skipped));
    uint8_t rgb[3];
    if (l.mode == 4) {
      FixedTriple colour = l.shadeColour, step;
      for (int c = 0; c < 3; ++c) {
        step[c] = static_cast<int32_t>((int64_t{r.shadeColour[c]} - l.shadeColour[c]) / n);
        colour[c] = Saturate<int32_t>(colour[c] + int64_t{step[c]} * skipped);
      }
      for (int64_t x = first; x <= last; ++x) {
        FixedBytes(colour, rgb);
        WritePixel(buffers, x, depth, rgb, l.objectId);
        for (int c = 0; c < 3; ++c) colour[c] = Saturate<int32_t>(int64_t{colour[c]} + step[c]);
        depth += depthStep;
      }
    } else {
      // In this mode the position and the normal are interpolated and each pixel is lit by itself,
      // which costs a `Shade` call a pixel; mode 4 only steps a ready colour.
      const Vector3F normalStep = Scaled(SubtractVector3F(r.shadeNormal, l.shadeNormal), 1.0 / n);
      Vector3F normal = Added(l.shadeNormal, normalStep, static_cast<double>(skipped));
      for (int64_t x = first; x <= last; ++x) {
        LitBytes(ShadePoint(pass, l.appearance.get(), world, normal), rgb);
        WritePixel(buffers, x, depth, rgb, l.objectId);
        world = Added(world, worldStep);
        normal = Added(normal, normalStep);
        depth += depthStep;
      }
    }
  }
}

void CScanlineRenderer3D::LinePass(RenderPass3D& pass, RowBuffers& buffers) {
  // Loosens the depth test of `WritePixel` for the lines and puts the old mode back on return, so
  // that the next row's spans are tested strictly again.
  const ScopedValue<int16_t> relaxed(lineMode, 1);
  const int64_t lastColumn = int64_t{firstColumn} + columns - 1;
  for (const ScanEdge3D* edge : buffers.lines) {
    uint8_t rgb[3];
    // A whole run gets one shade, that of the edge on this row.
    if (edge->mode == 4) {
      FixedBytes(edge->shadeColour, rgb);
    } else {
      LitBytes(ShadePoint(pass, edge->appearance.get(), edge->world, edge->shadeNormal), rgb);
    }
    const int64_t first = std::max<int64_t>(edge->runStart, firstColumn);
    // Unlike in a span, the run's last pixel is drawn too.
    const int64_t last = std::min<int64_t>(edge->runEnd, lastColumn);
    int64_t depth = edge->depth + int64_t{edge->depthStep} * (first - edge->runStart);
    for (int64_t x = first; x <= last; ++x) {
      WritePixel(buffers, x, depth, rgb, edge->objectId);
      depth += edge->depthStep;
    }
  }
}

bool CScanlineRenderer3D::OutputRow(RenderPass3D& pass, RowBuffers& buffers, int32_t row) {
  const int64_t y = int64_t{top} + (int64_t{firstRow} + row) * stepY;
  for (int32_t i = 0; i < columns;) {
    // A depth at or below zero counts as blank, so such pixels split the row into separate runs
    // and what lies beneath them is left alone.
    if (buffers.depthRow[static_cast<size_t>(i)] <= 0) {
      ++i;
      continue;
    }
    int32_t f = i;
    while (f + 1 < columns && buffers.depthRow[static_cast<size_t>(f) + 1] > 0) ++f;
    const int64_t x = int64_t{left} + (int64_t{firstColumn} + i) * stepX;
    // Inclusive, hence the -1: with step 2 and no offset, columns 3 to 5 cover device pixels 6 to
    // 11. Each image pixel becomes a block of `stepX` by `stepY`.
    const int64_t right = int64_t{left} + (int64_t{firstColumn} + f + 1) * stepX - 1;
    const LongRect source{i, 0, f, 0};
    const LongRect destination{Saturate<int32_t>(x), Saturate<int32_t>(y), Saturate<int32_t>(right),
                               Saturate<int32_t>(y + stepY - 1)};
    if (!DrawSceneImageRows(pass, buffers.image, source, destination)) return false;
    i = f + 1;
  }
  return true;
}

bool CScanlineRenderer3D::RenderImage(int16_t, RenderPass3D& pass) {
  RowBuffers buffers;
  try {
    // A set-up that fails because the clip leaves no columns or rows is no error, as there is
    // nothing to draw.
    if (!SetUpImage(pass, buffers)) return columns <= 0 || rows <= 0;
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!pass.context) return true;
  CRenderContext& context = *pass.context;
  const uint16_t savedFlags = context.SetRenderFlags(context.GetRenderFlags() | RF_DEVICE_COORDS);
  // Restores the flags on every way out, the early return inside the loop included.
  const ScopeExit restore([&] { context.SetRenderFlags(savedFlags); });
  const LongRect& clip = pass.deviceClip;
  bool result = true;
  for (int32_t i = 0; i < rows && result; ++i) {
    Activate(buffers.buckets[static_cast<size_t>(i)], buffers);
    if (!buffers.spans.empty() || !buffers.lines.empty()) {
      const int64_t y = (int64_t{i} + firstRow) * stepY + top;
      // A row outside the clip is not painted, but its edges are still activated and advanced, so
      // that later rows find them in the right place.
      if (y >= clip.top && y <= clip.bottom) {
        buffers.pixels = GetRasterRow(buffers.raster, 0, 0, true);
        if (!buffers.pixels) return false;
        // The runs have moved since the last row, so the order is put right before pairing. The
        // spans go before the lines because they clear the row, and because the lines are tested
        // against the faces' depths and ids.
        ReorderSpanEdges(buffers.spans);
        SpanPass(pass, buffers);
        LinePass(pass, buffers);
        result = OutputRow(pass, buffers, i);
      }
    }
    for (std::vector<ScanEdge3D*>* list : {&buffers.spans, &buffers.lines}) {
      // Going from the back, an erase shifts only entries that have already been advanced.
      for (size_t k = list->size(); k-- > 0;) {
        if (AdvanceEdge(*(*list)[k])) list->erase(list->begin() + static_cast<ptrdiff_t>(k));
      }
    }
    // Asked once a row, also for rows that paint nothing, so that a long rendering can be stopped.
    if (result) result = ContinueScene(pass);
  }
  return result;
}

}  // namespace crv
