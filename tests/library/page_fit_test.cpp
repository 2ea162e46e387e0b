/*
 * Checks how content bounds are fitted into a destination rectangle, and how a document yields its
 * current sheet and its background sheet. The fitting tests let FitBoundsToRect fill a view
 * matrix, then send world points through that view and the context's device matrix, so their
 * expected values are in device units. The sheet tests build small documents in memory and need no
 * rendering context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/page_fit.h"
#include "support/library/library_fixture.h"

namespace crv {
namespace {

class PageFitTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The context draws on the fixture's surface, so the fixture's own SetUp has to come first.
    owned = std::make_unique<CRenderContext>(surface);
    ASSERT_TRUE(owned->device);
    ASSERT_TRUE(owned->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
  }
  // The view applies first and the device matrix second; swapping them would apply the view's
  // offsets in the wrong units.
  LongPoint OnDevice(LongPoint world, const CMatrix& view) {
    return TransformPoint(TransformPoint(world, view), owned->transforms.deviceMatrix);
  }
  std::unique_ptr<CRenderContext> owned;
};

TEST_F(PageFitTest, ContentFillsTheInsetDestinationAtOneScale) {
  CMatrix view;
  EXPECT_TRUE(FitBoundsToRect(*owned, {0, 0, 79600, 59600}, {2, 2, 798, 598}, view));
  // 796 device units for 79600 world units: 2 + world / 100 on both axes.
  for (const LongPoint world : {LongPoint{0, 0}, {79600, 59600}, {40000, 10000}, {1234, 56789}}) {
    const LongPoint device = OnDevice(world, view);
    // World (1234, 56789) should land near (14.34, 569.89); the tolerance of 1 allows for rounding
    // to whole units.
    EXPECT_NEAR(device.x, 2 + world.x / 100.0, 1) << world.x;
    EXPECT_NEAR(device.y, 2 + world.y / 100.0, 1) << world.y;
  }
}

TEST_F(PageFitTest, WideContentIsCentredVerticallyAndSmallContentIsNotEnlarged) {
  CMatrix view;
  // Twice as wide as high into a 4:3 destination: the width decides, the height is centred.
  (void)FitBoundsToRect(*owned, {0, 0, 79600, 39800}, {2, 2, 798, 598}, view);
  // The width fixes the scale at 796 / 79600 = 1/100, so the height takes 398 of 596 units and the
  // spare 198 is split, putting the top at 101.
  EXPECT_NEAR(OnDevice({0, 0}, view).y, 2 + (596 - 398) / 2, 1);
  EXPECT_NEAR(OnDevice({79600, 39800}, view).x, 798, 1);
  // 100 world units stay 100 device units at most, centred.
  (void)FitBoundsToRect(*owned, {0, 0, 100, 100}, {2, 2, 798, 598}, view);
  const LongPoint topLeft = OnDevice({0, 0}, view);
  const LongPoint bottomRight = OnDevice({100, 100}, view);
  // Filling the height would allow a scale of 5.96, but the size stays 100, which puts the top
  // left corner at (350, 250).
  EXPECT_NEAR(bottomRight.x - topLeft.x, 100, 1);
  EXPECT_NEAR(topLeft.x, 2 + (796 - 100) / 2, 1);
  EXPECT_NEAR(topLeft.y, 2 + (596 - 100) / 2, 1);
}

TEST_F(PageFitTest, ADestinationOfOneUnitGivesTheIdentity) {
  for (const LongRect destination : {LongRect{0, 0, 1, 600}, LongRect{0, 0, 800, 1}}) {
    // The matrix starts as something other than the identity, so the check passes only if the call
    // itself resets it.
    CMatrix view{2, 0, 0, 2, 5, 5};
    EXPECT_FALSE(FitBoundsToRect(*owned, {0, 0, 1000, 1000}, destination, view));
    EXPECT_TRUE(IsIdentityMatrix(view));
  }
}

TEST_F(PageFitTest, EmptyContentFitsWithoutOverflow) {
  CMatrix view;
  (void)FitBoundsToRect(*owned, kEmptyLongRect, {2, 2, 798, 598}, view);
  EXPECT_TRUE(std::isfinite(view.a) && std::isfinite(view.tx) && std::isfinite(view.ty));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A sheets section of the role whose sheets have the given visibility.
std::unique_ptr<CSection> SheetsSection(int16_t role, const std::vector<bool>& visible) {
  auto set = std::make_unique<CSheetSet>();
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(set->properties().SetValue(kPropertySectionRole, role));
  for (const bool shown : visible) {
    auto sheet = std::make_unique<CSheet>();
    EXPECT_TRUE(sheet->properties().SetValue(kPropertyVisible, shown));
    set->sheets().push_back(std::move(sheet));
  }
  set->setCurrentSheet(0);
  return set;
}

// The section must be a CSheetSet with at least one sheet: the cast is unchecked and front() on an
// empty list is undefined.
CSheet* FirstSheetOf(const CDrawingDocument& document, size_t section) {
  return static_cast<CSheetSet&>(*document.sections()[section]).sheets().front().get();
}

TEST(PageSheets, TheBackgroundIsTheFirstSheetOfTheFirstBackgroundSectionWhenVisible) {
  const struct {
    const char* name;
    std::vector<std::pair<int16_t, std::vector<bool>>> sections;
    int background;  // the section whose first sheet it is, or -1
  } cases[] = {
      {"none", {{1, {true}}}, -1},
      {"visible", {{1, {true}}, {3, {true, true}}}, 1},
      {"hidden first", {{1, {true}}, {3, {false, true}}, {3, {true}}}, -1},
      {"empty first", {{1, {true}}, {3, {}}, {3, {true}}}, -1},
  };
  for (const auto& [name, sections, background] : cases) {
    CDrawingDocument document;
    for (const auto& [role, visible] : sections)
      document.sections().push_back(SheetsSection(role, visible));
    // Only the first section of role 3 counts: in the two "first" rows a later one has a visible
    // sheet, yet the answer is none.
    EXPECT_EQ(FindBackgroundSheet(document),
              background < 0 ? nullptr : FirstSheetOf(document, size_t(background)))
        << name;
    EXPECT_EQ(FindCurrentSheet(document), FirstSheetOf(document, 0)) << name;
    LongRect bounds;
    GetPageContentBounds(*FirstSheetOf(document, 0), FindBackgroundSheet(document), bounds);
    // The sheets hold no objects, so the bounds stay empty with or without a background.
    EXPECT_EQ(bounds, kEmptyLongRect) << name;
  }
}

TEST(PageSheets, ACurrentIndexThatNamesNoSheetGivesNone) {
  CDrawingDocument document;
  EXPECT_EQ(FindCurrentSheet(document), nullptr);
  // A raw section in front shows that the search goes by the kind of section, not by position.
  document.sections().push_back(std::make_unique<CSection>(kSectionRaw, 0));
  document.sections().push_back(SheetsSection(1, {true}));
  auto& set = static_cast<CSheetSet&>(*document.sections()[1]);
  EXPECT_EQ(FindSheetsSection(document), &set);
  for (const int16_t index : {-1, 1, 7}) {
    set.setCurrentSheet(index);
    EXPECT_EQ(FindCurrentSheet(document), nullptr) << index;
  }
}

}  // namespace
}  // namespace crv
