// Where the software scan converter keeps its regions between drawing requests, and how one
// request is prepared: the request itself plus every stored region that overlaps it, each as a
// scan entry. Clip regions take part only while a leaf of the current clip tree names them;
// occluders (shapes drawn earlier in occlusion mode) always do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "geometry/point_rect.h"
#include "render/clip/edge_data.h"

namespace crv {

// The operation of a clip node; a leaf names one stored region by its object number.
enum class ClipOperation : uint8_t {
  Leaf = 0,
  Intersection = 1,
  Difference = 2,
  Union = 3,
  ExclusiveOr = 4,
};

// An operand is a node index when its flag says so, else an object number.
struct ClipNode {
  ClipOperation operation = ClipOperation::Leaf;
  bool leftIsNode = false;
  bool rightIsNode = false;
  uint16_t left = 0;
  uint16_t right = 0;
};

// The clip tree's nodes; a node's operands are always made before it.
using ClipNodeTable = std::vector<ClipNode>;

inline constexpr int16_t kNoClipRoot = -1;

// Whether a leaf below `root` (or an operand of a node below it) names `objectNumber`.
bool IsClipLeaf(std::span<const ClipNode> nodes, int16_t root, uint16_t objectNumber);

struct RegionObject {
  LongRect bounds;
  std::unique_ptr<const EdgeData> edges;
  bool clipRegion = false;  // else an occluder
  bool polyline = false;    // an occluder that was a polyline
  bool filled = false;      // the occluder's interior hides what lies behind it
  bool winding = false;     // else alternate
  HatchType hatch = HatchType::None;
};

class CRegionStore {
 public:
  // 255 blocks of 255 objects once held them.
  static constexpr size_t kMaxObjects = 255 * 255;

  // Stores a clip region prepared along both axes; its object number, or -1 when the outline is
  // too large or the store is full.
  [[nodiscard]] int32_t RegisterRegion(std::span<const std::span<const LongPoint>> subPolygons,
                                       bool winding, const LongRect& bounds);
  // Takes `object` (an occluder); its number, or -1 when the store is full.
  [[nodiscard]] int32_t StoreObject(RegionObject object);

  size_t objectCount() const { return objects_.size(); }
  const RegionObject& object(size_t number) const { return objects_[number]; }
  // Object numbers by increasing left bound; of equal left bounds the later stored comes first.
  const std::vector<uint16_t>& sorted() const { return sorted_; }

 private:
  // The number the next object takes, or nothing when the store is full.
  std::optional<uint16_t> AllocObjectSlot() const;
  void InsertObject(uint16_t number);

  std::vector<RegionObject> objects_;
  std::vector<uint16_t> sorted_;
};

enum class ScanEntryKind : uint8_t { Occluder = 0, Clip = 1, Request = 2 };

// One object taking part in a request.
struct ScanEntry {
  ScanEntryKind kind = ScanEntryKind::Occluder;
  bool polyline = false;
  bool winding = false;
  bool filled = false;
  HatchType hatch = HatchType::None;
  uint16_t objectNumber = 0;  // entries other than the request
  const EdgeData* edges = nullptr;
  const EdgeData* hatchSegments = nullptr;
};

// What is drawn: a poly-polygon, or a polyline (one sub-polygon).
struct RequestShape {
  bool polyline = false;
  std::span<const std::span<const LongPoint>> subPolygons;
  LongRect bounds;
  bool winding = false;
  bool filled = false;
  HatchType hatch = HatchType::None;
};

// The tables of one request, from `PrepareRequest` to `FinishRequest`.
struct PreparedRequest {
  // Entries one request may gather.
  static constexpr size_t kMaxEntries = 4050;

  RequestShape shape;
  ScanAxis axis = ScanAxis::Rows;
  // Entry 0 is the request.
  std::vector<ScanEntry> entries;
  // The entry of each stored object number taking part, -1 for the others; empty when nothing is
  // stored.
  std::vector<int16_t> objectMap;
  std::unique_ptr<EdgeData> edges;
  // The hatch lines built for this request, its own and the occluders'.
  std::vector<std::unique_ptr<const EdgeData>> hatches;
};

struct RequestSettings {
  // The whole request is scanned at once along one axis (else segment by segment).
  bool wholeRequest = true;
  bool allowVerticalScans = false;
  HatchSteps hatchSteps;
};

// Nothing when an outline is too large or the request gathers more than `kMaxEntries`.
std::optional<PreparedRequest> PrepareRequest(const CRegionStore& store,
                                              std::span<const ClipNode> clipNodes, int16_t clipRoot,
                                              const RequestShape& shape,
                                              const RequestSettings& settings);

enum class FinishCode : uint8_t {
  Discard = 33,       // the request's outline is given back
  StoreOccluder = 34  // the request becomes an occluder of later ones
};
// False when an occluder could not be stored; the request's tables are gone either way.
[[nodiscard]] bool FinishRequest(CRegionStore& store, PreparedRequest request, FinishCode code);

}  // namespace crv
