/*
 * Checks how a font request turns into device text or outlines, given what the device says it can
 * do and which faces the engine's font list holds. A stub printer supplies capability bits and
 * metrics; a test attaches it, writes a request into the context, calls ChooseFont and reads the
 * result, the recorded state and the font picked for the device. Other tests cover the listing of
 * faces to a printer and the splitting of text into lines. The font list and the settings are
 * shared, so tests that change them undo it.
 */
#include "render/text/font_choice.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/engine_settings.h"
#include "device/font_list.h"
#include "render/context/render_context.h"
#include "support/render/text_engine.h"
#include "support/test_files.h"

namespace crv {
namespace {

// A printer with device fonts whose realised font has the metrics the test gives.
class FontDevice final : public COutputDevice {
 public:
  explicit FontDevice(uint8_t textCaps) {
    caps.kind = DT_RASPRINTER;
    caps.textCaps = textCaps;
  }
  bool GetTextMetrics(FontMetrics& out) override {
    out = metrics;
    return true;
  }
  // Echoes the face of the selected font, so the stub never appears to have substituted another
  // one; with no font selected the name is empty.
  int16_t GetTextFace(std::span<char> buffer) override {
    std::strncpy(buffer.data(), font ? font->face.data() : "", buffer.size() - 1);
    return int16_t(std::strlen(buffer.data()));
  }
  FontMetrics metrics;
};

// The enumeration callback is a plain function that cannot capture, so its count is kept in a
// static.
size_t& Counted() {
  static size_t count = 0;
  return count;
}

class FontChoiceTest : public ::testing::Test {
 protected:
  void Attach(uint8_t textCaps) {
    auto made = MakeRef<FontDevice>(textCaps);
    // The context owns the device once it is attached. This raw pointer is for setting metrics and
    // goes stale with the next Attach.
    device = made.get();
    ASSERT_TRUE(context.AttachDevice(RefPtr<COutputDevice>(std::move(made))));
    context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
  }
  void Request(const char* face, int32_t height) {
    InitFontRecord({0, height}, 400, 0, false, false, false, face, 0, 0, context.font);
  }

