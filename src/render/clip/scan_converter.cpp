/*
 * Draws fills, polylines and image rectangles through the software clip, sending out just the
 * parts that the clip tree and the stored occluders leave visible. Each drawing call prepares a
 * request, may test first whether it is wholly visible, runs one or more scans and then discards
 * the request or stores it as an occluder. The mode fields, set from the device kind and changed
 * by SetMode, choose between these paths and the form of the output. Clip regions go into the same
 * store as the occluders; they take effect once nodes naming them are made and SetClipRoot selects
 * one.
 */
#include "render/clip/scan_converter.h"

#include <algorithm>
#include <memory>

#include "base/arithmetic.h"
#include "paint/default_attributes.h"
#include "raster/span_chains.h"

namespace crv {
namespace {

constexpr uint16_t kPlotter = 0;
constexpr uint16_t kRasterDisplay = 1;

// Without any points the result stays kEmptyLongRect.
LongRect BoundsOf(std::span<const std::span<const LongPoint>> subPolygons) {
  LongRect r = kEmptyLongRect;
  for (const auto& sub : subPolygons) {
    for (const LongPoint p : sub) {
      r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x),
           std::max(r.bottom, p.y)};
    }
  }
  return r;
}

// The sub-polygons without their repeated closing points.
std::vector<std::span<const LongPoint>> RequestShapes(
    std::span<const std::span<const LongPoint>> subPolygons) {
  std::vector<std::span<const LongPoint>> shapes;
  for (std::span<const LongPoint> sub : subPolygons) {
    // The edge from the last point to the first is implied, so a repeated first point would add an
    // edge of no length and shift the edge numbers after it. A square given as five points becomes
    // four; a single point is kept.
    if (sub.size() > 1 && sub.front() == sub.back()) sub = sub.first(sub.size() - 1);
    shapes.push_back(sub);
  }
  return shapes;
}

}  // namespace

// Sets the default mode for the device. Register mode 16 on a raster display means no drawing
// becomes an occluder, while 32 on the others keeps what was drawn; see KeepsRequest.
CScanConverter::CScanConverter(const DeviceCaps& caps, bool allowVerticalScans)
    : deviceKind_(static_cast<uint16_t>(caps.kind)), allowVerticalScans_(allowVerticalScans) {
  if (deviceKind_ == kPlotter) {
    polygonOutput_ = false, clipOnlyDefault_ = false, registerMode_ = 32, noPolygons_ = true;
  } else if (deviceKind_ == kRasterDisplay) {
    polygonOutput_ = true, clipOnlyDefault_ = true, registerMode_ = 16, noPolygons_ = false;
  } else {
    polygonOutput_ = true, clipOnlyDefault_ = false, registerMode_ = 32, noPolygons_ = true;
  }
  metrics_ = {caps.widthPixels, caps.heightPixels, caps.widthMm, caps.heightMm};
}

uint16_t CScanConverter::GetMode() const {
  return uint16_t((polygonOutput_ ? kScanPolygonOutput : 0) |
                  (clipOnlyDefault_ ? kScanClipOnlyDefault : 0) | pretest_ | registerMode_ |
                  (noPolygons_ ? kScanNoPolygons : 0));
}

uint16_t CScanConverter::SetMode(uint16_t mode) {
  // Read before the fields change. The caller gets the low six bits of the old mode.
  const uint16_t previous = GetMode() & 0x3F;
  polygonOutput_ = mode & kScanPolygonOutput;
  clipOnlyDefault_ = mode & kScanClipOnlyDefault;
  pretest_ = mode & kScanPretestMask;
  registerMode_ = mode & kScanRegisterMask;
  // Mode bits that name no register mode select one from the clip-only bit, so clipOnlyDefault_
  // has to be assigned before this.
  if (registerMode_ == 0) registerMode_ = clipOnlyDefault_ ? 16 : 32;
  noPolygons_ = mode & kScanNoPolygons;
  uncut_ = false;
  return previous;
}

// Reading clears the flag. Pretest sets it in pretest mode 4, and it stays set over later drawings
// until it is taken or SetMode is called.
bool CScanConverter::TakeUncutFlag() { return std::exchange(uncut_, false); }

