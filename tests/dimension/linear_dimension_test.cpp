/*
 * Checks how a dimension turns two measured points and an anchor into extension lines, dimension
 * lines and a label with the measured length. Most tests build one with Dimension(), let
 * Rebuild(), Draw() or the bounds work out its parts, and compare those as segments. Others write
 * dimensions to bytes and read them back, including damaged bytes and an older file version. The
 * fixture registers the services and classes that this needs. Drawing tests look at single pixels,
 * and one has the label read from the saved picture.
 */
#include "dimension/linear_dimension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dimension/dimension_classes.h"
#include "model/object_geometry.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "render/attributes/arrowhead.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"
#include "support/device/described_attributes.h"
#include "support/model/scoped_registry.h"
#include "support/platform/canvas.h"
#include "support/render/text_engine.h"
#include "support/test_files.h"
#include "support/text/objects/test_texts.h"
#include "support/text/objects/text_streams.h"

namespace crv {
namespace {

// Equality respects direction: a line with its ends exchanged is a different segment, which
// matters because arrows point along it.
struct Segment {
  LongPoint start, end;
  friend bool operator==(const Segment&, const Segment&) = default;
};
std::ostream& operator<<(std::ostream& out, const Segment& s) {
  return out << "(" << s.start.x << "," << s.start.y << ")-(" << s.end.x << "," << s.end.y << ")";
}
Segment Of(const CLinePrimitive* line) {
  // A line that was not built becomes a segment of -1s, so a comparison fails with readable output
  // instead of following a null pointer.
  return line ? Segment{line->GetStart(), line->GetEnd()} : Segment{{-1, -1}, {-1, -1}};
}

// Labels in inches, in a 2500-unit face, as dimension lines in drawings carry them.
RefPtr<CDimensionText> InchLabel() {
  auto label = MakeRef<CDimensionText>();
  InitFormatFromUnit(kUnitInches, label->format);
  (void)label->SetValue(0);
  // The value 0 is only a start; the tests see the measured length in the text after Rebuild.
  const FontRecord font = TestFont(2500);
  label->SetFontRecord(&font, 0);
  return label;
}

RefPtr<CLinearDimension> Dimension(DimensionKind kind, LongPoint first, LongPoint second,
                                   LongPoint anchor, LinearDimensionSettings settings = {}) {
  // The label and the three points replace whatever the settings held, so callers name only the
  // other options. Each dimension starts with a label of its own.
  settings.label = InchLabel();
  settings.first = first;
  settings.second = second;
  settings.anchor = anchor;
  return MakeRef<CLinearDimension>(kind, settings);
}

// The members are built before the constructor body runs, so the registry exists when the services
// go into it. The destructor takes the classes back while the members are still alive. The decimal
// sign is fixed to a point, so that label texts such as ".32 in" do not depend on the machine's
// settings.
class LinearDimensionTest : public ::testing::Test {
 protected:
  LinearDimensionTest() {
    RegisterDimensionServices(registry.registry());
    RegisterDimensionClasses();
  }
  ~LinearDimensionTest() override { UnregisterDimensionClasses(); }

  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const ScopedTextClasses textClasses;
  const ScopedSettings settings{{{"win.ini", "[intl]\nsDecimal=.\n"}}};
};

TEST_F(LinearDimensionTest, AHorizontalDimensionBuildsItsLinesFromTheAnchor) {
  const auto dimension =
      Dimension(DimensionKind::Horizontal, {1000, 5000}, {9000, 5000}, {4000, 2000});
  ASSERT_TRUE(dimension->Rebuild());
  EXPECT_EQ(dimension->GetMeasuredLength(), 8000);
  // The line leaves a gap of 2540 at the measured point and runs 3175 past the dimension line:
  // from y 2460 to y -1175. Smaller y is further up.
  EXPECT_EQ(Of(dimension->extensionLine(0)), (Segment{{1000, 5000 - 2540}, {1000, 2000 - 3175}}));
  EXPECT_EQ(Of(dimension->extensionLine(1)), (Segment{{9000, 5000 - 2540}, {9000, 2000 - 3175}}));
  // The anchor gives the line only its y of 2000; the x values come from the measured points.
  EXPECT_EQ(Of(dimension->dimensionLine()), (Segment{{1000, 2000}, {9000, 2000}}));
  // With the anchor between the extension lines and the arrows inside, one piece is enough.
  EXPECT_EQ(dimension->secondDimensionLine(), nullptr);
  // 8000 / 25400 inch is 0.315 to three decimals, and so .32 with two.
  EXPECT_EQ(dimension->label()->GetBody()->settings().text, ".32 in");

  // The points come back in order, and the lines with them.
  const auto swapped =
      Dimension(DimensionKind::Horizontal, {9000, 5000}, {1000, 5000}, {4000, 2000});
  ASSERT_TRUE(swapped->Rebuild());
  EXPECT_EQ(swapped->first(), (LongPoint{1000, 5000}));
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Of(swapped->extensionLine(i)), Of(dimension->extensionLine(i)));
  EXPECT_EQ(Of(swapped->dimensionLine()), Of(dimension->dimensionLine()));
}

TEST_F(LinearDimensionTest, LabelsOutsideAndArrowsOutsideGetSecondPieces) {
  // The extension lines stand at x 1000 and 9000, and each second piece runs towards one of them.
  // In the last case the first piece starts at the anchor, x 0, instead of at 1000 - 12700 =
  // -11700, so it serves as the leader too.
  const struct {
    LongPoint anchor;
    bool outside;
    Segment line, second;
  } cases[] = {
      // A label left of the first extension line is joined to the line's start by a leader.
      {{0, 2000}, false, {{1000, 2000}, {9000, 2000}}, {{0, 2000}, {1000, 2000}}},
      {{9500, 2000}, false, {{1000, 2000}, {9000, 2000}}, {{9500, 2000}, {9000, 2000}}},
      // Arrows outside: two pieces of 12700 pointing in at the extension lines.
      {{4000, 2000},
       true,
       {{1000 - 12700, 2000}, {1000, 2000}},
       {{9000 + 12700, 2000}, {9000, 2000}}},
      {{0, 2000}, true, {{0, 2000}, {1000, 2000}}, {{9000 + 12700, 2000}, {9000, 2000}}},
  };
  for (const auto& [anchor, outside, line, second] : cases) {
    const auto dimension = Dimension(DimensionKind::Horizontal, {1000, 5000}, {9000, 5000}, anchor,
                                     {.arrowsOutside = outside});
    ASSERT_TRUE(dimension->Rebuild());
    EXPECT_EQ(Of(dimension->dimensionLine()), line) << anchor.x << " " << outside;
    EXPECT_EQ(Of(dimension->secondDimensionLine()), second) << anchor.x << " " << outside;
  }
}

TEST_F(LinearDimensionTest, AnAlignedDimensionOnAVerticalLineActsAsAVerticalOne) {
  const LinearDimensionSettings along{.orientation = kOrientationAlong};
  const auto aligned =
      Dimension(DimensionKind::Aligned, {3000, 9000}, {3000, 1000}, {1000, 5000}, along);
  const auto vertical =
      Dimension(DimensionKind::Vertical, {3000, 9000}, {3000, 1000}, {1000, 5000}, along);
  ASSERT_TRUE(aligned->Rebuild());
  ASSERT_TRUE(vertical->Rebuild());
  // Angles are in tenths of a degree, so 900 is a right angle.
  EXPECT_EQ(aligned->angle(), 900);
  EXPECT_EQ(vertical->angle(), 900);
  EXPECT_EQ(aligned->GetMeasuredLength(), 8000);
  EXPECT_EQ(Of(vertical->extensionLine(0)), (Segment{{3000 - 2540, 1000}, {1000 - 3175, 1000}}));
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Of(aligned->extensionLine(i)), Of(vertical->extensionLine(i))) << i;
  EXPECT_EQ(Of(aligned->dimensionLine()), Of(vertical->dimensionLine()));
}

