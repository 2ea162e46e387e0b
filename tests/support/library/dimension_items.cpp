/*
 * Builds a linear dimension in memory and returns the bytes its own Write produces. The label is
 * given its format, value and font first and goes in with the settings; line ends, line style and
 * fill are then set, all before WrittenItems runs Write.
 */
#include "support/library/dimension_items.h"

#include <gtest/gtest.h>

#include "render/attributes/arrowhead.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "support/model/stream_fixtures.h"

namespace crv {

Bytes DimensionItems(DimensionKind kind, LongPoint first, LongPoint second, LongPoint anchor) {
  auto label = MakeRef<CDimensionText>();
  InitFormatFromUnit(kUnitCentimeters, label->format);
  (void)label->SetValue(0);
  FontRecord font;
  InitFontRecord({0, 3000}, 400, 0, false, false, false, "Liberation Sans", 0, 0, font);
  label->SetFontRecord(&font, 0);
  const auto dimension =
      MakeRef<CLinearDimension>(kind, LinearDimensionSettings{.label = label,
                                                              .first = first,
                                                              .second = second,
                                                              .anchor = anchor,
                                                              .placement = kPlacementCentre,
                                                              .verticalPlacement = 0});
  const CArrowHead arrows(2, 2);
  const auto ends = AttributeRecordOf<CLineEnd>(&arrows, kAttributeCodeLineEnds);
  // The dimension gets a pointer into `ends`, which therefore has to live through this call; the
  // same holds for `style` and `fill` below.
  dimension->SetLineEnds(&*ends, 0);
  const CDashedLineStyle pen(kBlackColor);
  const CSolidFill ink(kBlackColor);
  const auto style = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
  const auto fill = AttributeRecordOf<CFill>(&ink, kAttributeCodeFill);
  dimension->SetLineStyle(&*style, 0);
  // The label's own.
  dimension->SetFill(&*fill, 0);
  // EXPECT_TRUE reports a failed Write as a test failure but does not stop, so the bytes are
  // returned either way.
  return WrittenItems([&](CRiffStream& stream) { EXPECT_TRUE(dimension->Write(stream)); });
}

}  // namespace crv
