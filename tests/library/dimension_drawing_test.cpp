// Dimension lines in a KQ8 drawing, through the exports.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace crv
