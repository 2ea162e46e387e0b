/*
 * Turns rendered scenes into path shapes by catching the faces instead of painting them.
 * ReadAndConvert3DScene unpacks a memory block and calls ConvertToDrawingObjects on each scene
 * object, which picks the line style and fill and passes them to the holder's
 * RenderToDrawingObjects. That runs RenderScene3D with a callback, and EmitSceneFace builds one
 * shape per face and appends it to the list. Failure travels back the same way: a false from the
 * callback ends in a null list, and such a scene adds nothing to the new block.
 */
#include "scene3d/objects/scene_conversion.h"

#include <memory>
#include <new>

#include "base/arithmetic.h"
#include "crvrendr/window.h"
#include "geometry/elements/element_list.h"
#include "model/attribute_block.h"
#include "model/memory_transfer.h"
#include "model/object_list.h"
#include "model/objects/path_shape.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/service_registry.h"
#include "paint/default_attributes.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"
#include "render/context/window_contexts.h"
#include "scene3d/objects/scene_object.h"

namespace crv {

namespace {

// Every point of the polygons is a plain corner.
constexpr uint16_t kCornerPoints = 1;
constexpr uint16_t kClosedCompound = 1;
// The compression word of the converted block.
constexpr uint16_t kConvertedWriteMethod = 0x3000;
constexpr int16_t kConversionQuality = 3;

// A polygon of the face: closed, so that it takes a fill.
RefPtr<CDrawingObject> PolygonShape(const CGraphicElement& polygon) {
  auto primitive = MakeRef<CPolyPrimitive>(kCornerPoints, polygon.points.points(), true);
  return MakeRef<CPathShape>(std::move(primitive));
}

RefPtr<CDrawingObject> FaceShape(const CElementList& polygons) {
  if (polygons.size() == 1) return PolygonShape(polygons[0]);
  auto compound = MakeRef<CCompoundPrimitive>(kClosedCompound);
  // The polygons stay together in one compound, so the face remains a single shape with one fill
  // and one line style.
  for (const CGraphicElement& polygon : polygons.elements)
    compound->objects().AddTail(PolygonShape(polygon));
  return MakeRef<CPathShape>(std::move(compound));
}

// The face's colour, each component times 255 and truncated.
std::unique_ptr<CFill> FaceFill(const float* colour) {
  // 0.5 gives 127.5 and so 127; a component above 1, such as 1.2, is held at 255.
  const auto channel = [](float value) { return Saturate<uint8_t>(value * 255.0); };
  return std::make_unique<CSolidFill>(
      RgbRecord(channel(colour[0]), channel(colour[1]), channel(colour[2])), kFillRuleAlternate);
}

// The task's render context, or one on the desktop window that is the task's while this lives.
class ScopedTaskContext {
 public:
  ScopedTaskContext() : context_(GetTaskRenderContext()) {
    // An existing context is borrowed and window_ stays empty, which is how the destructor knows
    // that there is nothing to undo.
    if (context_) return;
    window_ = std::make_unique<CWindowRenderContext>(GetDesktopWindow());
    context_ = window_.get();
    SetTaskRenderContext(context_);
  }
  ScopedTaskContext(const ScopedTaskContext&) = delete;
  ScopedTaskContext& operator=(const ScopedTaskContext&) = delete;
  ~ScopedTaskContext() {
    // The destructor body runs before the members are destroyed, so the task lets go of the
    // pointer before the window context disappears.
    if (window_) SetTaskRenderContext(nullptr);
  }
  CRenderContext& context() { return *context_; }

