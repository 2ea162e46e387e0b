#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "crvrendr/window.h"
#include "import/convert/convert_record.h"
#include "import/kqv/legacy_reader.h"
#include "import/metafile/metafile_import.h"
#include "import/metafile/metafile_to_objects.h"
#include "model/objects/path_shape.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

HMETAFILE Record(const std::function<void(HDC)>& draw) {
  HDC dc = CreateMetaFile(nullptr);
  draw(dc);
  return CloseMetaFile(dc);
}

// The records of a metafile played on the desktop's context at one device unit to the unit. (In
// the opaque background mode a context starts in, each text comes after a record of its cells.)
struct Played {
  explicit Played(const std::function<void(HDC)>& draw) {
    HMETAFILE metafile = Record(draw);
    HDC dc = GetDC(GetDesktopWindow());
    (void)SetMapMode(dc, MM_ANISOTROPIC);
    (void)SetWindowExtEx(dc, 1000, 1000, nullptr);
    (void)SetViewportExtEx(dc, 1000, 1000, nullptr);
    HDC text = CreateIC("display", nullptr, nullptr, nullptr);
    reader.OpenInputBuffer();
    ok = PlayMetafileToRecords(metafile, dc, text, records, nullptr, reader);
    DeleteDC(text);
    ReleaseDC(GetDesktopWindow(), dc);
    DeleteMetaFile(metafile);
  }
  CLegacyReader reader;
  LegacyRecordChain records;
  bool ok = false;
};

TEST(MetafileImport, RectanglesLoseTheirFarEdgesAndFollowTheMapping) {
  const Played played([](HDC dc) {
    SetWindowOrgEx(dc, 100, 100, nullptr);
    Rectangle(dc, 100, 100, 200, 150);
  });
  ASSERT_TRUE(played.ok);
  ASSERT_EQ(played.records.size(), 1u);
  const LegacyRecord& rect = *played.records[0];
  EXPECT_EQ(rect.type(), LR_RECT);
  EXPECT_EQ(rect.origin(), (Point16{0, 0}));
  EXPECT_EQ(rect.Rect(39), (Rect16{0, 0, 99, 49}));
}

TEST(MetafileImport, PolylinesOfTwoPointsAreLinesAndOfOneNothing) {
  const Played played([](HDC dc) {
    const POINT two[] = {{10, 10}, {50, 20}};
    const POINT one[] = {{5, 5}};
    Polyline(dc, two, 2);
    Polyline(dc, one, 1);
    const POINT shapes[] = {{0, 0},   {10, 0},  {10, 10}, {20, 20}, {30, 20},
                            {30, 30}, {40, 40}, {50, 40}, {50, 50}};
    const int16_t counts[] = {3, 3, 3};
    PolyPolygon(dc, shapes, counts, 3);
  });
  ASSERT_TRUE(played.ok);
  ASSERT_EQ(played.records.size(), 2u);
  EXPECT_EQ(played.records[0]->type(), LR_LINE);
  EXPECT_EQ(played.records[0]->Point(34), (Point16{40, 10}));
  EXPECT_EQ(played.records[1]->type(), LR_COMPOUND);
  EXPECT_EQ(played.records[1]->children.size(), 3u);
}

TEST(MetafileImport, PensAndBrushesGoOntoTheRecordsDrawnWithThem) {
  const Played played([](HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 10, 0x0000FF);
    HBRUSH hatch = CreateHatchBrush(3, 0x00FF00);
    SelectObject(dc, pen);
    SelectObject(dc, hatch);
    Rectangle(dc, 0, 0, 100, 100);
    DeleteObject(pen);
    DeleteObject(hatch);
  });
  ASSERT_TRUE(played.ok);
  ASSERT_EQ(played.records.size(), 1u);
  const LegacyRecord& rect = *played.records[0];
  EXPECT_EQ(rect.Int16(LO_PEN_WIDTH), 1);  // 10 x 480 / 2540
  EXPECT_EQ(rect.UInt32(LO_OUTLINE_COLOR), 0x0000FFu);
  EXPECT_EQ(rect.Byte(LO_FILL), 0xC3);
  EXPECT_EQ(rect.UInt32(LO_FILL_COLOR) & 0xFFFFFF, 0x00FF00u);
}

