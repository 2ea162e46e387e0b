/*
 * Converts between GDI's font structures and the program's own records, and collects the faces
 * that GDI enumerates. Two callbacks receive their target as a pointer inside the integer
 * argument: one sorts faces into a FontFaceList, the other filters them and passes them on to a
 * function of the caller. The tests call both callbacks directly with made-up faces, so the result
 * does not depend on the installed fonts.
 */
#include "device/font_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace crv {
namespace {

ENUMLOGFONT Face(const char* name) {
  ENUMLOGFONT font{};
  // The structure starts zeroed, so a name shorter than LF_FACESIZE ends up terminated. Callers
  // here must keep to that length.
  std::strncpy(font.elfLogFont.lfFaceName, name, LF_FACESIZE);
  std::strncpy(font.elfFullName, name, LF_FULLFACESIZE - 1);
  std::strncpy(font.elfStyle, "Regular", LF_FACESIZE - 1);
  return font;
}

std::string FaceOf(const FontRecord& record) { return std::string(record.face.data()); }

TEST(FontRecord, LogFontRoundTripKeepsEverythingButTheKind) {
  FontRecord record;
  // The three flags are italic, underline and strikeout, in that order.
  InitFontRecord({12, -340}, 700, -450, true, false, true, "Liberation Serif", 128, 2, record);
  record.extra = 9;
  LOGFONT font;
  FontRecordToLogFont(record, font);
  EXPECT_EQ(font.lfHeight, -340);
  EXPECT_EQ(font.lfOrientation, -450);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 0);
  EXPECT_EQ(font.lfStrikeOut, 1);
  FontRecord back;
  FontRecordFromLogFont(font, back);
  // A LOGFONT has no place for the kind or the extra value, so both come back as 0 and are cleared
  // here before the comparison.
  record.kind = 0;
  record.extra = 0;
  EXPECT_EQ(back, record);
}

TEST(FontRecord, AFaceThatFillsItsFieldStaysTerminated) {
  const std::string longName(40, 'x');
  FontRecord record;
  InitFontRecord({}, 400, 0, false, false, false, longName.c_str(), 0, 0, record);
  // The field holds 32 characters, and the last is kept for the terminator.
  EXPECT_EQ(FaceOf(record), longName.substr(0, 31));
  LOGFONT font{};
  // GDI's field is filled to the end with no terminator, so the conversion must stop by length and
  // add its own.
  std::memset(font.lfFaceName, 'y', LF_FACESIZE);
  FontRecordFromLogFont(font, record);
  EXPECT_EQ(FaceOf(record), std::string(31, 'y'));
}

TEST(FontRecord, MetricsFlagsCarryStyleAndPitchAndFamily) {
  NEWTEXTMETRIC metric{};
  metric.tmHeight = 1117;
  metric.tmDescent = -5;
  metric.tmItalic = 1;
  // In GDI the bit TMPF_FIXED_PITCH means the opposite of its name: when set, the font has
  // variable pitch. That is why the variable pitch flag is expected below.
  metric.tmPitchAndFamily = FF_SWISS | TMPF_TRUETYPE | TMPF_FIXED_PITCH;
  metric.ntmSizeEM = 2048;
  FontMetrics metrics;
  FontMetricsFromTextMetric(metric, LOGFONT{}, metrics);
  EXPECT_EQ(metrics.flags, kMetricsItalic | kMetricsVariablePitch | kMetricsTrueType);
  // The family is the upper half of the byte: FF_SWISS is 0x20, which gives 2.
  EXPECT_EQ(metrics.family, 2);
  EXPECT_EQ(metrics.descent, -5);
  EXPECT_EQ(metrics.emSize, 2048u);
  TEXTMETRIC plain{};
  // NEWTEXTMETRIC begins with the same fields as TEXTMETRIC, so copying the first part gives the
  // plain form of the same font.
  std::memcpy(&plain, &metric, sizeof plain);
  TextMetricToFontMetrics(plain, LOGFONT{}, metrics);
  // A plain TEXTMETRIC has no em size. The same metrics object is reused, so the 0 also shows that
  // the earlier 2048 was overwritten.
  EXPECT_EQ(metrics.emSize, 0u);
  EXPECT_EQ(metrics.height, 1117);
}