TEST_F(LinearDimensionTest, AnAlignedDimensionRunsParallelToItsPoints) {
  // A 3-4-5 triangle: the dimension line lies 5000 from the points, as long as they are apart.
  const auto dimension =
      Dimension(DimensionKind::Aligned, {0, 0}, {30000, -40000}, {-40000 + 15000, -30000 - 20000},
                {.orientation = kOrientationAlong});
  ASSERT_TRUE(dimension->Rebuild());
  // The points differ by (30000, -40000), which is 50000 long. The direction square to that is
  // (-4, -3) / 5, and 50000 along it gives the offset (-40000, -30000) that both ends of the
  // dimension line have. The anchor is that offset plus half the distance between the points.
  EXPECT_EQ(dimension->GetMeasuredLength(), 50000);
  const Segment line = Of(dimension->dimensionLine());
  EXPECT_NEAR(line.start.x, -40000, 1);
  EXPECT_NEAR(line.start.y, -30000, 1);
  EXPECT_NEAR(line.end.x, -10000, 1);
  EXPECT_NEAR(line.end.y, -70000, 1);
  // The first extension line starts 2540 from its point and ends 3175 beyond the line.
  const Segment extension = Of(dimension->extensionLine(0));
  // The first point is the origin, so the length of each end's coordinates is its distance from
  // that point.
  EXPECT_NEAR(std::hypot(extension.start.x, extension.start.y), 2540, 1.5);
  EXPECT_NEAR(std::hypot(extension.end.x, extension.end.y), 50000 + 3175, 3);
  // The direction of (3, -4) is 53.1 degrees up from the x axis.
  EXPECT_EQ(dimension->angle(), 531);
}