// Returns the new leaf's node index, not the object number, or -1 on failure, and records the
// outcome in lastFailed_. Fill rule 1 is alternate and every other value winding. Given bounds are
// used as they are, without comparing them with the points.
int16_t CScanConverter::AddClipPolyPolygon(std::span<const std::span<const LongPoint>> subPolygons,
                                           uint16_t fillRule, const LongRect* bounds) {
  const LongRect box = bounds ? *bounds : BoundsOf(subPolygons);
  int16_t node = -1;
  // Checked before registering, so a full node table does not use up an object number in the
  // store.
  if (nodes_.size() < kMaxClipNodes) {
    const int32_t number = store_.RegisterRegion(subPolygons, fillRule != 1, box);
    if (number >= 0) {
      nodes_.push_back({.operation = ClipOperation::Leaf, .left = uint16_t(number)});
      node = static_cast<int16_t>(nodes_.size() - 1);
    }
  }
  lastFailed_ = node < 0;
  return node;
}

int16_t CScanConverter::AddClipPolyPolygon(const CPolyPolygon& polygons, uint16_t fillRule) {
  std::vector<std::span<const LongPoint>> subs(polygons.subpolygons.begin(),
                                               polygons.subpolygons.end());
  return AddClipPolyPolygon(subs, fillRule);
}

// Makes a node from existing ones and returns its index, or -1 for a bad operand, an unknown type
// or a full table. Operands must already exist, so they have lower indexes than the new node and
// trees built here hold no cycles. Copy ignores the right operand, which is therefore checked
// later.
int16_t CScanConverter::CombineClipNodes(int16_t left, int16_t right, uint16_t type) {
  const auto valid = [&](int16_t n) { return n >= 0 && size_t(n) < nodes_.size(); };
  if (!valid(left) || nodes_.size() >= kMaxClipNodes) return -1;
  if (type == uint16_t(ClipCombine::Copy)) {
    // The copy of a leaf names the same stored region; no second one is registered. The standard
    // lets push_back take an element of the same vector even when it grows.
    nodes_.push_back(nodes_[size_t(left)]);
    return static_cast<int16_t>(nodes_.size() - 1);
  }
  if (!valid(right)) return -1;
  ClipOperation operation;
  switch (ClipCombine(type)) {
    case ClipCombine::Intersect: operation = ClipOperation::Intersection; break;
    case ClipCombine::Union: operation = ClipOperation::Union; break;
    case ClipCombine::ExclusiveOr: operation = ClipOperation::ExclusiveOr; break;
    case ClipCombine::Subtract: operation = ClipOperation::Difference; break;
    default: return -1;
  }
  // A leaf operand is stored as its object number, an operation as its node.
  ClipNode node{.operation = operation};
  // If node 5 is a leaf naming object 2, the operand becomes object 2 with isNode false; if node 6
  // is a union, it becomes node 6 with isNode true.
  const auto operand = [&](int16_t n, bool& isNode, uint16_t& value) {
    const ClipNode& source = nodes_[size_t(n)];
    isNode = source.operation != ClipOperation::Leaf;
    value = isNode ? uint16_t(n) : source.left;
  };
  operand(left, node.leftIsNode, node.left);
  operand(right, node.rightIsNode, node.right);
  nodes_.push_back(node);
  return static_cast<int16_t>(nodes_.size() - 1);
}

// An index outside the table selects no clip tree. The previous root is returned so that a caller
// can put it back.
int16_t CScanConverter::SetClipRoot(int16_t node) {
  const int16_t previous = clipRoot_;
  clipRoot_ = node >= 0 && size_t(node) < nodes_.size() ? node : kNoClipRoot;
  return previous;
}

RequestSettings CScanConverter::Settings(bool wholeRequest) const {
  return {.wholeRequest = wholeRequest,
          .allowVerticalScans = allowVerticalScans_,
          .hatchSteps = HatchStepsFor(metrics_)};
}

// The common start of every scan here: a drawing scan by rows, forward in both directions and
// limited to the visible area. Callers then change the axis, directions, mode or box.
ScanParameters CScanConverter::Scan(uint16_t flags) const {
  return {.flags = flags,
          .allSegmentEdges = registerMode_ == 48,
          .allowVerticalScans = allowVerticalScans_,
          .deviceClip = VisibleArea()};
}