// Faces arrive in any order; the list keeps TrueType first and device faces last, each group in
// the order of arrival, and never lists vertical forms.
TEST(FontList, GroupsFacesByTechnologyInArrivalOrder) {
  FontFaceList list;
  const struct {
    const char* face;
    int type;
  } arrivals[] = {{"Raster A", RASTER_FONTTYPE},
                  {"Raster B", RASTER_FONTTYPE},
                  {"Device C", DEVICE_FONTTYPE},
                  {"True D", TRUETYPE_FONTTYPE},
                  {"Vector E", 0},
                  {"@Vertical", TRUETYPE_FONTTYPE},
                  {"True F", TRUETYPE_FONTTYPE}};
  const NEWTEXTMETRIC metric{};
  for (const auto& [face, type] : arrivals) {
    const ENUMLOGFONT font = Face(face);
    // The callback returns 1 even for the vertical face it leaves out, because 0 would end GDI's
    // enumeration.
    EXPECT_EQ(INIT_ENUM_FONT_CALLBACK(&font, &metric, type, reinterpret_cast<intptr_t>(&list)), 1);
  }
  std::vector<std::string> order;
  for (const auto& entry : list.entries) order.push_back(FaceOf(entry.face.font));
  EXPECT_EQ(order, (std::vector<std::string>{"True D", "True F", "Vector E", "Raster A", "Raster B",
                                             "Device C"}));
  // Seven faces arrived, and the one whose name begins with @ was not counted.
  EXPECT_EQ(list.total, 6);
  EXPECT_EQ(list.count(FontFaceKind::TrueType), 2);
  EXPECT_EQ(list.count(FontFaceKind::Other), 1);
  EXPECT_EQ(list.entries[0].face.font.kind, uint16_t(FontFaceKind::TrueType));
  EXPECT_EQ(std::string(list.entries[0].face.styleName.data()), "Regular");
  // Face() supplied a full name here too, but a raster face is stored without it.
  EXPECT_EQ(std::string(list.entries[3].face.fullName.data()), "");
  // An index past the end gives the last face. Only an empty list gives null, as after the release
  // below.
  EXPECT_EQ(FaceOf(NthFontFace(9, list)->face.font), "Device C");
  EXPECT_EQ(FaceOf(NthFontFace(1, list)->face.font), "True F");
  FreeFontFaceList(list);
  EXPECT_EQ(NthFontFace(0, list), nullptr);
}

// The callback's data is 32 bits wide: the faces go to one list.
std::vector<std::string>& Reported() {
  // Shared by all calls, so each pass must clear it before it starts.
  static std::vector<std::string> faces;
  return faces;
}

int16_t Collect(const FontFaceRecord& face, const FontMetrics&, uint16_t, uint32_t data) {
  // Shows that the caller's value travels through the enumeration unchanged.
  EXPECT_EQ(data, 77u);
  Reported().push_back(FaceOf(face.font));
  return 1;
}

// Without a face a printer reports each device face once and no TrueType face; asked for a
// face, everything GDI gives for it goes through.
TEST(FontList, DeviceEnumerationReportsEachDeviceFaceOnce) {
  const uint32_t data = 77;
  const NEWTEXTMETRIC metric{};
  const struct {
    const char* face;
    int type;
  } arrivals[] = {{"Courier", DEVICE_FONTTYPE},
                  {"Courier", DEVICE_FONTTYPE},
                  {"Arial", TRUETYPE_FONTTYPE},
                  {"@Mincho", DEVICE_FONTTYPE},
                  {"Line Printer", RASTER_FONTTYPE}};
  for (const bool named : {false, true}) {
    Reported().clear();
    // A null face asks for the whole device. Any other name switches the filter off.
    DeviceFontEnumeration enumeration{
        .callback = &Collect, .data = data, .face = named ? "any" : nullptr};
    for (const auto& [face, type] : arrivals) {
      const ENUMLOGFONT font = Face(face);
      EXPECT_EQ(ENUM_FONT_CALLBACK(&font, &metric, type, reinterpret_cast<intptr_t>(&enumeration)),
                1);
    }
    // Without a name the second Courier, the TrueType face and the vertical face are dropped,
    // while the raster face still counts as the printer's own. With a name all five pass, the
    // repeated Courier included.
    const std::vector<std::string> expected =
        named ? std::vector<std::string>{"Courier", "Courier", "Arial", "@Mincho", "Line Printer"}
              : std::vector<std::string>{"Courier", "Line Printer"};
    EXPECT_EQ(Reported(), expected) << named;
  }
}

}  // namespace
}  // namespace crv
