#include "scene3d/objects/source_nodes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <optional>

#include "base/arithmetic.h"
#include "base/byte_order.h"
#include "base/scope_guard.h"
#include "geometry/elements/element.h"
#include "geometry/matrix.h"
#include "geometry/transforms/envelope.h"
#include "geometry/transforms/object_transform.h"
#include "model/object_factory.h"
#include "model/primitives/path_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/riff/item_tags.h"
#include "model/riff/riff_stream.h"
#include "model/service_registry.h"
#include "render/context/render_context.h"
#include "scene3d/records/class_registry.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object.h"

namespace crv {

namespace {

constexpr uint32_t kLightFieldBytes = 10;
constexpr double kTenthsToRadians = 0.0017453292520882224;
constexpr double kQuarterTurnTenths = 900;
// The finest tolerance the extruded solid flattens with, in world units.
constexpr uint16_t kFinestFlatness = 1;

CRiffStream* RiffOf(CObjectStream3D& stream) {
  return dynamic_cast<CRiffStream*>(&stream.stream());
}

// Reads the drawing object that follows a node's body, when its frame tag comes next; false
// when it comes and fails.
bool ReadSourceObject(CObjectStream3D& stream, RefPtr<CDrawingObject>& object) {
  CRiffStream* riff = RiffOf(stream);
  if (!riff) return true;
  const auto ahead = riff->Peek(4);
  if (!ahead || ahead->size() < 4 || LoadLittle<uint32_t>(ahead->data()) != kTagObjectFrame)
    return true;
  if (!riff->Take(4)) return false;
  RefPtr<CDrawingObject> read;
  if (!ReadDrawingObject(*riff, read) || !read) return false;
  object = std::move(read);
  return true;
}

bool WriteSourceObject(CObjectStream3D& stream, const RefPtr<CDrawingObject>& object) {
  if (!object) return true;
  CRiffStream* riff = RiffOf(stream);
  return riff && object->Write(*riff);
}

// Reads a sub-record header that must name `type` with `size`.
bool ExpectHeader(CObjectStream3D& stream, uint32_t type, uint32_t size) {
  uint32_t readType = 0, readSize = 0;
  return stream.BeginRead(readType, readSize) && readType == type && readSize == size;
}

// A poly whose outline is straight throughout: one polyline run.
bool IsStraightPoly(const CPathPrimitive& primitive) {
  const auto* poly = dynamic_cast<const CPolyPrimitive*>(&primitive);
  if (!poly) return false;
  const std::vector<PolyRun> runs = poly->Runs(false);
  return std::all_of(runs.begin(), runs.end(),
                     [](const PolyRun& run) { return run.kind == RunKind::Polyline; });
}

// The outline of a path shape in world units, after its object transform. Curves come as Bézier
// elements, which the solids flatten to their size on the output. A straight poly comes as the
// polygon it is: as Bézier segments it would take three times its points, and the same points
// would come back from their flattening. A curved outline whose Bézier form an element cannot
// hold comes flattened, finely when its points allow and else as coarsely as the solids flatten
// it at the least.
std::unique_ptr<CElementList> PathOutline(const CDrawingObject* source) {
  const CPathPrimitive* primitive = GetShapePrimitive(source);
  if (!primitive) return nullptr;
  auto list = std::make_unique<CElementList>();
  const auto made = [&](bool asBezier, uint16_t flatness) {
    list->elements.clear();
    return primitive->AppendElements(*list, asBezier, flatness);
  };
  const bool straight = IsStraightPoly(*primitive);
  if (!made(!straight, 0) &&
      (straight || (!made(false, kFinestFlatness) &&
                    !made(false, static_cast<uint16_t>(kSourceSolidTolerance)))))
    return nullptr;
  TransformElementListBy(source->GetTransform(), true, true, *list);
  return list;
}

LongRect Bounds(const CElementList& list) {
  LongRect bounds = kEmptyLongRect;
  ElementListBounds(bounds, list);
  return bounds;
}

// Extents below three units become two about their centre; the outline becomes the rectangle.
void WidenThin(CElementList& list, LongRect& bounds, bool width, bool height) {
  const auto widen = [](int32_t& low, int32_t& high) {
    const int32_t centre = Midway(low, high);
    low = SaturateSub(centre, 1);
    high = SaturateAdd(centre, 1);
  };
  const bool thinX = width && int64_t{bounds.right} - bounds.left < kMinSourceExtent;
  const bool thinY = height && int64_t{bounds.bottom} - bounds.top < kMinSourceExtent;
  if (!thinX && !thinY) return;
  if (int64_t{bounds.right} - bounds.left < kMinSourceExtent) widen(bounds.left, bounds.right);
  if (int64_t{bounds.bottom} - bounds.top < kMinSourceExtent) widen(bounds.top, bounds.bottom);
  list.elements.clear();
  list.elements.push_back(InitRectElement(GraphicElementKind::Rect, bounds));
}

void Transform(CElementList& list, const CMatrix& m) { TransformElementList(m, list); }

}  // namespace

// The scene light.

uint32_t CSceneLight3D::BodySizeFor(const ColorRecord& colour) {
  return kLightFieldBytes + GetColorStreamSize(colour);
}

bool CSceneLight3D::Read(CObjectStream3D& stream) {
  if (!CPointLight3D::Read(stream)) return false;
  uint32_t type = 0, size = 0;
  int16_t fields[5] = {};
  ColorRecord colour;
  if (!stream.BeginRead(type, size) ||
      !stream.stream().ReadFields(fields[0], fields[1], fields[2], fields[3], fields[4]) ||
      !ReadColor(stream.stream(), colour) || !stream.EndRead(type))
    return false;
  // The size is judged against the colour read, so that a light stored in any model loads.
  if (type != kSceneLightTypeId || size != BodySizeFor(colour)) return false;
  lightValue = fields[0];
  intensity = static_cast<uint8_t>(fields[1]);
  direction = {fields[2], fields[3], fields[4]};
  drawColour = colour;
  ApplyColour();
  return true;
}

bool CSceneLight3D::Write(CObjectStream3D& stream) const {
  return CPointLight3D::Write(stream) && stream.BeginWrite(kSceneLightTypeId, BodySize()) &&
         stream.stream().WriteFields(lightValue, static_cast<int16_t>(intensity), direction[0],
                                     direction[1], direction[2]) &&
         WriteColor(stream.stream(), drawColour) && stream.EndWrite(kSceneLightTypeId);
}

void CSceneLight3D::ApplyColour() {
  const RgbColor rgb = ColorToRGB(drawColour);
  const float f = static_cast<float>(intensity * 0.01);
  // A light brighter than 100% takes a channel no further than full.
  const auto scaled = [&](uint8_t byte) {
    return static_cast<uint8_t>(std::min(byte * f, 255.0f));
  };
  const ColourBytes3D bytes =
      ColorToRgbx(RgbRecord(scaled(rgb.red), scaled(rgb.green), scaled(rgb.blue)));
  SetColourBytes(LoadLittle<uint32_t>(bytes.data()));
}

void CSceneLight3D::PlaceBySceneSize(int32_t sceneSize) {
  const double scale = static_cast<double>(sceneSize) * 8 * 0.01;
  SetVector(direction[0] * scale, direction[1] * scale, direction[2] * scale);
}

// The extruded node.

bool CExtrudedObject3D::Read(CObjectStream3D& stream) {
  if (!CShape3D::Read(stream) || !ExpectHeader(stream, kExtrudedObjectTypeId, kBodySize))
    return false;
  int16_t storedBuilt = 0, pad = 0;
  int32_t depth = 0;
  double fields[4] = {};
  uint32_t type = 0;
  if (!stream.stream().ReadFields(storedBuilt, depth, fields[0], fields[1], fields[2], fields[3],
                                  pad) ||
      !stream.EndRead(type))
    return false;
  RefPtr<CDrawingObject> object = sourceObject;
  if (!ReadSourceObject(stream, object)) return false;
  sourceObject = object;
  extrudeDepth = depth;
  farScaleX = fields[0];
  farScaleY = fields[1];
  extrudeDx = fields[2];
  extrudeDy = fields[3];
  // A node read always makes its solid again from the object that came with it.
  built = false;
  return true;
}

bool CExtrudedObject3D::Write(CObjectStream3D& stream) const {
  return CShape3D::Write(stream) && stream.BeginWrite(kExtrudedObjectTypeId, kBodySize) &&
         stream.stream().WriteFields(static_cast<int16_t>(built), extrudeDepth, farScaleX,
                                     farScaleY, extrudeDx, extrudeDy, int16_t{0}) &&
         stream.EndWrite(kExtrudedObjectTypeId) && WriteSourceObject(stream, sourceObject);
}

namespace {

// The outline, centred on the origin and turned upside down (y grows upwards in the scene),
// pulled along the node's extrusion into the node's solid.
void ExtrudeOutline(CExtrudedObject3D& node, std::unique_ptr<CElementList> outline,
                    const LongRect& bounds) {
  Transform(*outline, {.d = -1.0,
                       .tx = static_cast<double>(-((int64_t{bounds.left} + bounds.right) / 2)),
                       .ty = static_cast<double>((int64_t{bounds.top} + bounds.bottom) / 2)});
  auto solid = MakeRef<CExtrudedSolid>(std::move(outline), kSourceSolidTolerance);
  solid->SetExtrusion({static_cast<float>(node.extrudeDx), static_cast<float>(node.extrudeDy),
                       static_cast<float>(-static_cast<double>(node.extrudeDepth))});
  node.SetGeometry(solid);
  solid->SetScale(node.farScaleX, node.farScaleY);
}

// The glyph outlines of a text body, collected through the context instead of drawn, with the
// top of its transform stack the identity meanwhile.
bool CollectTextOutline(CTextBody& body, CRenderContext& context, CElementList& outline) {
  TransformState& state = context.transforms;
  std::optional<CObjectTransform> saved;
  if (!state.stack.entries.empty()) {
    const CObjectTransform& top = state.stack.entries.back();
    if (!IsIdentityMatrix(top.matrix) || !EnvelopeListIsEmpty(top.envelopes)) saved = top;
  }
  if (saved) ReplaceTopTransform(kDefaultObjectTransform, state);
  const ScopeExit restore([&] {
    if (saved) ReplaceTopTransform(*saved, state);
  });
  return body.DrawWithOverride(context, &outline, 1);
}

}  // namespace

bool BuildExtrudedFromPath(CExtrudedObject3D& node) {
  try {
    std::unique_ptr<CElementList> outline = PathOutline(node.sourceObject.get());
    if (!outline) return false;
    LongRect bounds = Bounds(*outline);
    WidenThin(*outline, bounds, true, true);
    ExtrudeOutline(node, std::move(outline), bounds);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool BuildExtrudedFromText(CExtrudedObject3D& node) {
  const auto* text = dynamic_cast<const CTextObject*>(node.sourceObject.get());
  CTextBody* body = text ? text->GetBody() : nullptr;
  if (!body) return false;
  CRenderContext* context = GetTaskRenderContext();
  if (!context) return false;
  try {
    auto outline = std::make_unique<CElementList>();
    if (!CollectTextOutline(*body, *context, *outline)) return false;
    // Framed text lies where its frame does; point text and text on a path are placed by the
    // object's transform.
    const CTextSettings& settings = body->settings();
    if (settings.HasNoFrameShape() || settings.HasPath())
      TransformElementListBy(text->GetTransform(), true, true, *outline);
    const LongRect bounds = Bounds(*outline);
    ExtrudeOutline(node, std::move(outline), bounds);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CExtrudedObject3D::BuildFromSource() {
  if (!sourceObject) return false;
  switch (sourceObject->kind()) {
    case ObjectKind::PathShape: return BuildExtrudedFromPath(*this);
    case ObjectKind::Text: return BuildExtrudedFromText(*this);
    default: return false;
  }
}

bool CExtrudedObject3D::Render(RenderPass3D& pass) {
  if (!built) built = BuildFromSource();
  return built && CShape3D::Render(pass);
}

bool CExtrudedObject3D::GetBounds(Box3D& box, int32_t argument) {
  if (!built) built = BuildFromSource();
  return built && CShape3D::GetBounds(box, argument);
}

// The revolved node.

bool CRevolvedObject3D::Read(CObjectStream3D& stream) {
  if (!CShape3D::Read(stream) || !ExpectHeader(stream, kRevolvedObjectTypeId, kBodySize))
    return false;
  int16_t storedBuilt = 0, mode = 0, spare = 0, sweep = 0;
  int32_t offset = 0;
  uint32_t type = 0;
  if (!stream.stream().ReadFields(storedBuilt, mode, spare, offset, sweep) || !stream.EndRead(type))
    return false;
  RefPtr<CDrawingObject> object = sourceObject;
  if (!ReadSourceObject(stream, object)) return false;
  sourceObject = object;
  axisMode = mode;
  spareWord = spare;
  axisOffset = offset;
  sweepWord = sweep;
  built = false;
  return true;
}

bool CRevolvedObject3D::Write(CObjectStream3D& stream) const {
  return CShape3D::Write(stream) && stream.BeginWrite(kRevolvedObjectTypeId, kBodySize) &&
         stream.stream().WriteFields(static_cast<int16_t>(built), axisMode, spareWord, axisOffset,
                                     sweepWord) &&
         stream.EndWrite(kRevolvedObjectTypeId) && WriteSourceObject(stream, sourceObject);
}

bool BuildRevolvedFromPath(CRevolvedObject3D& node) {
  const RefPtr<CDrawingObject>& sourceObject = node.sourceObject;
  if (!sourceObject || sourceObject->kind() != ObjectKind::PathShape) return false;
  const int16_t axisMode = node.axisMode;
  try {
    std::unique_ptr<CElementList> outline = PathOutline(sourceObject.get());
    if (!outline) return false;
    LongRect bounds = Bounds(*outline);
    const bool alongWidth = axisMode == 0 || axisMode == 3;
    const bool alongHeight = axisMode == 1 || axisMode == 2;
    if (alongWidth || alongHeight) WidenThin(*outline, bounds, alongWidth, alongHeight);
    if (alongWidth) {
      CMatrix turn;
      RotateAbout({(static_cast<double>(bounds.left) + bounds.right) / 2,
                   (static_cast<double>(bounds.top) + bounds.bottom) / 2},
                  kQuarterTurnTenths * kTenthsToRadians, turn);
      Transform(*outline, turn);
      bounds = Bounds(*outline);
    }
    const bool rightEdge = axisMode == 0 || axisMode == 2;
    const double tx = rightEdge ? -1.0 - bounds.right : -static_cast<double>(bounds.left);
    Transform(*outline,
              {.tx = tx, .ty = -static_cast<double>((int64_t{bounds.top} + bounds.bottom) / 2)});
    if (rightEdge) Transform(*outline, {.a = -1.0});
    Transform(*outline, {.d = -1.0});
    auto solid = MakeRef<CRevolvedSolid>(std::move(outline), kSourceSolidTolerance);
    solid->sweepAngle = 2 * std::numbers::pi;
    solid->axisOffset = node.axisOffset;
    node.SetGeometry(solid);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CRevolvedObject3D::BuildFromSource() { return BuildRevolvedFromPath(*this); }

bool CRevolvedObject3D::Render(RenderPass3D& pass) {
  if (!built) built = BuildFromSource();
  return built && CShape3D::Render(pass);
}

bool CRevolvedObject3D::GetBounds(Box3D& box, int32_t argument) {
  if (!built) built = BuildFromSource();
  return built && CShape3D::GetBounds(box, argument);
}

void RegisterSourceClasses3D() {
  Class3DRegistry& registry = ClassRegistry3D();
  // Every service registry asks; the library's class registry takes them once.
  if (registry.FindCreateFunction3D(kSceneLightTypeId)) return;
  for (const auto& [typeId, group, create] :
       {std::tuple{kSceneLightTypeId, Class3DGroup::Light, &CreateObject3D<CSceneLight3D>},
        std::tuple{kExtrudedObjectTypeId, Class3DGroup::Node, &CreateObject3D<CExtrudedObject3D>},
        std::tuple{kRevolvedObjectTypeId, Class3DGroup::Node, &CreateObject3D<CRevolvedObject3D>}})
    registry.RegisterClass3D(typeId, group, create);
}

}  // namespace crv
