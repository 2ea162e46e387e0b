// The system's faces are listed when text first needs them, not when the library starts: a
// drawing of shapes alone never lists them, and the first text, on any device, lists them once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "device/font_list.h"
#include "host/eps_output.h"
#include "library/startup.h"
#include "platform/fonts/faces/font_catalog.h"
#include "support/test_files.h"

namespace crv {
namespace {

using platform::fonts::FontCatalog;

// Exit codes of the child process, one for each thing it finds amiss.
enum Finding : int {
  kAsExpected = 0,
  kNoStart = 1,
  kListedAtStart = 2,
  kListedForShapes = 3,
  kNotDrawn = 4,
  kNotListedForText = 5,
};

bool Listed() { return ScreenFontsListed() || FontCatalog::Listed(); }

bool DrawToSurface(const std::string& path) {
  std::vector<uint32_t> pixels(800 * 600, 0x00FFFFFF);
  HDC surface = CreateSurfaceDC(pixels.data(), 800, 600, 800 * 4);
  void* drawing = LOADDRAWING(path.c_str());
  const RECT whole{0, 0, 800, 600};
  const bool drawn = drawing && DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1);
  if (drawing) FREEDRAWING(drawing);
  DeleteDC(surface);
  return drawn;
}

bool DrawToEps(const std::string& path) {
  const TemporaryFolder folder;
  return kq8host::WriteEps(path, folder / "page.eps").empty();
}

// In a process of its own, which no earlier test has made list the faces.
[[noreturn]] void StartThenDraw(bool (*draw)(const std::string&)) {
  if (!StartLibrary()) std::exit(kNoStart);
  if (Listed()) std::exit(kListedAtStart);
  if (!draw(DrawingPath("shapes-fill-rules.kq8"))) std::exit(kNotDrawn);
  if (Listed()) std::exit(kListedForShapes);
  if (!draw(DrawingPath("text-plain-lines.kq8"))) std::exit(kNotDrawn);
  if (!FontCatalog::Listed()) std::exit(kNotListedForText);
  StopLibrary();
  std::exit(kAsExpected);
}

TEST(FontListingDeathTest, TheFacesAreListedWhenTextFirstNeedsThem) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartThenDraw(&DrawToSurface), testing::ExitedWithCode(kAsExpected), "");
  EXPECT_EXIT(StartThenDraw(&DrawToEps), testing::ExitedWithCode(kAsExpected), "");
}

// Stopping frees the list; text after the next start lists it again and draws as before.
TEST(FontListing, AListFreedAtStopIsListedAgainAfterTheNextStart) {
  ASSERT_TRUE(StartLibrary());
  ASSERT_TRUE(DrawToSurface(DrawingPath("text-plain-lines.kq8")));
  EXPECT_TRUE(ScreenFontsListed());
  const size_t faces = ScreenFontList().entries.size();
  EXPECT_GT(faces, 0u);
  StopLibrary();
  EXPECT_FALSE(ScreenFontsListed());
  ASSERT_TRUE(StartLibrary());
  EXPECT_FALSE(ScreenFontsListed());
  ASSERT_TRUE(DrawToSurface(DrawingPath("text-plain-lines.kq8")));
  EXPECT_EQ(ScreenFontList().entries.size(), faces);
  StopLibrary();
}

}  // namespace
}  // namespace crv