TEST(MetafileImport, TextUsesTheCurrentPositionWhenAskedTo) {
  const Played played([](HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 300, 400, nullptr);
    TextOut(dc, 10, 10, "Hi", 2);
  });
  ASSERT_TRUE(played.ok);
  ASSERT_EQ(played.records.size(), 1u);
  EXPECT_EQ(played.records[0]->type(), LR_TEXT);
  EXPECT_EQ(played.records[0]->origin(), (Point16{300, 400}));
  EXPECT_EQ(played.records[0]->text, "Hi");
}

// Each character of a text with advances goes where its advances take it, in the font's width.
TEST(MetafileImport, ExtTextOutAdvancesPlaceEachCharacterAndTheFontKeepsItsWidth) {
  const Played played([](HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    LOGFONT font{};
    font.lfHeight = -20;
    font.lfWidth = 12;
    std::strcpy(font.lfFaceName, "Arial");
    HFONT made = CreateFontIndirect(&font);
    HGDIOBJ old = SelectObject(dc, made);
    const int32_t advances[] = {30, 40, 50};
    ExtTextOut(dc, 100, 50, 0, nullptr, "abc", 3, advances);
    SetTextAlign(dc, TA_RIGHT);
    ExtTextOut(dc, 400, 50, 0, nullptr, "de", 2, advances);
    TextOut(dc, 10, 10, "f", 1);
    SelectObject(dc, old);
    DeleteObject(made);
  });
  ASSERT_TRUE(played.ok);
  const struct {
    const char* text;
    int16_t x;
  } expected[] = {{"a", 100}, {"b", 130}, {"c", 170}, {"d", 330}, {"e", 360}, {"f", 10}};
  ASSERT_EQ(played.records.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const LegacyRecord& record = *played.records[i];
    EXPECT_EQ(record.text, expected[i].text);
    EXPECT_EQ(record.origin().x, expected[i].x) << expected[i].text;
    // Left-aligned pieces, however the text was aligned.
    EXPECT_EQ(record.Byte(51) & 3, i == 5 ? 2 : 0) << expected[i].text;
    EXPECT_EQ(record.Int16(39), 20) << expected[i].text;
    EXPECT_EQ(record.Int16(41), 12) << expected[i].text;
  }
}

// Advances that are the font's own, as programs write them for every text, keep the run whole.
TEST(MetafileImport, ExtTextOutAtTheFontsOwnAdvancesStaysOneText) {
  LOGFONT font{};
  font.lfHeight = -20;
  std::strcpy(font.lfFaceName, "Arial");
  std::array<int32_t, 3> natural{};
  {
    HDC screen = GetDC(GetDesktopWindow());
    HFONT made = CreateFontIndirect(&font);
    HGDIOBJ old = SelectObject(screen, made);
    ASSERT_TRUE(GetCharWidth(screen, 'a', 'c', natural.data()));
    SelectObject(screen, old);
    DeleteObject(made);
    ReleaseDC(GetDesktopWindow(), screen);
  }
  const Played played([&](HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    HFONT made = CreateFontIndirect(&font);
    HGDIOBJ old = SelectObject(dc, made);
    ExtTextOut(dc, 100, 50, 0, nullptr, "abc", 3, natural.data());
    SelectObject(dc, old);
    DeleteObject(made);
  });
  ASSERT_TRUE(played.ok);
  ASSERT_EQ(played.records.size(), 1u);
  EXPECT_EQ(played.records[0]->text, "abc");
  EXPECT_EQ(played.records[0]->origin().x, 100);
}

