// Records that this layer never writes but metafiles of the time hold: device bitmaps of four
// planes, blits without a source, the first pattern brush record, framed regions and palette
// changes. Each plays as the calls it stands for.
#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
}  // namespace crv
