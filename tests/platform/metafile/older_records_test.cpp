// Records that this layer never writes but metafiles of the time hold: device bitmaps of four
// planes, blits without a source, the first pattern brush record, framed regions and palette
// changes. Each plays as the calls it stands for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"
#include "support/platform/metafile_scene.h"

namespace crv {
namespace {

// Plays the records on a white canvas.
void Play(Canvas& canvas, const std::vector<std::vector<uint16_t>>& records, uint16_t objects) {
  const std::vector<uint8_t> bytes = MetafileOf(records, objects);
  const HMETAFILE metafile = SetMetaFileBitsEx(static_cast<uint32_t>(bytes.size()), bytes.data());
  ASSERT_NE(metafile, nullptr);
  EXPECT_TRUE(PlayMetaFile(canvas.dc(), metafile));
  DeleteMetaFile(metafile);
}

// A bitmap of four one-bit planes, scan by scan, is one of four bits: pixel 0 has index 12
// (planes 2 and 3), pixel 1 index 3 (planes 0 and 1).
TEST(OlderRecords, AFourPlaneBitmapStretchesAsItsOnePlaneForm) {
  Canvas played(30, 20);
  Play(played,
       {{META_STRETCHBLT, 0x0020, 0x00CC, 1, 2, 0, 0, 10, 20, 5, 5,
         // type, width, height, width bytes, 4 planes of 1 bit, then the planes of the scan.
         0, 2, 1, 2, 0x0104, 0x0040, 0x0040, 0x0080, 0x0080}},
       0);
  Canvas direct(30, 20);
  const uint8_t packed[] = {0xC3, 0x00};
  const HBITMAP bitmap = CreateBitmap(2, 1, 1, 4, packed);
  const HDC memory = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  StretchBlt(direct.dc(), 5, 5, 20, 10, memory, 0, 0, 2, 1, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  EXPECT_EQ(played.Picture({{0xFF0000, 'r'}}), direct.Picture());
  EXPECT_NE(played.At(6, 6), played.At(20, 6)) << "two colours";
}

// BITBLT and DIBBITBLT of the size that holds no picture are pattern blits.
TEST(OlderRecords, BlitsWithoutASourceArePatternBlits) {
  Canvas canvas(30, 20);
  Play(canvas,
       {{META_DIBBITBLT, 0x0042, 0x0000, 0, 0, 0, 5, 10, 2, 2},              // BLACKNESS
        {META_BITBLT, 0x0009, 0x0055, 0, 0, 0, 5, 10, 2, 15},                // DSTINVERT
        {META_DIBSTRETCHBLT, 0x0042, 0x0000, 9, 9, 0, 0, 0, 3, 3, 15, 25}},  // BLACKNESS
       0);
  EXPECT_EQ(canvas.At(5, 3), 0u);
  EXPECT_EQ(canvas.At(20, 3), 0u);
  EXPECT_EQ(canvas.At(26, 16), 0u);
  EXPECT_EQ(canvas.At(5, 10), 0xFFFFFFu);
}

// CREATEPATTERNBRUSH keeps its bitmap after a 10-byte header, a pointer and 18 reserved bytes; a
// monochrome one paints in the text and background colours.
TEST(OlderRecords, TheFirstPatternBrushRecordPaintsItsBitmap) {
  std::vector<uint16_t> brush = {META_CREATEPATTERNBRUSH, 0, 8, 8, 2, 0x0101};
  brush.resize(1 + 16, 0);  // pointer and reserved
  for (int row = 0; row < 8; ++row) brush.push_back(row % 2 ? 0x00F0 : 0x000F);
  Canvas played(16, 16);
  Play(played,
       {brush,
        {META_SELECTOBJECT, 0},
        {META_SETTEXTCOLOR, 0x00FF, 0},
        {META_PATBLT, 0x0021, 0x00F0, 16, 16, 0, 0}},
       1);
  EXPECT_EQ(played.Picture({{0xFF0000, 'r'}}),
            Rows({"rrrr....rrrr....", "....rrrr....rrrr", "rrrr....rrrr....", "....rrrr....rrrr",
                  "rrrr....rrrr....", "....rrrr....rrrr", "rrrr....rrrr....", "....rrrr....rrrr",
                  "rrrr....rrrr....", "....rrrr....rrrr", "rrrr....rrrr....", "....rrrr....rrrr",
                  "rrrr....rrrr....", "....rrrr....rrrr", "rrrr....rrrr....", "....rrrr....rrrr"}))
      << "0 bits take the text colour (red), 1 bits the background";
}

// FRAMEREGION paints the band of the region that lies within width and height of its edge.
TEST(OlderRecords, AFramedRegionPaintsItsEdgeOnly) {
  Canvas canvas(12, 10);
  Play(canvas,
       {{META_CREATEREGION, 0, 6, 0, 0, 34, 1, 2, 1, 1, 11, 9, 2, 1, 9, 1, 11, 2},
        {META_CREATEBRUSHINDIRECT, BS_SOLID, 0, 0, 0},
        {0x0429, 0, 1, 1, 2}},
       2);
  // Height 1, width 2: the upright strokes are two wide.
  EXPECT_EQ(canvas.Picture(),
            Rows({"............", ".##########.", ".##......##.", ".##......##.", ".##......##.",
                  ".##......##.", ".##......##.", ".##......##.", ".##########.", "............"}));
}

// FLOODFILL fills up to a border colour, EXTFLOODFILL's surface mode the pixels of one colour,
// each from its start point and across edges only.
TEST(OlderRecords, FloodFillsStopAtTheirBorderOrColour) {
  Canvas canvas(12, 8);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  Rectangle(canvas.dc(), 1, 1, 7, 7);
  Play(canvas,
       {{META_CREATEBRUSHINDIRECT, BS_SOLID, 0x00FF, 0, 0},
        {META_SELECTOBJECT, 0},
        {0x0419, 0, 0, 3, 3},  // inside, up to black
        {META_CREATEBRUSHINDIRECT, BS_SOLID, 0xFF00, 0, 0},
        {META_SELECTOBJECT, 1},
        {0x0548, 1, 0xFFFF, 0x00FF, 0, 10}},  // the white outside
       2);
  EXPECT_EQ(canvas.Picture({{0xFF0000, 'r'}, {0x00FF00, 'g'}}),
            Rows({"gggggggggggg", "g######ggggg", "g#rrrr#ggggg", "g#rrrr#ggggg", "g#rrrr#ggggg",
                  "g#rrrr#ggggg", "g######ggggg", "gggggggggggg"}));
}

// TEXTOUT, which this layer records as EXTTEXTOUT, holds its count, the string padded to a word,
// then y and x.
TEST(OlderRecords, TextOutDrawsItsStringAtItsPoint) {
  Canvas played(60, 24);
  Play(played, {{META_TEXTOUT, 3, 0x6241, 0x0063, 4, 6}}, 0);  // "Abc" at (6, 4)
  Canvas direct(60, 24);
  TextOut(direct.dc(), 6, 4, "Abc", 3);
  EXPECT_EQ(played.Picture(), direct.Picture());
  EXPECT_NE(direct.Picture(), Canvas(60, 24).Picture()) << "the text shows";
}

// Bytes as the little-endian words of a record, the last one padded.
std::vector<uint16_t> AsWords(const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> words((bytes.size() + 1) / 2);
  for (size_t i = 0; i < bytes.size(); ++i)
    words[i / 2] |= static_cast<uint16_t>(bytes[i] << (i % 2 ? 8 : 0));
  return words;
}

std::vector<uint8_t> InfoHeader(int bits, uint32_t compression, uint32_t imageBytes) {
  std::vector<uint8_t> out(40);
  const BITMAPINFOHEADER header{40, 4, 2, 1, static_cast<uint16_t>(bits), compression, imageBytes,
                                0,  0, 2, 0};
  std::memcpy(out.data(), &header, 40);
  return out;
}

// A DIB of a core header, or of rows in runs of BI_RLE8, shows as the same picture plainly stored:
// black and red, 4 by 2, stretched 10 times.
TEST(OlderRecords, CoreHeadersAndRunsShowAsTheirPlainForm) {
  std::vector<uint8_t> plain = InfoHeader(8, BI_RGB, 8);
  plain.insert(plain.end(), {0, 0, 0, 0, 0, 0, 255, 0, 1, 1, 0, 0, 0, 1, 1, 0});
  std::vector<uint8_t> runs = InfoHeader(8, 1, 16);
  runs.insert(runs.end(), {0, 0, 0, 0, 0, 0, 255, 0,                              // colours
                           2, 1, 2, 0, 0, 0, 1,   0, 2, 1, 1, 0, 0, 0, 0, 1});    // runs
  const std::vector<uint8_t> core = {12,   0, 0, 0, 4,    0,   2, 0, 1, 0, 1, 0,  // header
                                     0,    0, 0, 0, 0,    255,                    // black, red
                                     0xC0, 0, 0, 0, 0x60, 0,   0, 0};
  std::vector<std::string> pictures;
  for (const auto& dib : {plain, runs, core}) {
    std::vector<uint16_t> record = {
        META_STRETCHDIB, 0x0020, 0x00CC, DIB_RGB_COLORS, 2, 4, 0, 0, 20, 40, 0, 0};
    const std::vector<uint16_t> words = AsWords(dib);
    record.insert(record.end(), words.begin(), words.end());
    Canvas canvas(40, 20);
    Play(canvas, {record}, 0);
    pictures.push_back(canvas.Picture({{0xFF0000, 'r'}}));
  }
  EXPECT_EQ(pictures[0].substr(0, 41), "##########rrrrrrrrrrrrrrrrrrrr##########\n");
  EXPECT_EQ(pictures[1], pictures[0]);
  EXPECT_EQ(pictures[2], pictures[0]);
}

// SETPALENTRIES changes the palette selected in the context, so that its indices show new colours.
TEST(OlderRecords, PaletteEntriesChangeTheSelectedPalette) {
  Canvas canvas(8, 4);
  Play(canvas,
       {{META_CREATEPALETTE, 0x300, 2, 0x0000, 0x0000, 0x00FF, 0x0000},  // black, red
        {META_SELECTPALETTE, 0},
        {META_SETPALENTRIES, 1, 1, 0x0000, 0x00FF},               // entry 1 becomes blue
        {META_CREATEBRUSHINDIRECT, BS_SOLID, 0x0001, 0x0100, 0},  // PALETTEINDEX(1)
        {META_SELECTOBJECT, 1},
        {META_PATBLT, 0x0021, 0x00F0, 4, 8, 0, 0}},
       2);
  EXPECT_EQ(canvas.At(3, 2), 0x0000FFu);
}

}  // namespace
}  // namespace crv
