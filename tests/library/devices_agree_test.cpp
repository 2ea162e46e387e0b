// Every sample drawing shows the same on every output: the surface, the metafile that the import
// filter records (played as a host plays it) and an EPS file (as Ghostscript shows it). Samples
// are taken where either picture is flat, so that edges, which each output rounds its own way, do
// not count.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "support/library/library_fixture.h"
#include "support/library/page_outputs.h"
#include "support/picture_difference.h"

namespace crv {
namespace {

// Of the samples where either picture is flat, the share at which the other shows another colour.
double Disagreement(const Picture& a, const Picture& b) {
  const PictureDifference one = ComparePictures(a, b.pixels, b.width, b.height, {});
  const PictureDifference other = ComparePictures(b, a.pixels, a.width, a.height, {});
  const int compared = one.compared + other.compared;
  return compared ? double(one.differing + other.differing) / compared : 1.0;
}

void Save(const Picture& picture, const std::string& name) {
  (void)WritePng(PicturePath("agree-" + name + ".png"), picture.pixels, picture.width,
                 picture.height);
}

TEST_F(LibraryTest, EverySampleDrawingShowsTheSameOnEveryOutput) {
  // The one difference the outputs are meant to make: a metafile paints graduated fills in bands
  // of WMFGradientRes device units, 100 unless set. At one unit its bands are as fine as the
  // surface's. The held setting outlives its file, so the defaults come back at the end.
  StopLibrary();
  const ScopeExit defaults([] {
    StopLibrary();
    Settings() = EngineSettings{};
    (void)StartLibrary();
  });
  const ScopedSettings files({{"crv.ini", "[Crvgre]\nWMFGradientRes=1\n"}});
  ASSERT_TRUE(StartLibrary());

  constexpr double kMostDisagreement = 1.0 / 200;
  for (const auto& file : std::filesystem::directory_iterator(SourcePath("tests/drawings"))) {
    const std::string drawing = file.path().string();
    const std::string name = file.path().filename().string();
    if (!name.ends_with(".kq8") && !name.ends_with(".kqv")) continue;
    const std::optional<Picture> surface = OnSurface(drawing);
    if (!surface) continue;
    const std::optional<Picture> metafile = ThroughMetafile(drawing, surface->At(0, 0));
    const std::optional<Picture> eps = InEps(drawing);
    ASSERT_TRUE(metafile) << name;
    ASSERT_TRUE(eps) << name;
    Save(*surface, name + "-surface");
    Save(*metafile, name + "-metafile");
    Save(*eps, name + "-eps");
    EXPECT_LT(Disagreement(*surface, *metafile), kMostDisagreement) << name << " in a metafile";
    EXPECT_LT(Disagreement(*surface, *eps), kMostDisagreement) << name << " in EPS";
  }
}

}  // namespace
}  // namespace crv