// A metafile that makes its font anew for every text still names a later face by the byte of
// its text records.
TEST(MetafileImport, TextsFindTheirFaceAfterManyFontsOfAnother) {
  const auto draw = [](HDC dc, const char* face) {
    LOGFONT font{};
    font.lfHeight = 20;
    std::strcpy(font.lfFaceName, face);
    HFONT made = CreateFontIndirect(&font);
    HGDIOBJ old = SelectObject(dc, made);
    TextOut(dc, 10, 10, "Text", 4);
    SelectObject(dc, old);
    DeleteObject(made);
  };
  const Played played([&](HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 200; ++i) draw(dc, "Sans");
    draw(dc, "Serif");
  });
  ASSERT_TRUE(played.ok);
  ASSERT_EQ(played.records.size(), 201u);
  const auto number = static_cast<int8_t>(played.records.back()->Byte(36));
  ASSERT_GE(number, 0);
  ASSERT_LT(size_t(number), played.reader.fonts().size());
  EXPECT_EQ(played.reader.fonts()[size_t(number)].FaceName(), "Serif");
}

TEST(MetafileImport, APictureBecomesAGroupAtTenWorldUnitsToTheDeviceUnit) {
  HMETAFILE metafile = Record([](HDC dc) { Rectangle(dc, 0, 0, 101, 51); });
  const RefPtr<CGroupObject> group = MetafileToObjects(metafile, 1000, -1000);
  DeleteMetaFile(metafile);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->children().size(), 1u);
  const auto* shape = dynamic_cast<const CPathShape*>(group->children()[0].get());
  ASSERT_NE(shape, nullptr);
  const auto* rect = dynamic_cast<const CRectPrimitive*>(shape->primitive());
  ASSERT_NE(rect, nullptr);
  const double scale = group->GetTransform().matrix.a * shape->GetTransform().matrix.a;
  EXPECT_NEAR(rect->rect().right * scale, 1000, 2);
  EXPECT_NEAR(rect->rect().bottom * scale, 500, 2);
}

// The mean channel difference between the metafile played by the platform and its converted
// objects drawn by the engine, on a square of `size` pixels; `name` keeps the drawn picture.
double ConvertedAgainstPlayed(HMETAFILE metafile, int size, const char* name) {
  HDC screen = GetDC(GetDesktopWindow());
  HDC played = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
  HGDIOBJ old = SelectObject(played, bitmap);
  PatBlt(played, 0, 0, size, size, WHITENESS);
  // As a picture is played into a rectangle of its own size.
  const int saved = SaveDC(played);
  (void)SetMapMode(played, MM_ANISOTROPIC);
  (void)SetWindowExtEx(played, size, size, nullptr);
  (void)SetViewportExtEx(played, size, size, nullptr);
  EXPECT_TRUE(PlayMetaFile(played, metafile));
  (void)RestoreDC(played, saved);
  const RefPtr<CGroupObject> group = MetafileToObjects(metafile, int16_t(size), int16_t(size));
  EXPECT_NE(group, nullptr);
  ScopedRealDefaults defaults;
  PixelContext drawn(size, size);
  CObjectTransform scale;
  scale.matrix = {0.1, 0, 0, 0.1, 0, 0};
  EXPECT_TRUE(drawn.context.PushTransform(scale));
  if (group) (void)group->Draw(drawn.context, 0, 0);
  (void)drawn.context.PopTransform();
  int64_t difference = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const COLORREF a = GetPixel(played, x, y);
      const uint32_t b = drawn.device->picture.At(x, y);
      difference += std::abs(int(a & 0xFF) - int(b >> 16 & 0xFF)) +
                    std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)) +
                    std::abs(int(a >> 16 & 0xFF) - int(b & 0xFF));
    }
  }
  drawn.device->Save(name);
  SelectObject(played, old);
  DeleteObject(bitmap);
  DeleteDC(played);
  ReleaseDC(GetDesktopWindow(), screen);
  return double(difference) / (3.0 * size * size);
}

