/*
 * Makes finished drawing objects in memory and turns objects into their stored bytes. The makers
 * follow one pattern: build the object, wrap each style as an attribute record with its code, and
 * hand the record to the object's setter. Cube and text are made at a standard place and then
 * moved. The results can go into an object list or through ItemsOf.
 */
#include "support/library/sample_objects.h"

#include <gtest/gtest.h>

#include "model/attribute_block.h"
#include "paint/default_attributes.h"
#include "render/attributes/arrowhead.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "scene3d/objects/scene_object.h"
#include "support/model/stream_fixtures.h"
#include "support/scene3d/lit_cube.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/text_object.h"

namespace crv {

RefPtr<CDrawingObject> SampleDimension(DimensionKind kind, LongPoint first, LongPoint second,
                                       LongPoint anchor) {
  auto label = MakeRef<CDimensionText>();
  // The centimetre format is in place before the value is set.
  InitFormatFromUnit(kUnitCentimeters, label->format);
  (void)label->SetValue(0);
  const FontRecord font = TestFont(3000);
  label->SetFontRecord(&font, 0);
  auto dimension =
      MakeRef<CLinearDimension>(kind, LinearDimensionSettings{.label = label,
                                                              .first = first,
                                                              .second = second,
                                                              .anchor = anchor,
                                                              .placement = kPlacementCentre,
                                                              .verticalPlacement = 0});
  const CArrowHead arrows(2, 2);
  const auto ends = AttributeRecordOf<CLineEnd>(&arrows, kAttributeCodeLineEnds);
  // `&*` reaches the record held in the result, since the setter takes a plain pointer. The code
  // given to AttributeRecordOf has to match the setter: line ends here, line style and fill below.
  dimension->SetLineEnds(&*ends, 0);
  const CDashedLineStyle pen(kBlackColor);
  const CSolidFill ink(kBlackColor);
  const auto style = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
  const auto fill = AttributeRecordOf<CFill>(&ink, kAttributeCodeFill);
  dimension->SetLineStyle(&*style, 0);
  // The label's own.
  dimension->SetFill(&*fill, 0);
  return dimension;
}

RefPtr<CDrawingObject> SampleCubeScene(LongPoint middle) {
  auto object = MakeRef<CSceneObject>(LitCubeScene(2000, {5000, 4000, 6000}, 6000));
  // Offset moves by a distance, so the cube's middle lands on `middle` only because the scene is
  // built around the origin.
  object->Offset(middle);
  ByteWriter fill;
  // The default fill is written out by its own Write and the record is put together by hand, where
  // the other makers go through AttributeRecordOf.
  EXPECT_TRUE(Defaults().greyFill->Write(fill));
  const AttributeRecord record{.code = kAttributeCodeFill, .data = fill.bytes()};
  object->SetFill(&record, 0);
  return object;
}

RefPtr<CDrawingObject> SamplePointText(const char* text, int32_t height, LongPoint origin) {
  auto object = MakeRef<CTextObject>(TestPointText(text, height));
  const CSolidFill ink(kBlackColor);
  const auto fill = AttributeRecordOf<CFill>(&ink, kAttributeCodeFill);
  object->SetFill(&*fill, 0);
  // As with the cube, this is a shift: the point frame starts at zero and so ends at `origin`.
  object->Offset(origin);
  return object;
}

Bytes ItemsOf(CDrawingObject& object) {
  // The object goes through a real stream and is read back, so the bytes come without chunk
  // headers or block framing. A failed write marks the test as failed but does not stop it, and
  // whatever was written is still returned.
  return WrittenItems([&](CRiffStream& stream) { EXPECT_TRUE(object.Write(stream)); });
}

}  // namespace crv
