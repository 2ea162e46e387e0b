// A line that carries a measurement label: the line, a box in the paper colour and the label's
// text, turned along the line so that it never reads upside down, grouped at the line's middle.
#include <string>

#include "base/arithmetic.h"
#include "geometry/trig.h"
#include "geometry/wide_math.h"
#include "import/convert/convert_record.h"
#include "import/convert/convert_text.h"
#include "import/kqv/legacy_reader.h"
#include "model/attribute_block.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/service_registry.h"
#include "paint/default_attributes.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

constexpr size_t kLabelType = 42;
constexpr size_t kLabelMultiplier = 43;
constexpr int32_t kLabelHeight = 4000;
constexpr uint16_t kLabelWeight = 400;
constexpr char kLabelFace[] = "Arial";
constexpr char kShiftJisLabelFace[] = "\x96\xBE\x92\xA9";
constexpr uint8_t kShiftJisCharSet = 128;
constexpr PropertyKey kPropertyLabelText = 201;
constexpr int16_t kVerticalMiddle = 1;

// Folded so that text never reads upside down.
AngleTenths FoldAngle(AngleTenths angle) {
  if (angle >= 901 && angle <= 1800) return static_cast<AngleTenths>(angle + 1800);
  if (angle >= 1801 && angle <= 2700) return static_cast<AngleTenths>(angle - 1800);
  return angle;
}

FontRecord LabelFont() {
  LOGFONT system{};
  (void)GetObject(GetStockObject(SYSTEM_FONT), sizeof system, &system);
  const bool shiftJis = system.lfCharSet == kShiftJisCharSet;
  FontRecord font;
  (void)InitFontRecord({0, kLabelHeight}, kLabelWeight, 0, false, false, false,
                       shiftJis ? kShiftJisLabelFace : kLabelFace, shiftJis ? kShiftJisCharSet : 0,
                       0, font);
  return font;
}

std::optional<std::string> LabelText(const LegacyRecord& record, int32_t length,
                                     const CLegacyReader& reader) {
  auto* format = LookupService<MeasurementFormatter>(SVC_FORMAT_MEASUREMENT);
  std::string text;
  // The label's type is the byte itself, its multiplier the word after it.
  if (!format || !format(text, length, record.Int16(kLabelMultiplier), record.Byte(kLabelType), 0,
                         0, reader.scale(), reader.metric() ? 1 : 0))
    return std::nullopt;
  return text;
}

}  // namespace

RefPtr<CDrawingObject> ConvertLabelledLine(CLegacyReader& reader, const CLinePrimitive& line,
                                           const RefPtr<CDrawingObject>& lineObject,
                                           const LegacyRecord& record) {
  const LongPoint start = line.GetStart();
  const LongPoint end = line.GetEnd();
  const int32_t length = SaturateAdd(DistanceBetween(start, end), 1);
  AngleTenths angle = AngleOfVector(end.x - start.x, end.y - start.y, 1, 1);
  const int16_t rotation = record.Int16(LO_ANGLE);
  if (rotation && start.y == end.y) angle = 0;
  const std::optional<std::string> text = LabelText(record, length, reader);
  if (!text || text->empty()) return nullptr;
  const FontRecord font = LabelFont();
  CRenderContext* context = GetTaskRenderContext();
  if (!context) return nullptr;
  const FontRecord previous = context->font;
  context->font = font;
  const LongPoint extent = context->MeasureText(text->c_str(), -1);
  context->font = previous;
  if (extent.x >= length) return nullptr;
  const CSolidFill ink(ColorFromColorRef(record.UInt32(LO_OUTLINE_COLOR) & 0x00FFFFFF));
  const auto inkRecord = AttributeRecordOf<CFill>(&ink, kAttributeCodeFill);
  const CNullLineStyle none(1);
  const auto noLine =
      AttributeRecordOf(Defaults().noLine ? Defaults().noLine : &none, kAttributeCodeLineStyle);
  auto body = MakeRef<CTextBody>(text->c_str(), &font, inkRecord ? &*inkRecord : nullptr,
                                 noLine ? &*noLine : nullptr, nullptr, nullptr, nullptr, nullptr);
  body->SetVerticalAlignment(kVerticalMiddle);
  auto label = MakeRef<CTextObject>(std::move(body));
  (void)label->properties().SetValue(kPropertyFlag, 1);
  // The label is centred on the line's middle and turned with it: by the record's rotation, as
  // the line is, and by the line's own direction, folded.
  const LongRect drawn = label->GetDrawnBounds();
  const DoublePoint middle =
      TransformDoublePoint({(double(start.x) + end.x) / 2, (double(start.y) + end.y) / 2},
                           lineObject->GetTransform().matrix);
  CObjectTransform placed;
  placed.matrix.tx = -(double(drawn.left) + drawn.right) / 2;
  placed.matrix.ty = -(double(drawn.top) + drawn.bottom) / 2;
  RotateAbout({0, 0}, AngleToRadians(Wrap<AngleTenths>(FoldAngle(angle) + rotation)),
              placed.matrix);
  placed.matrix.tx += middle.x;
  placed.matrix.ty += middle.y;
  label->SetTransform(placed);
  auto box = MakeRef<CPathShape>(MakeRef<CRectPrimitive>(drawn, 0));
  const CSolidFill paper(ColorFromColorRef(record.UInt32(LO_BACK_COLOR) & 0x00FFFFFF));
  const auto paperRecord = AttributeRecordOf<CFill>(&paper, kAttributeCodeFill);
  box->SetFill(paperRecord ? &*paperRecord : nullptr, 0);
  box->SetLineStyle(noLine ? &*noLine : nullptr, 0);
  (void)box->properties().SetValue(kPropertyFlag, 1);
  box->SetTransform(placed);
  // The line stays where it was; the group holds it, the box and the label, and nothing refers
  // back to the group.
  auto group = MakeRef<CGroupObject>();
  group->AddChild(lineObject);
  group->AddChild(box);
  group->AddChild(label);
  (void)group->properties().SetString(kPropertyLabelText, *text);
  return group;
}

}  // namespace crv
