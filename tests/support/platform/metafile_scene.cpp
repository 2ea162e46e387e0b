/*
 * Draws one fixed scene through GDI calls, and builds small metafiles from words. `DrawScene`
 * takes whatever context it is given, so the same calls can paint a canvas or go into the metafile
 * that `RecordScene` opens and closes. `MetafileSource` supplies the pixels for the blits.
 * `MetafileOf` stands apart from these and draws nothing.
 */
#include "support/platform/metafile_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/system.h"

namespace crv {

namespace {

// A packed 2 by 2 DIB of 24 bits: red, green on the top row, blue, black below.
std::vector<uint32_t> SmallDib() {
  // Sixteen words are 64 bytes, enough for the 40 of the header and 16 of pixels, and they align
  // the header.
  std::vector<uint32_t> storage(16);
  auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
  info->bmiHeader = {40, 2, 2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
  // Each pixel is blue, green, red, and a row of two pixels takes 6 bytes, padded to 8 because DIB
  // rows end on a multiple of four.
  const uint8_t rows[16] = {255, 0, 0,   0, 0,   0, 0, 0,   // bottom row: blue, black
                            0,   0, 255, 0, 255, 0, 0, 0};  // top row: red, green
  std::memcpy(reinterpret_cast<uint8_t*>(storage.data()) + 40, rows, sizeof rows);
  return storage;
}

}  // namespace

// Every kind of call a picture is made of, with objects made, selected twice, deleted and made
// again in freed slots.
void DrawScene(HDC dc, HDC source) {
  // Paired with the last `RestoreDC`, which undoes the modes, selections, clip and mapping set in
  // between.
  SaveDC(dc);
  const HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 160));
  const HPEN dashed = CreatePen(PS_DASH, 0, RGB(160, 0, 0));
  const HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  const HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
  // Rows of a monochrome bitmap are padded to 16 bits, so each of the eight rows is one byte of
  // pattern and one of zero.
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
  // A stock pen takes the place of `dashed`, which must not be selected when it is deleted.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(dashed);
  SelectObject(dc, pattern);
  SetTextColor(dc, RGB(128, 0, 128));
  // The edges cross, so the middle is wound twice: WINDING fills it, where ALTERNATE would leave a
  // hole.
  const POINT star[] = {{200, 10}, {230, 100}, {260, 10}, {190, 70}, {270, 70}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  // The second triangle lies within the first, so ALTERNATE leaves it unfilled.
  const POINT figures[] = {{280, 10}, {330, 10}, {330, 60}, {290, 20}, {320, 20}, {320, 50}};
  const int16_t counts[] = {3, 3};
  SetPolyFillMode(dc, ALTERNATE);
  PolyPolygon(dc, figures, counts, 2);
  SelectObject(dc, wide);
  MoveToEx(dc, 280, 80, nullptr);
  LineTo(dc, 330, 110);
  const POINT zigzag[] = {{10, 120}, {20, 140}, {30, 120}, {40, 140}};
  Polyline(dc, zigzag, 4);
  // XOR mixes with what is already there, so this rectangle's pixels depend on the figures drawn
  // before it.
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
  // A 24-bit DIB has no colour table, so its pixels start right after the 40-byte header.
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
  // With the default alignment the last letter starts at 280 + 3 * 14 = 322, beyond the box's
  // right side at 320, so clipping drops it.
  ExtTextOut(dc, 280, 115, ETO_OPAQUE | ETO_CLIPPED, &box, "file", 4, advances);
  // Clips: a rectangle, then a region, then none.
  SaveDC(dc);
  IntersectClipRect(dc, 0, 150, 100, 170);
  SelectObject(dc, yellow);
  Ellipse(dc, 0, 140, 120, 190);
  // Takes off the clip rectangle and brings back the brush that was selected before `yellow`.
  RestoreDC(dc, -1);
  const HRGN region = CreateRectRgn(120, 150, 160, 180);
  const HRGN hole = CreateRectRgn(130, 160, 150, 170);
  // What remains is a frame 10 pixels thick on every side.
  CombineRgn(region, region, hole, RGN_DIFF);
  FillRgn(dc, region, hatch);
  SelectClipRgn(dc, region);
  // `hatch` left the context when `pattern` was selected, so it can be deleted here. `blue`, made
  // next, may get its slot in a metafile's object table.
  DeleteObject(hatch);
  const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(dc, blue);
  Rectangle(dc, 110, 140, 200, 190);
  SelectClipRgn(dc, nullptr);
  // This has to follow the removal of the clip: the hole is just what `region` leaves out, so
  // nothing would be inverted under it.
  InvertRgn(dc, hole);
  // A palette's colour, and a DIB pattern of two colours.
  std::vector<uint32_t> storage(1 + 3);
  // One word holds the version and the count, and three more hold the entries.
  auto* entries = reinterpret_cast<LOGPALETTE*>(storage.data());
  *entries = {0x300, 3, {{0, 0, 0, 0}}};
  entries->palPalEntry[1] = {10, 20, 30, 0};
  entries->palPalEntry[2] = {200, 100, 50, 0};
  const HPALETTE palette = CreatePalette(entries);
  SelectPalette(dc, palette, false);
  RealizePalette(dc);
  // The brush names an entry, not a colour: with `palette` selected, index 2 gives (200, 100, 50).
  const HBRUSH indexed = CreateSolidBrush(PALETTEINDEX(2));
  SelectObject(dc, indexed);
  Rectangle(dc, 315, 135, 338, 160);
  // A row of 8 pixels is 24 bytes, already a multiple of four, so no padding is needed.
  const HGLOBAL packed = GlobalAlloc(40 + 8 * 24);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(packed));
  const BITMAPINFOHEADER header{40, 8, 8, 1, 24, BI_RGB, 8 * 24, 0, 0, 0, 0};
  std::memcpy(bytes, &header, sizeof header);
  // Every third diagonal is light: pixels 0 and 3 of the first row get 0xE0, pixels 1 and 2 get
  // 0x40.
  for (int i = 0; i < 64; ++i)
    std::memset(bytes + 40 + i * 3, (i / 8 + i % 8) % 3 ? 0x40 : 0xE0, 3);
  GlobalUnlock(packed);
  const HBRUSH dibPattern = CreateDIBPatternBrush(packed, DIB_RGB_COLORS);
  // The block goes before the brush is first used, so the brush must not depend on it.
  GlobalFree(packed);
  SelectObject(dc, dibPattern);
  Rectangle(dc, 315, 165, 338, 195);
  const uint16_t cap = 1;
  Escape(dc, SETLINECAP, sizeof cap, &cap, nullptr);
  // Puts the default palette back so that `palette` is not selected when it is deleted.
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), false);
  DeleteObject(palette);
  DeleteObject(indexed);
  DeleteObject(dibPattern);
  // A mapping of its own.
  SetMapMode(dc, MM_ANISOTROPIC);
  // The extents count only because the mode was set first. They halve x and quarter y, so the
  // ellipse of 200 by 200 covers 100 by 50 from (210, 140).
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportOrgEx(dc, 210, 140, nullptr);
  SetViewportExtEx(dc, 50, 25, nullptr);
  Ellipse(dc, 0, 0, 200, 200);
  RestoreDC(dc, -1);
  // These wait for the restore, which takes the last pen, font and brush out of the context.
  for (const HGDIOBJ object : {HGDIOBJ(wide), yellow, pattern, mono, font, region, hole, blue})
    DeleteObject(object);
}