// Runs one scan and sends out all it found. False means the scan failed; drew is only ever turned
// on, so a caller can pass the same variable to many scans and learn whether any of them drew.
bool CScanConverter::RunScan(const PreparedRequest& request, const ScanParameters& parameters,
                             const ScanOutputSettings& settings, bool& drew) {
  ScanOutputSettings output = settings;
  output.deviceKind = deviceKind_;
  output.drawingFlags = parameters.flags;
  output.columns = parameters.axis == ScanAxis::Columns;
  std::unique_ptr<CallbackSpanChainList> chains;
  if (output.mode == ScanOutputMode::Polygons) {
    // Declared before the buffer that points to it, so it is destroyed after it. Each finished
    // chain goes out as a closed polygon.
    chains = std::make_unique<CallbackSpanChainList>(
        output.columns,
        [this](std::span<const LongPoint> polygon) { return OutputPolyline(polygon, true); });
    output.spanChains = chains.get();
  }
  CScanOutput buffer(*this, output);
  const ScanResult result = ScanRequest(request, nodes_, clipRoot_, parameters, &buffer);
  // The buffer may still hold runs meant for the chains, so it is flushed first and the chains
  // second. Both happen before the result is looked at, so runs gathered ahead of a failure still
  // go out.
  buffer.FlushOutput();
  if (chains) chains->Flush();
  if (result == ScanResult::Failed) return false;
  drew |= result == ScanResult::Drawn;
  return true;
}

// Scans an outline one edge at a time, each over its own small box. The number of the first
// point's edge in the request is firstIndex, and selectedEdge counts on from there. The first
// failed scan ends the loop.
bool CScanConverter::ClipSegments(const PreparedRequest& request, std::span<const LongPoint> points,
                                  bool closed, uint16_t flags, size_t firstIndex, bool& drew) {
  const size_t n = points.size();
  // An open path needs at least one point, since n - 1 would wrap for none; DrawPolyline passes
  // two or more. A closed path of four points has four edges, the last from point 3 back to point
  // 0.
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const LongPoint p = points[i], q = points[(i + 1) % n];
    const LongRect box{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                       std::max(p.y, q.y)};
    ScanParameters parameters = Scan(flags);
    parameters.selectedEdge = static_cast<uint32_t>(firstIndex + i);
    parameters.bounds = box;
    // Widened to 64 bits because the difference of two 32-bit coordinates may not fit in 32.
    const int64_t width = int64_t{box.right} - box.left, height = int64_t{box.bottom} - box.top;
    parameters.axis = allowVerticalScans_ && height >= width ? ScanAxis::Columns : ScanAxis::Rows;
    // From p's end toward q's, and along each line from p toward q: the pieces come out in
    // drawing order.
    const bool rows = parameters.axis == ScanAxis::Rows;
    // The l values number the scan lines and the a values the positions along them, so x and y
    // swap roles for columns. From (8,2) to (0,5) the axis is rows: y grows, so lineStep is 1, and
    // x falls, so along is -1.
    const int32_t pl = rows ? p.y : p.x, ql = rows ? q.y : q.x;
    const int32_t pa = rows ? p.x : p.y, qa = rows ? q.x : q.y;
    parameters.lineStep = ql > pl ? 1 : -1;
    parameters.along = qa > pa ? 1 : -1;
    if (!RunScan(request, parameters, {.mode = ScanOutputMode::Polylines}, drew)) return false;
  }
  return true;
}

// Sets handled when the shape is wholly visible and needs no clipped drawing. In pretest mode 4
// the caller learns of it through TakeUncutFlag and nothing is drawn; in mode 8 DrawPolyline and
// BlitRect draw the whole shape at once. False means the test scan itself failed.
bool CScanConverter::Pretest(const PreparedRequest& request, uint16_t flags, bool& handled) {
  handled = false;
  if (pretest_ == 0) return true;
  ScanParameters test = Scan(flags);
  test.mode = ScanMode::Test;
  // An uncut shape is drawn whole, so the test looks at all of it.
  test.deviceClip.reset();
  const ScanResult result = ScanRequest(request, nodes_, clipRoot_, test, nullptr);
  if (result == ScanResult::Failed) return false;
  if (result == ScanResult::Whole) {
    handled = true;
    if (pretest_ == 4) uncut_ = true;
  }
  return true;
}