TEST_F(LinearDimensionTest, ScalingMeasuresMoreButKeepsTheSizes) {
  const auto dimension =
      Dimension(DimensionKind::Horizontal, {1000, 5000}, {9000, 5000}, {4000, 2000});
  // The points move to x 2000 and 18000 at y 10000 and the anchor to y 4000, while the gap of 2540
  // and the overshoot of 3175 stay as they were. 16000 / 25400 inch is 0.63.
  dimension->ScaleAbout({0, 0}, 2, 2);
  // There is no call to Rebuild here: once the bounds have been asked for, the length, the lines
  // and the label must match the scaled points.
  const LongRect bounds = dimension->GetDrawnBounds();
  EXPECT_FALSE(IsEmptyLongRect(bounds));
  EXPECT_EQ(dimension->GetMeasuredLength(), 16000);
  EXPECT_EQ(Of(dimension->extensionLine(0)), (Segment{{2000, 10000 - 2540}, {2000, 4000 - 3175}}));
  EXPECT_EQ(dimension->label()->GetBody()->settings().text, ".63 in");
  EXPECT_EQ(bounds.top, 4000 - 3175);
  // The bounds end where the extension lines start, at 7460; the measured points at 10000 are not
  // part of the drawing.
  EXPECT_EQ(bounds.bottom, 10000 - 2540);
}

