/*
 * Drives the ATM module as a client does: registers it, looks up its entry points by name and
 * calls them through typed pointers. The fixture lists a Type 1 bold face in a scoped atm.ini, and
 * the tests then ask which faces are available, walk a glyph's outline through callbacks and fill
 * a path. Outlines take their face from the fake device's current font and are judged against
 * FreeType's reading of the same file, while a fill lands on the device as one glyph mask.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/system.h"
#include "platform/fonts/glyphs/native_outline.h"
#include "support/platform/fake_text_device.h"
#include "support/platform/free_type_judge.h"
#include "support/test_files.h"

namespace crv {
namespace {

using platform::fonts::FromFixed;
using platform::fonts::ToFixed;

// Fontconfig's Type 1 file of the face, which the type manager reads where atm.ini says.
std::string Type1File(const char* family, const char* style) {
  FcPattern* pattern =
      FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_STYLE, FcTypeString, style,
                     FC_FONTFORMAT, FcTypeString, "Type 1", nullptr);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::string path;
  FcChar8* file = nullptr;
  // The string belongs to the set, so it is copied before the set is destroyed; with no match the
  // path stays empty.
  if (set && set->nfont > 0 &&
      FcPatternGetString(set->fonts[0], FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<char*>(file);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return path;
}

// The cast is unchecked, so the procedure type given must match the named entry point.
template <class Procedure>
Procedure Entry(const char* name) {
  return reinterpret_cast<Procedure>(GetProcAddress(GetModuleHandle("ATM"), name));
}

class TypeManager : public testing::Test {
 protected:
  // Member initialisers run before this body, so atm.ini is in place when the module registers,
  // and the destructor's body unregisters it before the settings go away.
  TypeManager() { EXPECT_TRUE(RegisterTypeManager(true)); }
  ~TypeManager() override { RegisterTypeManager(false); }

  const std::string bold = Type1File("Nimbus Sans", "Bold");
  // An entry names a metrics file and then an outline file. The bold face counts as available
  // although its metrics path leads nowhere.
  const ScopedSettings settings{{"atm.ini", "[Fonts]\nNimbus Sans,BOLD=/nowhere/a.pfm," + bold +
                                                "\nRelative=a.pfm,fonts/a.pfb\n"}};
};

TEST_F(TypeManager, IsAbsentUntilRegisteredAndThenHasItsTenEntryPoints) {
  for (const char* name :
       {"ATMGetVersion", "ATMFontAvailable", "ATMXYShowText", "ATMGetOutline", "ATMFillStart",
        "ATMFillMoveTo", "ATMFillLineTo", "ATMFillCurveTo", "ATMFillClosePath", "ATMFillEnd"})
    EXPECT_NE(Entry<FARPROC>(name), nullptr) << name;
  RegisterTypeManager(false);
  EXPECT_EQ(GetModuleHandle("ATM"), nullptr);
}

TEST_F(TypeManager, KnowsTheFacesThatAtmIniLists) {
  ASSERT_FALSE(bold.empty());
  const auto available = Entry<ATMFONTAVAILABLEPROC>("ATMFontAvailable");
  // Starts as true so that the false written by the call shows.
  bool scratch = true;
  EXPECT_EQ(available("Nimbus Sans", FW_BOLD, 0, 0, 0, &scratch), 1);
  EXPECT_FALSE(scratch);
  EXPECT_EQ(available("Nimbus Sans", FW_NORMAL, 0, 0, 0, &scratch), 0);
  EXPECT_EQ(available("Relative", FW_NORMAL, 0, 0, 0, &scratch), 0);
  EXPECT_EQ(available(nullptr, FW_NORMAL, 0, 0, 0, nullptr), 0);
}

// An outline file that is a pipe nobody writes or a device that never ends is no face, and asking
// for it does not wait.
TEST_F(TypeManager, OutlineFilesThatAreNoPlainFilesAreNoFaces) {
  const TemporaryFolder folder;
  ASSERT_EQ(mkfifo((folder / "pipe.pfb").c_str(), 0600), 0);
  const ScopedSettings listing{{"atm.ini", "[Fonts]\nPipe=/nowhere/a.pfm," + folder / "pipe.pfb" +
                                               "\nZero=/nowhere/a.pfm,/dev/zero\n"}};
  OpenWatch watch(folder / "pipe.pfb");
  const Deadline deadline(10, "asking for faces whose outlines are not plain files");
  const auto available = Entry<ATMFONTAVAILABLEPROC>("ATMFontAvailable");
  for (const char* face : {"Pipe", "Zero"})
    EXPECT_EQ(available(face, FW_NORMAL, 0, 0, 0, nullptr), 0) << face;
  // Opening a pipe for reading would block until a writer came, so the lookup has to turn it down
  // unopened.
  EXPECT_EQ(watch.Opens(), 0);
}

// Collects what the outline callbacks report. They are captureless lambdas, so they reach it
// through the integer they are handed, and a contour has to be begun before points can join it.
struct Path {
  std::vector<std::vector<double>> contours;  // y values of each contour's points.
  int closed = 0;
};

TEST_F(TypeManager, GivesOutlinesThroughTheMatrix) {
  test::FakeTextDevice device;
  device.font = test::Logical({.face = "Nimbus Sans", .weight = FW_BOLD});
  const test::ScopedTextDevice scope(device);
  const auto outline = Entry<ATMGETOUTLINEPROC>("ATMGetOutline");
  // The em becomes 1000 device units, y down.
  const MAT2 matrix{ToFixed(1000), ToFixed(0), ToFixed(0), ToFixed(-1000)};
  Path path;
  const auto data = reinterpret_cast<intptr_t>(&path);
  const int result = outline(
      test::ScopedTextDevice::Handle(), 'O', &matrix,
      [](const POINTFX* p, intptr_t d) {
        reinterpret_cast<Path*>(d)->contours.push_back({FromFixed(p->y)});
        return 1;
      },
      [](const POINTFX* p, intptr_t d) {
        reinterpret_cast<Path*>(d)->contours.back().push_back(FromFixed(p->y));
        return 1;
      },
      [](const POINTFX*, const POINTFX*, const POINTFX* p, intptr_t d) {
        // Only the curve's end point is kept, which is enough for the height check as long as the
        // glyph's extremes lie at end points.
        reinterpret_cast<Path*>(d)->contours.back().push_back(FromFixed(p->y));
        return 1;
      },
      [](intptr_t d) { return ++reinterpret_cast<Path*>(d)->closed; }, data);
  ASSERT_EQ(result, 1);
  ASSERT_EQ(path.contours.size(), 2u);  // The O's outside and its counter.
  EXPECT_EQ(path.closed, 2);
  // FreeType's own box of the glyph, flipped.
  const test::JudgeFace judge(bold);
  // Unscaled loading gives font units, which the factor below brings to the matrix's 1000 units
  // per em.
  ASSERT_EQ(FT_Load_Char(judge.get(), 'O', FT_LOAD_NO_SCALE), 0);
  FT_BBox box;
  FT_Outline_Get_CBox(&judge->glyph->outline, &box);
  const double scale = 1000.0 / judge->units_per_EM;
  const double highest = std::ranges::max(path.contours[0]);
  const double lowest = std::ranges::min(path.contours[0]);
  // With y pointing down, the glyph's top has the smallest value: a yMax of 700 in a 1000-unit em
  // becomes -700.
  EXPECT_NEAR(lowest, -box.yMax * scale, 1);
  EXPECT_NEAR(highest, -box.yMin * scale, 1);
  // Faces that atm.ini does not list have no outlines here.
  device.font = test::Logical({.face = "Nimbus Sans"});
  EXPECT_EQ(outline(test::ScopedTextDevice::Handle(), 'O', &matrix, nullptr, nullptr, nullptr,
                    nullptr, 0),
            0);
}

TEST_F(TypeManager, FillsAPathInTheTextColour) {
  test::FakeTextDevice device;
  const test::ScopedTextDevice scope(device);
  const POINTFX corners[] = {{ToFixed(10), ToFixed(10)},
                             {ToFixed(30), ToFixed(10)},
                             {ToFixed(30), ToFixed(30)},
                             {ToFixed(10), ToFixed(30)}};
  EXPECT_EQ(Entry<ATMFILLPOINTPROC>("ATMFillMoveTo")(&corners[0]), 0);  // Not started.
  ASSERT_EQ(Entry<ATMFILLSTARTPROC>("ATMFillStart")(test::ScopedTextDevice::Handle()), 1);
  Entry<ATMFILLPOINTPROC>("ATMFillMoveTo")(&corners[0]);
  // The first of these goes to the point already moved to and adds no area; the edge from (10, 30)
  // back to (10, 10) is left for the fill to close.
  for (const POINTFX& corner : corners) Entry<ATMFILLPOINTPROC>("ATMFillLineTo")(&corner);
  ASSERT_EQ(Entry<ATMFILLPROC>("ATMFillEnd")(), 1);
  ASSERT_EQ(device.drawn.size(), 1u);
  const auto& glyph = device.drawn[0].glyphs.at(0);
  EXPECT_EQ(glyph.x, 0);
  EXPECT_EQ(glyph.y, 0);
  const auto& bits = glyph.mask->bits;
  size_t covered = 0;
  for (const uint8_t byte : bits) covered += static_cast<size_t>(__builtin_popcount(byte));
  // The square runs from 10 to 30 both ways, so it covers 20 x 20 pixels at one bit each.
  EXPECT_EQ(covered, 400u);
  EXPECT_EQ(Entry<ATMFILLPROC>("ATMFillEnd")(), 0);  // Nothing left to fill.
}

}  // namespace
}  // namespace crv
