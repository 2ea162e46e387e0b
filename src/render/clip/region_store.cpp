/*
 * Keeps stored regions in two tables, the objects in storing order and their numbers in order of
 * left bound, and builds from them the entry list one request is scanned with. Objects are added
 * but not removed here, so a number goes on naming the same object. Preparation walks the sorted
 * numbers, takes what overlaps the request's box and stops at the first object too far right.
 * Finishing either drops the request's edges or moves them into the store, where later requests
 * meet them as an occluder.
 */
#include "render/clip/region_store.h"

#include <algorithm>

namespace crv {
namespace {

// Bounds are inclusive, so boxes that share just an edge overlap: one ending at x 10 and one
// starting at x 10 have column 10 in common.
bool Overlaps(const LongRect& a, const LongRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

// A negative root, such as kNoClipRoot, gives false for every object, so clip regions then take no
// part in a request.
bool IsClipLeaf(std::span<const ClipNode> nodes, int16_t root, uint16_t objectNumber) {
  if (root < 0 || size_t(root) >= nodes.size()) return false;
  // The tree is walked with a stack of its own: a damaged tree may be deep, or not a tree.
  std::vector<uint16_t> pending{uint16_t(root)};
  std::vector<bool> seen(nodes.size());
  while (!pending.empty()) {
    const uint16_t index = pending.back();
    pending.pop_back();
    // Indexes are checked when popped, not when pushed, and a node already seen is dropped, so
    // even a cycle ends after one visit to each node.
    if (index >= nodes.size() || seen[index]) continue;
    seen[index] = true;
    const ClipNode& node = nodes[index];
    if (node.operation == ClipOperation::Leaf) {
      if (node.left == objectNumber) return true;
      continue;
    }
    for (const auto& [isNode, operand] :
         {std::pair{node.leftIsNode, node.left}, std::pair{node.rightIsNode, node.right}}) {
      if (isNode) {
        pending.push_back(operand);
      } else if (operand == objectNumber) {
        return true;
      }
    }
  }
  return false;
}

int32_t CRegionStore::RegisterRegion(std::span<const std::span<const LongPoint>> subPolygons,
                                     bool winding, const LongRect& bounds) {
  std::optional<EdgeData> edges = BuildPolygonEdges(false, bounds, subPolygons, 0, false);
  if (!edges) return -1;
  return StoreObject({.bounds = bounds,
                      .edges = std::make_unique<const EdgeData>(std::move(*edges)),
                      .clipRegion = true,
                      .winding = winding});
}

std::optional<uint16_t> CRegionStore::AllocObjectSlot() const {
  if (objects_.size() >= kMaxObjects) return std::nullopt;
  return static_cast<uint16_t>(objects_.size());
}

int32_t CRegionStore::StoreObject(RegionObject object) {
  const std::optional<uint16_t> number = AllocObjectSlot();
  if (!number) return -1;
  // The object must be in the table first, because InsertObject reads its bounds there.
  objects_.push_back(std::move(object));
  InsertObject(*number);
  return *number;
}

void CRegionStore::InsertObject(uint16_t number) {
  // Before the first object whose left bound is at least this one's.
  const int32_t left = objects_[number].bounds.left;
  // With left bounds 3, 7, 7 stored, a new 7 goes to position 1, ahead of both equal ones.
  const auto at = std::lower_bound(
      sorted_.begin(), sorted_.end(), left,
      [&](uint16_t other, int32_t value) { return objects_[other].bounds.left < value; });
  sorted_.insert(at, number);
}

namespace {

// The hatch lines of a hatched polygon over `bounds`, kept with the request; null for none.
std::optional<const EdgeData*> HatchFor(PreparedRequest& request, HatchType hatch,
                                        const LongRect& bounds, const HatchSteps& steps) {
  // A null pointer inside the optional means there is no hatch; an empty optional means building
  // failed, which fails the whole request.
  if (hatch == HatchType::None) return nullptr;
  std::optional<EdgeData> lines = BuildHatchEdges(bounds, hatch, steps, 0);
  if (!lines) return std::nullopt;
  request.hatches.push_back(std::make_unique<const EdgeData>(std::move(*lines)));
  return request.hatches.back().get();
}

}  // namespace

std::optional<PreparedRequest> PrepareRequest(const CRegionStore& store,
                                              std::span<const ClipNode> clipNodes, int16_t clipRoot,
                                              const RequestShape& shape,
                                              const RequestSettings& settings) {
  PreparedRequest request{.shape = shape};
  request.axis = RequestScanAxis(shape.bounds, settings.allowVerticalScans);
  std::optional<EdgeData> edges;
  if (shape.polyline) {
    if (shape.subPolygons.empty()) return std::nullopt;
    edges = BuildPolylineEdges(shape.subPolygons[0], 0);
  } else {
    edges = BuildPolygonEdges(settings.wholeRequest, shape.bounds, shape.subPolygons, 0,
                              settings.allowVerticalScans);
  }
  if (!edges) return std::nullopt;
  // Entry 0 points to these edges; on the heap they keep their address when the request is
  // returned or moved.
  request.edges = std::make_unique<EdgeData>(std::move(*edges));

  ScanEntry self{
      .kind = ScanEntryKind::Request, .polyline = shape.polyline, .edges = request.edges.get()};
  if (!shape.polyline) {
    self.winding = shape.winding;
    self.filled = shape.filled;
    self.hatch = shape.hatch;
    const auto hatch = HatchFor(request, shape.hatch, shape.bounds, settings.hatchSteps);
    if (!hatch) return std::nullopt;
    self.hatchSegments = *hatch;
  }
  request.entries.push_back(self);
  if (store.objectCount() > 0) request.objectMap.assign(store.objectCount(), -1);

  const LongRect& bounds = shape.bounds;
  for (const uint16_t number : store.sorted()) {
    const RegionObject& object = store.object(number);
    // The list is sorted by left bound: nothing further can overlap.
    if (object.bounds.left > bounds.right) break;
    if (!Overlaps(object.bounds, bounds)) continue;
    ScanEntry entry{.objectNumber = number, .edges = object.edges.get()};
    if (object.clipRegion) {
      // A region the tree does not name is passed over and keeps -1 in objectMap.
      if (!IsClipLeaf(clipNodes, clipRoot, number)) continue;
      entry.kind = ScanEntryKind::Clip;
      entry.winding = object.winding;
    } else {
      entry.kind = ScanEntryKind::Occluder;
      entry.polyline = object.polyline;
      if (!object.polyline) {
        entry.winding = object.winding;
        entry.filled = object.filled;
        entry.hatch = object.hatch;
        const auto hatch = HatchFor(request, object.hatch, object.bounds, settings.hatchSteps);
        if (!hatch) return std::nullopt;
        entry.hatchSegments = *hatch;
      }
    }
    // The count includes the request itself, so at most 4049 stored objects join it, and an entry
    // index fits the int16_t of objectMap.
    if (request.entries.size() >= PreparedRequest::kMaxEntries) return std::nullopt;
    request.objectMap[number] = static_cast<int16_t>(request.entries.size());
    request.entries.push_back(entry);
  }
  return request;
}

bool FinishRequest(CRegionStore& store, PreparedRequest request, FinishCode code) {
  if (code != FinishCode::StoreOccluder) return true;
  const RequestShape& shape = request.shape;
  RegionObject occluder{
      .bounds = shape.bounds, .edges = std::move(request.edges), .polyline = shape.polyline};
  if (!shape.polyline) {
    occluder.winding = shape.winding;
    occluder.filled = shape.filled;
    // A filled interior already hides all behind it, so the hatch is dropped and later requests
    // build no hatch lines for this occluder.
    occluder.hatch = shape.filled ? HatchType::None : shape.hatch;
  }
  return store.StoreObject(std::move(occluder)) >= 0;
}

}  // namespace crv