TEST_F(LinearDimensionTest, DrawnBoundsHoldTheWholeWidthOfAWidePen) {
  // A 400-unit round pen: the extension lines at x 1000 and 9000 reach 200 either side, above
  // the dimension line at y 2000 by the overshoot and 200 more, and below to the gap, plus 200.
  CGeometricLineStyle pen;
  pen.widths[0] = pen.widths[1] = 400;
  pen.fill = std::make_unique<CSolidFill>(kBlackColor);
  const auto style = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
  ASSERT_TRUE(style);
  // The label is hidden so that the bounds come from the lines alone.
  const auto dimension = Dimension(DimensionKind::Horizontal, {1000, 5000}, {9000, 5000},
                                   {4000, 2000}, {.labelShown = false});
  dimension->SetLineStyle(&*style, 0);
  const LongRect expected{800, 2000 - 3175 - 200, 9200, 5000 - 2540 + 200};
  const LongRect bounds = dimension->GetDrawnBounds();
  EXPECT_NEAR(bounds.left, expected.left, 1);
  EXPECT_NEAR(bounds.top, expected.top, 1);
  EXPECT_NEAR(bounds.right, expected.right, 1);
  EXPECT_NEAR(bounds.bottom, expected.bottom, 1);
  // The geometry alone is what the outline follows.
  EXPECT_EQ(dimension->GetPathBounds(), (LongRect{1000, 2000 - 3175, 9000, 5000 - 2540}));

  // Fitted to its bounds on the device, as a page is, it is drawn whole: the ink fills them.
  Canvas canvas{214, 104};
  CRenderContext context(canvas.dc());
  const double scale = 0.025;
  // The bounds are 8400 by 4035 units, or 210 by about 101 pixels at this scale, and the canvas
  // leaves 2 pixels around them. The shift puts the left edge at pixel 2: 800 * 0.025 = 20, and 20
  // + (2 - 20) = 2.
  context.SetViewMatrix({scale, 0, 0, scale, 2 - bounds.left * scale, 2 - bounds.top * scale});
  ASSERT_TRUE(dimension->Draw(context, 0, 0));
  canvas.Save("dimension-wide-pen");
  // The box grows with each pixel that is not white. It has to start empty: a start at 0, 0, 0, 0
  // would hold left and top at 0 and miss the expected 2.
  LongRect ink = kEmptyLongRect;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.At(x, y) != 0xFFFFFFu)
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
               std::max(ink.bottom, y)};
  EXPECT_NEAR(ink.left, 2, 1);
  EXPECT_NEAR(ink.top, 2, 1);
  EXPECT_NEAR(ink.right, 2 + (bounds.right - bounds.left) * scale, 1);
  EXPECT_NEAR(ink.bottom, 2 + (bounds.bottom - bounds.top) * scale, 1);
}

