// Lines with arrowheads on a drawn page, from files written field by field: what the heads do to
// the page fit, with a shadow and with a turned pen.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "support/library/library_fixture.h"
#include "support/model/riff_builder.h"
#include "support/png_file.h"

namespace crv {
namespace {

const RECT kWhole{0, 0, 800, 600};

Bytes Double(double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  return Concat({Word(uint32_t(bits)), Word(uint32_t(bits >> 32))});
}

// An RGB colour record: model, aux byte, aux word, then red, green and blue.
Bytes Rgb(uint8_t red, uint8_t green, uint8_t blue) { return {0, 0, 0, 0, red, green, blue}; }

// A cosmetic pen: kind 2, its colour, solid.
Bytes Pen(const Bytes& colour) { return Concat({Half(2), colour, Half(0)}); }
// A geometric pen of kind 4 with no fill of its own, round caps and joins.
Bytes WidePen(int32_t width, int16_t angle) {
  return Concat({Half(4), Half(1), Word(uint32_t(width)), Word(uint32_t(width)),
                 Half(uint16_t(angle)), Half(0), Bytes{0}});
}
const Bytes kNoLine = Half(1);
const Bytes kGreyFill = Concat({Half(2), Half(1), Rgb(0x80, 0x80, 0x80)});
const Bytes kNoFill = Concat({Half(1), Half(1)});

// Kind 2, then for each end: shape 2 (a filled V), 100 % long and wide, no offsets, no turn, no
// mirror, the line's own pen; then the cosmetic width 3175 and 4 widths a head.
Bytes Arrowheads() {
  const Bytes end =
      Concat({Half(2), Half(100), Half(100), Half(0), Half(0), Half(0), Half(0), Half(1)});
  return Concat({Half(2), end, end, Half(3175), Half(4)});
}

// A transformed copy about the bounds' left and bottom, moved by (dx, dy): the mask byte has the
// bits of tx and ty.
Bytes Shadow(double dx, double dy, const Bytes& fill, const Bytes& line) {
  return Concat({Half(2), Half(2), Bytes{0x30}, Double(dx), Double(dy), fill, line});
}

// A path shape of the line from (0, 0) to (25400, 0), one inch, with the attributes given.
Bytes ArrowLine(const Bytes& pen, const Bytes& effect = {}) {
  Bytes block = Concat({Tag(0x800000C0), Item(192, pen), Item(193, Arrowheads())});
  if (!effect.empty()) block = Concat({block, Item(196, effect)});
  return Shape(LinePrimitive(0, 0, 25400, 0), Concat({block, Tag(0x800000C1)}));
}

class LineEndPage : public LibraryTest {
 protected:
  // The leftmost and rightmost columns that hold a pixel of `colour`, or {-1, -1}.
  std::pair<int, int> Columns(uint32_t colour) const {
    std::pair<int, int> found{-1, -1};
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (pixels[size_t(y) * 800 + x] == colour) {
          if (found.first < 0 || x < found.first) found.first = x;
          if (x > found.second) found.second = x;
        }
    return found;
  }
  void Draw(const Bytes& object, const std::string& name) {
    void* drawing = LOADDRAWING(OneSheetFile({object}, name + ".kq8").c_str());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1), 1);
    FREEDRAWING(drawing);
    SavePixels(name);
  }
  void SavePixels(const std::string& name) const {
    (void)WritePng(BuildPath("pictures/library-" + name + ".png"), pixels, 800, 600);
  }
};

TEST_F(LineEndPage, AShadowedArrowFillsThePageAsItsShapesDo) {
  // The heads are 3175 long and wide; the copy lies 1270 right of and below the line, with heads
  // of its own pen: the content is 26670 wide and 1588 + 1270 + 1588 high, so the width sets one
  // scale, 796 / 26670, and the inch of black line is 758 pixels from tip to tip. Unpainted,
  // the copy still counts, its heads drawn with no pen and so of no size: 1588 + 1588 high.
  const struct {
    const char* name;
    Bytes fill, line;
    double height;
  } cases[] = {{"shadowed-arrow", kGreyFill, Pen(Rgb(0x80, 0x80, 0x80)), 4445},
               {"unpainted-shadow-arrow", kNoFill, kNoLine, 3176}};
  // A black rectangle without an effect follows, above the line: nothing casts its shadow.
  const Bytes black = Concat({Half(2), Half(1), Rgb(0, 0, 0)});
  const Bytes rectangle = Shape(RectPrimitive({10000, -1000, 15000, -500}),
                                Concat({Tag(0x800000C0), Item(194, black), Tag(0x800000C1)}));
  const double scale = 796.0 / 26670;
  for (const auto& c : cases) {
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFFu);
    Draw(Concat({ArrowLine(Pen(Rgb(0, 0, 0)), Shadow(1270, 1270, c.fill, c.line)), rectangle}),
         c.name);
    const auto [left, right] = Columns(0x000000);
    EXPECT_NEAR(left, 2, 2) << c.name;
    EXPECT_NEAR(right, 2 + 25400 * scale, 2) << c.name;
    // The content's top, -1588, is centred in the 596 rows inside the inset.
    const auto row = [&](double y) {
      return 2 + (596 - c.height * scale) / 2 + (y + 1588) * scale;
    };
    EXPECT_EQ(pixels[size_t(std::lround(row(-750))) * 800 + 375], 0x000000u) << c.name;
    // Where the rectangle's shadow would lie, 1270 right and down, short of the line's copy.
    for (int y = int(std::ceil(row(270))) + 1; y < int(row(770)); ++y)
      for (int x = int(2 + 11270 * scale) + 1; x < int(2 + 16270 * scale); ++x)
        EXPECT_EQ(pixels[size_t(y) * 800 + x], 0xFFFFFFu) << c.name << " " << x << "," << y;
  }
}

TEST_F(LineEndPage, ARoundPenTurnedAnyWayPointsItsHeadsOutward) {
  // A pen 254 wide (1/100 inch) makes heads 1016 long and wide, reaching 508 either side of the
  // line: some 25400 by 1016 fits the page at about 796 / 25400, 16 pixels a half head.
  for (const int16_t angle : {0, 450, 900, 1800}) {
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFFu);
    const std::string name = "round-pen-" + std::to_string(angle);
    Draw(ArrowLine(WidePen(254, angle)), name);
    const auto [left, right] = Columns(0x000000);
    EXPECT_NEAR(left, 2, 2) << angle;
    EXPECT_NEAR(right, 798, 2) << angle;
    // Half a head's length in from each tip, a quarter of its width off the line: inside the
    // head, beyond the line's own half width.
    const int row = 300 - int(std::lround(190 * 796.0 / 25400));
    for (const int x : {left + 16, right - 16})
      EXPECT_EQ(pixels[size_t(row) * 800 + x], 0x000000u) << angle << " " << x;
  }
}

}  // namespace
}  // namespace crv
