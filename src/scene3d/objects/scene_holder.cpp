/*
 * Stores a scene together with what is derived from it: projected corners in the base holder, and
 * size, tolerance and a material in the extended one. These are worked out on demand and guarded
 * by valid flags, so a change to the scene or camera has to be followed by the matching
 * invalidation. Changes to the material or lights raise SCENE_LIST_CHANGED on the scene. Both
 * holders can be written as shared records, and the extended record nests the base record inside
 * its own. After reading, lights and the uniform appearance are settled last, because they depend
 * on items read separately.
 */
#include "scene3d/objects/scene_holder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/arithmetic.h"
#include "base/scope_guard.h"
#include "color/color_record.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"
#include "paint/default_attributes.h"
#include "paint/fill.h"
#include "render/context/render_context.h"
#include "scene3d/records/typed_record.h"
#include "scene3d/render/draw_scene.h"
#include "scene3d/render/vertex_stages.h"

namespace crv {

namespace {

// Bit 15 of the draw flags: the faces go out from last to first.
constexpr uint16_t kDrawFlagReverse = 0x8000;
constexpr uint16_t kSceneReverseOrder = 1;
// The device kind that never takes an image.
constexpr int16_t kPlotterKind = 0;

// The index of a shared record in front of its body: 0 for one holder, else the stream's.
int32_t SharedIndex(CRiffStream& stream, CRefObject& self) {
  return self.referenceCount() <= 1 ? 0 : stream.FindOrAddObject(self);
}

}  // namespace

ColourBytes3D ColorToRgbx(const ColorRecord& color) {
  const RgbColor rgb = ColorToRGB(color);
  // The fourth byte is carried from the record: the low byte of its 16-bit word.
  return {rgb.red, rgb.green, rgb.blue, static_cast<uint8_t>(color.auxWord & 0xFF)};
}

void SetShape3DColor(CMaterial3D& material, const ColorRecord& color) {
  material.diffuseBytes = ColorToRgbx(color);
  material.Update();
}

void SetShape3DSecondColor(CMaterial3D& material, const ColorRecord& color) {
  material.specularBytes = ColorToRgbx(color);
  material.Update();
}

bool CSceneHolder::Draw(CRenderContext& context, uint16_t drawFlags, int16_t renderType) {
  const uint16_t options = drawFlags & kDrawFlagReverse ? kSceneReverseOrder : 0;
  // A plotter gets plain faces at most: render types above kRenderTypeFaces are lowered to it, and
  // lower types pass unchanged.
  if (renderType > kRenderTypeFaces && context.device && context.device->caps.kind == kPlotterKind)
    renderType = kRenderTypeFaces;
  return DrawScene3D(context, options, renderType, scene_);
}

bool CSceneHolder::Read(CRiffStream& stream) {
  const auto index = stream.ReadInt32();
  if (!index) return false;
  // The holder is registered under its number before the body is read, and finished only if the
  // body was read in full.
  if (*index > 0) stream.AddObject(*index, RefPtr<CRefObject>(this));
  if (!ReadBody(stream)) return false;
  if (*index > 0) stream.FinishObject(*index);
  return true;
}

bool CSceneHolder::Write(CRiffStream& stream) {
  const int32_t index = SharedIndex(stream, *this);
  // The start tag has just been written together with the index, so WriteBody is told to leave it
  // out. A negative index marks a holder written earlier, and the scene is then omitted.
  return stream.WriteFields(kTagSceneHolder, index) && WriteBody(stream, false, index >= 0);
}

bool CSceneHolder::ReadBody(CRiffStream& stream) {
  // The scene is optional. The next tag is looked at without being consumed, since ReadScene3D
  // expects to find it; if it is something else, scene_ stays as it is.
  const auto ahead = stream.Peek(4);
  if (ahead && LoadLittle<uint32_t>(ahead->data()) == (kStartTagBits | kSceneTypeId)) {
    CObjectStream3D scene(stream);
    if (!ReadScene3D(scene, scene_)) return false;
  }
  // Anything after the scene is skipped up to the end tag, which is consumed here and not left to
  // the caller.
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagSceneHolderEnd) return true;
    stream.SkipItem(*tag);
  }
}

