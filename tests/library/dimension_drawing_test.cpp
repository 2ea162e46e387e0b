// Dimension lines in a KQ8 drawing, through the exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "render/attributes/geometric_line.h"
#include "render/attributes/plain_fills.h"

#include "support/library/library_fixture.h"
#include "support/library/sample_objects.h"
#include "support/png_file.h"

namespace crv {
namespace {

Bytes DimensionItems(DimensionKind kind, LongPoint first, LongPoint second, LongPoint anchor) {
  return ItemsOf(*SampleDimension(kind, first, second, anchor));
}

TEST_F(LibraryTest, DrawingsWithDimensionLinesLoadAndDraw) {
  const std::string path = OneSheetFile(
      {DimensionItems(DimensionKind::Horizontal, {0, 20000}, {50800, 20000}, {0, 10000}),
       DimensionItems(DimensionKind::Vertical, {60000, 0}, {60000, 25400}, {70000, 0}),
       DimensionItems(DimensionKind::Aligned, {0, 30000}, {30000, 50000}, {0, 60000})});
  void* drawing = LOADDRAWING(path.c_str());
  ASSERT_NE(drawing, nullptr);
  const RECT whole{0, 0, 800, 600};
  EXPECT_EQ(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 1);
  ASSERT_TRUE(WritePng(PicturePath("library-dimensions.png"), pixels, 800, 600));
  size_t ink = 0;
  for (const uint32_t pixel : pixels) ink += pixel != 0x00FFFFFF;
  EXPECT_GT(ink, 2000u);
  const CommandResult read =
      RunCommand("OMP_THREAD_LIMIT=1 tesseract '" + PicturePath("library-dimensions.png") +
                 "' - --psm 11 2>/dev/null");
  // 50800 units are two inches, 5.08 cm.
  EXPECT_NE(read.output.find("5.08"), std::string::npos) << read.output;
  EXPECT_NE(read.output.find("2.54"), std::string::npos) << read.output;
  EXPECT_EQ(FREEDRAWING(drawing), 1);
}

TEST_F(LibraryTest, ADimensionDrawnWithAWidePenIsWholeOnItsPage) {
  // A pen 1000 units wide: the content runs from x -500 to 51300, 796 pixels for 51800 units,
  // so the first extension line is some 15 pixels wide from the inset edge at column 2.
  auto dimension =
      SampleDimension(DimensionKind::Horizontal, {0, 20000}, {50800, 20000}, {0, 10000});
  CGeometricLineStyle pen;
  pen.widths[0] = pen.widths[1] = 1000;
  pen.fill = std::make_unique<CSolidFill>(kBlackColor);
  const auto style = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
  ASSERT_TRUE(style);
  dimension->SetLineStyle(&*style, 0);
  void* drawing = LOADDRAWING(OneSheetFile({ItemsOf(*dimension)}).c_str());
  ASSERT_NE(drawing, nullptr);
  const RECT whole{0, 0, 800, 600};
  EXPECT_EQ(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 1);
  ASSERT_TRUE(WritePng(PicturePath("library-wide-dimension.png"), pixels, 800, 600));
  EXPECT_EQ(FREEDRAWING(drawing), 1);
  // Below the dimension line, where the extension lines stand alone, in the middle row.
  const double width = 1000 * 796.0 / 51800;
  const auto row = pixels.begin() + 300 * 800;
  const auto first = std::find_if(row, row + 800, [](uint32_t p) { return p != 0x00FFFFFF; });
  const auto after = std::find(first, row + 800, 0x00FFFFFFu);
  EXPECT_NEAR(first - row, 2, 1);
  EXPECT_NEAR(after - first, width, 1.5);
  const auto last =
      std::find_if(std::make_reverse_iterator(row + 800), std::make_reverse_iterator(row),
                   [](uint32_t p) { return p != 0x00FFFFFF; });
  EXPECT_NEAR(last - std::make_reverse_iterator(row + 800), 1, 1);
}

}  // namespace
}  // namespace crv
