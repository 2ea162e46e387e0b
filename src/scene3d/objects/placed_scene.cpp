/*
 * Keeps a scene object's camera, curve tolerance and pinned placement in step with its scene.
 * SetPerspective measures the scene through the extended holder and aims the camera from that
 * size; the constructor and ResetTransform force it, because the value itself has not changed
 * there. Before drawing, the holder is given a tolerance worked out from the root's type and the
 * quality index. ReadBody and WriteBody wrap the base object's record in a class frame with
 * optional settings and a placement, which several objects may share.
 */
#include "scene3d/objects/placed_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/arithmetic.h"
#include "base/byte_order.h"
#include "geometry/matrix.h"
#include "geometry/transforms/envelope.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"
#include "model/service_registry.h"
#include "render/context/render_context.h"
#include "scene3d/graph/camera.h"
#include "scene3d/objects/source_nodes.h"
#include "scene3d/solids/outline_solids.h"

namespace crv {

namespace {

constexpr int32_t kDefaultTolerance = 1000;
// Cubes and pyramids have no curves.
constexpr uint32_t kCubeShapeTypeId = 0x102C;
constexpr uint32_t kPyramidShapeTypeId = 0x103A;
constexpr uint32_t kConeShapeTypeId = 0x1004;
constexpr uint32_t kCylinderShapeTypeId = 0x1008;
// A root transform within this of the pinned one still counts as pinned.
constexpr double kPinnedTolerance = 2.220446049250313e-16;

// The settings a variant has unless changed: no item is written for them.
bool DefaultSettings(int16_t spare, int16_t perspective, int16_t quality) {
  // These match the initial values of the members, so a new object that reads a record without the
  // item ends up with the same settings.
  return spare == 0 && perspective == 0 && quality == 1;
}

Vector3F BoxCentre(const Box3D& box) {
  Vector3F centre;
  // The sum is made in double, so two large floats are not rounded before the halving.
  MakeVector3F((static_cast<double>(box.minimum.x) + box.maximum.x) * 0.5,
               (static_cast<double>(box.minimum.y) + box.maximum.y) * 0.5,
               (static_cast<double>(box.minimum.z) + box.maximum.z) * 0.5, centre);
  return centre;
}

}  // namespace

bool CScenePlacement::Read(CRiffStream& stream) {
  const auto index = stream.ReadInt32();
  if (!index) return false;
  // A positive index marks a shared record. It is registered before its values are read and
  // finished after the end tag has been checked.
  if (*index > 0) stream.AddObject(*index, RefPtr<CRefObject>(this));
  Transform3D transform;
  LongPoint at;
  for (double& value : transform.m) {
    if (!stream.ReadFields(value)) return false;
  }
  const auto end = [&] { return stream.ReadTag(); };
  if (!stream.ReadFields(at.x, at.y)) return false;
  const auto tag = end();
  if (!tag || *tag != kTagScenePlacementEnd) return false;
  // The members change here, once the values and the end tag have all been read; a failure earlier
  // leaves the old placement.
  rootTransform = transform;
  position = at;
  if (*index > 0) stream.FinishObject(*index);
  return true;
}

bool CScenePlacement::Write(CRiffStream& stream) {
  // A sole owner writes index 0. Otherwise the stream numbers the record, and a negative number
  // means that it was written before.
  const int32_t index = referenceCount() <= 1 ? 0 : stream.FindOrAddObject(*this);
  if (!stream.WriteFields(kTagScenePlacement, index)) return false;
  // A repeat consists of the start tag, the negative index and the end tag, which is the layout
  // ReadPlacement expects.
  if (index >= 0) {
    for (const double value : rootTransform.m) {
      if (!stream.WriteFields(value)) return false;
    }
    if (!stream.WriteFields(position.x, position.y)) return false;
  }
  return stream.WriteFields(kTagScenePlacementEnd);
}

CSceneObjectVariant::CSceneObjectVariant(RefPtr<CSceneHolder> holder)
    : CSceneObject(std::move(holder), 1) {
  // Forced, because perspective is already 0 and the call would otherwise return before setting up
  // the camera. Without a holder it does nothing.
  SetPerspective(0, true);
}

RefPtr<CDrawingObject> CSceneObjectVariant::Create() {
  try {
    return MakeRef<CSceneObjectVariant>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CSceneHolderEx* CSceneObjectVariant::ExtendedHolder() {
  return dynamic_cast<CSceneHolderEx*>(UnshareScenePtr());
}

CScenePlacement* CSceneObjectVariant::UnshareScenePartPtr() {
  // A count of 2 or more means that another object shares the placement, so this one gets its own
  // copy before the caller can edit it.
  if (placement && placement->referenceCount() >= 2)
    placement = DynamicRefCast<CScenePlacement>(placement->Clone());
  return placement.get();
}

int16_t CSceneObjectVariant::SetPerspective(int16_t value, bool force) {
  const int16_t previous = perspective;
  if ((value == perspective && !force) || !holder()) return previous;
  CSceneHolderEx* holder = ExtendedHolder();
  if (!holder) return previous;
  CScene3D& scene = holder->scene();
  CCamera3D& camera = scene.EditCamera();
  Box3D box;
  // Passing a box makes the holder measure afresh even when its size counts as valid. If the scene
  // has no box, this one keeps its initial state, which the test for the target below relies on.
  holder->UpdateSceneSize(&box);
  holder->UpdateSceneSize(nullptr);
  // The view spans four scene sizes: a scene of size 1000 gives 4000. An empty scene of size 0
  // falls through to the fixed 4, so the view size stays positive.
  int32_t size = SaturateMul(4, holder->sceneSize());
  if (size <= 0) {
    holder->UpdateSceneSize(nullptr);
    size = holder->sceneSize();
    if (size <= 0) size = 4;
  }
  perspective = value;
  camera.SetViewSize(size);
  scene.SetSceneViewSize(0, 0, size, SaturateSub(0, size));
  // In parallel mode the eye stands a full view size in front of the target.
  int64_t distance = size;
  if (value == 0) {
    camera.SetMode(CAMERA_PARALLEL);
    camera.flags = static_cast<uint16_t>((camera.flags | CAMERA_STALE) & ~CAMERA_STORED_FLAG);
  } else {
    holder->UpdateSceneSize(nullptr);
    const int64_t s = holder->sceneSize();
    // With a scene size of 1000, a value of 100 gives 1000, 50 gives 1000 + 50 * 1000 / 100 =
    // 1500, and 1 gives 1990. The 64-bit type keeps the product from overflowing.
    distance = s + (100 - int64_t{value}) * s / 100;
    camera.SetMode(CAMERA_PERSPECTIVE);
    camera.flags |= CAMERA_STALE | CAMERA_STORED_FLAG;
  }
  // Without a box the target stays where it was.
  const Vector3F target = box.minimum.x <= box.maximum.x ? BoxCentre(box) : camera.target;
  camera.SetTarget(target);
  // The eye differs from the target in z alone, so the camera looks straight along the z axis.
  MakeVector3F(target.x, target.y, static_cast<double>(target.z) + static_cast<double>(distance),
               camera.eye);
  camera.flags |= CAMERA_STALE;
  // The cached corners were projected with the old camera and must be worked out again.
  holder->InvalidateCorners();
  InvalidateBounds();
  return previous;
}

int32_t CSceneObjectVariant::GetTolerance(CRenderContext& context) const {
  int32_t tolerance = kDefaultTolerance;
  if (holder() && holder()->scene().GetRoot()) {
    // The clamp keeps a stored index inside the four-entry tables: 7 is taken as 3 and -1 as 0.
    const size_t quality = static_cast<size_t>(std::clamp<int16_t>(qualityIndex, 0, 3));
    switch (holder()->scene().GetRoot()->TypeId()) {
      case kCubeShapeTypeId:
      case kPyramidShapeTypeId: tolerance = 1; break;
      case kConeShapeTypeId:
      case kCylinderShapeTypeId:
      case kExtrudedShapeTypeId:
      case kExtrudedObjectTypeId: tolerance = kToleranceTableA[quality]; break;
      default: tolerance = kToleranceTableB[quality]; break;
    }
  }
  // The tolerance is converted as a vector with equal parts. Scaling may differ between the axes,
  // so the smaller magnitude is taken, which is the finer of the two.
  LongPoint vector{tolerance, tolerance};
  UnmapVectorsFromWorld(std::span(&vector, 1), context.transforms);
  return Saturate<int32_t>(std::min(std::llabs(int64_t{vector.x}), std::llabs(int64_t{vector.y})));
}

bool CSceneObjectVariant::DrawContent(CRenderContext& context, uint32_t state) {
  if (renderMode() != kSceneModeBoxes && holder()) {
    const int32_t tolerance = GetTolerance(context);
    // The test looks at the current holder directly. ExtendedHolder, which goes through
    // UnshareScenePtr, is called just when the tolerance has to change, so an ordinary redraw does
    // not ask for a holder to edit.
    const auto* current = dynamic_cast<const CSceneHolderEx*>(holder().get());
    if (current && current->NeedsNewTolerance(tolerance)) {
      if (CSceneHolderEx* unique = ExtendedHolder()) unique->SetTolerance(tolerance);
    }
  }
  return CSceneObject::DrawContent(context, state);
}

bool CSceneObjectVariant::IsUntransformed() const {
  if (!placement) return false;
  const CObjectTransform& transform = GetTransform();
  // The 2D side must be a pure translation with no envelope, and its offsets must equal the pinned
  // position exactly.
  if (!EnvelopeListIsEmpty(transform.envelopes) ||
      ClassifyMatrix(transform.matrix) != MatrixClass::Translation ||
      transform.matrix.tx != placement->position.x || transform.matrix.ty != placement->position.y)
    return false;
  if (!holder() || !holder()->scene().GetRoot()) return true;
  const Transform3D& root = holder()->scene().GetRoot()->transform();
  // The tolerance is absolute. Entries between 1 and 2 may differ by one step of a double, while
  // entries above 2 have to match exactly.
  for (size_t i = 0; i < root.m.size(); ++i) {
    if (std::fabs(root.m[i] - placement->rootTransform.m[i]) > kPinnedTolerance) return false;
  }
  return true;
}

void CSceneObjectVariant::ResetTransform() {
  // The base reset comes first; the pinned root transform and position are then put on top of it.
  CDrawingObject::ResetTransform();
  CSceneHolder* holder = UnshareScenePtr();
  if (!holder) return;
  const RefPtr<CNode3D>& root = holder->scene().EditRoot();
  if (placement) {
    if (root) root->SetTransform(placement->rootTransform);
    MoveTo(placement->position);
  }
  // The root may have moved, so the cached corners and size are dropped before the camera is aimed
  // at the new box. The perspective value is unchanged, hence the force.
  InvalidateSceneCache();
  SetPerspective(perspective, true);
}

void CSceneObjectVariant::InvalidateSceneCache() {
  if (CSceneHolder* holder = UnshareScenePtr()) {
    holder->InvalidateCorners();
    if (auto* extended = dynamic_cast<CSceneHolderEx*>(holder)) extended->InvalidateSceneSize();
  }
  InvalidateBounds();
}

bool CSceneObjectVariant::AttachHolder(RefPtr<CSceneHolder> holder) {
  if (!holder || holder->kind() != HolderKind::Extended) return false;
  return CSceneObject::AttachHolder(std::move(holder));
}

int16_t CSceneObjectVariant::SetRenderMode(int16_t mode, bool force) {
  const int16_t previous = renderMode();
  if (mode == previous && !force) return previous;
  CSceneHolderEx* holder = ExtendedHolder();
  if (!holder) return previous;
  // Leaving the faces mode gives the root one uniform material, then colours it from the object's
  // fill. The order matters: the first call creates the material if there is none, and the second
  // needs one to colour.
  if (previous == kSceneModeFaces) {
    holder->SetUniformAppearance(true, false);
    holder->OnFillChanged(0, realized().fill.get());
  } else if (mode == kSceneModeFaces) {
    holder->SetUniformAppearance(false, false);
  }
  // The early return above has already dealt with an unchanged mode, so the base is told to go
  // ahead.
  return CSceneObject::SetRenderMode(mode, true);
}

bool CSceneObjectVariant::ReadPlacement(CRiffStream& stream) {
  // The index is looked at without being consumed, because CScenePlacement::Read reads it again
  // itself.
  const auto ahead = stream.Peek(4);
  if (!ahead) return false;
  const auto index = LoadLittle<int32_t>(ahead->data());
  if (index < 0) {
    if (auto named = stream.GetObjectOf<CScenePlacement>(index)) placement = std::move(named);
    // Steps over the 4-byte index and the 4-byte end tag. An index that names no placement leaves
    // the present one in place, and reading goes on.
    return stream.Take(8).has_value();
  }
  RefPtr<CScenePlacement> read;
  try {
    read = MakeRef<CScenePlacement>();
  } catch (const std::bad_alloc&) {
    // Lack of memory is recorded in the stream, but the item is skipped and the rest of the object
    // is still read.
    stream.SetError(kStatusNoMemory);
    stream.SkipItem(kTagScenePlacement);
    return true;
  }
  if (!read->Read(stream)) return false;
  placement = std::move(read);
  return true;
}

bool CSceneObjectVariant::ReadBody(CRiffStream& stream) {
  // The service number that WriteBody puts after the class tag; its value is not used.
  if (!stream.ReadUInt32()) return false;
  // The items may come in any order, and unknown ones are skipped. The end tag is the one
  // successful way out.
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagPlacedSceneClassEnd) return true;
    bool read = true;
    if (*tag == kItemPlacedSceneSettings) {
      int16_t spare = 0;
      int16_t value = 0;
      int16_t quality = 0;
      bool filled = false;
      read = ReadItemFieldsReporting(stream, filled, spare, value, quality);
      // The locals are taken over together, and just when the item was filled; otherwise the
      // settings stay as they are.
      if (read && filled) {
        variantSpare = spare;
        perspective = value;
        qualityIndex = quality;
      }
    } else if (*tag == kTagSceneClass) {
      read = CSceneObject::ReadBody(stream);
    } else if (*tag == kTagScenePlacement) {
      read = ReadPlacement(stream);
    } else {
      stream.SkipItem(*tag);
    }
    if (!read) return false;
  }
}

ItemTag CSceneObjectVariant::ClassTag() const { return kTagPlacedSceneClass; }

bool CSceneObjectVariant::WriteBody(CRiffStream& stream, bool writeBody) {
  if (!stream.WriteFields(kTagPlacedSceneClass, SVC_SCENE_OBJECT)) return false;
  if (writeBody) {
    if (!CSceneObject::WriteBody(stream, true)) return false;
    if (!DefaultSettings(variantSpare, perspective, qualityIndex) &&
        !WriteItemFields(stream, kItemPlacedSceneSettings, variantSpare, perspective, qualityIndex))
      return false;
    if (placement && !placement->Write(stream)) return false;
  }
  return stream.WriteFields(kTagPlacedSceneClassEnd);
}

}  // namespace crv
