// Drawings made to exhaust the library: each loads and draws, to a surface and to EPS, or is
// refused, and a limit that stops one ends in a reported failure, never in a half-drawn success.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "host/eps_output.h"
#include "model/document.h"
#include "support/library/hostile_drawings.h"
#include "support/library/library_fixture.h"

namespace crv {
namespace {

const char* NameOf(HostileOutcome outcome) {
  switch (outcome) {
    case HostileOutcome::Drawn: return "drawn";
    case HostileOutcome::Refused: return "refused";
    case HostileOutcome::Failed: return "failed";
  }
  return "?";
}

class HostileDrawingsTest : public LibraryTest {
 protected:
  // What the exports make of the file: the surface and the EPS path must agree.
  HostileOutcome Outcome(const std::string& path, bool draw) {
    void* drawing = LOADDRAWING(path.c_str());
    if (!drawing) return HostileOutcome::Refused;
    if (!draw) {
      (void)FREEDRAWING(drawing);
      return HostileOutcome::Drawn;
    }
    const RECT whole{0, 0, 800, 600};
    const bool drawn = DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1) != 0;
    // A drawing handle is the address of its document.
    const std::string printed = kq8host::WriteDocumentEps(
        *static_cast<const CDrawingDocument*>(drawing), path, BuildPath("hostile.eps"));
    EXPECT_EQ(drawn, printed.empty()) << printed;
    (void)FREEDRAWING(drawing);
    return drawn ? HostileOutcome::Drawn : HostileOutcome::Failed;
  }
};

TEST_F(HostileDrawingsTest, EachLoadsAndDrawsOrIsRefused) {
  for (const HostileDrawing& hostile : HostileDrawings()) {
    SCOPED_TRACE(hostile.name);
    EXPECT_LT(hostile.file.size(), size_t{1} << 20);
    std::string name = hostile.name + ".kq8";
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c) && c != '.'; }, '-');
    const HostileOutcome outcome = Outcome(File(hostile.file, name), !hostile.costly);
    EXPECT_EQ(NameOf(outcome), std::string(NameOf(hostile.outcome)));
  }
}

}  // namespace
}  // namespace crv