  ScopedTextEngine engine;
  CRenderContext context;
  FontDevice* device = nullptr;
};

TEST_F(FontChoiceTest, APlotterDrawsTrueTypeFacesAsOutlines) {
  Attach(0);
  Request("Liberation Sans", 100);
  EXPECT_EQ(ChooseFont(false, 0, context), kChoiceOutlines);
  EXPECT_EQ(context.fontState, uint16_t(FontChoice::TrueTypeFace));
  Attach(DCAPS_TRUETYPETEXT);
  // Clears the earlier choice, so that the new device's ability to draw TrueType text decides
  // afresh.
  context.fontState = kChoiceNothing;
  Request("Liberation Serif", 100);
  EXPECT_EQ(ChooseFont(false, 0, context), kChoiceDeviceText);
}

// A device font counts when its character height is within a pixel above and a quarter below
// the request; otherwise the default face stands in.
TEST_F(FontChoiceTest, DeviceFontsMustComeCloseToTheRequestedHeight) {
  const struct {
    int32_t characterHeight;
    // For a request of 100 the limits are 100 + 1 = 101 and 100 - 100 / 4 = 75, both accepted; 102
    // and 74 are the first values outside.
    bool accepted;
  } cases[] = {{100, true}, {101, true}, {75, true}, {74, false}, {102, false}};
  for (const auto& [characterHeight, accepted] : cases) {
    Attach(DCAPS_DEVICEFONTS);
    // Character height is the height less the internal leading, so adding 20 to both yields the
    // case's value: for 75, 95 - 20 = 75.
    device->metrics.height = characterHeight + 20;
    device->metrics.internalLeading = 20;
    device->metrics.averageWidth = 50;
    // The context is shared by all cases, so the previous choice is wiped; otherwise the same
    // request could be answered from it.
    context.fontState = 0;
    context.lastFont = {};
    context.deviceFont = {};
    Request("Printer Gothic", 100);
    const uint16_t result = ChooseFont(false, 0, context);
    if (accepted) {
      EXPECT_EQ(result, kChoiceDeviceText) << characterHeight;
      EXPECT_EQ(context.fontState, uint16_t(FontChoice::DeviceFont)) << characterHeight;
      EXPECT_STREQ(context.deviceFont.face.data(), "Printer Gothic");
    } else {
      EXPECT_STREQ(context.deviceFont.face.data(), "Arial") << characterHeight;
    }
  }
}

TEST_F(FontChoiceTest, AProportionalOtherFaceIsEightFourteenthsOfItsHeight) {
  Attach(DCAPS_OTHERTEXT);
  FontFaceList& list = ScreenFontList();
  FontFaceRecord face;
  InitFontRecord({}, 400, 0, false, false, false, "Vector Roman", 0, uint16_t(FontFaceKind::Other),
                 face.font);
  const size_t at = list.GroupStart(FontFaceKind::Other);
  ASSERT_TRUE(AddFontFace(list, at, 0, {}, face));
  // The insertion is matched by hand in the group's count, which is indexed by kind less one. List
  // and counts must agree, because group positions depend on them; the end of the test undoes
  // both.
  ++list.counts[size_t(FontFaceKind::Other) - 1];
  Request("Vector Roman", 14);
  EXPECT_EQ(ChooseFont(false, 0, context), kChoiceDeviceText);
  EXPECT_EQ(context.fontState, uint16_t(FontChoice::OtherFace));
  // The request gives no width, so one is derived from the height: 14 * 8 / 14 = 8.
  EXPECT_EQ(context.deviceFont.width, 8);
  list.entries.erase(list.entries.begin() + ptrdiff_t(at));
  --list.counts[size_t(FontFaceKind::Other) - 1];
}

// Checks that the caller's value, 5, comes through unchanged with each face.
int16_t CountFace(const FontFaceRecord&, const FontMetrics&, uint16_t, uint32_t data) {
  EXPECT_EQ(data, 5u);
  ++Counted();
  return 1;
}

TEST_F(FontChoiceTest, PrintersAreToldOfTheScalableListedFaces) {
  const FontFaceList& list = ScreenFontList();
  // Guards against an empty list, for which the counts below would match at zero and prove
  // nothing.
  ASSERT_GT(list.count(FontFaceKind::TrueType), 0);
  const struct {
    uint8_t caps;
    size_t reported;
  } cases[] = {
      {0, size_t(list.count(FontFaceKind::TrueType) + list.count(FontFaceKind::Type1))},
      {DCAPS_OTHERTEXT, size_t(list.count(FontFaceKind::TrueType) +
                               list.count(FontFaceKind::Type1) + list.count(FontFaceKind::Other))}};
  for (const auto& [caps, reported] : cases) {
    Attach(caps);
    Counted() = 0;
    EXPECT_EQ(context.EnumFonts(nullptr, &CountFace, 5), 1);
    EXPECT_EQ(Counted(), reported) << int(caps);
  }
}

// A face that no font list holds goes to the device as a device font when DontFilterDeviceFonts
// is set, even on a device that has none; otherwise the default face stands in.
TEST(FontChoiceSettings, DontFilterDeviceFontsGivesTheDeviceEveryUnlistedFace) {
  const struct {
    const char* settings;
    uint16_t result;
    FontChoice kind;
    const char* face;
  } cases[] = {{"", kChoiceOutlines, FontChoice::TrueTypeFace, "Arial"},
               {"[Crvgre]\nDontFilterDeviceFonts=1\n", kChoiceDeviceText, FontChoice::DeviceFont,
                "Printer Gothic"}};
  for (const auto& [settings, result, kind, face] : cases) {
    // The settings file must be in place before the engine starts and reads it, so this test
    // builds its own engine for each case instead of using the fixture.
    const ScopedSettings files({{"crv.ini", settings}});
    {
      const ScopedTextEngine engine;
      CRenderContext context;
      ASSERT_TRUE(context.AttachDevice(MakeRef<FontDevice>(0)));
      context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
      InitFontRecord({0, 100}, 400, 0, false, false, false, "Printer Gothic", 0, 0, context.font);
      EXPECT_EQ(ChooseFont(false, 0, context), result) << settings;
      EXPECT_EQ(context.fontState, uint16_t(kind)) << settings;
      EXPECT_STREQ(context.deviceFont.face.data(), face) << settings;
    }
    // A missing key keeps the value held.
    Settings() = EngineSettings{};
  }
}

TEST(TextLines, BreakAtCarriageReturnsFollowedByLineFeeds) {
  const struct {
    const char* text;
    // Length counts the characters before the break, and next is where the following line starts.
    // In "ab\rx\ncd" the line feed comes one character after the return, yet the break still holds
    // and 5 is next. A lone return, as in "ab\rcd", does not break, so all 5 characters form one
    // line; two returns in a row do break.
    size_t length, next;
  } cases[] = {{"ab\r\ncd", 2, 4}, {"ab\r\r\ncd", 2, 5}, {"ab\rx\ncd", 2, 5},
               {"ab\rcd", 5, 5},   {"abc", 3, 3},        {"ab\r\rcd", 2, 4}};
  for (const auto& [text, length, next] : cases) {
    const TextLine line =
        NextTextLine({reinterpret_cast<const uint8_t*>(text), std::strlen(text)}, false);
    EXPECT_EQ(line.length, length) << text;
    EXPECT_EQ(line.next, next) << text;
  }
}

}  // namespace
}  // namespace crv