TEST_F(LinearDimensionTest, AllThreeKindsStoreByteForByte) {
  const ScopedSettings settings{{{"win.ini", "[intl]\nsDecimal=.\n"}}};
  // Each kind carries different options, so that more of the stored fields differ between the
  // records.
  std::vector<RefPtr<CDrawingObject>> objects = {
      Dimension(DimensionKind::Horizontal, {1000, 5000}, {9000, 5000}, {4000, 2000},
                {.placement = kPlacementCentre, .verticalPlacement = 0}),
      Dimension(DimensionKind::Vertical, {3000, 9000}, {3000, 1000}, {1000, 5000},
                {.orientation = kOrientationAlong, .arrowsOutside = true}),
      Dimension(DimensionKind::Aligned, {0, 0}, {30000, -40000}, {-25000, -50000},
                {.gap = 100, .extensionLines = false}),
  };
  auto* vertical = static_cast<CLinearDimension*>(objects[1].get());
  vertical->label()->prefix = "H = ";
  vertical->label()->suffix = " max";
  InitFormatFromUnit(13, vertical->label()->format);
  const Bytes items = WriteObjectItems(objects);
  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(items, read));
  ASSERT_EQ(read.size(), 3u);
  // Writing the objects again must give the same bytes, which also covers stored fields that are
  // not checked one by one below.
  EXPECT_EQ(WriteObjectItems(read), items);
  const auto* back = dynamic_cast<CLinearDimension*>(read[1].get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->subtype(), DimensionKind::Vertical);
  // The point at y 9000 is still the first: storing keeps the order given and does not sort the
  // points as Rebuild does.
  EXPECT_EQ(back->first(), (LongPoint{3000, 9000}));
  EXPECT_TRUE(back->arrowsOutside());
  EXPECT_EQ(back->orientation(), kOrientationAlong);
  ASSERT_NE(back->label(), nullptr);
  EXPECT_EQ(back->label()->prefix, "H = ");
  EXPECT_EQ(back->label()->format.abbreviation, "ft");
  EXPECT_FALSE(static_cast<CLinearDimension*>(read[2].get())->extensionLines());
  // Copies share their label: it is stored once, and read back shared.
  std::vector<RefPtr<CDrawingObject>> pair;
  // The copy is made before the original is moved out of the list, then the original goes in front
  // of it. After this, objects[0] is null.
  pair.push_back(DynamicRefCast<CDrawingObject>(objects[0]->Clone()));
  pair.insert(pair.begin(), std::move(objects[0]));
  const Bytes shared = WriteObjectItems(pair);
  read.clear();
  ASSERT_TRUE(ReadObjectItems(shared, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(static_cast<CLinearDimension*>(read[1].get())->label(),
            static_cast<CLinearDimension*>(read[0].get())->label());
  EXPECT_EQ(WriteObjectItems(read), shared);
}

TEST_F(LinearDimensionTest, PlacementsAlignTheLabelAndTheLabelKeepsFillAndFont) {
  const auto dimension =
      Dimension(DimensionKind::Horizontal, {1000, 5000}, {9000, 5000}, {4000, 2000});
  // A clone shares its label with the original until a setter changes it; the first SetPlacement
  // below gives the copy its own.
  const auto copy = DynamicRefCast<CLinearDimension>(dimension->Clone());
  ASSERT_EQ(copy->label(), dimension->label());
  // Each placement sets the alignment code of the label's body and moves the anchor along the
  // line: the given x of 4000 becomes the start at 1000, the middle at 5000 or the end at 9000.
  // The y of 2000 stays.
  const struct {
    int16_t placement;
    int16_t alignment;
    LongPoint anchor;
  } placements[] = {{kPlacementStart, 5, {1000, 2000}},
                    {kPlacementCentre, 0, {5000, 2000}},
                    {kPlacementEnd, 4, {9000, 2000}}};
  for (const auto& [placement, alignment, anchor] : placements) {
    copy->SetPlacement(placement);
    EXPECT_EQ(GetBodyAlignment(*copy->label()), alignment) << placement;
    ASSERT_TRUE(copy->Rebuild());
    EXPECT_EQ(copy->transformedAnchor(), anchor) << placement;
  }
  // The copy changed a label of its own.
  EXPECT_NE(copy->label(), dimension->label());
  // The copy ended with code 4, so a label still shared would show 4 here as well.
  EXPECT_EQ(GetBodyAlignment(*dimension->label()), 0);
  // The dimension's values and the body's codes are numbered differently: 0 becomes 3, while 1 and
  // 2 stay.
  const struct { int16_t value, code; } verticals[] = {{0, 3}, {1, 1}, {2, 2}};
  for (const auto& [value, code] : verticals) {
    copy->SetVerticalPlacement(value);
    EXPECT_EQ(GetBodyVerticalAlignment(*copy->label()), code) << value;
  }
  const FontRecord font = TestFont(900);
  copy->SetFontRecord(&font, 0);
  ASSERT_NE(copy->GetFontRecord(), nullptr);
  EXPECT_EQ(copy->GetFontRecord()->height, 900);
  // The font lives in the label, not in the dimension's own attributes, and GetFontRecord still
  // finds it.
  EXPECT_FALSE(copy->attributes().font);
  EXPECT_EQ(copy->GetFlags(), kDimensionFlags);
  // The label does not count as an object of its own.
  EXPECT_EQ(copy->CountObjects(), 1u);
}

TEST_F(LinearDimensionTest, DrawingPutsTheContextsTransformsBackWhole) {
  CEnvelope envelope;
  ASSERT_TRUE(InitEnvelope({0, 0, 10000, 10000}, 1, 1, false, envelope));
  // One corner of the envelope is pulled away, so that it really distorts and its loss from the
  // stack would show in the comparison below.
  envelope.grid[0] = {-2000, -2000};
  CObjectTransform enveloped{.matrix = {2, 0, 0, 2, 100, 0}};
  enveloped.envelopes.items.push_back(envelope);
  Canvas canvas{100, 100};
  CRenderContext context(canvas.dc());
  ASSERT_TRUE(context.PushTransform(enveloped));
  const auto dimension =
      Dimension(DimensionKind::Horizontal, {1000, 5000}, {9000, 5000}, {4000, 2000});
  EXPECT_TRUE(dimension->Draw(context, 0, 0));
  ASSERT_EQ(context.transforms.stack.size(), 1u);
  EXPECT_EQ(context.transforms.stack.entries[0], enveloped);
  // The points were measured under the group's scale.
  EXPECT_EQ(dimension->GetMeasuredLength(), 16000);
}

TEST_F(LinearDimensionTest, ArrowsOutsidePointInAtTheExtensionLines) {
  Canvas canvas{800, 300};
  CRenderContext context(canvas.dc());
  context.SetViewMatrix({0.02, 0, 0, 0.02, 0, 0});
  const DescribedLine pen = CosmeticPen(kBlackColor);
  const DescribedFill black = SolidFill(kBlackColor);
  ASSERT_TRUE(context.SetLineStyle(false, &pen));
  ASSERT_TRUE(context.SetFill(false, &black));
  // The label stands right of the second extension line, and the far piece starts at it.
  const auto dimension = Dimension(DimensionKind::Horizontal, {12000, 12000}, {24000, 12000},
                                   {33000, 6000}, {.arrowsOutside = true});
  const CArrowHead arrows(2, 2);
  const auto ends = AttributeRecordOf<CLineEnd>(&arrows, kAttributeCodeLineEnds);
  dimension->SetLineEnds(&*ends, 0);
  ASSERT_TRUE(dimension->Draw(context, 0, 0));
  canvas.Save("dimension-arrows-outside");
  // The first piece runs 12700 units (254 pixels) in from the left: from x 0 to 240; the
  // arrowhead fills the 4 x 3175 units before the extension line at 240.
  EXPECT_NE(canvas.At(10, 120), 0xFFFFFFu);
  // The samples at y 117 lie 3 pixels above the line, where an arrowhead has ink but the thin line
  // has none. Ink at 230 and 490 with white at 250 and 470 shows both arrowheads on the outer
  // sides.
  EXPECT_NE(canvas.At(230, 117), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(250, 117), 0xFFFFFFu);
  // Between the extension lines there is no line.
  EXPECT_EQ(canvas.At(360, 120), 0xFFFFFFu);
  EXPECT_NE(canvas.At(490, 117), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(470, 117), 0xFFFFFFu);
}

bool HoldsTag(const Bytes& items, uint32_t tag) {
  // The tag may stand at any byte offset, so the search moves by one byte. Adding 4 to the index,
  // rather than taking it from the size, keeps the test right for fewer than 4 bytes, where an
  // unsigned difference would wrap.
  for (size_t i = 0; i + 4 <= items.size(); ++i)
    if (LoadLittle<uint32_t>(items.data() + i) == tag) return true;
  return false;
}

TEST_F(LinearDimensionTest, VersionOneHundredFilesGetPlainObjects) {
  // The anchor at x 0 lies left of the first point at 1000, which adds the leader to the parts
  // counted below.
  const auto dimension = Dimension(DimensionKind::Aligned, {1000, 5000}, {9000, 5000}, {0, 2000});
  const Bytes items = WriteObjectItems({dimension}, 0x0100);
  for (const uint32_t tag : {0x800000B6u, 0x800000B8u, 0x800000BAu, 0x800000B4u})
    EXPECT_FALSE(HoldsTag(items, tag)) << std::hex << tag;
  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(items, read));
  ASSERT_EQ(read.size(), 1u);
  // The conversion goes one way: what was written as a dimension comes back as a group of its
  // drawn parts.
  const auto* group = dynamic_cast<CGroupObject*>(read[0].get());
  ASSERT_NE(group, nullptr);
  // Two extension lines, the leader to the label, the dimension line and the text.
  ASSERT_EQ(group->children().size(), 5u);
  EXPECT_EQ(group->children()[0]->kind(), ObjectKind::PathShape);
  EXPECT_EQ(group->children()[4]->kind(), ObjectKind::Text);
}

