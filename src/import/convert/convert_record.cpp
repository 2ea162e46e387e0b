/*
 * Builds drawing objects from legacy records and puts them in place. ConvertLegacyRecord takes the
 * record's geometry, BuildDrawingObject makes a path shape of it or, without one, picks a group,
 * bitmap or text by record type, and PlaceConvertedObject gives the result its transform, place
 * and name. Groups call ConvertLegacyRecord again for their children, with topLevel false. An
 * object pattern waiting on the reader is shared state: the next shape built uses it up or drops
 * it. A shape that needs both its own fill and the pattern yields a second object, placed after
 * the first.
 */
#include "import/convert/convert_record.h"

#include <algorithm>
#include <numbers>

#include "import/convert/convert_text.h"
#include "import/kqv/legacy_reader.h"
#include "import/kqv/page_tiling.h"
#include "model/attributes/object_pattern.h"
#include "model/attributes/symbol_line_end.h"
#include "model/objects/bitmap_object.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/line_primitive.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

constexpr size_t kSourceRect = 36;
constexpr size_t kLineLabel = 42;
constexpr PropertyKey kPropertyName = 5;
// Radians in a tenth of a degree: an angle of 900 comes to about 1.5708, a quarter turn.
constexpr double kRadiansPerTenth = 0.0017453292519444446;

// Each child is appended in file order with a transform of its own; one that has no conversion is
// left out, so the group may end up empty.
RefPtr<CDrawingObject> ConvertGroup(LegacyRecord& record, CLegacyReader& reader) {
  auto group = MakeRef<CGroupObject>();
  for (auto& child : record.children)
    (void)ConvertLegacyRecord(&group->children(), *child, false, reader);
  return group;
}

// Arrowhead styles of the file, by nibble, as symbol line-end styles.
constexpr uint16_t kArrowheadStyles[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 8, 0};
constexpr uint16_t kLineEndBar = 8;

// The high nibble selects the first style and the low nibble the second: 0x1E gives styles 1 and
// 8, where the 8 is a bar and makes that end use the line's attributes. A zero byte leaves the
// shape as it is.
void ApplyArrowheads(const LegacyRecord& record, CPathShape& shape) {
  const uint8_t arrows = record.Byte(LO_ARROWHEADS);
  if (!arrows) return;
  CSymbolLineEnd ends(kArrowheadStyles[arrows >> 4], kArrowheadStyles[arrows & 15]);
  ends.sizeFactor = kAutoSizeFactor;
  if (ends.end.style == kLineEndBar) ends.end.useLineAttributes = 1;
  // Kept only for open outlines.
  if (const auto stored = StandardSymbolLineEndRecord(ends)) shape.SetLineEnds(&*stored, 0);
}

// A closed shape of a patterned compound takes the pattern as its fill (kinds 0 and 1 of the fill
// byte), or its own fill and a copy that carries the pattern (kinds 2 and 3).
void FillWithPattern(const LegacyRecord& record, CPathShape& shape, CObjectPattern& pattern,
                     const CLegacyReader& reader, RefPtr<CDrawingObject>& second) {
  // All settings must be on the pattern before ObjectPatternRecord is called, because the shape
  // gets that stored record and not the pattern itself.
  if (record.flags() & LF_WINDING) pattern.fillRule = kFillRuleWinding;
  const uint8_t fill = record.Byte(LO_FILL);
  constexpr uint8_t kOwnFillKinds = 0x80;
  // Kind 1, bytes 0x40 to 0x7F, paints the record's fill colour behind the tile.
  if (fill < kOwnFillKinds && (fill >> 6) == 1) {
    pattern.SetBackColor(ColorFromColorRef(record.UInt32(LO_FILL_COLOR) & 0x00FFFFFF));
    pattern.SetBackColorOn(1);
  }
  const auto stored = ObjectPatternRecord(pattern);
  if (fill < kOwnFillKinds) {
    shape.SetFill(stored ? &*stored : nullptr, 0);
    return;
  }
  // The copy is made after the arrowheads and line style were applied and before the shape's own
  // fill, which goes onto the original alone.
  auto copy = MakeRef<CPathShape>(shape);
  copy->SetFill(stored ? &*stored : nullptr, 0);
  second = std::move(copy);
  ApplyLegacyFill(record, shape, reader);
}