bool CSceneHolder::WriteBody(CRiffStream& stream, bool writeStartTag, bool writeScene) {
  if (writeStartTag && !stream.WriteFields(kTagSceneHolder)) return false;
  CObjectStream3D scene(stream);
  if (writeScene && !WriteScene3D(scene, scene_)) return false;
  return stream.WriteFields(kTagSceneHolderEnd);
}

bool CSceneHolder::CacheSceneCorners() {
  if (cornersValid_) return true;
  // The box is taken in object space and its corners are projected one by one, so they follow the
  // turned scene and not an upright box around it.
  Box3D box;
  if (!scene_.GetSceneBox(box, Stage3D::Object)) return false;
  BoxCorners points;
  BoxCorners3D(box, points);
  for (size_t i = 0; i < points.size(); ++i) {
    Vector3F projected;
    if (!scene_.TransformScenePoint(points[i], projected, Stage3D::Object, Stage3D::Projected))
      return false;
    corners_[i] = TruncatedXY(projected);
  }
  // Set after the last corner. A projection that fails half way leaves the flag off, and the next
  // call starts again.
  cornersValid_ = true;
  return true;
}

bool CSceneHolder::GetScenePivot(Vector3F& pivot) {
  Box3D box;
  // The middle of the object-space box is carried into world space; it is not the middle of a
  // world-space box.
  return scene_.GetSceneBox(box, Stage3D::Object) &&
         scene_.TransformScenePoint(box.middle, pivot, Stage3D::Object, Stage3D::World);
}

bool CSceneHolder::ProjectPoint(const Vector3F& point, LongPoint& out, Stage3D from) {
  Vector3F projected;
  if (!scene_.TransformScenePoint(point, projected, from, Stage3D::Projected)) return false;
  out = TruncatedXY(projected);
  return true;
}

bool CSceneHolder::GetAxisHandles(std::array<LongPoint, 3>& handles, std::array<int16_t, 3>* sides,
                                  bool facing) {
  Box3D box;
  Vector3F middle;
  if (!scene_.GetSceneBox(box, Stage3D::Object) ||
      !scene_.TransformScenePoint(box.middle, middle, Stage3D::Object, Stage3D::World))
    return false;
  const auto axis = [](Vector3F& v, int a) -> float& { return a == 0 ? v.x : a == 1 ? v.y : v.z; };
  for (int a = 0; a < 3; ++a) {
    // The handle starts in the middle of the box and is moved to the maximum along one axis, which
    // is the centre of that side of the box.
    Vector3F end = box.middle;
    axis(end, a) = axis(box.maximum, a);
    Vector3F world;
    if (!scene_.TransformScenePoint(end, world, Stage3D::Object, Stage3D::World)) return false;
    int16_t side = 1;
    // A smaller world z lies further from the default eye on the positive z side. With the middle
    // at z 0 and this end at -50, the end points away, so the opposite end is used and side
    // becomes 0.
    if (facing && middle.z > world.z) {
      end = box.middle;
      axis(end, a) = axis(box.minimum, a);
      if (!scene_.TransformScenePoint(end, world, Stage3D::Object, Stage3D::World)) return false;
      side = 0;
    }
    if (sides) (*sides)[static_cast<size_t>(a)] = side;
    // The end is already in world space, so the projection starts from that stage.
    if (!ProjectPoint(world, handles[static_cast<size_t>(a)], Stage3D::World)) return false;
  }
  return true;
}

CObject3D* CSceneHolder::GetLight(size_t index) {
  const auto& list = scene_.list();
  // An index past the end or a member that is not a scene light gives null, and the scene is left
  // unmarked.
  if (index >= list.size() || list[index]->TypeId() != kSceneLightTypeId) return nullptr;
  RefPtr<CObject3D> member = list[index];
  // The scene holds one reference, and `member` one more.
  if (member->referenceCount() > 2) {
    // Someone outside this scene also holds the light. A copy takes its place in the scene, so the
    // caller's edits do not reach the other owner.
    RefPtr<CObject3D> copy = member->Clone3D();
    if (!copy) return nullptr;
    scene_.RemoveListMember(*member);
    scene_.AddListMember(copy);
    member = copy;
  }
  // The caller receives a light it may edit, so the scene is marked as changed in advance.
  scene_.flags |= SCENE_LIST_CHANGED;
  return member.get();
}

