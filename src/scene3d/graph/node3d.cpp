/*
 * Reads and writes what nodes have in common and what shapes add to it, and renders a node with or
 * without a size estimate. A record holds fixed fields whose flag bits tell which objects follow,
 * so Read must take the objects in the order in which Write puts them. A shape leaves its bounds
 * and rendering to its geometry and without one has neither. RenderNode3D is the way into a node's
 * Render that also fills the node's estimate.
 */
#include "scene3d/graph/node3d.h"

#include "base/arithmetic.h"
#include "scene3d/math/vector_records.h"
#include "scene3d/records/typed_record.h"
#include "scene3d/render/render_pass.h"

namespace crv {

namespace {

constexpr uint32_t kNoRecordFlags = 0;
enum NodeRecordFlags : uint32_t {
  kNodeHasAppearance = 0x1,
  kNodeHasExtra = 0x2,
};
enum ShapeRecordFlags : uint32_t { kShapeHasGeometry = 0x1 };

// Four bytes of flags and two of the node word; this must change with the fields that Write puts
// out.
constexpr uint32_t kNodeFieldsBytes = 6;
constexpr int16_t kFirstShadedMode = 3;
constexpr int16_t kLastShadedMode = 5;
constexpr uint32_t kShapeFieldsBytes = 8;

}  // namespace

bool CNode3D::Read(CObjectStream3D& stream) {
  uint32_t flags = 0;
  uint32_t type = 0;
  if (!ReadTransform3D(stream, transform_) || !stream.SkipHeader() ||
      !stream.stream().ReadFields(flags, nodeWord_) || !stream.EndRead(type))
    return false;
  // Flags of 3 mean that an appearance follows and then the extra object. A clear bit leaves the
  // node with what it already holds, as does an object that is read as null.
  if (flags & kNodeHasAppearance) {
    RefPtr<CAppearance3D> appearance;
    if (!ReadObjectAs3D(stream, appearance, Class3DGroup::Appearance)) return false;
    if (appearance) SetAppearance(std::move(appearance));
  }
  if (flags & kNodeHasExtra) {
    RefPtr<CObject3D> extra;
    if (!ReadObject3D(stream, extra, Class3DGroup::LineStyle)) return false;
    if (extra) SetExtra(std::move(extra));
  }
  return true;
}

bool CNode3D::Write(CObjectStream3D& stream) const {
  const uint32_t flags = (appearance_ ? kNodeHasAppearance : kNoRecordFlags) |
                         (extra_ ? kNodeHasExtra : kNoRecordFlags);
  if (!WriteTransform3D(stream, transform_) ||
      !stream.BeginWrite(kSubRecordNode3D, kNodeFieldsBytes) ||
      !stream.stream().WriteFields(flags, nodeWord_) || !stream.EndWrite(kSubRecordNode3D))
    return false;
  // Both calls need somewhere to put the object's number, which is not used here.
  int32_t number = 0;
  if (appearance_ && !WriteObject3D(*appearance_, number, stream)) return false;
  return !extra_ || WriteObject3D(*extra_, number, stream);
}

bool CNode3D::GetOffsetBounds(Box3D& box, int32_t argument) {
  if (!GetBounds(box, argument)) return false;
  if (appearance_) {
    const Vector3F offset = appearance_->GetOffset();
    // The middle moves with the two corners, so the box keeps its shape.
    for (Vector3F* triple : {&box.minimum, &box.middle, &box.maximum}) {
      MakeVector3F(double{triple->x} + offset.x, double{triple->y} + offset.y,
                   double{triple->z} + offset.z, *triple);
    }
  }
  return true;
}

bool CShape3D::Read(CObjectStream3D& stream) {
  uint32_t flags = 0;
  uint32_t type = 0;
  if (!CNode3D::Read(stream) || !stream.SkipHeader() ||
      !stream.stream().ReadFields(flags, detail_) || !stream.EndRead(type))
    return false;
  if (flags & kShapeHasGeometry) {
    RefPtr<CGeometry3D> geometry;
    if (!ReadObjectAs3D(stream, geometry, Class3DGroup::Geometry)) return false;
    if (geometry) SetGeometry(std::move(geometry));
  }
  return true;
}

bool CShape3D::Write(CObjectStream3D& stream) const {
  const uint32_t flags = geometry_ ? kShapeHasGeometry : kNoRecordFlags;
  if (!CNode3D::Write(stream) || !stream.BeginWrite(kSubRecordShape3D, kShapeFieldsBytes) ||
      !stream.stream().WriteFields(flags, detail_) || !stream.EndWrite(kSubRecordShape3D))
    return false;
  // The geometry comes after the closed record, where Read looks for it when the flag is set.
  int32_t number = 0;
  return !geometry_ || WriteObject3D(*geometry_, number, stream);
}

void CShape3D::SetGeometry(RefPtr<CGeometry3D> geometry) {
  geometry_ = std::move(geometry);
  changed_ = true;
}

bool CShape3D::SetDetail(int32_t detail) {
  // Zero and negative details are refused, and the old detail stays.
  if (detail <= 0) return false;
  detail_ = detail;
  changed_ = true;
  // The geometry held at this moment takes the new detail at once; without one the value is just
  // kept in the shape.
  if (geometry_) geometry_->SetDetail(detail);
  return true;
}

bool CShape3D::GetBounds(Box3D& box, int32_t) {
  if (!geometry_) return false;
  // The geometry works on the box kept in the shape, and the caller's box is written only when
  // there is an answer.
  const int32_t answer = geometry_->GetBounds(bounds_);
  if (answer) box = bounds_;
  return answer != 0;
}

bool CShape3D::Render(RenderPass3D& pass) {
  if (!geometry_) return false;
  const bool appearance = CurrentAppearance(pass.state) != nullptr;
  const bool styled = appearance || CurrentExtra(pass.state);
  // The hook and estimate modes go on without any style; in the other modes a shape with neither
  // an appearance nor an extra object is not rendered.
  if (!styled && pass.renderMode != kRenderModeHook && pass.renderMode != kRenderModeEstimate)
    return false;
  // The shaded modes colour faces through an appearance: a line style alone gives none.
  if (!appearance && pass.renderMode >= kFirstShadedMode && pass.renderMode <= kLastShadedMode)
    return false;
  return geometry_->Render(pass);
}

bool RenderNode3D(CNode3D& node, RenderPass3D& pass) {
  // Outside the estimate mode the node's estimate is not touched.
  if (pass.renderMode != kRenderModeEstimate) return node.Render(pass);
  SizeEstimate3D local;
  SizeEstimate3D& totals = node.estimate();
  // The counts start again from zero, so estimating the same node twice does not double them.
  totals.bytes = totals.faces = totals.vertices = totals.fourth = totals.fifth = 0;
  totals.thirdFlag = 0;
  // The second flag stays set from one estimate to the next. While it is set, the local estimate
  // starts with it too, and the first flag is also kept.
  if (totals.secondFlag) {
    local.secondFlag = 1;
  } else {
    totals.firstFlag = 0;
  }
  SizeEstimate3D* const saved = pass.statistics;
  // Rendering counts into a local estimate. The pointer must be put back before returning, because
  // the local one ends with this call and the calling level goes on with its own.
  pass.statistics = &local;
  const bool rendered = node.Render(pass);
  pass.statistics = saved;
  totals.bytes = SaturateAdd(totals.bytes, local.bytes);
  totals.faces = SaturateAdd(totals.faces, local.faces);
  totals.vertices = SaturateAdd(totals.vertices, local.vertices);
  totals.fourth = SaturateAdd(totals.fourth, local.fourth);
  // This figure is taken over as it stands, not added like the four before it.
  totals.fifth = local.fifth;
  totals.firstFlag = totals.firstFlag || local.firstFlag;
  totals.secondFlag = totals.secondFlag || local.secondFlag;
  totals.thirdFlag = totals.thirdFlag || local.thirdFlag;
  // The totals are filled in even when the node fails to render.
  return rendered;
}

}  // namespace crv
