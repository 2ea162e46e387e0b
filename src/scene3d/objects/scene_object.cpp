/*
 * Places a shared 3D scene on a 2D page as an ordinary drawing object: bounds, drawing,
 * transforms, attributes and stream input and output all go through the holder it points to. Turns
 * and mirrorings are written into the transform of the scene's root node, while other transforms
 * stay with the 2D base class. Scene edits first take an unshared holder, then change the root,
 * then drop the cached bounds and projected corners, because the bounds are computed from those
 * corners. Reading dispatches on tags until the class end tag, and writing emits the same
 * structures in a fixed order.
 */
#include "scene3d/objects/scene_object.h"

#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>

#include "base/arithmetic.h"
#include "base/byte_stream.h"
#include "geometry/matrix.h"
#include "geometry/trig.h"
#include "model/attribute_block.h"
#include "model/object_frame.h"
#include "model/object_geometry.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"
#include "model/service_registry.h"
#include "paint/default_attributes.h"
#include "paint/fill.h"
#include "paint/line_style.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/pens.h"
#include "render/attributes/readers.h"
#include "render/context/render_context.h"

namespace crv {

namespace {

constexpr uint32_t kItemLineStyleCode = 192;
// The ROP2 of an image drawn with render type 4.
constexpr uint16_t kImageRop2 = 13;
// The four low bits of the draw flags' high word, all set: draw lines only.
constexpr uint32_t kLinesOnlyState = 0x000F0000;
// Render flags that make the context collect bounds instead of drawing.
constexpr uint16_t kKeptRenderFlags = 0xFFEE;
// The corners of the box drawn as five polylines: far face, the four edges, near face.
constexpr std::array<std::pair<size_t, size_t>, 4> kBoxEdges{{{0, 4}, {1, 5}, {2, 6}, {3, 7}}};

// A failed write gives a record with empty data, which both callers test before they use the
// result.
AttributeRecord LineStyleRecord(const CLineStyle& style) {
  ByteWriter writer;
  if (!style.Write(writer)) return {};
  return {.code = kItemLineStyleCode, .data = writer.bytes()};
}

// The stored style with its dashes removed: a cosmetic pen's dash style and a geometric
// style's dash word.
AttributeRecord SolidLineStyle(const AttributeRecord& record) {
  // Any record that can't be parsed, carries a service or holds another kind of style comes back
  // unchanged, so a caller never loses the style it passed in.
  ByteReader reader(record.data);
  std::unique_ptr<CLineStyle> style;
  if (record.service || !ReadLineStyle(reader, style) || !style) return record;
  if (auto* pen = dynamic_cast<CDashedLineStyle*>(style.get())) {
    pen->SetDashStyle(0);
  } else if (auto* geometric = dynamic_cast<CGeometricLineStyle*>(style.get())) {
    geometric->dashStyle = 0;
  } else {
    return record;
  }
  AttributeRecord solid = LineStyleRecord(*style);
  // The rebuilt record has the general line style code, so the source's own code and inner fill
  // are carried over.
  solid.code = record.code;
  solid.innerFill = record.innerFill;
  return solid.data.empty() ? record : solid;
}

// The subtraction saturates, so a rectangle spanning almost the whole 32-bit range gives a clamped
// width and not a wrapped negative one.
int32_t Width(const LongRect& r) { return SaturateSub(r.right, r.left); }
int32_t Height(const LongRect& r) { return SaturateSub(r.bottom, r.top); }

LongRect NormalizedRect(LongPoint a, LongPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

RenderType RenderTypeForMode(int16_t renderMode) {
  switch (renderMode) {
    case kSceneModeBoxes: return kRenderTypeBoxes;
    case kSceneModeWireframe: return kRenderTypeLines;
    case kSceneModeImage: return kRenderTypeImage;
    case kSceneModeSmoothImage:
    case kSceneModeSmoothImageToo: return kRenderTypeSmoothImage;
    case kSceneModeImageToo: return kRenderTypeImage;
    default: return kRenderTypeFaces;
  }
}

// A new object gets an explicit "no line" record where the defaults have one. The base setter is
// called by name because the style needs no dash removal.
CSceneObject::CSceneObject() : CDrawingObject(ObjectKind::Scene) {
  if (const CLineStyle* none = Defaults().noLine) {
    const AttributeRecord record = LineStyleRecord(*none);
    if (!record.data.empty()) CDrawable::SetLineStyle(&record, 0);
  }
}

CSceneObject::CSceneObject(RefPtr<CSceneHolder> holder, int16_t variantWord) : CSceneObject() {
  AssignScenePtr(std::move(holder));
  variantWord_ = variantWord;
}

RefPtr<CDrawingObject> CSceneObject::Create() {
  try {
    return MakeRef<CSceneObject>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CSceneHolder* CSceneObject::UnshareScenePtr() { return MakeRefObjectUnique(holder_); }

const CLineStyle* CSceneObject::GetLineStyle() const {
  if (const CLineStyle* style = realized().lineStyle.get()) return style;
  return Defaults().noLine;
}

// Two caches depend on the scene's placement: the object's bounds and the holder's projected
// corners. Dropping only the bounds would rebuild them from stale corners.
void CSceneObject::InvalidateSceneCache() {
  InvalidateBounds();
  if (holder_) holder_->InvalidateCorners();
}

bool CSceneObject::AttachHolder(RefPtr<CSceneHolder> holder) {
  if (!holder) return false;
  AssignScenePtr(std::move(holder));
  InvalidateBounds();
  return true;
}

// The old mode is returned whether or not the change took place. Without a holder the mode stays
// as it was, even with `force`.
int16_t CSceneObject::SetRenderMode(int16_t mode, bool force) {
  const int16_t previous = renderMode_;
  if (mode == renderMode_ && !force) return previous;
  if (CSceneHolder* holder = UnshareScenePtr()) {
    holder->scene().flags |= SCENE_VIEW_CHANGED;
    renderMode_ = mode;
    InvalidateBounds();
  }
  return previous;
}

// Measures the box by drawing its edges while the context only collects bounds. Flags, transform
// and collected bounds are all put back afterwards, so a caller in the middle of its own bounds
// pass loses nothing.
void CSceneObject::DrawnCornerBounds(CRenderContext& context, LongRect& bounds) {
  const auto& corners = holder_->corners();
  const uint16_t savedFlags = context.GetRenderFlags();
  const LongRect savedBounds = context.bounds;
  // This fails before any context state has changed, so returning here needs no restoring.
  if (!context.PushTransform(GetTransform())) return;
  context.SetRenderFlags(static_cast<uint16_t>((savedFlags & kKeptRenderFlags) | RF_BOUNDS));
  const auto collect = [&](std::span<const LongPoint> points, bool closed) {
    context.bounds = kEmptyLongRect;
    static_cast<void>(context.DrawPolyline(points, closed));
    UnionLongRect(bounds, context.bounds, bounds);
  };
  collect(std::span(corners).first(4), true);
  for (const auto& [from, to] : kBoxEdges) collect(std::array{corners[from], corners[to]}, false);
  collect(std::span(corners).subspan(4), true);
  context.SetRenderFlags(savedFlags);
  context.PopTransform();
  context.bounds = savedBounds;
}

void CSceneObject::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                                 uint32_t) {
  bounds = kEmptyLongRect;
  if (!holder_) return;
  bool width = mode == BoundsMode::Drawn;
  const bool outlined = renderMode_ >= kSceneModeWireframe && renderMode_ <= kSceneModeDefault;
  const CLineStyle* style = realized().lineStyle.get();
  // An outline with no style, the none style or a pen is measured from the bare corners. Only
  // other styles reach the drawn measurement below.
  if (outlined && (!style || style->kind == LS_NONE || style->kind == LS_PEN)) width = false;
  if (!width || !context) return SceneBoxBounds(context, bounds, false);
  // The other modes measure the box as drawn with the line style the context holds.
  if (!outlined) return SceneBoxBounds(context, bounds, true);
  // The outline's width counts: the box edges are measured as drawn with the style.
  const ScopedAttributes outline(*context, {.lineStyle = style});
  SceneBoxBounds(context, bounds, true);
}

// Adds to `bounds`, which the caller must have emptied. Without a scene box it stays empty.
void CSceneObject::SceneBoxBounds(CRenderContext* context, LongRect& bounds, bool width) {
  if (!holder_->CacheSceneCorners()) return;
  if (width && context) return DrawnCornerBounds(*context, bounds);
  // A copy, since the mapping works in place and the holder's cache must stay in the object's own
  // coordinates.
  std::array<LongPoint, 8> corners = holder_->corners();
  MapPointsThroughObjectTransform(corners, GetTransform());
  for (const LongPoint& corner : corners)
    UnionLongRect(bounds, {corner.x, corner.y, corner.x, corner.y}, bounds);
}

bool CSceneObject::DrawContent(CRenderContext& context, uint32_t state) {
  // An object without a scene draws nothing, and the objects after it still draw.
  if (!holder_) return true;
  int16_t type = RenderTypeForMode(renderMode_);  // may be lowered below
  const CFill* fill = context.fill.get();
  // The comparisons rely on the numeric order of the render types: those above lines need a fill,
  // and without one they fall back to lines.
  if (type > kRenderTypeLines && (!fill || fill->type == FT_NONE)) type = kRenderTypeLines;
  // All four bits must be set: 0x000F0000 lowers the type, 0x00070000 does not. The cast in the
  // Draw call then drops this high word.
  if (type > kRenderTypeLines && (state & kLinesOnlyState) == kLinesOnlyState)
    type = kRenderTypeLines;
  const uint16_t savedRop2 = context.rop2;
  if (type == kRenderTypeImage) context.rop2 = kImageRop2;
  const bool drawn = holder_->Draw(context, static_cast<uint16_t>(state), type);
  context.rop2 = savedRop2;
  return drawn;
}

// Turns the root about the middle of its box, shifted by `added` in x and y. Does nothing without
// a holder, a root or a box. The caches are left to the callers, which may turn twice before
// invalidating once.
void CSceneObject::TurnRoot(double angle, const Vector3F& axis, DoublePoint added) {
  CSceneHolder* holder = UnshareScenePtr();
  if (!holder || !holder->scene().GetRoot()) return;
  Vector3F pivot;
  if (!holder->GetScenePivot(pivot)) return;
  MakeVector3F(pivot.x + added.x, pivot.y + added.y, pivot.z, pivot);
  const RefPtr<CNode3D>& root = holder->scene().EditRoot();
  Transform3D transform = root->transform();
  RotateTransformAboutAxis3D(angle, axis, pivot, transform);
  root->SetTransform(transform);
}

// The angle is in tenths of a degree. Values above 1800 become the equal turn the other way, so
// 2700 turns by -900.
void CSceneObject::Rotate(DoublePoint centre, int32_t angle) {
  if (angle > 1800) angle -= 3600;
  TurnRoot(TenthsToRadians(angle), {0, 0, -1}, centre);
  InvalidateSceneCache();
}

// Negative factors can't go to the base class as they are. The object is moved and scaled by
// positive ratios to fill the mirrored rectangle, then the scene gets a half turn for each
// negative factor. With x from 0 to 100 and sx = -2 about 0, the target is -200 to 0: offset by
// -200, scale by 2 about -200, then turn about y.
void CSceneObject::ScaleAbout(DoublePoint centre, double sx, double sy) {
  if (sx >= 0.0 && sy >= 0.0) return CDrawingObject::ScaleAbout(centre, sx, sy);
  const LongRect before = GetDrawnBounds();
  CMatrix scale;
  // The qualifier is needed because the member of the same name hides the matrix function.
  crv::ScaleAbout(centre, sx, sy, scale);
  const LongRect after = NormalizedRect(TransformPoint({before.left, before.top}, scale),
                                        TransformPoint({before.right, before.bottom}, scale));
  const auto ratio = [](int32_t scaled, int32_t old) {
    // An extent of zero has no ratio, so the new extent itself serves as the factor and the
    // division is avoided.
    return old == 0 ? static_cast<double>(scaled) : static_cast<double>(scaled) / old;
  };
  Offset(LongPoint{SaturateSub(after.left, before.left), SaturateSub(after.top, before.top)});
  CDrawingObject::ScaleAbout({static_cast<double>(after.left), static_cast<double>(after.top)},
                             ratio(Width(after), Width(before)),
                             ratio(Height(after), Height(before)));
  if (sx < 0) TurnRoot(std::numbers::pi, {0, 1, 0}, {});
  if (sy < 0) TurnRoot(std::numbers::pi, {1, 0, 0}, {});
  InvalidateSceneCache();
}

// Only a rotation is moved into the scene; other matrices go to the base class. A transform with
// envelopes is ignored and leaves the object untouched.
void CSceneObject::SetTransform(const CObjectTransform& transform) {
  if (!transform.envelopes.items.empty()) return;
  AngleTenths unused = 0;
  if (ClassifyTransform(transform.matrix, unused) != TransformClass::Rotation)
    return CDrawingObject::SetTransform(transform);
  // The old transform and caches must go before the bounds are read, or the new matrix would be
  // applied to an already transformed box.
  ResetTransform();
  InvalidateSceneCache();
  const LongRect bounds = GetDrawnBounds();
  const LongPoint centre = CentreOfRect(bounds);
  std::array<LongPoint, 4> points{{{bounds.left, bounds.top},
                                   {bounds.left, bounds.bottom},
                                   {bounds.right, bounds.bottom},
                                   centre}};
  TransformPoints(points, transform.matrix);
  const auto length = [](LongPoint a, LongPoint b) {
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
  };
  // Scale is read off the mapped edges: the bottom edge for x, the left edge for y. A 200-wide box
  // whose bottom edge maps to length 300 gives 1.5. An empty extent keeps 1.
  const double sx = Width(bounds) > 0 ? length(points[1], points[2]) / Width(bounds) : 1.0;
  const double sy = Height(bounds) > 0 ? length(points[0], points[1]) / Height(bounds) : 1.0;
  // The direction of the unturned bottom edge is subtracted, so a matrix without a turn gives 0.
  int32_t angle = AngleOfVector(SaturateSub(points[2].x, points[1].x),
                                SaturateSub(points[2].y, points[1].y), 1, 1) -
                  AngleOfVector(1, 0, 1, 1);
  if (angle > 1800) angle -= 3600;
  if (CSceneHolder* holder = UnshareScenePtr(); holder && holder->scene().GetRoot()) {
    Vector3F pivot;
    if (holder->GetScenePivot(pivot)) {
      const RefPtr<CNode3D>& root = holder->scene().EditRoot();
      Transform3D turned = root->transform();
      // The box's middle goes to the origin, is scaled and turned there, and returns, so it stays
      // in place. Scaling comes before the turn because sx and sy were measured along the unturned
      // edges.
      TranslateTransform3D({-pivot.x, -pivot.y, -pivot.z}, turned);
      ScaleTransform3D(sx, sy, 1.0, false, turned);
      RotateTransformZ3D(TenthsToRadians(angle), turned);
      TranslateTransform3D(pivot, turned);
      root->SetTransform(turned);
    }
  }
  InvalidateSceneCache();
  // The root's turn kept the middle fixed, so the movement of the mapped centre is applied
  // separately as a 2D offset.
  Offset(LongPoint{SaturateSub(points[3].x, centre.x), SaturateSub(points[3].y, centre.y)});
}

void CSceneObject::SetLineStyle(const AttributeRecord* style, uint16_t flags) {
  const auto& current = attributes().lineStyle;
  if (style && current && *current == *style && flags == (attributeFlags() >> 16)) return;
  if (!style) return CDrawable::SetLineStyle(nullptr, flags);
  const AttributeRecord solid = SolidLineStyle(*style);
  CDrawable::SetLineStyle(&solid, flags);
}

void CSceneObject::SetFill(const AttributeRecord* fill, uint16_t flags) {
  const auto& current = attributes().fill;
  if ((!fill && !current) || (fill && current && *current == *fill)) return;
  CDrawable::SetFill(fill, flags);
  // Taken after the base setter, so the holder receives the newly realized fill, which may be
  // null.
  const CFill* made = realized().fill.get();
  if (CSceneHolder* holder = UnshareScenePtr()) holder->OnFillChanged(flags, made);
  InvalidateBounds();
  // A fill that is neither solid nor none switches the object to faces mode, whatever mode it had.
  if (made && made->type != FT_SOLID && made->type != FT_NONE)
    SetRenderMode(kSceneModeFaces, false);
}

bool CSceneObject::ReadHolder(CRiffStream& stream, ItemTag tag) {
  // The index is only peeked at, because the holder's own Read consumes it again.
  const auto ahead = stream.Peek(4);
  if (!ahead) return false;
  const auto index = LoadLittle<int32_t>(ahead->data());
  const HolderKind kind = tag == kTagSceneHolder ? HolderKind::Plain : HolderKind::Extended;
  if (index < 0) {
    // Only a finished holder of the kind that the tag names is shared.
    auto named = stream.GetObjectOf<CSceneHolder>(index);
    // A reference to a holder of the wrong kind is dropped without an error, and reading continues
    // past it.
    if (named && named->kind() == kind) AttachHolder(std::move(named));
    // Steps over the four index bytes and the four bytes that follow them.
    return stream.Take(8).has_value();
  }
  RefPtr<CSceneHolder> holder;
  try {
    if (kind == HolderKind::Plain) {
      holder = MakeRef<CSceneHolder>();
    } else {
      holder = MakeRef<CSceneHolderEx>();
    }
  } catch (const std::bad_alloc&) {
    // Reading goes on after the structure.
    stream.SetError(kStatusNoMemory);
    stream.SkipItem(tag);
    return true;
  }
  // The holder is attached only after a complete read, so a failure leaves the previous one in
  // place.
  if (!holder->Read(stream)) return false;
  AttachHolder(std::move(holder));
  return true;
}

bool CSceneObject::ReadBody(CRiffStream& stream) {
  // Skips the number that WriteBody stores right after the class tag.
  if (!stream.ReadUInt32()) return false;
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagSceneClassEnd) return true;
    bool read = true;
    if (*tag == kItemRenderMode) {
      read = ReadItemFields(stream, renderMode_);
      // Remembers that the stream held a mode, so that WriteBody writes it again even when it is
      // the default.
      modeStored_ = read;
    } else if (*tag == kTagBaseFields) {
      read = ReadBaseFields(stream);
    } else if (*tag == kTagAttributeBlock) {
      AttributeSet set = attributes();
      read = ReadAttributeBlock(stream, kAcceptLineStyle | kAcceptFill, set);
      SetAttributes(std::move(set));
    } else if (*tag == kTagSceneHolder || *tag == kTagSceneHolderEx) {
      read = ReadHolder(stream, *tag);
    } else {
      stream.SkipItem(*tag);
    }
    if (!read) return false;
  }
}

bool CSceneObject::Read(CRiffStream& stream) {
  return ReadFrame(stream, *this, kTagObjectFrame, ClassTag(), [&] { return ReadBody(stream); });
}

ItemTag CSceneObject::ClassTag() const { return kTagSceneClass; }

bool CSceneObject::WriteBody(CRiffStream& stream, bool writeBody) {
  if (!stream.WriteFields(kTagSceneClass, SVC_SCENE_OBJECT)) return false;
  if (writeBody) {
    if (!WriteBaseFields(stream)) return false;
    if ((renderMode_ != kSceneModeDefault || variantWord_ != 0 || modeStored_) &&
        !WriteItemFields(stream, kItemRenderMode, renderMode_))
      return false;
    const AttributeSet& set = attributes();
    // Only the line style and fill are written, the same two that ReadBody accepts.
    const AttributeSet kept{.lineStyle = set.lineStyle, .fill = set.fill};
    if (kept.any() && !WriteAttributeBlock(stream, kept)) return false;
    if (holder_ && !holder_->Write(stream)) return false;
  }
  return stream.WriteFields(kTagSceneClassEnd);
}

// An object with a single owner gets index 0 and a full body. A shared one asks the stream for its
// index, and a negative answer writes just the frame and class tags as a reference.
bool CSceneObject::Write(CRiffStream& stream) {
  const int32_t index = referenceCount() <= 1 ? 0 : stream.FindOrAddObject(*this);
  return stream.WriteFields(kTagObjectFrame, index) && WriteBody(stream, index >= 0) &&
         stream.WriteFields(kTagObjectFrameEnd);
}

}  // namespace crv
