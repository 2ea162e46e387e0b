/*
 * Draws and stores dimensions in two layers: a base shape that is rebuilt lazily, and a labelled
 * one whose text object shows the measured length. A changed anchor, angle or placement marks the
 * shape dirty; Draw also marks it when the combined transform differs from the last one seen, then
 * rebuilds and draws with the transform stack emptied. The label may be shared between copies, so
 * the setters change it through UniqueLabel. In the stream the labelled group encloses the shape
 * group, followed by the placement item and the label itself.
 */
#include "dimension/dimension_shape.h"

#include "base/scope_guard.h"
#include "model/object_geometry.h"
#include "model/objects/body_items.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"
#include "model/service_registry.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

// Paragraph alignments of the label for placements 0 to 3, and vertical alignments for the
// vertical placements 0 to 2.
constexpr int16_t kPlacementAlignments[] = {0, 5, 0, 4};
constexpr int16_t kVerticalAlignments[] = {3, 1, 2};

}  // namespace

// The shape.

CDimensionShape::CDimensionShape(DimensionKind subtype)
    : CDrawingObject(ObjectKind::Dimension), subtype_(subtype) {}

CDimensionShape::StrippedTransforms::StrippedTransforms(CRenderContext& context,
                                                        CDimensionShape* track)
    : context_(context) {
  // The combined matrix must be taken before the stack is emptied. Draw has already pushed the
  // object's own transform, so a change to that counts as well. A null track only strips.
  if (track) {
    const CMatrix combined = CombineTransformStack(context.transforms.stack);
    if (!(combined == track->contextMatrix_)) {
      track->contextMatrix_ = combined;
      track->dirty_ = true;
    }
  }
  stripped_ = context.transforms.stack.entries;
  // The loop also ends when a pop is refused, so it cannot run for ever.
  while (context.transforms.stack.size() > 0 && context.PopTransform()) {
  }
}

CDimensionShape::StrippedTransforms::~StrippedTransforms() {
  for (const CObjectTransform& entry : stripped_) (void)context_.PushTransform(entry);
}

bool CDimensionShape::Draw(CRenderContext& context, uint16_t simplify, uint16_t drawFlags) {
  // A hidden shape is not a failure, so the caller's drawing goes on.
  if (!IsVisible() && !(drawFlags & kDrawHidden)) return true;
  if (!context.PushTransform(GetTransform())) return true;
  // Declared before the stripped transforms and so run after their destructor: the stack is first
  // refilled, then the object's own transform is popped from it.
  const ScopeExit pop([&] { context.PopTransform(); });
  const StrippedTransforms stripped(context, this);
  if (dirty_) (void)Rebuild();
  return CDrawingObject::Draw(context, simplify, drawFlags);
}

bool CDimensionShape::Rebuild() {
  dirty_ = false;
  return true;
}

// Expects the group's opening tag to be consumed already. Unknown items are skipped, but a stream
// that ends before the closing tag is a failure.
bool CDimensionShape::ReadShapeGroup(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagDimensionShapeEnd) return true;
    bool handled = false;
    if (!ReadCommonBodyItem(stream, *tag, *this, handled)) return false;
    if (!handled) stream.SkipItem(*tag);
  }
}

bool CDimensionShape::WriteShapeGroup(CRiffStream& stream) const {
  return stream.WriteFields(kTagDimensionShape) && WriteCommonBodyItems(stream, *this) &&
         stream.WriteFields(kTagDimensionShapeEnd);
}

// The label.

CLabelledDimension::CLabelledDimension(DimensionKind subtype, LongPoint anchor,
                                       RefPtr<CDimensionText> label, int16_t orientation,
                                       int16_t angle, int16_t placement, int16_t verticalPlacement,
                                       bool labelShown)
    : CDimensionShape(subtype),
      anchor_(anchor),
      options_(labelShown ? kLabelShown : 0),
      label_(std::move(label)) {
  // Without a label the orientation and placement arguments are dropped and the members keep their
  // defaults.
  if (!label_) return;
  SetOrientation(orientation, angle);
  SetPlacement(placement);
  SetVerticalPlacement(verticalPlacement);
}

CDimensionText* CLabelledDimension::UniqueLabel() { return MakeRefObjectUnique(label_); }

bool CLabelledDimension::Rebuild() {
  // The text is refreshed here, so a label shows a new length only after the next rebuild.
  if (CDimensionText* label = UniqueLabel()) (void)label->SetValue(GetMeasuredLength());
  ClearDirty();
  return true;
}

void CLabelledDimension::SetAnchor(LongPoint anchor) {
  anchor_ = anchor;
  MarkDirty();
}

// Only the horizontal and fixed modes settle the angle here; for the upright, along and axes modes
// ApplyAngle derives it from the angle it is given.
void CLabelledDimension::SetOrientation(int16_t mode, int16_t angle) {
  orientation_ = mode;
  if (mode == kOrientationHorizontal) {
    angle_ = 0;
    MarkDirty();
  } else if (mode == kOrientationFixed) {
    angle_ = angle;
    MarkDirty();
  }
}

void CLabelledDimension::SetPlacement(int16_t placement) {
  placement_ = placement;
  // The range test guards the table index. A placement outside it is still stored but leaves the
  // label's alignment as it was.
  if (placement >= kPlacementFree && placement <= kPlacementEnd) {
    if (CDimensionText* label = UniqueLabel())
      label->SetTextAlignment(kPlacementAlignments[placement]);
  }
  MarkDirty();
}