bool CSceneHolder::RemoveListMember(size_t index) {
  if (index >= scene_.list().size()) return false;
  // A reference is held here because the scene gives up its own during the call that still uses
  // the member.
  const RefPtr<CObject3D> member = scene_.list()[index];
  scene_.RemoveListMember(*member);
  return true;
}

CSceneHolderEx::CSceneHolderEx() : CSceneHolder(HolderKind::Extended) { ResetCamera(); }

CSceneHolderEx::CSceneHolderEx(const CSceneHolderEx& source)
    : CSceneHolder(source),
      spareWord_(source.spareWord_),
      sizeValid_(source.sizeValid_),
      uniformAppearance_(source.uniformAppearance_),
      sceneSize_(source.sceneSize_),
      tolerance_(source.tolerance_),
      colorFactor_(source.colorFactor_) {
  if (source.appearance_) {
    // An appearance with other owners, such as a uniform one that the root holds too, is cloned;
    // one held by the source alone is shared with it.
    appearance_ = source.appearance_->referenceCount() > 1 ? CloneAs(*source.appearance_)
                                                           : source.appearance_;
  } else {
    appearance_ = MakeRef<CMaterial3D>();
    SetAppearanceColorFromFill(Defaults().blackFill);
    scene().flags |= SCENE_LIST_CHANGED;
  }
  // The copied scene's root must hold the same object as appearance_, since Write compares the two
  // pointers to recognise a uniform appearance.
  if (uniformAppearance_ && scene().GetRoot()) scene().EditRoot()->SetAppearance(appearance_);
}

void CSceneHolderEx::ResetCamera() {
  appearance_ = nullptr;
  uniformAppearance_ = false;
  colorFactor_ = 0.0;
  InvalidateCorners();
  sizeValid_ = false;
  // Stands for no tolerance yet: NeedsNewTolerance answers true until SetTolerance has run.
  tolerance_ = -1;
  CCamera3D& camera = scene().EditCamera();
  // The eye stands 1000 units in front of the origin on the z axis, with y pointing up.
  camera.eye = {0, 0, 1000};
  camera.target = {0, 0, 0};
  camera.up = {0, 1, 0};
  camera.flags = static_cast<uint8_t>((camera.flags | CAMERA_STALE) & ~CAMERA_STORED_FLAG);
}

// Null when there is no appearance or when it is of another class. The colour methods then leave
// the material alone.
CMaterial3D* CSceneHolderEx::Material() const {
  return dynamic_cast<CMaterial3D*>(appearance_.get());
}

bool CSceneHolderEx::Draw(CRenderContext& context, uint16_t drawFlags, int16_t renderType) {
  // A lit material takes its fill's colour wherever faces are filled.
  if (CMaterial3D* material = Material(); material && renderType >= kRenderTypeWireFaces) {
    const CFill* fill = context.fill.get();
    if (!fill) fill = Defaults().noFill;
    const auto& bytes = material->diffuseBytes;
    // The three colour bytes are compared first, so that a redraw with the same fill does not mark
    // the scene as changed.
    if (fill && !CompareColors(RgbRecord(bytes[0], bytes[1], bytes[2]), fill->GetColor())) {
      SetAppearanceColorFromFill(fill);
      scene().flags |= SCENE_LIST_CHANGED;
    }
  }
  return CSceneHolder::Draw(context, drawFlags, renderType);
}

void CSceneHolderEx::OnFillChanged(uint16_t, const CFill* fill) {
  SetAppearanceColorFromFill(fill);
  scene().flags |= SCENE_LIST_CHANGED;
}