 private:
  CRenderContext* context_;
  std::unique_ptr<CWindowRenderContext> window_;
};

}  // namespace

bool EmitSceneFace(CElementList& polygons, const float* colour, EmitSceneData& data) {
  try {
    RefPtr<CDrawingObject> shape = FaceShape(polygons);
    // The transform, fill and line style are all set before the drawn bounds are taken, so the
    // measured rectangle is that of the finished shape.
    if (data.transform) shape->SetTransform(*data.transform);
    // Owns a fill made for this face. It is declared outside the branch because fill still points
    // to it when the record is built.
    std::unique_ptr<CFill> own;
    const CFill* fill = data.fill;
    if (!fill) {
      own = FaceFill(colour);
      fill = own.get();
    }
    const auto fillRecord = AttributeRecordOf(fill, kAttributeCodeFill);
    if (!fillRecord) return false;
    shape->SetFill(&*fillRecord, 0);
    if (data.lineStyle) {
      const auto styleRecord = AttributeRecordOf(data.lineStyle, kAttributeCodeLineStyle);
      if (!styleRecord) return false;
      shape->SetLineStyle(&*styleRecord, 0);
    }
    if (data.bounds) UnionLongRect(*data.bounds, shape->GetDrawnBounds(), *data.bounds);
    // The move gives the shape away, so this has to be its last use. Without a list the shape has
    // been measured and is dropped on return.
    if (data.list) data.list->InsertBefore(data.list->size(), std::move(shape));
  } catch (const std::bad_alloc&) {
    // No exception leaves through the renderer for lack of memory; false ends the rendering
    // instead.
    return false;
  }
  return true;
}

std::unique_ptr<CObjectList> CSceneHolder::RenderToDrawingObjects(
    CRenderContext& context, const CLineStyle* lineStyle, const CFill* fill,
    const CObjectTransform* transform) {
  // The list is owned here while the callback fills it through a plain pointer, so returning null
  // also frees the shapes already made.
  auto list = std::make_unique<CObjectList>();
  EmitSceneData data{
      .list = list.get(), .lineStyle = lineStyle, .fill = fill, .transform = transform};
  const bool rendered = RenderScene3D(
      &context, 0, kConversionQuality,
      [&](CElementList& polygons, const float* colour) {
        return EmitSceneFace(polygons, colour, data);
      },
      scene());
  // A conversion cut short is no conversion: the shapes made so far go.
  if (!rendered || list->empty()) return nullptr;
  return list;
}

std::unique_ptr<CObjectList> CSceneHolderEx::RenderToDrawingObjects(
    CRenderContext& context, const CLineStyle* lineStyle, const CFill* fill,
    const CObjectTransform* transform) {
  // Without a fill the shapes take the shaded colours of their faces. The material must therefore
  // have the context's fill colour, and the scene be marked changed, before the rendering starts.
  if (!fill) {
    SetAppearanceColorFromFill(context.fill.get());
    scene().flags |= SCENE_LIST_CHANGED;
  }
  return CSceneHolder::RenderToDrawingObjects(context, lineStyle, fill, transform);
}

std::unique_ptr<CObjectList> CSceneObject::ConvertToDrawingObjects(CRenderContext& context) {
  if (!holder_) return nullptr;
  // Holds a reference so that the object outlives the rendering.
  const RefPtr<CDrawingObject> self(this);
  const CLineStyle* own = realized().lineStyle.get();
  // The object's own line style is used except in the image-too mode; without one the shapes get
  // no line.
  const CLineStyle* lineStyle = own && renderMode_ != kSceneModeImageToo ? own : Defaults().noLine;
  const CFill* objectFill = realized().fill.get();
  // In the faces mode the shapes share the object's fill. In other modes null is passed, so each
  // shape gets its face's colour. An object fill of type FT_NONE overrides both.
  const CFill* fill = renderMode_ == kSceneModeFaces ? objectFill : nullptr;
  if (objectFill && objectFill->type == FT_NONE) fill = Defaults().noFill;
  const uint16_t savedFlags = context.GetRenderFlags();
  context.SetRenderFlags(static_cast<uint16_t>(savedFlags & ~RF_DRAW));
  // The extended holder reads this fill from the context to colour its material.
  if (!fill) context.SetFill(true, objectFill);
  auto list = holder_->RenderToDrawingObjects(context, lineStyle, fill, &GetTransform());
  // Puts back the RF_DRAW bit alone; other flags changed during the rendering keep their new
  // values.
  context.SetRenderFlags(
      static_cast<uint16_t>((context.GetRenderFlags() & ~RF_DRAW) | (savedFlags & RF_DRAW)));
  return list;
}

HGLOBAL ReadAndConvert3DScene(HGLOBAL block) {
  CObjectList read;
  if (!ReadObjectsFromMemory(block, read)) return 0;
  CObjectList converted;
  for (size_t i = 0; i < read.size(); ++i) {
    const RefPtr<CDrawingObject>& child = read[i];
    if (!child) continue;
    auto* scene =
        child->kind() == ObjectKind::Scene ? dynamic_cast<CSceneObject*>(child.get()) : nullptr;
    if (!scene) {
      converted.AddTail(child);
      continue;
    }
    // Lives for one pass of the loop, so a context made for this scene is gone before the next
    // object is handled.
    ScopedTaskContext task;
    const auto shapes = scene->ConvertToDrawingObjects(task.context());
    if (!shapes) continue;
    // Appending in order puts the shapes where the scene stood among the other objects.
    for (size_t k = 0; k < shapes->size(); ++k) converted.AddTail((*shapes)[k]);
  }
  HGLOBAL out = 0;
  if (!WriteObjectsToMemory(out, kConvertedWriteMethod, 0, 0, converted)) return 0;
  return out;
}

}  // namespace crv