// Mode 16 keeps nothing, mode 32 keeps a request whose fill drew, and mode 48 also one where just
// the outline did. DrawPolyline and BlitRect have a single result and pass it as both.
bool CScanConverter::KeepsRequest(bool fillDrew, bool outlineDrew) const {
  if (registerMode_ == 16) return false;
  if (registerMode_ == 32 && !fillDrew) return false;
  return fillDrew || outlineDrew;
}

bool CScanConverter::Finish(PreparedRequest request, bool keep) {
  return FinishRequest(store_, std::move(request),
                       keep ? FinishCode::StoreOccluder : FinishCode::Discard);
}

// Fills first and outlines second, so the line lies over the fill; a failed fill skips the
// outline. Both passes scan the same prepared request, which is stored only after them and so
// cannot hide its own outline.
bool CScanConverter::FillPolyPolygon(std::span<const std::span<const LongPoint>> subPolygons,
                                     const LongRect* bounds, const CFill* fill,
                                     const CLineStyle* lineStyle) {
  const std::vector<std::span<const LongPoint>> shapes = RequestShapes(subPolygons);
  const LongRect box = bounds ? *bounds : BoundsOf(shapes);
  const DefaultAttributes& defaults = Defaults();
  SetOutputFill(defaults.noFill);
  SetOutputLineStyle(defaults.noLine);
  const bool noLine = !lineStyle || lineStyle->kind == LS_NONE;
  // True only when the request will not be kept and its outline takes the single-scan branch below
  // rather than ClipSegments.
  const bool wholeRequest = registerMode_ == 16 && !noPolygons_ && polygonOutput_;
  std::optional<PreparedRequest> request = PrepareRequest(store_, nodes_, clipRoot_,
                                                          {.subPolygons = shapes,
                                                           .bounds = box,
                                                           .winding = fill && fill->fillRule != 1,
                                                           .filled = true},
                                                          Settings(wholeRequest));
  if (!request) return Fail(false);

  bool ok = true, fillDrew = false, outlineDrew = false;
  if (fill && fill->type != FT_NONE) {
    // Without a line the fill also covers the outline's pixels; with one, they are left to the
    // outline pass.
    ScanParameters parameters = Scan(uint16_t(kDrawInterior | (noLine ? kDrawOutline : 0)));
    parameters.alternate = true;
    parameters.axis = RequestScanAxis(box, allowVerticalScans_);
    ScanOutputSettings output{.mode = ScanOutputMode::FilledRects};
    // Lives until after the scan that draws with it; the output's line style is reset before it is
    // destroyed.
    std::unique_ptr<CLineStyle> pen;
    if (fill->type == FT_SOLID && !polygonOutput_) {
      // A plotter fills with one stroke per row, in the fill's colour.
      pen = MakePen(fill->GetColor(), 0);
      SetOutputLineStyle(pen ? pen.get() : defaults.blackPen);
      output.mode = ScanOutputMode::Polylines;
    } else {
      SetOutputFill(fill);
      if (polygonOutput_) output.mode = ScanOutputMode::Polygons;
    }
    ok = RunScan(*request, parameters, output, fillDrew);
    SetOutputFill(defaults.noFill);
    SetOutputLineStyle(defaults.noLine);
  }
  if (ok && !noLine) {
    SetOutputLineStyle(lineStyle);
    if (polygonOutput_ && !noPolygons_) {
      ScanParameters parameters = Scan(kDrawOutline);
      parameters.alternate = true;
      parameters.axis = RequestScanAxis(box, allowVerticalScans_);
      ok = RunScan(*request, parameters, {.mode = ScanOutputMode::Polylines}, outlineDrew);
    } else {
      // Every edge of every sub-polygon, the closing one included, numbered as in the request.
      size_t first = 0;
      for (const auto& sub : shapes) {
        if (!ok) break;
        ok = ClipSegments(*request, sub, true, kDrawSegment | kDrawOutline, first, outlineDrew);
        // With sub-polygons of four and three points, the second one's edges are numbers 4, 5 and
        // 6.
        first += sub.size();
      }
    }
    SetOutputLineStyle(defaults.noLine);
  }
  const bool stored = Finish(std::move(*request), ok && KeepsRequest(fillDrew, outlineDrew));
  return Fail(ok && stored);
}