// Two rasterisers differ along the edges only: some 1,300 of the 40,000 pixels.
TEST(MetafileImport, ConvertedShapesLookAsThePlayedPicture) {
  HMETAFILE metafile = Record([](HDC dc) {
    HBRUSH red = CreateSolidBrush(0x0000DC);
    HBRUSH blue = CreateSolidBrush(0xDC3C1E);
    SelectObject(dc, red);
    Ellipse(dc, 10, 10, 90, 70);
    Pie(dc, 110, 10, 190, 90, 190, 50, 150, 10);
    SelectObject(dc, blue);
    Rectangle(dc, 10, 110, 90, 190);
    Chord(dc, 110, 110, 190, 190, 110, 150, 190, 150);
    RoundRect(dc, 40, 80, 160, 105, 20, 20);
    Arc(dc, 60, 20, 140, 100, 140, 60, 60, 60);
    const POINT triangle[] = {{95, 120}, {105, 120}, {100, 180}};
    Polygon(dc, triangle, 3);
    MoveToEx(dc, 0, 199, nullptr);
    LineTo(dc, 199, 0);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
  });
  EXPECT_LT(ConvertedAgainstPlayed(metafile, 200, "metafile-converted"), 8.0);
  DeleteMetaFile(metafile);
}

// A picture whose own mapping turns y upwards, with a block fill and a pie among its shapes.
TEST(MetafileImport, PicturesWithNegativeExtentsConvertAsTheyPlay) {
  HMETAFILE metafile = Record([](HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 200, nullptr);
    SetWindowExtEx(dc, 200, -200, nullptr);
    HBRUSH green = CreateSolidBrush(0x00B400);
    SelectObject(dc, green);
    Rectangle(dc, 10, 190, 90, 110);
    Ellipse(dc, 110, 190, 190, 130);
    PatBlt(dc, 20, 90, 60, -60, PATCOPY);
    Pie(dc, 110, 90, 190, 10, 190, 50, 150, 90);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(green);
  });
  EXPECT_LT(ConvertedAgainstPlayed(metafile, 200, "metafile-flipped"), 8.0);
  DeleteMetaFile(metafile);
}

