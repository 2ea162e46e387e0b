// Text along a path: the path prepared as a measured polyline, the glyph advances, and one
// matrix per glyph whose translation is the glyph's origin on the path and whose linear part
// turns the glyph by one of four orientation rules. Consecutive origins lie a chord equal to the
// advance apart, except for fitted text, whose origins lie at equal steps along the path.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/elements/element.h"
#include "geometry/matrix.h"
#include "geometry/point_rect.h"

namespace crv {

class CObjectTransform;
class CTextBlock;

// `TextPathLayout::mode`: the alignment in bits 0-1, the orientation in bits 4-5.
enum PathAlignment : uint8_t {
  kPathFromStart = 0,
  kPathToEnd = 1,
  kPathCentred = 2,
  kPathFitted = 3,
};
enum PathOrientation : uint8_t {
  kPathUpright = 0,
  kPathRotated = 1,
  kPathVerticalShear = 2,
  kPathHorizontalShear = 3,
};
inline constexpr uint8_t kPathAlignmentMask = 0x03;
inline constexpr uint8_t kPathOrientationShift = 4;
inline constexpr LongPoint kNoStartPoint{0x7FFFFFFF, 0x7FFFFFFF};
// A chord radius of 0 or less stands for this one.
inline constexpr double kDefaultChordRadius = 100;

struct TextPathLayout {
  // After preparation a polyline in world coordinates, without repeated points.
  CGraphicElement path;
  int16_t ready = 0;
  std::vector<int32_t> advances;
  std::vector<double> segmentLengths;
  double pathLength = 0;
  // From the start vertex of the start segment to the first placement point.
  double startOffset = 0;
  // Centred text: from the anchor glyph's origin to the text's midpoint.
  int32_t centreOffset = 0;
  double fitSpacing = 0;
  size_t startSegment = 0;
  size_t anchorGlyph = 0;
  uint8_t mode = 0;
  // Of the glyph baseline from the path, along the path's normal.
  int32_t baselineOffset = 0;
  int32_t textWidth = 0;
  LongPoint startPoint = kNoStartPoint;
  int16_t useStartPoint = 0;

  uint8_t alignment() const { return mode & kPathAlignmentMask; }
  uint8_t orientation() const { return (mode >> kPathOrientationShift) & 0x03; }
  size_t glyphCount() const { return advances.size(); }
  const LongPoint& vertex(size_t i) const { return path.points[i]; }
  size_t segmentCount() const { return segmentLengths.size(); }
};

// Flattens and transforms the path and measures it; false, not ready, for a path of fewer than
// two distinct points.
bool PreparePathLayout(TextPathLayout& layout, const CObjectTransform* transform);
bool SetPathAdvances(std::span<const int32_t> advances, bool evenSpacing, TextPathLayout& layout);
// The "none" point changes nothing else.
bool SetPathStartPoint(LongPoint point, TextPathLayout& layout);
// One matrix per glyph; false when the layout is not ready.
bool LayoutPathGlyphs(std::vector<CMatrix>& matrices, const TextPathLayout& layout);

// The geometry.
int32_t ApproxDistance(LongPoint p, LongPoint q);
double PathPointDistance(LongPoint p, LongPoint q);
// The point of segment a->b at distance r from p, the farther of the two.
LongPoint ChordPointOnSegment(LongPoint p, double r, LongPoint a, LongPoint b);
LongPoint ChordStepForward(LongPoint p, size_t& index, double r, const TextPathLayout& layout);
LongPoint ChordStepBackward(LongPoint p, size_t& index, double r, const TextPathLayout& layout);
// The point at arc length `s`, walking on from segment `index` with `accumulated` before it.
LongPoint ArcLengthPoint(size_t& index, double& accumulated, double s,
                         const TextPathLayout& layout);
void OrientGlyphMatrix(CMatrix& matrix, LongPoint from, LongPoint to, const TextPathLayout& layout);

// The highlight of a selection of path text, and a caret line (mode 1) or rectangle (mode 2).
void InvertPathSelection(CTextBlock& holder, int32_t lineHeight);
void InvertCaretShape(CTextBlock& holder, int mode, std::span<const LongPoint> shape);

}  // namespace crv
