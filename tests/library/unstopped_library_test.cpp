// A program that links the library's floor starts it when it chooses, possibly from its own static
// objects, and may end without stopping it or freeing what it loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "library/startup.h"
#include "support/test_files.h"

namespace crv {
namespace {

// Kept where the leak checker sees them: what the program never freed is still reachable.
void* drawing = nullptr;
std::vector<uint32_t> pixels(800 * 600, 0x00FFFFFF);

// Starts the library, draws the sample, and ends the process without stopping or freeing.
[[noreturn]] void DrawAndExit() {
  if (!StartLibrary()) std::exit(1);
  drawing = LOADDRAWING(SourcePath("samples/poster.kq8").c_str());
  HDC surface = CreateSurfaceDC(pixels.data(), 800, 600, 800 * 4);
  const RECT whole{0, 0, 800, 600};
  std::exit(drawing && DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1) ? 0 : 1);
}

TEST(UnstoppedLibraryDeathTest, AProgramThatNeverStopsTheLibraryExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DrawAndExit(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace crv