TEST_F(LinearDimensionTest, DamagedRecordsFailOrKeepTheirDefaults) {
  const auto dimension =
      Dimension(DimensionKind::Horizontal, {1000, 5000}, {9000, 5000}, {4000, 2000});
  const Bytes items = WriteObjectItems({dimension});
  // The cuts go from no bytes at all upwards in steps of 7. A cut record may be read or refused;
  // the result is ignored, and the reader only has to come back.
  for (size_t cut = 0; cut < items.size(); cut += 7) {
    std::vector<RefPtr<CDrawingObject>> read;
    const Bytes part(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(cut));
    (void)ReadObjectItems(part, read);
  }
  // The fixed seed gives the same damage on each run, so a failure can be repeated.
  uint32_t seed = 2024;
  for (int k = 0; k < 60; ++k) {
    Bytes mutated = items;
    for (int n = 0; n < 3; ++n) {
      seed = seed * 1103515245 + 12345;
      // The remainder is 0 to 254 and so the mask 1 to 255; it is never 0, which would leave the
      // byte as it was. The position comes from other bits of the seed.
      mutated[(seed >> 8) % mutated.size()] ^= uint8_t(1 + (seed >> 24) % 255);
    }
    std::vector<RefPtr<CDrawingObject>> read;
    // Damage that the reader accepts must also be drawable, since wrong values may do harm only
    // there.
    if (!ReadObjectItems(mutated, read)) continue;
    Canvas canvas{50, 50};
    CRenderContext context(canvas.dc());
    for (const auto& object : read)
      if (object) (void)object->Draw(context, 0, 0);
  }
  // Without a label factory the label stays away and the dimension cannot be stored.
  CServiceRegistry::SetEntry(registry.registry(), SVC_DIMENSION_TEXT, nullptr);
  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(items, read));
  ASSERT_EQ(read.size(), 1u);
  const auto* bare = static_cast<CLinearDimension*>(read[0].get());
  EXPECT_EQ(bare->label(), nullptr);
  // Only the label is lost; the points stored in the same record are still read.
  EXPECT_EQ(bare->first(), (LongPoint{1000, 5000}));
  Canvas canvas{100, 100};
  CRenderContext context(canvas.dc());
  EXPECT_TRUE(read[0]->Draw(context, 0, 0));
}