TEST(MetafileImport, DibsBecomeStripBitmapsTopRowFirst) {
  // Two rows of two 24-bit pixels, bottom row first as DIBs store them.
  struct {
    BITMAPINFOHEADER header;
    uint8_t bits[16];
  } dib{{40, 2, 2, 1, 24, 0, 0, 0, 0, 0, 0},
        {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}};
  const Played played([&](HDC dc) {
    StretchDIBits(dc, 10, 10, 20, 20, 0, 0, 2, 2, dib.bits,
                  reinterpret_cast<const BITMAPINFO*>(&dib.header), 0, 0x00CC0020);
  });
  ASSERT_TRUE(played.ok);
  ASSERT_EQ(played.records.size(), 1u);
  const LegacyRecord& record = *played.records[0];
  ASSERT_EQ(record.type(), LR_STRIP_BITMAP);
  ASSERT_NE(record.bitmap, nullptr);
  EXPECT_EQ(record.bounds(), (Rect16{10, 10, 30, 30}));
  // The top row is blue, black; red, green below; each pixel red, green, blue.
  const auto& bits = record.bitmap->bits;
  const size_t row = record.bitmap->rowBytes;
  EXPECT_EQ((std::vector<uint8_t>(bits.begin(), bits.begin() + 6)),
            (std::vector<uint8_t>{0, 0, 255, 0, 0, 0}));
  EXPECT_EQ((std::vector<uint8_t>(bits.begin() + row, bits.begin() + row + 6)),
            (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
}

// A metafile of the given records, each its function and then its parameter words.
HMETAFILE MetafileOf(const std::vector<std::vector<uint16_t>>& records, uint16_t objects = 0) {
  std::vector<uint16_t> words = {1, 9, 0x0300, 0, 0, objects, 0, 0, 0};
  for (const auto& record : records) {
    const auto size = uint32_t(record.size() + 2);
    words.insert(words.end(), {uint16_t(size), uint16_t(size >> 16)});
    words.insert(words.end(), record.begin(), record.end());
  }
  words.insert(words.end(), {3, 0, 0});
  words[3] = uint16_t(words.size());
  words[4] = uint16_t(words.size() >> 16);
  return SetMetaFileBitsEx(uint32_t(2 * words.size()), words.data());
}

// The records of a metafile of `records` played at one device unit to the unit.
LegacyRecordChain PlayedRecords(const std::vector<std::vector<uint16_t>>& records,
                                uint16_t objects) {
  HMETAFILE metafile = MetafileOf(records, objects);
  EXPECT_NE(metafile, nullptr);
  CLegacyReader reader;
  LegacyRecordChain played;
  HDC dc = GetDC(GetDesktopWindow());
  HDC text = CreateIC("display", nullptr, nullptr, nullptr);
  EXPECT_TRUE(PlayMetafileToRecords(metafile, dc, text, played, nullptr, reader));
  DeleteDC(text);
  ReleaseDC(GetDesktopWindow(), dc);
  DeleteMetaFile(metafile);
  return played;
}

// A BitBlt carries a device bitmap whose rows may be wider than the bitmap needs, never
// narrower; the strip bitmap has the blit's size.
TEST(MetafileImport, DeviceBitmapsAreReadAtTheirStoredRowWidthAndBlitSize) {
  constexpr uint32_t kSourceCopy = 0x00CC0020;
  // A 64 x 2 monochrome bitmap, black but for the first byte of each row, copied 8 x 2.
  const auto blit = [&](uint16_t widthBytes, size_t storedBytes, uint16_t planesAndDepth) {
    std::vector<uint16_t> record = {META_BITBLT,
                                    uint16_t(kSourceCopy),
                                    uint16_t(kSourceCopy >> 16),
                                    0,
                                    0,
                                    2,
                                    8,
                                    5,
                                    5,
                                    0,
                                    64,
                                    2,
                                    widthBytes,
                                    planesAndDepth,
                                    0,
                                    0};
    for (size_t i = 0; i < storedBytes / 2; ++i)
      record.push_back(widthBytes && i % (widthBytes / 2) ? 0 : 0x00FF);
    return record;
  };
  constexpr uint16_t kOneBit = 0x0101, kNoBits = 0x0001;  // one plane, of 1 bit or of none
  const struct {
    uint16_t widthBytes;
    size_t storedBytes;
    uint16_t planesAndDepth;
    bool made;
  } cases[] = {{8, 16, kOneBit, true},  {12, 24, kOneBit, true}, {2, 4, kOneBit, false},
               {8, 14, kOneBit, false}, {0, 16, kNoBits, false}, {8, 16, kNoBits, false}};
  for (const auto& [widthBytes, storedBytes, planesAndDepth, made] : cases) {
    const LegacyRecordChain records =
        PlayedRecords({blit(widthBytes, storedBytes, planesAndDepth)}, 0);
    ASSERT_EQ(records.size(), made ? 1u : 0u) << widthBytes << " " << storedBytes;
    if (!made) continue;
    const LegacyBitmap& bitmap = *records[0]->bitmap;
    EXPECT_EQ(bitmap.width, 8);
    EXPECT_EQ(bitmap.height, 2);
    EXPECT_EQ(records[0]->bounds(), (Rect16{5, 5, 13, 7}));
    // The first byte of each row: white where the stored byte was 0xFF.
    EXPECT_EQ(bitmap.bits[0], 0xFF) << widthBytes;
    EXPECT_EQ(bitmap.bits[bitmap.rowBytes], 0xFF) << widthBytes;
  }
}

// A record of `function` whose parameters are `bytes`, padded to a word.
std::vector<uint16_t> RecordOfBytes(uint16_t function, const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> record = {function};
  for (size_t i = 0; i < bytes.size(); i += 2)
    record.push_back(uint16_t(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)));
  return record;
}

// CREATEPATTERNBRUSH: the bitmap's type, width, height, bytes a row (a word each), planes and
// bits a pixel (a byte each), a 4-byte pointer and 18 reserved bytes, then `bits`.
std::vector<uint16_t> OldPatternBrush(int16_t width, int16_t height, uint16_t widthBytes,
                                      uint8_t bitsPixel, const std::vector<uint8_t>& bits) {
  std::vector<uint8_t> bytes = {0,
                                0,
                                uint8_t(width),
                                uint8_t(uint16_t(width) >> 8),
                                uint8_t(height),
                                uint8_t(uint16_t(height) >> 8),
                                uint8_t(widthBytes),
                                uint8_t(widthBytes >> 8),
                                1,
                                bitsPixel};
  bytes.insert(bytes.end(), 4 + 18, 0);
  bytes.insert(bytes.end(), bits.begin(), bits.end());
  return RecordOfBytes(META_CREATEPATTERNBRUSH, bytes);
}

// DIBCREATEPATTERNBRUSH of style BS_PATTERN: the style and colour use (a word each), then a
// packed DIB of 2 x 2 pixels of one bit, white for 0 and black for 1, rows bottom first, a
// dword each: the bottom row 10, the top row 01.
std::vector<uint16_t> MonochromeDibPatternBrush() {
  std::vector<uint8_t> bytes = {BS_PATTERN, 0, DIB_RGB_COLORS, 0};
  const uint8_t header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1};
  bytes.insert(bytes.end(), std::begin(header), std::end(header));
  bytes.insert(bytes.end(), {255, 255, 255, 0, 0, 0, 0, 0});
  bytes.insert(bytes.end(), {0x80, 0, 0, 0, 0x40, 0, 0, 0});
  return RecordOfBytes(META_DIBCREATEPATTERNBRUSH, bytes);
}

