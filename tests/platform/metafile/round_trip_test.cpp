// Drawing into a metafile and playing it back gives the pixels of drawing directly, on a context
// of another mapping too, and on another metafile.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

// A packed 2 by 2 DIB of 24 bits: red, green on the top row, blue, black below.
std::vector<uint32_t> SmallDib() {
  std::vector<uint32_t> storage(16);
  auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
  info->bmiHeader = {40, 2, 2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
  const uint8_t rows[16] = {255, 0, 0,   0, 0,   0, 0, 0,   // bottom row: blue, black
                            0,   0, 255, 0, 255, 0, 0, 0};  // top row: red, green
  std::memcpy(reinterpret_cast<uint8_t*>(storage.data()) + 40, rows, sizeof rows);
  return storage;
}

// Every kind of call a picture is made of, with objects made, selected twice, deleted and made
// again in freed slots.
void DrawScene(HDC dc, HDC source) {
  SaveDC(dc);
  const HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 160));
  const HPEN dashed = CreatePen(PS_DASH, 0, RGB(160, 0, 0));
  const HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  const HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
  const uint8_t checks[] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  const HBITMAP mono = CreateBitmap(8, 8, 1, 1, checks);
  const HBRUSH pattern = CreatePatternBrush(mono);
  SelectObject(dc, wide);
  SelectObject(dc, yellow);
  Ellipse(dc, 10, 10, 70, 50);
  SelectObject(dc, yellow);
  RoundRect(dc, 80, 10, 140, 50, 20, 20);
  Pie(dc, 150, 10, 190, 50, 190, 30, 170, 10);
  SelectObject(dc, dashed);
  SelectObject(dc, hatch);
  SetBkMode(dc, TRANSPARENT);
  Rectangle(dc, 10, 60, 70, 110);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(200, 200, 255));
  Chord(dc, 80, 60, 140, 110, 140, 60, 80, 60);
  Arc(dc, 150, 60, 190, 110, 190, 85, 150, 85);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(dashed);
  SelectObject(dc, pattern);
  SetTextColor(dc, RGB(128, 0, 128));
  const POINT star[] = {{200, 10}, {230, 100}, {260, 10}, {190, 70}, {270, 70}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  const POINT figures[] = {{280, 10}, {330, 10}, {330, 60}, {290, 20}, {320, 20}, {320, 50}};
  const int16_t counts[] = {3, 3};
  SetPolyFillMode(dc, ALTERNATE);
  PolyPolygon(dc, figures, counts, 2);
  SelectObject(dc, wide);
  MoveToEx(dc, 280, 80, nullptr);
  LineTo(dc, 330, 110);
  const POINT zigzag[] = {{10, 120}, {20, 140}, {30, 120}, {40, 140}};
  Polyline(dc, zigzag, 4);
  SetROP2(dc, R2_XORPEN);
  Rectangle(dc, 20, 20, 60, 130);
  SetROP2(dc, R2_COPYPEN);
  SetPixel(dc, 50, 125, RGB(1, 2, 3));
  PatBlt(dc, 60, 120, 30, 10, PATCOPY);
  PatBlt(dc, 95, 120, 10, 20, DSTINVERT);
  BitBlt(dc, 110, 115, 20, 20, source, 0, 0, SRCCOPY);
  StretchBlt(dc, 135, 115, 40, 20, source, 5, 5, 10, 10, SRCAND);
  const std::vector<uint32_t> dib = SmallDib();
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  StretchDIBits(dc, 180, 115, 20, 20, 0, 0, 2, 2, reinterpret_cast<const uint8_t*>(dib.data()) + 40,
                info, DIB_RGB_COLORS, SRCCOPY);
  SetDIBitsToDevice(dc, 205, 115, 2, 2, 0, 0, 0, 2,
                    reinterpret_cast<const uint8_t*>(dib.data()) + 40, info, DIB_RGB_COLORS);
  // Text in a font of its own, with advances, then clipped to a box.
  LOGFONT logical{};
  logical.lfHeight = -16;
  logical.lfWeight = FW_BOLD;
  std::strcpy(logical.lfFaceName, "Arial");
  const HFONT font = CreateFontIndirect(&logical);
  SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 90, 0));
  TextOut(dc, 215, 115, "Meta", 4);
  const int32_t advances[] = {14, 14, 14, 14};
  const RECT box{280, 115, 320, 128};
  ExtTextOut(dc, 280, 115, ETO_OPAQUE | ETO_CLIPPED, &box, "file", 4, advances);
  // Clips: a rectangle, then a region, then none.
  SaveDC(dc);
  IntersectClipRect(dc, 0, 150, 100, 170);
  SelectObject(dc, yellow);
  Ellipse(dc, 0, 140, 120, 190);
  RestoreDC(dc, -1);
  const HRGN region = CreateRectRgn(120, 150, 160, 180);
  const HRGN hole = CreateRectRgn(130, 160, 150, 170);
  CombineRgn(region, region, hole, RGN_DIFF);
  FillRgn(dc, region, hatch);
  SelectClipRgn(dc, region);
  DeleteObject(hatch);
  const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(dc, blue);
  Rectangle(dc, 110, 140, 200, 190);
  SelectClipRgn(dc, nullptr);
  InvertRgn(dc, hole);
  // A mapping of its own.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportOrgEx(dc, 210, 140, nullptr);
  SetViewportExtEx(dc, 50, 25, nullptr);
  Ellipse(dc, 0, 0, 200, 200);
  RestoreDC(dc, -1);
  for (const HGDIOBJ object : {HGDIOBJ(wide), yellow, pattern, mono, font, region, hole, blue})
    DeleteObject(object);
}

