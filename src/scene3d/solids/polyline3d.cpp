/*
 * Draws a 3D polyline as flat strips, one or more quads per segment, widened to both sides along
 * widthDirection. Render walks the segments through DrawPiece, which cuts them into dashes when a
 * pattern is set, and Quad and EmitQuad turn each stretch into a polygon. The side offsets and
 * bounds are derived from the width, direction and points, so SetWidth has to follow a change of
 * direction. The dash position is member state that carries over from segment to segment and is
 * reset at the start of each Render.
 */
#include "scene3d/solids/polyline3d.h"

#include <array>
#include <cmath>
#include <new>

#include "scene3d/math/vector_records.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/render/scene_output.h"
#include "scene3d/render/vertex_stages.h"

namespace crv {

namespace {

// The size its writers state for the fields sub-record.
constexpr uint32_t kStatedFieldsSize = 0;

constexpr std::array<std::string_view, kDashPatternCount3D> kDashPatterns{
    "11110",
    "10",
    "1111010",
    "111101010",
    "110",
    "11010",
    "1100",
    "111100",
    "1111110",
    "11111100",
    "111111110",
    "1111111100",
    "111111110000",
    "111100100",
    "111111010",
    "11111111010",
    "111111110110",
    "11111111001100",
    "111111111111000000",
    "11110010100",
    "11111101010",
    "1111110110110",
    "111111110010100",
    "111111110110110",
    "111111110011001100",
    "11111111001110011100",
    "11110101010",
    "1111001010100",
    "1111110101010",
    "111111011010110",
    "1111110110110110",
    "1111111110101010",
    "111111111001010100",
    "11111111101110101110",
    "111101111010",
    "1011011110",
    "1011011110111111110",
    "1111011010",
    "1111111101111011010",
    "10111101111010",
    "1011011110110",
    "1011010111010110",
    "1011000111001101111000101110111111000",
};

Vector3F Add(const Vector3F& a, const Vector3F& b) {
  Vector3F sum;
  MakeVector3F(static_cast<double>(a.x) + b.x, static_cast<double>(a.y) + b.y,
               static_cast<double>(a.z) + b.z, sum);
  return sum;
}

// `unit` must have length one for t to be a distance from the start.
Vector3F Along(const Vector3F& start, const Vector3F& unit, double t) {
  Vector3F point;
  MakeVector3F(start.x + unit.x * t, start.y + unit.y * t, start.z + unit.z * t, point);
  return point;
}

}  // namespace

std::string_view DashPatterns3D(int16_t index) {
  // Indices count from 1. Any other index gives an empty view, which callers take as a solid line.
  if (index < 1 || index > kDashPatternCount3D) return {};
  return kDashPatterns[static_cast<size_t>(index - 1)];
}

CPolyline3D::CPolyline3D(const CPolyline3D& source)
    : CGeometry3D(source),
      closed(source.closed),
      dashIndex(source.dashIndex),
      dashUnit(source.dashUnit),
      minimumLength(source.minimumLength),
      pattern_(source.pattern_) {
  // A constructor cannot return the failure, so it becomes an exception. The points and direction
  // go in before SetWidth, which derives the offsets and bounds from them.
  if (!SetPoints(source.points.items(), source.widthDirection)) throw std::bad_alloc();
  SetWidth(source.width);
}

void CPolyline3D::SetDashPattern(int16_t index, double minimum) {
  dashIndex = index;
  minimumLength = minimum;
  // An index without a pattern draws solid.
  pattern_ = DashPatterns3D(index);
}

void CPolyline3D::UpdateOffsets() {
  halfWidth = width * 0.5;
  Vector3F direction = widthDirection;
  NormalizeVector3F(direction);
  // A width of 6 and a direction of (0, 0, 2) give offsets of (0, 0, 3) and (0, 0, -3): the
  // direction's own length does not matter.
  MakeVector3F(direction.x * halfWidth, direction.y * halfWidth, direction.z * halfWidth,
               sideOffset);
  oppositeOffset = {-sideOffset.x, -sideOffset.y, -sideOffset.z};
}

void CPolyline3D::SetWidth(double w) {
  width = w;
  UpdateOffsets();
  UpdateBounds();
}

bool CPolyline3D::SetPoints(std::span<const Vector3F> list, const Vector3F& direction) {
  try {
    points.items().assign(list.begin(), list.end());
  } catch (const std::bad_alloc&) {
    // On failure the line is left empty rather than half filled, and the old direction stays.
    points.SetSize(0);
    return false;
  }
  // The side offsets still follow the previous direction until SetWidth is called, as the copy
  // constructor does next.
  widthDirection = direction;
  if (!points.empty()) UpdateBounds();
  return true;
}

void CPolyline3D::UpdateBounds() {
  bounds_ = {{0, 0, 0}, {}, {0, 0, 0}};
  if (points.empty()) return;
  Box3D box;
  PointsBox3D(points.items(), box);
  const auto shifted = [&](const Vector3F& corner, const Vector3F& offset, double pad) {
    Vector3F out;
    MakeVector3F(static_cast<double>(corner.x) + offset.x + pad,
                 static_cast<double>(corner.y) + offset.y + pad,
                 static_cast<double>(corner.z) + offset.z + pad, out);
    return out;
  };
  bounds_.minimum = shifted(box.minimum, sideOffset, -halfWidth);
  bounds_.maximum = shifted(box.maximum, oppositeOffset, halfWidth);
}

int32_t CPolyline3D::GetBounds(Box3D& box) {
  // An empty line leaves the caller's box untouched and returns 0.
  if (!points.empty()) box = bounds_;
  return static_cast<int32_t>(std::min(points.size(), kMaxStoredCount3D));
}

bool CPolyline3D::Read(CObjectStream3D& stream) {
  // Everything is read into locals first, so a failed read leaves the line as it was.
  GrowArray3D<Vector3F> read;
  Vector3F direction;
  SubRecord3D header;
  int16_t closedWord = 0;
  int16_t index = 0;
  double w = 0;
  double unit = 0;
  double minimum = 0;
  if (!ReadVectorArray3D(stream, read) || !ReadVector3F(stream, direction) ||
      !stream.BeginRead(header.type, header.size) ||
      !stream.stream().ReadFields(closedWord, index, w, unit, minimum))
    return false;
  points = std::move(read);
  widthDirection = direction;
  closed = closedWord != 0;
  dashUnit = unit;
  SetDashPattern(index, minimum);
  // The stream does not carry the bounds: they follow from the points and the width.
  SetWidth(w);
  return true;
}

bool CPolyline3D::Write(CObjectStream3D& stream) const {
  const int16_t closedWord = closed ? 1 : 0;
  // The order of the fields must match the one in Read.
  return WriteVectorArray3D(stream, points) && WriteVector3F(stream, widthDirection) &&
         stream.BeginWrite(kPolyline3DTypeId, kStatedFieldsSize) &&
         stream.stream().WriteFields(closedWord, dashIndex, width, dashUnit, minimumLength) &&
         stream.EndWrite(kPolyline3DTypeId);
}

void CPolyline3D::ResetDashRuns() {
  bit_ = 0;
  // Holds the opposite of the first digit because NextDashRun flips it: after each call runValue_
  // tells whether the run just measured is drawn.
  runValue_ = !pattern_.empty() && pattern_[0] != '1';
}

// Steps over equal digits until the value changes and returns the run's length. With the pattern
// "110" and a unit of 5 the calls return 10 (drawn), 5 (gap), 10 and so on. The pattern must not
// be empty, since its size is the divisor.
double CPolyline3D::NextDashRun() {
  size_t steps = 0;
  // Every pattern holds both values, so the walk ends within one round.
  for (size_t guard = 0; guard <= pattern_.size(); ++guard) {
    if ((pattern_[bit_] == '1') == runValue_) break;
    bit_ = (bit_ + 1) % pattern_.size();
    ++steps;
  }
  runValue_ = !runValue_;
  return static_cast<double>(steps) * dashUnit;
}

bool CPolyline3D::EmitQuad(RenderPass3D& pass, std::span<Vector3F, 4> quad) {
  // The normal stands at right angles to the strip, being the cross product of its width and its
  // length; one serves all four corners.
  Vector3F normal = CrossVector3F(widthDirection, SubtractVector3F(quad[0], quad[1]));
  if (!AddPolygon({.points = quad,
                   .normals = {&normal, 1},
                   .stage = Stage3D::Object,
                   .twoSided = true,
                   .line = thin_},
                  pass))
    return false;
  return ContinueScene(pass);
}

bool CPolyline3D::Quad(RenderPass3D& pass, const Vector3F& start, const Vector3F& end) {
  // A thin line collapses to its centre line, and EmitQuad flags it as a line.
  std::array<Vector3F, 4> quad =
      thin_ ? std::array{start, end, end, start}
            : std::array{Add(start, sideOffset), Add(end, sideOffset), Add(end, oppositeOffset),
                         Add(start, oppositeOffset)};
  return EmitQuad(pass, quad);
}

bool CPolyline3D::DrawPiece(RenderPass3D& pass, const Vector3F& start, const Vector3F& end) {
  const Vector3F d = SubtractVector3F(end, start);
  const double length = std::sqrt(DotVector3F(d, d));
  // A unit too small to end the walk in reasonable time draws the piece solid.
  const bool dashed = Dashed() && dashUnit > 0 && length / dashUnit <= kMaxDashRunsPerPiece;
  if (!dashed) return Quad(pass, start, end);
  // A piece shorter than the minimum draws nothing and does not advance the pattern.
  if (minimumLength > length) return true;
  Vector3F unit;
  MakeVector3F(d.x / length, d.y / length, d.z / length, unit);
  double t0 = 0;
  double t = NextDashRun();
  Vector3F from = start;
  while (t < length) {
    // A run below the minimum leaves `from` in place, so the next long enough run takes it in.
    // With "110", a unit of 5 and a minimum of 6, the gap from 10 to 15 is swallowed and the
    // second dash covers 10 to 25.
    if (t - t0 >= minimumLength) {
      const Vector3F to = Along(start, unit, t);
      if (runValue_ && !Quad(pass, from, to)) return false;
      from = to;
    }
    t0 = t;
    t += NextDashRun();
  }
  return true;
}

bool CPolyline3D::Render(RenderPass3D& pass) {
  if (Dashed()) ResetDashRuns();
  double unitSize = 0;
  if (pass.camera) {
    const LongPoint device[] = {{1, 1}};
    Vector3F mapped;
    UnmapDevicePoints(device, {&mapped, 1}, true, pass);
    // The size of one device unit in the line's own coordinates, taking the larger axis. Without a
    // camera it stays 0, and no line of positive width counts as thin.
    unitSize = std::max(std::fabs(mapped.x), std::fabs(mapped.y));
  }
  const double saved = width;
  thin_ = width < unitSize;
  // Widens the line for this pass, changing its offsets and bounds. Nothing may return before the
  // saved width is restored below, which is why the loop stops through `result`.
  if (thin_) SetWidth(unitSize);
  bool result = true;
  const size_t n = points.size();
  // Each piece starts at the earlier point, so the pattern runs on along the line.
  for (size_t i = 1; i < n && result; ++i) result = DrawPiece(pass, points[i - 1], points[i]);
  // The closing piece runs from the last point to the first, so the dashes go on in the same
  // direction.
  if (result && closed && n >= 2) static_cast<void>(DrawPiece(pass, points[n - 1], points[0]));
  if (thin_) SetWidth(saved);
  thin_ = false;
  return result;
}

}  // namespace crv