// A rectangle filled with the pattern brush of `brush`, drawn after the text colour became red
// and the background colour blue.
LegacyRecordChain RectangleWithPattern(const std::vector<uint16_t>& brush) {
  return PlayedRecords({brush,
                        {META_SELECTOBJECT, 0},
                        {META_SETTEXTCOLOR, 0x00FF, 0},
                        {META_SETBKCOLOR, 0, 0x00FF},
                        {META_RECTANGLE, 20, 20, 0, 0}},
                       1);
}

// The pattern paints its top left 8 x 8 pixels, a smaller bitmap repeated, as the brush plays:
// a monochrome bitmap's 0 bits in the text colour and its 1 bits in the background colour in
// force where it paints, a colour bitmap's pixels as they stand. A monochrome DIB of style
// BS_PATTERN plays as such a bitmap.
TEST(MetafileImport, OldPatternBrushesFillWithTheirTile) {
  const ColorRecord red = ColorFromColorRef(0x0000FF), blue = ColorFromColorRef(0xFF0000);
  const ColorRecord orange = ColorFromColorRef(RGB(255, 128, 0));
  const ColorRecord teal = ColorFromColorRef(RGB(0, 64, 255));
  const struct {
    const char* name;
    std::vector<uint16_t> brush;
    ColorRecord even, odd;  // the colours where x + y is even and odd
  } cases[] = {
      // Rows of two bytes: 01 then 10, a checker of one pixel.
      {"monochrome", OldPatternBrush(2, 2, 2, 1, {0x40, 0, 0x80, 0}), red, blue},
      // Black pixels give 0 bits, white ones 1 bits: the top left pixel is white.
      {"monochrome DIB", MonochromeDibPatternBrush(), blue, red},
      // 24-bit pixels stored red, green, blue; the second row swaps the first.
      {"24-bit", OldPatternBrush(2, 2, 6, 24, {255, 128, 0, 0, 64, 255, 0, 64, 255, 255, 128, 0}),
       orange, teal},
  };
  for (const auto& [name, brush, even, odd] : cases) {
    const LegacyRecordChain records = RectangleWithPattern(brush);
    ASSERT_EQ(records.size(), 1u) << name;
    const auto& tile = records[0]->fillPattern;
    ASSERT_NE(tile, nullptr) << name;
    ASSERT_EQ(tile->width(), 8) << name;
    ASSERT_EQ(tile->height(), 8) << name;
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(tile->GetPixel({x, y}), (x + y) % 2 ? odd : even) << name << " " << x << "," << y;
  }
}