TEST_F(LinearDimensionTest, ADrawnDimensionShowsItsLinesArrowsAndLabel) {
  Canvas canvas{800, 300};
  CRenderContext context(canvas.dc());
  // At this scale the points fall on x 60 and 740 at y 240, and the dimension line on y 120.
  context.SetViewMatrix({0.02, 0, 0, 0.02, 0, 0});
  const DescribedLine pen = CosmeticPen(kBlackColor);
  const DescribedFill black = SolidFill(kBlackColor);
  ASSERT_TRUE(context.SetLineStyle(false, &pen));
  ASSERT_TRUE(context.SetFill(false, &black));
  const auto dimension =
      Dimension(DimensionKind::Horizontal, {3000, 12000}, {37000, 12000}, {20000, 6000},
                {.placement = kPlacementCentre, .verticalPlacement = 0});
  const CArrowHead arrows(2, 2);
  const auto ends = AttributeRecordOf<CLineEnd>(&arrows, kAttributeCodeLineEnds);
  ASSERT_TRUE(ends);
  dimension->SetLineEnds(&*ends, 0);
  ASSERT_TRUE(dimension->Draw(context, 0, 0));
  // The text reader at the end opens this picture by the same name, so it has to be saved before
  // that.
  canvas.Save("dimension-horizontal");
  // The extension lines stand at x 60 and 740 pixels, from y 189 up past the line at 120.
  for (const int x : {60, 740}) {
    EXPECT_NE(canvas.At(x, 150), 0xFFFFFFu) << x;
    // y 200 lies in the gap between the start of the extension line at 189 and the measured point
    // at 240, so it stays white.
    EXPECT_EQ(canvas.At(x, 200), 0xFFFFFFu) << x;
  }
  EXPECT_NE(canvas.At(400, 120), 0xFFFFFFu);
  // 34000 units are 1.339 inch; the label stands above the middle of the line.
  EXPECT_EQ(dimension->label()->GetBody()->settings().text, "1.34 in");
  // Read as one line of text: the label stands among the lines, which sparse reading drops.
  const CommandResult read =
      RunCommand("OMP_THREAD_LIMIT=1 tesseract '" + BuildPath("pictures/dimension-horizontal.png") +
                 "' - --psm 7 2>/dev/null");
  EXPECT_NE(read.output.find("1.34 in"), std::string::npos) << read.output;
}

}  // namespace
}  // namespace crv
