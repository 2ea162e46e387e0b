/*
 * Checks the text measuring and drawing calls through a device context handle tied to a fake
 * device. The fixture's mapping doubles logical units into device units and shifts x by 100, so
 * text is measured at 1000 device units to the em and halved on the way back. Drawn glyphs are
 * recorded in device coordinates, whereas the current position stays logical. The last test passes
 * a foreign handle and bad arguments and expects failure with nothing drawn.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crvrendr/fonts.h"
#include "platform/fonts/text/text_device.h"
#include "support/platform/fake_text_device.h"

namespace crv::platform::fonts {
namespace {

class TextCalls : public testing::Test {
 protected:
  test::FakeTextDevice theDevice;
  // Declared after the device it refers to, so it is built later and destroyed first.
  test::ScopedTextDevice scope{theDevice};
  const HDC kDevice = test::ScopedTextDevice::Handle();
};

TEST_F(TextCalls, MeasureInLogicalUnits) {
  // An em of 500 logical units is 1000 device units: Liberation Sans' ascent is 905 there.
  TEXTMETRIC metrics{};
  ASSERT_TRUE(GetTextMetrics(kDevice, &metrics));
  EXPECT_EQ(metrics.tmAscent, 453);
  EXPECT_EQ(metrics.tmDescent, 106);
  SIZEL size{};
  ASSERT_TRUE(GetTextExtentPoint32(kDevice, "Hello", -1, &size));
  // The advances 722 + 556 + 222 + 222 + 556 make 2278 device units, halved to 1139; a length of
  // -1 counts up to the terminator.
  EXPECT_EQ(size.cx, 1139);
  // A line too wide for 16 bits, which the older calls cut.
  const std::string line(200, 'H');  // 200 x 722 / 2
  ASSERT_TRUE(GetTextExtentPoint32(kDevice, line.c_str(), -1, &size));
  EXPECT_EQ(size.cx, 72200);
  SIZE cut{};
  ASSERT_TRUE(GetTextExtentPoint(kDevice, line.c_str(), -1, &cut));
  EXPECT_EQ(cut.cx, 32767);
  EXPECT_EQ(GetTextExtent(kDevice, line.c_str(), -1) & 0xFFFF, 0xFFFFu);
  // The width sits in the low word and the height in the high one: 453 + 106 = 559.
  EXPECT_EQ(GetTextExtent(kDevice, "Hello", 5), 1139u | 559u << 16);
  int32_t widths[3] = {};
  ASSERT_TRUE(GetCharWidth(kDevice, 'H', 'J', widths));
  EXPECT_EQ(widths[0], 361);
  char face[6];
  EXPECT_EQ(GetTextFace(kDevice, sizeof face, face), 5);
  EXPECT_STREQ(face, "Arial");
  // The size counts the terminator but the result does not, so 4 bytes leave room for three
  // letters.
  EXPECT_EQ(GetTextFace(kDevice, 4, face), 3);
  EXPECT_STREQ(face, "Ari");
}

TEST_F(TextCalls, DrawAtTheMappedPointAndFollowTheCurrentPosition) {
  ASSERT_TRUE(TextOut(kDevice, 10, 20, "Hello", -1));
  ASSERT_EQ(theDevice.drawn.size(), 1u);
  // 10 x 2 + 100 = 120; the point marks the top of the text here, so y gains the ascent.
  EXPECT_EQ(theDevice.drawn[0].glyphs[0].x, 120);
  EXPECT_EQ(theDevice.drawn[0].glyphs[0].y, 40 + 905);
  theDevice.alignment = TA_UPDATECP | TA_BASELINE;
  theDevice.position = {5, 5};
  const int32_t advances[] = {1, 1, 1};  // Half a device unit each, in running sums.
  // With TA_UPDATECP the 999s are ignored and the text starts at the current position: 5 x 2 + 100
  // = 110.
  ASSERT_TRUE(ExtTextOut(kDevice, 999, 999, 0, nullptr, "abc", 3, advances));
  EXPECT_EQ(theDevice.drawn[1].glyphs[0].x, 110);
  EXPECT_EQ(theDevice.drawn[1].glyphs[2].x, 114);
  EXPECT_EQ(theDevice.position.x, 8);
  EXPECT_EQ(theDevice.position.y, 5);
  // A recording context keeps the call and draws nothing.
  theDevice.records = true;
  ASSERT_TRUE(TextOut(kDevice, 0, 0, "kept", -1));
  EXPECT_EQ(theDevice.recorded, std::vector<std::string>{"kept"});
  EXPECT_EQ(theDevice.drawn.size(), 2u);
}

TEST_F(TextCalls, FailWithoutADeviceContextOrWithBadArguments) {
  const HDC stranger = test::ScopedTextDevice::Stranger();
  TEXTMETRIC metrics{};
  SIZEL size{};
  int32_t widths[2];
  char face[8];
  EXPECT_FALSE(GetTextMetrics(stranger, &metrics));
  EXPECT_FALSE(GetTextMetrics(kDevice, nullptr));
  EXPECT_EQ(GetTextFace(stranger, 8, face), 0);
  EXPECT_EQ(GetTextFace(kDevice, 0, face), 0);
  EXPECT_FALSE(GetTextExtentPoint32(kDevice, "x", -2, &size));
  EXPECT_FALSE(GetTextExtentPoint32(kDevice, nullptr, 3, &size));
  EXPECT_FALSE(GetTextExtentPoint(kDevice, "x", 1, nullptr));
  EXPECT_FALSE(GetCharWidth(kDevice, 'b', 'a', widths));
  EXPECT_EQ(GetGlyphOutline(stranger, 'a', GGO_NATIVE, nullptr, 0, nullptr, nullptr), GDI_ERROR);
  EXPECT_FALSE(TextOut(stranger, 0, 0, "x", 1));
  EXPECT_FALSE(ExtTextOut(kDevice, 0, 0, 0, nullptr, nullptr, 2, nullptr));
  EXPECT_EQ(EnumFontFamilies(
                stranger, nullptr, [](auto...) { return 1; }, 0),
            0);
  EXPECT_TRUE(theDevice.drawn.empty());
}

}  // namespace
}  // namespace crv::platform::fonts