bool CScanConverter::DrawPolyline(std::span<const LongPoint> points, const LongRect* bounds,
                                  const CLineStyle* lineStyle) {
  // Fewer than two points make no segment: nothing is drawn, and this does not count as a failure.
  if (points.size() < 2) return Fail(true);
  const std::span<const LongPoint> subs[] = {points};
  const LongRect box = bounds ? *bounds : BoundsOf(subs);
  const DefaultAttributes& defaults = Defaults();
  SetOutputLineStyle(lineStyle);
  SetOutputFill(defaults.noFill);
  std::optional<PreparedRequest> request =
      PrepareRequest(store_, nodes_, clipRoot_,
                     {.polyline = true, .subPolygons = subs, .bounds = box}, Settings(false));
  if (!request) {
    SetOutputLineStyle(defaults.noLine);
    return Fail(false);
  }
  bool handled = false, drew = false;
  bool ok = Pretest(*request, kDrawPolyline, handled);
  if (ok && handled) {
    if (pretest_ == 8) (void)OutputPolyline(points, false);
  } else if (ok && polygonOutput_ && !noPolygons_ && lineStyle && lineStyle->kind == 0) {
    ScanParameters parameters = Scan(kDrawPolyline);
    parameters.alternate = true;
    parameters.axis = RequestScanAxis(box, allowVerticalScans_);
    ok = RunScan(*request, parameters, {.mode = ScanOutputMode::Polylines}, drew);
  } else if (ok) {
    ok = ClipSegments(*request, points, false, kDrawSegment | kDrawPolyline, 0, drew);
  }
  SetOutputLineStyle(defaults.noLine);
  // A polyline the pretest handled is never stored as an occluder, whatever the register mode.
  const bool stored = Finish(std::move(*request), ok && !handled && KeepsRequest(drew, drew));
  return Fail(ok && stored);
}

bool CScanConverter::BlitRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                              int32_t sourceY, uint32_t rop, bool stretch) {
  // The box is inclusive, so x 10 with width 5 ends at 14. The wrapping helpers keep extreme
  // coordinates from overflowing a signed integer.
  const LongRect box{x, y, WrapAdd(x, WrapSub(width, 1)), WrapAdd(y, WrapSub(height, 1))};
  const LongPoint corners[] = {
      {box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  const std::span<const LongPoint> subs[] = {corners};
  std::optional<PreparedRequest> request =
      PrepareRequest(store_, nodes_, clipRoot_,
                     {.subPolygons = subs, .bounds = box, .filled = true}, Settings(true));
  if (!request) return Fail(false);
  bool handled = false, drew = false;
  bool ok = Pretest(*request, kDrawOutline | kDrawInterior, handled);
  if (ok && handled) {
    if (pretest_ == 8) {
      (void)OutputImageRect(x, y, WrapSub(width, 1), WrapSub(height, 1), sourceX, sourceY, rop);
    }
  } else if (ok) {
    const ScanOutputSettings output{
        .mode = stretch ? ScanOutputMode::StretchedTransfers : ScanOutputMode::Transfers,
        .sourceOffset = {WrapSub(sourceX, x), WrapSub(sourceY, y)},
        .rop = rop};
    ScanParameters parameters = Scan(kDrawOutline | kDrawInterior);
    // The axis PrepareRequest chose for this same box.
    parameters.axis = request->axis;
    ok = RunScan(*request, parameters, output, drew);
  }
  const bool stored = Finish(std::move(*request), ok && !handled && KeepsRequest(drew, drew));
  return Fail(ok && stored);
}

bool CScanConverter::FillPolygon(std::span<const LongPoint> points, const CFill* fill,
                                 const CLineStyle* lineStyle) {
  // Too few points for an area are drawn as an open polyline, and the fill is not used.
  if (points.size() < 3) return DrawPolyline(points, nullptr, lineStyle);
  const std::span<const LongPoint> subs[] = {points};
  return FillPolyPolygon(subs, nullptr, fill, lineStyle);
}

bool CScanConverter::FillRectangle(const LongRect& rect, const CFill* fill) {
  const LongPoint corners[] = {{rect.left, rect.top},
                               {rect.right, rect.top},
                               {rect.right, rect.bottom},
                               {rect.left, rect.bottom}};
  const std::span<const LongPoint> subs[] = {corners};
  // With noLine the fill pass takes the outline's pixels too, so the rectangle is filled up to and
  // including all four bounds.
  return FillPolyPolygon(subs, &rect, fill, Defaults().noLine);
}

}  // namespace crv