struct Source {
  Source() : canvas(30, 30) {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) SetPixel(canvas.dc(), x, y, RGB(x * 8, y * 8, 128));
  }
  Canvas canvas;
};

HMETAFILE RecordScene(HDC source) {
  const HDC recording = CreateMetaFile(nullptr);
  EXPECT_NE(recording, nullptr);
  DrawScene(recording, source);
  return CloseMetaFile(recording);
}

TEST(MetafileRoundTrip, PlayingARecordGivesThePixelsOfDrawingDirectly) {
  Source source;
  Canvas direct(340, 200);
  DrawScene(direct.dc(), source.canvas.dc());
  direct.Save("metafile-direct");
  const size_t objects = CountGlobalBlocks();
  const HMETAFILE metafile = RecordScene(source.canvas.dc());
  ASSERT_NE(metafile, nullptr);
  Canvas played(340, 200);
  EXPECT_TRUE(PlayMetaFile(played.dc(), metafile));
  played.Save("metafile-played");
  EXPECT_EQ(played.Picture(), direct.Picture());
  // The context keeps its own objects afterwards: the stock pen still draws black.
  MoveToEx(played.dc(), 0, 195, nullptr);
  LineTo(played.dc(), 5, 195);
  EXPECT_EQ(played.At(2, 195), 0u);
  EXPECT_TRUE(DeleteMetaFile(metafile));
  EXPECT_EQ(CountGlobalBlocks(), objects);
}

// Played through the enumeration, with the callback playing each record, the picture is the same.
TEST(MetafileRoundTrip, EnumeratingAndPlayingEachRecordGivesTheSamePicture) {
  Source source;
  const HMETAFILE metafile = RecordScene(source.canvas.dc());
  Canvas whole(340, 200);
  ASSERT_TRUE(PlayMetaFile(whole.dc(), metafile));
  Canvas each(340, 200);
  struct Seen {
    std::vector<uint16_t> functions;
  } seen;
  const auto play = [](HDC dc, HANDLETABLE* table, const METARECORD* record, int count,
                       void* data) {
    static_cast<Seen*>(data)->functions.push_back(record->rdFunction);
    PlayMetaFileRecord(dc, table, record, count);
    return true;
  };
  ASSERT_TRUE(EnumMetaFile(each.dc(), metafile, play, &seen));
  EXPECT_EQ(each.Picture(), whole.Picture());
  ASSERT_GE(seen.functions.size(), 3u);
  EXPECT_EQ(seen.functions[0], META_SAVEDC);
  EXPECT_EQ(seen.functions[1], META_CREATEPENINDIRECT);
  EXPECT_NE(seen.functions.back(), 0) << "the end record is not handed out";
  // A callback that answers false ends the enumeration, which then fails.
  size_t calls = 0;
  const auto stop = [](HDC, HANDLETABLE*, const METARECORD*, int, void* data) {
    return ++*static_cast<size_t*>(data) < 3;
  };
  EXPECT_FALSE(EnumMetaFile(each.dc(), metafile, stop, &calls));
  EXPECT_EQ(calls, 3u);
  DeleteMetaFile(metafile);
}

// Played again into a second metafile, the picture records itself once more, whole.
TEST(MetafileRoundTrip, PlayingIntoAMetafileRecordsThePictureAgain) {
  Source source;
  const HMETAFILE first = RecordScene(source.canvas.dc());
  const HDC again = CreateMetaFile(nullptr);
  ASSERT_TRUE(PlayMetaFile(again, first));
  const HMETAFILE second = CloseMetaFile(again);
  ASSERT_NE(second, nullptr);
  Canvas a(340, 200);
  Canvas b(340, 200);
  PlayMetaFile(a.dc(), first);
  PlayMetaFile(b.dc(), second);
  EXPECT_EQ(b.Picture(), a.Picture());
  DeleteMetaFile(first);
  DeleteMetaFile(second);
}

// Under a mapping that halves the picture, the played picture is the one drawn at half size.
TEST(MetafileRoundTrip, TheContextsMappingScalesThePicture) {
  const HDC recording = CreateMetaFile(nullptr);
  SelectObject(recording, GetStockObject(BLACK_BRUSH));
  Rectangle(recording, 20, 20, 60, 40);
  const HMETAFILE metafile = CloseMetaFile(recording);
  Canvas played(50, 30);
  SetMapMode(played.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(played.dc(), 2, 2, nullptr);
  SetViewportExtEx(played.dc(), 1, 1, nullptr);
  PlayMetaFile(played.dc(), metafile);
  Canvas direct(50, 30);
  SelectObject(direct.dc(), GetStockObject(BLACK_BRUSH));
  Rectangle(direct.dc(), 10, 10, 30, 20);
  EXPECT_EQ(played.Picture(), direct.Picture());
  DeleteMetaFile(metafile);
}

}  // namespace
}  // namespace crv