RefPtr<CDrawingObject> BuildShape(const LegacyRecord& record, ConvertedGeometry geometry,
                                  CLegacyReader& reader, RefPtr<CDrawingObject>& second) {
  auto shape = MakeRef<CPathShape>(std::move(geometry.primitive));
  ApplyArrowheads(record, *shape);
  ApplyLegacyLineStyle(record, *shape, reader);
  if (geometry.closed && reader.objectPattern) {
    FillWithPattern(record, *shape, *reader.objectPattern, reader, second);
  } else if (geometry.closed) {
    ApplyLegacyFill(record, *shape, reader);
  }
  // The pattern serves one shape. An open outline drops it too, so it can't pass to a later
  // record.
  reader.objectPattern.reset();
  return shape;
}

RefPtr<CDrawingObject> BuildBitmap(LegacyRecord& record, const CLegacyReader& reader) {
  const Rect16 bounds = record.bounds();
  const LongRect source = {record.Int16(kSourceRect), record.Int16(kSourceRect + 2),
                           record.Int16(kSourceRect + 4), record.Int16(kSourceRect + 6)};
  RefPtr<CBitmapPayload> payload = ConvertLegacyBitmap(record);
  if (!payload) return nullptr;
  auto bitmap = MakeRef<CBitmapObject>(std::move(payload), LongRect{}, LongRect{}, kRopSourceCopy);
  const int32_t width = int32_t{bounds.right} - bounds.left + record.Int16(LO_EXTRA_WIDTH);
  const int32_t height = int32_t{bounds.bottom} - bounds.top + record.Int16(LO_EXTRA_HEIGHT);
  SetBitmapDestRect({0, 0, ToWorld(width, reader), ToWorld(height, reader)}, *bitmap);
  SetBitmapSourceRect(source, *bitmap);
  return bitmap;
}

void NameObject(const LegacyRecord& record, CDrawingObject& object) {
  if (record.flags() & LF_NAME_IS_NUMBER) {
    (void)object.properties().SetValue(kPropertyName, record.Int16(LO_NAME));
  } else if (record.name && !record.name->empty()) {
    (void)object.properties().SetString(kPropertyName, *record.name);
  }
}

// The object is held here, so that it keeps its name even when placement releases it.
void PlaceConvertedObject(CObjectList* target, const RefPtr<CDrawingObject>& object,
                          const LegacyRecord& record, bool topLevel, CLegacyReader& reader) {
  CObjectTransform transform;
  BuildLegacyTransform(transform, record, object.get(), reader);
  if (!topLevel || reader.keepOffPages) {
    object->SetTransform(transform);
    if (target) target->AddTail(object);
  } else {
    // The page's offset has to be in the transform before the line is labelled, since
    // ConvertLabelledLine reads the line's transform to find where the label goes.
    transform.matrix.tx += ToWorld(reader.page.left, reader);
    transform.matrix.ty += ToWorld(reader.page.top, reader);
    object->SetTransform(transform);
    RefPtr<CDrawingObject> placed = object;
    if (record.type() == LR_LINE && record.Byte(kLineLabel)) {
      if (const auto* line = dynamic_cast<const CLinePrimitive*>(GetShapePrimitive(object.get())))
        if (auto labelled = ConvertLabelledLine(reader, *line, object, record)) placed = labelled;
    }
    if (!PlaceOnPages(reader, placed, record.bounds())) reader.result = false;
  }
  // The name goes onto the converted object itself, also when a labelled line was placed as part
  // of a group.
  NameObject(record, *object);
}

}  // namespace

