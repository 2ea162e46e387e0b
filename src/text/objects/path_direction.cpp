// Which way text runs along its path, and where on a closed path it starts: the path's element
// taken through the text's transform, its orientation decided from its winding or its ends, its
// points reversed and turned accordingly. The orientation also decides how the vertical
// placement of the glyphs is held, including the placement code of 0x0100 streams.
#include <algorithm>
#include <vector>

#include "geometry/elements/element_list.h"
#include "geometry/matrix.h"
#include "model/primitives/path_primitive.h"
#include "model/service_registry.h"
#include "render/context/render_context.h"
#include "text/objects/path_layout.h"
#include "text/objects/text_settings.h"

namespace crv {
namespace {

// Shift codes of 100 and above stand for a shift on one side, codes below it for the other.
constexpr int16_t kShiftSideCode = 100;
// In `pathVerticalMode[1]` this says that `pathShift[0]` holds a coded shift.
constexpr uint16_t kShiftedMode = 3;

// max(x, y) + min/2 - min/16, by arithmetic shifts and without absolute values.
int64_t ApproximateLength(LongPoint p) {
  // (100, 40) gives 100 + 20 - 2 = 118. Signs count, so a point with negative coordinates ranks
  // below one with positive coordinates, which is what the comparison of two path ends relies on.
  const int32_t high = std::max(p.x, p.y);
  const int32_t low = std::min(p.x, p.y);
  return int64_t{high} + (low >> 1) - (low >> 4);
}

void ReversePoints(CGraphicElement& element) {
  std::span<LongPoint> points = element.points.points();
  std::reverse(points.begin(), points.end());
}

// Turns a closed element to start at `index` when that is inside it.
void RotateIfClosed(CGraphicElement& element, int64_t index) {
  // The point count includes the closing point, which repeats the first. An index of 0, below 0 or
  // past the end leaves the points alone.
  const auto n = static_cast<int64_t>(element.points.size());
  if (element.closed && index > 0 && index < n)
    RotateClosedPoints(static_cast<size_t>(index), element);
}

// Turns a closed path so that the text's start falls where the alignment needs it, and reverses
// the points when asked. `start` names a segment by its first point. For A B C D A and start 1,
// alignment 0 begins at B, or at C when reversed, where the same segment then begins; alignment 1
// begins at C, so that the path ends with that segment.
void AlignPoints(CGraphicElement& element, int32_t start, uint16_t alignment, bool reverse) {
  const auto n = static_cast<int64_t>(element.points.size());
  const int64_t a = start;
  switch (alignment) {
    case 0:
      if (reverse) {
        ReversePoints(element);
        RotateIfClosed(element, a == n - 1 ? n - 1 : n - a - 2);
      } else {
        RotateIfClosed(element, a);
      }
      break;
    case 1:
      if (reverse) {
        ReversePoints(element);
        RotateIfClosed(element, a == 0 ? 1 : n - a - 1);
      } else if (a != n - 2) {
        RotateIfClosed(element, a + 1);
      }
      break;
    case 2:
      if (element.closed) {
        // With 5 points and start 1 the path turns to index 3 and reads D A B C D, which puts B in
        // the middle. Reversing afterwards keeps the middle where it is.
        const int64_t half = (n + 1) / 2;
        RotateIfClosed(element, a >= half ? a - half : a + n / 2);
      }
      if (reverse) ReversePoints(element);
      break;
    default: break;
  }
}

}  // namespace

// Sums the shoelace formula over the first `count` points and closes the polygon itself, so a
// repeated closing point need not be counted. The square (0,0), (10,0), (10,10), (0,10) gives +100
// and true, the opposite order -100 and false. No points or no area count as true.
bool PolygonAreaNonNegative(std::span<const LongPoint> points, size_t count) {
  count = std::min(count, points.size());
  if (count == 0) return true;
  double sum = 0.0;
  for (size_t i = 0; i + 1 < count; ++i)
    sum += double(points[i].x) * points[i + 1].y - double(points[i].y) * points[i + 1].x;
  sum += double(points[count - 1].x) * points[0].y - double(points[count - 1].y) * points[0].x;
  return 0.5 * sum >= 0.0;
}

// Needs a last point equal to the first. A B C D A turned to index 2 becomes C D A B C: the old
// first point is skipped, as its copy at the end is already taken, and the new first one is
// repeated to close the path.
void RotateClosedPoints(size_t index, CGraphicElement& element) {
  std::span<LongPoint> points = element.points.points();
  const size_t n = points.size();
  if (index == 0 || index >= n) return;
  std::vector<LongPoint> turned;
  turned.reserve(n);
  turned.insert(turned.end(), points.begin() + static_cast<ptrdiff_t>(index), points.end());
  turned.insert(turned.end(), points.begin() + 1, points.begin() + static_cast<ptrdiff_t>(index));
  turned.push_back(turned.front());
  std::copy(turned.begin(), turned.begin() + static_cast<ptrdiff_t>(n), points.begin());
}

bool CTextSettings::PreparePathPoints(CElementList& elements, int32_t startIndex,
                                      const CPathPrimitive& shape, uint16_t layoutMode) {
  elements = {};
  if (!shape.AppendElements(elements, false, 0) || elements.empty()) return false;
  CGraphicElement& path = elements[0];
  // Transforming comes before the direction is decided, because a mirroring transform turns the
  // winding round.
  TransformElementBy(path, transform, false);
  if (!FlattenElement(path, false, false)) return false;
  // Tested before PathDirection, which replaces the version code with 1 or 2.
  if (versionCode == kTextVersion0100) pathAdjust = kPathAdjustPending;
  const bool reverse = PathDirection(path, static_cast<uint16_t>(shape.type()));
  AlignPoints(path, startIndex, layoutMode & 3, reverse);
  // An index of -1 makes the first point, after turning and reversing, the stored start point and
  // passes it to an existing layout.
  if (startIndex == -1 && !path.points.empty()) {
    pathStartPoint = path.points.data()[0];
    if (pathLayout) (void)SetPathStartPoint(pathStartPoint, *pathLayout);
  }
  return true;
}

// Answers whether the points must be reversed, but is no plain query: the orientation it takes
// also rewrites the placement words and the version code. Closed polygons and compounds go by
// their winding, other closed shapes take the second orientation, and open paths compare their two
// ends.
bool CTextSettings::PathDirection(const CGraphicElement& element, uint16_t primitiveType) {
  const std::span<const LongPoint> points = element.points.points();
  if (element.closed) {
    const bool poly = primitiveType == PRIM_POLY || primitiveType == PRIM_COMPOUND;
    if (poly && !points.empty() && PolygonAreaNonNegative(points, points.size() - 1))
      return TakeFirstOrientation();
    return TakeSecondOrientation();
  }
  if (points.empty()) return TakeSecondOrientation();
  // Copies of the ends, so that the transform below does not move the path. Without a task context
  // they are compared untransformed.
  std::array<LongPoint, 2> ends{points.front(), points.back()};
  if (CRenderContext* context = GetTaskRenderContext()) {
    EnsureFullMatrix(context->transforms);
    TransformPoints(ends, context->transforms.fullMatrix);
  }
  return ApproximateLength(ends[1]) > ApproximateLength(ends[0]) ? TakeFirstOrientation()
                                                                 : TakeSecondOrientation();
}

namespace {

// The placement words as they stand after an orientation was taken.
void ApplyPlacement(CTextSettings& s) {
  // Index 0 of the mode and index 1 of the shift are the inputs, the other two the results. Mode 0
  // with a shift of 20 gives -20 unflipped and 120 flipped; mode 1 gives the two the other way
  // round.
  const bool flipped = s.pathFlags != 0;
  const int16_t shift = s.pathShift[1];
  switch (s.pathVerticalMode[0]) {
    case 0:
      if (!flipped) s.pathVerticalMode[1] = 1;
      if (shift != 0) {
        s.pathVerticalMode[1] = kShiftedMode;
        s.pathShift[0] =
            flipped ? static_cast<int16_t>(shift + kShiftSideCode) : static_cast<int16_t>(-shift);
      }
      break;
    case 1:
      if (!flipped) s.pathVerticalMode[1] = 0;
      if (shift != 0) {
        s.pathVerticalMode[1] = kShiftedMode;
        s.pathShift[0] =
            flipped ? static_cast<int16_t>(-shift) : static_cast<int16_t>(shift + kShiftSideCode);
      }
      break;
    case 2:
    case 3: s.pathShift[0] = shift; break;
    default: break;
  }
}

}  // namespace

bool CTextSettings::TakeFirstOrientation() {
  // Decoding must come first: it fills the words that ApplyPlacement reads and inverts the flag
  // that the return value tests. The version code set afterwards keeps the words from being
  // decoded twice.
  if (versionCode == kTextVersion0100) DecodeVersion256Placement(true);
  ApplyPlacement(*this);
  versionCode = 1;
  return pathFlags == 0;
}

bool CTextSettings::TakeSecondOrientation() {
  if (versionCode == kTextVersion0100) DecodeVersion256Placement(false);
  ApplyPlacement(*this);
  versionCode = 2;
  return pathFlags != 0;
}

// Splits the single shift code into a mode and a plain shift: 120 becomes 20, and so does -20. The
// mode then depends on the orientation, the flip and, for codes below 100, on whether the frame
// shape is closed.
void CTextSettings::DecodeVersion256Placement(bool first) {
  const int16_t code = pathShift[0];
  const bool flipped = pathFlags != 0;
  uint16_t& mode = pathVerticalMode[0];
  int16_t& shift = pathShift[1];
  if (code >= kShiftSideCode) {
    shift = static_cast<int16_t>(code - kShiftSideCode);
    mode = (first && flipped) || (!first && !flipped) ? 1 : 0;
  } else {
    shift = static_cast<int16_t>(-code);
    if (frameShape && frameShape->IsClosed()) {
      mode = 1;
      if (!first && ((flipped && shift == 0) || (!flipped && shift != 0))) mode = 0;
    } else {
      mode = (first && flipped) || (!first && !flipped) ? 0 : 1;
    }
  }
  // The first orientation inverts the flag, using the value read before the decoding.
  if (first) pathFlags = !flipped;
}

// Packs mode and shift back into one code: a shift of 20 becomes 120 in mode 0 and -20 in mode 1.
void CTextSettings::EncodeVersion256Placement(uint16_t& mode, int16_t& shift,
                                              uint16_t& flags) const {
  if (pathVerticalMode[1] == kShiftedMode) {
    if (pathVerticalMode[0] == 0)
      shift = static_cast<int16_t>(pathShift[1] + kShiftSideCode);
    else if (pathVerticalMode[0] == 1)
      shift = static_cast<int16_t>(-pathShift[1]);
    mode = kShiftedMode;
  } else {
    mode = pathVerticalMode[1];
    shift = 0;
  }
  // Undoes the inversion made for the first orientation, so `flags` must hold the current flag on
  // entry.
  if (versionCode == 1) flags = !flags;
}

}  // namespace crv