bool CSceneHolderEx::Write(CRiffStream& stream) {
  const int32_t index = SharedIndex(stream, *this);
  if (!stream.WriteFields(kTagSceneHolderEx, index)) return false;
  if (index >= 0) {
    // Brings sceneSize_ up to date, and moves the lights if it changed, before the scene and the
    // size are written.
    UpdateSceneSize(nullptr);
    // A uniform appearance is the root's own: the holder is no second owner of it in the stream,
    // so that the root writes it unnumbered, as it was stored. The root keeps it alive meanwhile.
    const bool lent = uniformAppearance_ && appearance_ && scene().GetRoot() &&
                      appearance_ == scene().GetRoot()->appearance();
    if (lent) appearance_ = nullptr;
    // Runs on the early returns as well, so a failed write also leaves the holder with its
    // appearance.
    const ScopeExit restore([&] {
      if (lent) appearance_ = scene().GetRoot()->appearance();
    });
    if (!WriteBody(stream, true, true) ||
        !WriteItemFields(stream, kItemSceneHolderFields, colorFactor_, sceneSize_, spareWord_,
                         int16_t{uniformAppearance_}))
      return false;
    // A uniform appearance is already in the stream as part of the root; ReadBody fetches it from
    // there.
    if (!uniformAppearance_ && appearance_) {
      CObjectStream3D objects(stream);
      int32_t number = 0;
      if (!stream.WriteFields(kTagHolderAppearance) ||
          !WriteObject3D(*appearance_, number, objects) ||
          !stream.WriteFields(kTagHolderAppearanceEnd))
        return false;
    }
  }
  return stream.WriteFields(kTagSceneHolderExEnd);
}

bool CSceneHolderEx::ReadAppearanceGroup(CRiffStream& stream) {
  CObjectStream3D objects(stream);
  RefPtr<CAppearance3D> appearance;
  if (!ReadObjectAs3D(objects, appearance, Class3DGroup::Appearance)) return false;
  const auto tag = stream.ReadTag();
  if (!tag || *tag != kTagHolderAppearanceEnd) return false;
  // Replaced after the end tag has been checked, so a broken group leaves the old appearance.
  appearance_ = std::move(appearance);
  return true;
}

bool CSceneHolderEx::ReadBody(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagSceneHolderExEnd) break;
    if (*tag == kItemSceneHolderFields) {
      // Starts from the present state, so a value that the item does not supply keeps it.
      int16_t uniform = uniformAppearance_;
      bool filled = false;
      if (!ReadItemFieldsReporting(stream, filled, colorFactor_, sceneSize_, spareWord_, uniform))
        return false;
      uniformAppearance_ = uniform != 0;
      // The stored size now counts as measured, and UpdateSceneSize will not work it out again
      // unless a box is asked for.
      sizeValid_ = true;
    } else if (*tag == kTagHolderAppearance) {
      if (!ReadAppearanceGroup(stream)) return false;
    } else if (*tag == kTagSceneHolder) {
      // The nested base record has no index after its tag, because WriteBody writes the tag alone.
      // The base ReadBody is therefore called directly, and it consumes the nested end tag.
      if (!CSceneHolder::ReadBody(stream)) return false;
    } else {
      stream.SkipItem(*tag);
    }
  }
  // Placing lights needs both the scene and its size, which come from different items, so it waits
  // until the loop is done.
  PlaceLights(false);
  if (uniformAppearance_ && scene().GetRoot()) appearance_ = scene().GetRoot()->appearance();
  return true;
}

void CSceneHolderEx::SetUniformAppearance(bool on, bool force) {
  if (on == uniformAppearance_ && !force) return;
  const RefPtr<CNode3D>& root = scene().EditRoot();
  if (on) {
    // An appearance kept from earlier is used again with its colours; a black material is made
    // just when there is none.
    if (!appearance_) {
      appearance_ = MakeRef<CMaterial3D>();
      SetAppearanceColorFromFill(Defaults().blackFill);
    }
    if (root) root->SetAppearance(appearance_);
    uniformAppearance_ = appearance_ != nullptr;
  } else {
    // The root gets an empty appearance, but appearance_ is kept, so switching back on restores
    // the same material.
    if (root) root->SetAppearance(MakeRef<CEmptyAppearance3D>());
    uniformAppearance_ = false;
  }
}

void CSceneHolderEx::SetAppearanceColorFromFill(const CFill* fill) {
  CMaterial3D* material = Material();
  if (!material || !fill) return;
  SetShape3DColor(*material, fill->GetColor());
  // color1 is derived from the diffuse colour and has to follow each change of it.
  ApplyColorFactor();
}