// A damaged bitmap reads no byte past its record and leaves the solid black stand-in.
TEST(MetafileImport, DamagedOldPatternBrushesFillSolid) {
  const std::vector<uint8_t> eightRows(16, 0x55);
  const struct {
    const char* name;
    std::vector<uint16_t> brush;
  } cases[] = {
      {"short bits", OldPatternBrush(8, 8, 2, 1, std::vector<uint8_t>(14, 0x55))},
      {"no width", OldPatternBrush(0, 8, 2, 1, eightRows)},
      {"no height", OldPatternBrush(8, 0, 2, 1, eightRows)},
      {"negative width", OldPatternBrush(-8, 8, 2, 1, eightRows)},
      {"huge width", OldPatternBrush(0x7FFF, 8, 2, 1, eightRows)},
      {"huge height", OldPatternBrush(8, 0x7FFF, 2, 1, eightRows)},
      {"huge both", OldPatternBrush(0x7FFF, 0x7FFF, 0xFFFF, 24, eightRows)},
      {"rows too narrow", OldPatternBrush(8, 8, 0, 1, eightRows)},
      {"no depth", OldPatternBrush(8, 8, 2, 0, eightRows)},
      {"cut in the header", {META_CREATEPATTERNBRUSH, 0, 8, 8}},
      {"no parameters", {META_CREATEPATTERNBRUSH}},
  };
  for (const auto& [name, brush] : cases) {
    const LegacyRecordChain records = RectangleWithPattern(brush);
    ASSERT_EQ(records.size(), 1u) << name;
    EXPECT_EQ(records[0]->fillPattern, nullptr) << name;
    EXPECT_EQ(records[0]->Byte(LO_FILL), 0x40) << name;  // solid
  }
}

// A metafile of every kind of record, its bytes damaged in turn, converts or fails promptly.
TEST(MetafileImport, DamagedMetafilesEndPromptly) {
  HMETAFILE metafile = Record([](HDC dc) {
    LOGFONT font{};
    font.lfHeight = 20;
    std::strcpy(font.lfFaceName, "Sans");
    HFONT made = CreateFontIndirect(&font);
    SelectObject(dc, made);
    HPEN pen = CreatePen(PS_SOLID, 3, 0x00FF00);
    SelectObject(dc, pen);
    TextOut(dc, 10, 10, "Text", 4);
    const POINT shapes[] = {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}, {30, 30}};
    const int16_t counts[] = {3, 3};
    PolyPolygon(dc, shapes, counts, 2);
    RoundRect(dc, 0, 0, 50, 50, 10, 10);
    Arc(dc, 0, 0, 40, 40, 40, 20, 0, 20);
    SetPixel(dc, 5, 5, 0xFF);
    PatBlt(dc, 0, 0, 10, 10, 0x00F00021);
    const uint8_t bits[8] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[2];
    } info{{40, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 2, 2, bits, reinterpret_cast<const BITMAPINFO*>(&info), 0,
                  0x00CC0020);
    DeleteObject(made);
    DeleteObject(pen);
  });
  std::vector<uint8_t> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  ASSERT_EQ(GetMetaFileBitsEx(metafile, uint32_t(bytes.size()), bytes.data()), bytes.size());
  DeleteMetaFile(metafile);
  uint32_t seed = 99;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> damaged = bytes;
    for (int flips = 0; flips < 3; ++flips) {
      seed = seed * 1103515245 + 12345;
      damaged[18 + (seed >> 8) % (damaged.size() - 18)] ^= uint8_t(seed >> 20 | 1);
    }
    HMETAFILE copy = SetMetaFileBitsEx(uint32_t(damaged.size()), damaged.data());
    if (!copy) continue;
    (void)MetafileToObjects(copy, 1000, 1000);
    DeleteMetaFile(copy);
  }
  HMETAFILE whole = SetMetaFileBitsEx(uint32_t(bytes.size()), bytes.data());
  const auto group = MetafileToObjects(whole, 1000, 1000);
  DeleteMetaFile(whole);
  ASSERT_NE(group, nullptr);
  // The text, the shapes and the bitmap.
  EXPECT_GE(group->children().size(), 6u);
}

}  // namespace
}  // namespace crv
