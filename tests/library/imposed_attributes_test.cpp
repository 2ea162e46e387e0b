// What a sheet, a layer and a group hand down to the shapes they hold, seen in the pixels of a
// drawn page: each level keeps its own fill and pen, or imposes them on what lies below.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/rect_primitive.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/plain_fills.h"
#include "support/library/library_fixture.h"
#include "support/library/sheets_file.h"

namespace crv {
namespace {

enum Level { kSheet, kLayer, kGroup, kShape };
const char* const kLevelNames[] = {"sheet", "layer", "group", "shape"};

// Each level's fill and pen, as 0xRRGGBB.
constexpr std::array<uint32_t, 4> kFills{0xC00000, 0x00A000, 0x0000C0, 0xC0C000};
constexpr std::array<uint32_t, 4> kPens{0x800080, 0x008080, 0x804000, 0x404040};

// The fill bits of the setters' flag word: the low byte keeps the level's own fill against
// what its parent imposes, the high byte imposes it on its children.
constexpr uint16_t kKeep = 0x0030;
constexpr uint16_t kImpose = 0x3000;
constexpr uint16_t kBoth = kKeep | kImpose;

ColorRecord Rgb(uint32_t rgb) { return RgbRecord(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

AttributeRecord FillOf(Level level) {
  const CSolidFill fill(Rgb(kFills[level]));
  return *AttributeRecordOf<CFill>(&fill, kAttributeCodeFill);
}

// A pen 20 pixels wide on the page below.
AttributeRecord PenOf(Level level) {
  CGeometricLineStyle pen;
  pen.widths[0] = pen.widths[1] = 2000;
  pen.fill = std::make_unique<CSolidFill>(Rgb(kPens[level]));
  return *AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
}

// The pen's bits that stand where the fill's do: only the whole pair moves the pen whole.
uint16_t PenFlags(uint16_t fill) {
  return ((fill & kKeep) == kKeep ? 0x0003 : 0) | ((fill & kImpose) == kImpose ? 0x0300 : 0);
}

// Fill flag words for the sheet, the layer, the group and the shape.
using Flags = std::array<uint16_t, 4>;
constexpr int kAllSet = -1;

// One sheet of one layer of one group of one rectangle, each painted with its level's colours
// but `unset`, which sets no fill and no pen.
[[nodiscard]] bool WriteNest(const std::string& path, const Flags& flags, int unset) {
  const auto Paint = [&](CDrawable& drawable, Level level, uint16_t bits) {
    const AttributeRecord fill = FillOf(level);
    const AttributeRecord pen = PenOf(level);
    drawable.SetFill(level == unset ? nullptr : &fill, bits);
    drawable.SetLineStyle(level == unset ? nullptr : &pen, PenFlags(bits));
  };
  auto shape = MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{0, 0, 80000, 60000}, 0));
  Paint(*shape, kShape, flags[kShape]);
  CObjectList children;
  children.AddTail(shape);
  auto group = MakeRef<CGroupObject>(children);
  Paint(*group, kGroup, flags[kGroup]);
  auto layer = std::make_unique<CLayer>();
  Paint(*layer, kLayer, flags[kLayer]);
  layer->objects().AddTail(group);
  auto sheet = std::make_unique<CSheet>();
  Paint(*sheet, kSheet, flags[kSheet]);
  sheet->layers().push_back(std::move(layer));
  CSheetSet sheets;
  sheets.sheets().push_back(std::move(sheet));
  sheets.setCurrentSheet(0);
  return WriteSheetsFile(path, sheets);
}

class ImposedAttributesTest : public LibraryTest {
 protected:
  // The shape's fill at the page's centre and its pen inside its left edge.
  std::pair<uint32_t, uint32_t> DrawNest(const Flags& flags, int unset, const std::string& name) {
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFF);
    const std::string path = BuildPath("library-imposed-" + name + ".kq8");
    EXPECT_TRUE(WriteNest(path, flags, unset));
    void* drawing = LOADDRAWING(path.c_str());
    EXPECT_NE(drawing, nullptr);
    if (!drawing) return {};
    const RECT whole{0, 0, 800, 600};
    EXPECT_NE(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 0);
    FREEDRAWING(drawing);
    const auto at = [&](int x, int y) { return pixels[size_t(y) * 800 + x] & 0xFFFFFF; };
    // The content, pen included, spans 820 x 620 units of 100: the outline lies 12 pixels in.
    return {at(400, 300), at(12, 300)};
  }
};

// A level takes what lies above it when its parent imposes or passes on an imposed attribute
// and it does not keep its own; it passes that on, and imposes its own where it takes none.
// The shape shows the attribute of the lowest level, from itself up, that takes its own.
TEST_F(ImposedAttributesTest, TheShapeShowsTheAttributesOfTheLowestLevelThatKeepsItsOwn) {
  const struct {
    Flags flags;
    Level fill, pen;
    int unset = kAllSet;
  } cases[] = {
      {{0, 0, 0, 0}, kShape, kShape},
      {{kImpose, 0, 0, 0}, kSheet, kSheet},
      {{0, kImpose, 0, 0}, kLayer, kLayer},
      {{0, 0, kImpose, 0}, kGroup, kGroup},
      // The sheet's own bit has no parent to keep against, the shape's impose bit no child.
      {{kKeep, 0, 0, kImpose}, kShape, kShape},
      {{kImpose, 0, 0, kImpose}, kSheet, kSheet},
      // A keeper below stops what is imposed from above, for itself and for what it holds.
      {{0, 0, kImpose, kKeep}, kShape, kShape},
      {{kImpose, 0, 0, kKeep}, kShape, kShape},
      {{kImpose, kKeep, 0, 0}, kShape, kShape},
      {{kImpose, 0, kKeep, 0}, kShape, kShape},
      {{kImpose, kKeep, kImpose, 0}, kGroup, kGroup},
      // A keeper that imposes hands down its own.
      {{kImpose, kBoth, 0, 0}, kLayer, kLayer},
      {{0, kImpose, kBoth, 0}, kGroup, kGroup},
      {{kBoth, kBoth, kBoth, 0}, kGroup, kGroup},
      {{kBoth, kBoth, kBoth, kBoth}, kShape, kShape},
      // An imposer that keeps nothing takes the attribute imposed on it, and passes that on.
      {{kImpose, kImpose, 0, 0}, kSheet, kSheet},
      {{0, kImpose, kImpose, 0}, kLayer, kLayer},
      {{kImpose, kImpose, kImpose, kImpose}, kSheet, kSheet},
      {{0, kImpose, kImpose, kKeep}, kShape, kShape},
      // Half the fill's pair: 0x10 takes the colours above, 0x20 a solid fill of one's own.
      {{0, 0, 0x1000, 0}, kGroup, kShape},
      {{0, 0, 0x2000, 0}, kShape, kShape},
      {{0x1000, 0, 0, 0}, kSheet, kShape},
      {{kImpose, 0, 0, 0x0010}, kShape, kSheet},
      {{kImpose, 0, 0, 0x0020}, kSheet, kSheet},
      // A level without a fill or pen keeps the one above, and may impose it.
      {{0, 0, 0, 0}, kGroup, kGroup, kShape},
      {{0, 0, kImpose, 0}, kLayer, kLayer, kGroup},
      {{0, kImpose, 0, 0}, kSheet, kSheet, kLayer},
      {{kImpose, 0, kBoth, 0}, kSheet, kSheet, kGroup},
  };
  int row = 0;
  for (const auto& [flags, fill, pen, unset] : cases) {
    const auto [fillSeen, penSeen] = DrawNest(flags, unset, std::to_string(row));
    EXPECT_EQ(fillSeen, kFills[fill]) << "row " << row << ": fill of the " << kLevelNames[fill];
    EXPECT_EQ(penSeen, kPens[pen]) << "row " << row << ": pen of the " << kLevelNames[pen];
    ++row;
  }
}

}  // namespace
}  // namespace crv