// Each step acts on the result of those before it: the rotation turns about 0,0, the offset is
// scaled by the stretch, and the origin is added last so that neither rotation nor stretch moves
// it. Whatever the transform held on entry is discarded.
void BuildLegacyTransform(CObjectTransform& transform, const LegacyRecord& record,
                          CDrawingObject* object, const CLegacyReader& reader) {
  transform = CObjectTransform{};
  CMatrix& m = transform.matrix;
  if (record.type() == LR_TEXT && object) PlaceTextLine(m, record, *object, reader);
  if ((record.type() == LR_TEXT_BLOCK || record.type() == LR_PATH_TEXT) && object)
    PlaceTextBlock(m, record, *object, reader);
  if (const int16_t angle = record.Int16(LO_ANGLE))
    RotateAbout({0, 0}, angle * kRadiansPerTenth, m);
  m.tx += ToWorld(record.Int16(LO_OFFSET_X), reader);
  m.ty += ToWorld(record.Int16(LO_OFFSET_Y), reader);
  const int16_t extraWidth = record.Int16(LO_EXTRA_WIDTH);
  const int16_t extraHeight = record.Int16(LO_EXTRA_HEIGHT);
  if (extraWidth || extraHeight) {
    Rect16 r = record.bounds();
    if (record.type() == LR_GROUP) {
      const Rect16 child = record.Rect(LO_CHILD_RECT);
      const Point16 o = record.origin();
      r = {int16_t(child.left + o.x), int16_t(child.top + o.y), int16_t(child.right + o.x),
           int16_t(child.bottom + o.y)};
    } else {
      DeflateByInsets(record, r);
    }
    const auto width = static_cast<int16_t>(r.right - r.left);
    const auto height = static_cast<int16_t>(r.bottom - r.top);
    // With a width of 100 and an extra width of 25 the horizontal scale is 100 / 125 = 0.8. A
    // stretched size of zero or less counts as 1, which keeps the division defined.
    const auto stretchedWidth = static_cast<int16_t>(width + extraWidth);
    const auto stretchedHeight = static_cast<int16_t>(height + extraHeight);
    // The stretch narrows: the geometry is already drawn wider.
    ScaleAbout({0, 0}, static_cast<double>(width) / std::max<int16_t>(stretchedWidth, 1),
               static_cast<double>(height) / std::max<int16_t>(stretchedHeight, 1), m);
  }
  const Point16 origin = record.origin();
  m.tx += ToWorld(origin.x, reader);
  m.ty += ToWorld(origin.y, reader);
}

RefPtr<CDrawingObject> BuildDrawingObject(LegacyRecord& record, ConvertedGeometry geometry,
                                          CLegacyReader& reader, RefPtr<CDrawingObject>* second) {
  RefPtr<CDrawingObject> unused;
  if (geometry.primitive)
    return BuildShape(record, std::move(geometry), reader, second ? *second : unused);
  switch (record.type()) {
    case LR_GROUP: return ConvertGroup(record, reader);
    case LR_DEVICE_BITMAP:
    case LR_STRIP_BITMAP: return BuildBitmap(record, reader);
    case LR_TEXT:
      if (RefPtr<CTextBody> body = ConvertTextLine(record, reader))
        return MakeRef<CTextObject>(std::move(body));
      return nullptr;
    case LR_TEXT_BLOCK:
    case LR_PATH_TEXT:
      if (RefPtr<CTextBody> body = ConvertTextBlock(record, reader))
        return MakeRef<CTextObject>(std::move(body));
      return nullptr;
    default: return nullptr;
  }
}

bool ConvertLegacyRecord(CObjectList* target, LegacyRecord& record, bool topLevel,
                         CLegacyReader& reader) {
  RefPtr<CDrawingObject> second;
  if (RefPtr<CDrawingObject> object =
          BuildDrawingObject(record, ConvertGeometry(record, reader), reader, &second))
    PlaceConvertedObject(target, object, record, topLevel, reader);
  // The copy that carries a pattern gets a transform of its own.
  if (second) PlaceConvertedObject(target, second, record, topLevel, reader);
  // BuildShape clears the pattern for shapes; this covers groups, bitmaps, text and records that
  // gave no object.
  reader.objectPattern.reset();
  return true;
}

}  // namespace crv