void CLabelledDimension::SetVerticalPlacement(int16_t value) {
  verticalPlacement_ = value;
  if (value >= 0 && value <= 2) {
    if (CDimensionText* label = UniqueLabel())
      label->SetTextVerticalAlignment(kVerticalAlignments[value]);
  }
  MarkDirty();
}

// Angles are in tenths of a degree. Upright turns text that would stand on its head by half a
// turn: 1000 becomes 2800 and 2700 becomes 900, while 900 stays. Axes keeps 900 and 2700 and makes
// all others 0. The horizontal and fixed modes ignore the argument.
void CLabelledDimension::ApplyAngle(int16_t angle) {
  int16_t applied = angle_;
  switch (orientation_) {
    case kOrientationUpright:
      applied = angle > 900 && angle <= 2700 ? static_cast<int16_t>((angle + 1800) % 3600) : angle;
      break;
    case kOrientationAlong: applied = angle; break;
    case kOrientationAxes: applied = angle == 900 || angle == 2700 ? angle : 0; break;
    default: break;
  }
  // An unchanged angle must not mark the shape dirty, or it would be rebuilt needlessly.
  if (applied == angle_) return;
  angle_ = applied;
  MarkDirty();
}

CMatrix CLabelledDimension::LabelMatrix() const {
  CMatrix matrix;
  matrix.tx = transformedAnchor_.x;
  matrix.ty = transformedAnchor_.y;
  // Brought into -1800 to 1800, so 2700 turns by -900. The rotation is about the anchor that the
  // translation has just set, so the anchor stays in place.
  int32_t angle = angle_ % 3600;
  if (angle > 1800) angle -= 3600;
  if (angle < -1800) angle += 3600;
  RotateAbout(PointToDoublePoint(transformedAnchor_), TenthsToRadians(angle), matrix);
  return matrix;
}

// Attributes: the fill and the font are the label's.

const AttributeRecord* CLabelledDimension::GetLineStyle() const {
  return attributes().lineStyle ? &*attributes().lineStyle : nullptr;
}
const AttributeRecord* CLabelledDimension::GetLineEnds() const {
  return attributes().lineEnds ? &*attributes().lineEnds : nullptr;
}
const AttributeRecord* CLabelledDimension::GetEffect() const {
  return attributes().effect ? &*attributes().effect : nullptr;
}
const AttributeRecord* CLabelledDimension::GetFill() const {
  return label_ ? label_->GetFill() : nullptr;
}
const FontRecord* CLabelledDimension::GetFontRecord() const {
  return label_ ? label_->GetFontRecord() : nullptr;
}

// Without a label the fill is not kept anywhere. The label's bounds and the dimension's own are
// both invalidated, since each object has its own.
void CLabelledDimension::SetFill(const AttributeRecord* fill, uint16_t flags) {
  if (CDimensionText* label = UniqueLabel()) {
    label->SetFill(fill, flags);
    label->InvalidateBounds();
  }
  InvalidateBounds();
}

void CLabelledDimension::SetFontRecord(const FontRecord* font, uint16_t flags) {
  if (CDimensionText* label = UniqueLabel()) {
    label->SetFontRecord(font, flags);
    label->InvalidateBounds();
  }
  InvalidateBounds();
}

// The stream.

bool CLabelledDimension::ReadLabel(CRiffStream& stream) {
  // A missing service or a failed creation is no read error: the existing label stays. Only a
  // label that fails to read makes the result false.
  auto* create = LookupService<DimensionTextFactory>(SVC_DIMENSION_TEXT);
  if (!create) return true;
  RefPtr<CDimensionText> label;
  if (!create(label) || !label) return true;
  if (!label->Read(stream)) return false;
  // A positive index marks a label stored here, which is finished under that index so that later
  // references can find it; a negative one refers to such a label.
  if (label->readIndex() > 0) stream.FinishObject(label->readIndex());
  if (label->readIndex() < 0) {
    // A label that copies shared was written once; only a finished label of the chunk counts.
    label = stream.GetObjectOf<CDimensionText>(label->readIndex());
    if (!label) return true;
  }
  label_ = std::move(label);
  return true;
}

bool CLabelledDimension::ReadLabelledGroup(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    bool read = true;
    switch (*tag) {
      case kTagLabelledDimensionEnd: return true;
      case kTagDimensionShape: read = ReadShapeGroup(stream); break;
      case kItemLabelPlacement:
        // The order of the fields must match WriteLabelledGroup, and the label follows at once.
        // The values go straight into the members, so the setters' label alignments are not
        // applied here.
        read = ReadItemFields(stream, anchor_.x, anchor_.y, orientation_, angle_, placement_,
                              verticalPlacement_) &&
               ReadLabel(stream);
        break;
      default: stream.SkipItem(*tag);
    }
    if (!read) return false;
  }
}

bool CLabelledDimension::WriteLabelledGroup(CRiffStream& stream) {
  // A dimension without its label cannot be stored.
  if (!label_) return false;
  return stream.WriteFields(kTagLabelledDimension) && WriteShapeGroup(stream) &&
         WriteItemFields(stream, kItemLabelPlacement, anchor_.x, anchor_.y, orientation_, angle_,
                         placement_, verticalPlacement_) &&
         label_->Write(stream) && stream.WriteFields(kTagLabelledDimensionEnd);
}

}  // namespace crv