MetafileSource::MetafileSource() : canvas(30, 30) {
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) SetPixel(canvas.dc(), x, y, RGB(x * 8, y * 8, 128));
}

// The caller owns the metafile that is returned; the recording context ends with `CloseMetaFile`.
HMETAFILE RecordScene(HDC source) {
  const HDC recording = CreateMetaFile(nullptr);
  EXPECT_NE(recording, nullptr);
  DrawScene(recording, source);
  return CloseMetaFile(recording);
}

std::vector<uint8_t> MetafileOf(const std::vector<std::vector<uint16_t>>& records,
                                uint16_t objectCount) {
  // Room for the nine header words, filled in last because they hold the total size and that of
  // the largest record.
  std::vector<uint8_t> bytes(18);
  const auto put = [&](uint16_t word) {
    bytes.push_back(static_cast<uint8_t>(word));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
  };
  // The end record is three words long, so the largest is never less.
  size_t largest = 3;
  for (const auto& record : records) {
    // The size counts its own two words: a function with one parameter gives 4, written as 4 then
    // 0, low word first.
    put(static_cast<uint16_t>(record.size() + 2));
    put(static_cast<uint16_t>((record.size() + 2) >> 16));
    for (const uint16_t word : record) put(word);
    largest = std::max(largest, record.size() + 2);
  }
  put(3);
  put(0);
  put(0);
  // Counts the header and the end record too: with one record of 4 words, 9 + 4 + 3 = 16.
  const size_t words = bytes.size() / 2;
  const uint16_t header[] = {1,
                             9,
                             0x0300,
                             static_cast<uint16_t>(words),
                             static_cast<uint16_t>(words >> 16),
                             objectCount,
                             static_cast<uint16_t>(largest),
                             static_cast<uint16_t>(largest >> 16),
                             0};
  for (size_t i = 0; i < 9; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(header[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(header[i] >> 8);
  }
  return bytes;
}

}  // namespace crv