void CSceneHolderEx::ApplyColorFactor() {
  CMaterial3D* material = Material();
  if (!material) return;
  for (size_t i = 0; i < 3; ++i) {
    // With a factor of 0.5 a diffuse byte of 200 gives 100; with 2 it would be 400 and is held at
    // 255. The fourth byte is copied without scaling.
    material->color1[i] = Saturate<uint8_t>(colorFactor_ * material->diffuseBytes[i]);
  }
  material->color1[3] = material->diffuseBytes[3];
  material->Update();
}

void CSceneHolderEx::SetColorFactor(double factor) {
  // An unchanged factor returns here and so does not mark the scene as changed.
  if (!appearance_ || factor == colorFactor_) return;
  colorFactor_ = factor;
  ApplyColorFactor();
  scene().flags |= SCENE_LIST_CHANGED;
}

void CSceneHolderEx::SetHighlight(double x) {
  CMaterial3D* material = Material();
  if (!material) return;
  // One value drives both settings: 0.5 gives a specular factor of 0.25 and a roughness of 0.5.
  material->specularFactor = x * x;
  material->roughness = x;
  scene().flags |= SCENE_LIST_CHANGED;
}

void CSceneHolderEx::SetAppearanceSecondColor(const ColorRecord& color) {
  if (CMaterial3D* material = Material()) SetShape3DSecondColor(*material, color);
  scene().flags |= SCENE_LIST_CHANGED;
}

void CSceneHolderEx::UpdateSceneSize(Box3D* out) {
  // A caller that wants the box gets a new measurement even if the size is valid; the box itself
  // is not stored.
  if (sizeValid_ && !out) return;
  Box3D box;
  if (scene().GetSceneBox(box, Stage3D::World)) {
    if (out) *out = box;
    // The size is the longest side of the world box: sides of 300, 120 and 80 give 300. The
    // differences are made in double and then limited to 32 bits.
    const int32_t size = std::max({Saturate<int32_t>(double{box.maximum.x} - box.minimum.x),
                                   Saturate<int32_t>(double{box.maximum.y} - box.minimum.y),
                                   Saturate<int32_t>(double{box.maximum.z} - box.minimum.z)});
    // The lights' positions depend on the size, so they are moved just when it has changed.
    if (size != sceneSize_) {
      sceneSize_ = size;
      PlaceLights(true);
    }
  }
  // Also set when the scene has no box. The previous size then stands, and the caller's box is
  // left untouched.
  sizeValid_ = true;
}

void CSceneHolderEx::PlaceLights(bool mark) {
  for (size_t i = 0; i < scene().list().size(); ++i) PlaceLight(static_cast<int64_t>(i));
  if (mark) scene().flags |= SCENE_LIST_CHANGED;
}

size_t CSceneHolderEx::PlaceLight(int64_t index) {
  // A negative index answers 0 and one past the end answers itself; neither touches the scene.
  if (index < 0) return 0;
  const auto at = static_cast<size_t>(index);
  if (at >= scene().list().size()) return at;
  // A scene light takes its position from its direction words and the scene's size; its class
  // carries the operation.
  if (auto* light = dynamic_cast<CPlacedLight3D*>(scene().list()[at].get()))
    light->PlaceBySceneSize(sceneSize_);
  scene().flags |= SCENE_LIST_CHANGED;
  return at;
}

bool CSceneHolderEx::NeedsNewTolerance(int32_t tolerance) const {
  if (tolerance_ == -1) return true;
  // The current tolerance is kept while the new one lies strictly within a tenth of it. At 1000
  // the margin is 100, so 901 to 1099 are kept, while 900 and 1100 call for a change. Below 10 the
  // margin is 0 and the answer is true each time.
  const int32_t tenth = tolerance_ / 10;
  if (tenth <= 0) return true;
  // Compared in 64 bits, so that adding the margin to a very large tolerance cannot overflow.
  return !(int64_t{tolerance} > int64_t{tolerance_} - tenth &&
           int64_t{tolerance} < int64_t{tolerance_} + tenth);
}

void CSceneHolderEx::SetTolerance(int32_t tolerance) {
  // Stored even if the root is not a shape, so that NeedsNewTolerance does not ask again at every
  // drawing.
  tolerance_ = tolerance;
  // Only a shape node takes a tolerance.
  if (auto* shape = dynamic_cast<CShape3D*>(scene().EditRoot().get()))
    static_cast<void>(shape->SetDetail(tolerance));
}

}  // namespace crv
