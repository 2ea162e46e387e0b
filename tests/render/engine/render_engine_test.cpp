/*
 * Checks the life of the shared rendering engine: the first RenderEngine object builds its state,
 * further ones only raise a use count, and the last one to go frees everything. The fixture
 * installs service hooks that count their calls, so the tests can tell a build from a reuse.
 * Settings and screen format are read while the engine is being built, so each test sets them up
 * before it creates an engine. All this state is global, and the fixture puts it back after each
 * test.
 */
#include "render/engine/render_engine.h"

#include <gtest/gtest.h>

#include "base/engine_settings.h"
#include "crvrendr/gdi.h"
#include "device/screen_state.h"
#include "render/context/render_context.h"
#include "support/render/fake_attributes.h"
#include "support/test_files.h"

namespace crv {
namespace {

struct Calls {
  int defaults = 0;
  int palettes = 0;
  int16_t paletteEntries = 0;
  int fontsFreed = 0;
};
// The hooks have no access to the fixture, so their counts live in one static object that the
// fixture clears before each test.
Calls& Seen() {
  static Calls calls;
  return calls;
}

// Leaves whiteFill unset on purpose: a test checks that a default nobody provides stays null.
OwnedDefaults MakeDefaults() {
  ++Seen().defaults;
  OwnedDefaults d;
  d.noLine = std::make_unique<FakeLineStyle>(LS_NONE, "noLine");
  d.noLineEnd = std::make_unique<FakeLineEnd>(LE_NONE);
  d.noFill = std::make_unique<FakeFill>(FT_NONE, "noFill");
  d.noEffect = std::make_unique<FakeEffect>(FX_NONE);
  d.blackPen = std::make_unique<FakeLineStyle>(LS_PEN, "blackPen");
  d.blackFill = std::make_unique<FakeFill>(FT_SOLID, "blackFill");
  return d;
}

class RenderEngineTest : public ::testing::Test {
 protected:
  RenderEngineTest() {
    Seen() = {};
    SetEngineServices({.makeDefaults = MakeDefaults,
                       .freeScreenFonts = [] { ++Seen().fontsFreed; },
                       .createSweepingPalette = [](int16_t entries) -> HPALETTE {
                         ++Seen().palettes;
                         Seen().paletteEntries = entries;
                         // A null palette is enough here, as only the call and its entry count are
                         // checked.
                         return nullptr;
                       }});
  }
  // Services, settings and screen format outlive the fixture, so without these resets one test's
  // 8-bit screen or changed setting would leak into the next.
  ~RenderEngineTest() override {
    SetEngineServices({});
    Settings() = EngineSettings{};
    SetScreenFormat(1024, 768, 24, 96);
  }
};

TEST_F(RenderEngineTest, TheFirstUseBuildsTheEngineAndTheLastFreesIt) {
  ASSERT_EQ(RenderEngine::UseCount(), 0);
  {
    const RenderEngine first;
    EXPECT_EQ(Seen().defaults, 1);
    {
      const RenderEngine second, third;
      EXPECT_EQ(RenderEngine::UseCount(), 3);
    }
    EXPECT_EQ(Seen().defaults, 1);
    // Two of three uses have ended by now, and nothing may be freed while the first remains.
    EXPECT_EQ(Seen().fontsFreed, 0);
    ASSERT_NE(Defaults().noFill, nullptr);
    EXPECT_EQ(Defaults().whiteFill, nullptr);  // not provided: stays null
    ASSERT_NE(Screen().memoryDc, nullptr);
    EXPECT_EQ(Screen().screenCaps.kind, DT_RASDISPLAY);

    // A context begins with the engine's defaults and its system font.
    const CRenderContext context;
    EXPECT_EQ(context.fill.get(), Defaults().noFill);
    EXPECT_EQ(context.font, DefaultTextFont());
  }
  EXPECT_EQ(RenderEngine::UseCount(), 0);
  EXPECT_EQ(Seen().fontsFreed, 1);
  EXPECT_EQ(Defaults().noFill, nullptr);
  EXPECT_EQ(Screen().memoryDc, nullptr);
}

TEST_F(RenderEngineTest, SettingsAreReadWithTheirDefaults) {
  {
    const ScopedSettings files({{"crv.ini",
                                 "[Crvgre]\nPSExcludeDrivers=HPPCL,PSCRIPT\n"
                                 "ForceXISClipping=1\nMetafileResolution=600\n"}});
    const RenderEngine engine;
    EXPECT_EQ(Settings().psExcludeDrivers, (std::vector<std::string>{"HPPCL", "PSCRIPT"}));
    EXPECT_EQ(Settings().forceXISClipping, 1);
    EXPECT_EQ(Settings().metafileResolution, 600);
    // This key and the two below are absent from the file, so they show the built-in defaults.
    EXPECT_EQ(Settings().wmfGradientRes, 100);
    EXPECT_EQ(Settings().defaultFont, "Arial");
    EXPECT_EQ(Settings().enablePSAdapt, 1);
  }
  const ScopedSettings files({{"crv.ini", "[Crvgre]\nDefaultFont=\nPSExcludeDrivers=\n"}});
  // The earlier engine is gone, so this one reads the settings afresh. An empty font name falls
  // back to Arial, while an empty driver list really clears the two names held from the first
  // file.
  const RenderEngine engine;
  EXPECT_EQ(Settings().defaultFont, "Arial");
  EXPECT_TRUE(Settings().psExcludeDrivers.empty());
}

TEST_F(RenderEngineTest, OnlyAPaletteScreenGetsTheSweepingPalette) {
  {
    ASSERT_TRUE(SetScreenFormat(1024, 768, 24, 96));
    const RenderEngine engine;
    EXPECT_EQ(Seen().palettes, 0);
  }
  {
    // This screen does have a palette, so it is the setting alone that keeps the hook from being
    // called.
    ASSERT_TRUE(SetScreenFormat(1024, 768, 8, 96));
    const ScopedSettings files({{"crv.ini", "[Crvgre]\nEnableSweepingPalette=0\n"}});
    const RenderEngine engine;
    EXPECT_EQ(Seen().palettes, 0);
  }
  // A missing key keeps the value held: put the default back.
  Settings() = EngineSettings{};
  ASSERT_TRUE(SetScreenFormat(1024, 768, 8, 96));
  const RenderEngine engine;
  EXPECT_TRUE(Screen().screenCaps.textCaps & DCAPS_PALETTE);
  // Only the entries the system does not reserve can be used. A palette of 256 with 20 reserved
  // leaves 236, just enough for one call; with fewer the hook is not called.
  const int16_t entries =
      int16_t(Screen().screenCaps.paletteSize - Screen().screenCaps.reservedPalette);
  EXPECT_EQ(Seen().palettes, entries >= 236 ? 1 : 0);
}

TEST_F(RenderEngineTest, StockFontsAreMeasuredWithoutEscapement) {
  const RenderEngine engine;
  EXPECT_EQ(DefaultTextFont(), MeasureStockFonts(13));
  for (const FontRecord& font : Screen().stockFonts) {
    EXPECT_EQ(font.escapement, 0);
    // The last byte of the face is zero, so the name can be read as a C string whatever its
    // length.
    EXPECT_EQ(font.face.back(), '\0');
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(EngineSettings, TheDefaultFaceFallsBackToArial) {
  // This test runs without the fixture, so it saves the face and puts it back itself.
  const std::string saved = Settings().defaultFont;
  for (const auto& [face, expected] :
       {std::pair<const char*, const char*>{"Times", "Times"}, {"", "Arial"}, {nullptr, "Arial"}}) {
    SetDefaultFaceName(face);
    EXPECT_EQ(Settings().defaultFont, expected);
  }
  Settings().defaultFont = saved;
}

}  // namespace
}  // namespace crv
