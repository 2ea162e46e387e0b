// Metafiles that another program wrote, each wrapped into a drawing as a metafile picture: played
// on the surface, converted into objects on the way to PostScript (rendered by Ghostscript) and
// into the import filter's metafile (rendered by libwmf and librsvg), the three look like one
// picture. The metafiles are downloaded by the CTest library.real_metafiles, which names their
// folder in CRV_REAL_METAFILES.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "crvrendr/crvrendr.h"
#include "crvrendr/system.h"
#include "host/eps_output.h"
#include "model/objects/metafile_picture.h"
#include "model/objects/picture_holder.h"
#include "model/section_loader.h"
#include "render/context/render_context.h"
#include "support/library/library_fixture.h"
#include "support/library/sheets_file.h"
#include "support/library/surface_drawing.h"
#include "support/picture_difference.h"
#include "support/png_file.h"

namespace crv {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The side of the square that both pictures are scaled to before they are compared.
constexpr int kSide = 100;
// The largest mean channel difference, of 255, that still shows the same picture.
constexpr double kMostDifference = 10;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
constexpr int kHimetricPerInch = 2540;

int Word(const Bytes& bytes, size_t at) { return int16_t(bytes[at] | bytes[at + 1] << 8); }

// The metafile's bytes behind its placeable header, and its size in hundredths of a millimetre.
struct StoredMetafile {
  Bytes bits;
  int16_t xExtent = 0;
  int16_t yExtent = 0;
};

std::optional<StoredMetafile> ReadPlaceable(const std::string& path) {
  const Bytes bytes = ReadWholeFile(path);
  if (bytes.size() <= kPlaceableHeaderSize) return std::nullopt;
  const uint32_t key = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
  const int inch = Word(bytes, 14);
  if (key != kPlaceableKey || inch <= 0) return std::nullopt;
  const auto himetric = [&](int from, int to) {
    return int16_t(std::abs(Word(bytes, to) - Word(bytes, from)) * kHimetricPerInch / inch);
  };
  return StoredMetafile{Bytes(bytes.begin() + kPlaceableHeaderSize, bytes.end()), himetric(6, 10),
                        himetric(8, 12)};
}

// A drawing of one picture holder showing the metafile at ten world units to its unit; without
// its size, the picture suggests none, as a metafile without a placeable header comes.
void WrapIntoDrawing(const StoredMetafile& stored, bool withSize, const std::string& path) {
  auto picture = MakeRef<CMetafilePicture>();
  picture->SetMetafile(SetMetaFileBitsEx(uint32_t(stored.bits.size()), stored.bits.data()),
                       MM_ANISOTROPIC, withSize ? stored.xExtent : int16_t(0),
                       withSize ? stored.yExtent : int16_t(0));
  picture->SetBounds({0, 0, stored.xExtent * 10, stored.yExtent * 10});
  CObjectList objects;
  objects.AddTail(MakeRef<CPictureHolder>(picture));
  ASSERT_TRUE(WriteOneLayerFile(path, objects));
}

// What is not white, scaled to `kSide` x `kSide` by averaging; nothing for a blank picture.
std::optional<std::vector<double>> TrimAndScale(const Picture& picture) {
  const auto blank = [](uint32_t pixel) {
    return (pixel >> 16 & 0xFF) > 245 && (pixel >> 8 & 0xFF) > 245 && (pixel & 0xFF) > 245;
  };
  int left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (!blank(picture.At(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < left) return std::nullopt;
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  std::vector<double> scaled(size_t(kSide) * kSide * 3, 0.0);
  std::vector<int> counts(size_t(kSide) * kSide, 0);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const size_t cell = size_t((y - top) * kSide / height) * kSide + (x - left) * kSide / width;
      const uint32_t pixel = picture.At(x, y);
      for (int channel = 0; channel < 3; ++channel)
        scaled[cell * 3 + channel] += pixel >> (16 - 8 * channel) & 0xFF;
      ++counts[cell];
    }
  for (size_t cell = 0; cell < counts.size(); ++cell)
    for (int channel = 0; channel < 3; ++channel)
      scaled[cell * 3 + channel] /= std::max(counts[cell], 1);
  return scaled;
}

double MeanDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / double(a.size());
}

std::optional<Picture> Rendered(const std::string& command, const std::string& png) {
  const CommandResult result = RunCommand(command);
  if (result.status != 0) return std::nullopt;
  return ReadPng(png);
}

// A metafile rendered by libwmf's gd player. (Its SVG player fills the shapes of our metafiles at
// half opacity, and not when their TRANSPARENT SetBkMode is taken out, though GDI's solid brushes
// ignore the background mode; the gd player fills no ellipse, and these metafiles draw none.)
std::optional<Picture> MetafilePicture(const std::string& metafile, const std::string& png) {
  return Rendered("wmf2gd -t png --maxpect --maxwidth=" + std::to_string(kWidth) + " --maxheight=" +
                      std::to_string(kHeight) + " -o " + png + " " + metafile + " 2>/dev/null",
                  png);
}

// The import filter's metafile of the drawing.
std::optional<Picture> RecordedPicture(const std::string& drawing, const std::string& stem) {
  ImportFileSpec spec{};
  if (drawing.size() >= sizeof spec.path) return std::nullopt;
  drawing.copy(spec.path, drawing.size());
  ImportPictureInfo info{};
  if (OUTPUTGR(nullptr, 0, &spec, (stem + ".wmf").c_str(), &info, 0, 0, 0) != FILTER_OK)
    return std::nullopt;
  return MetafilePicture(stem + ".wmf", stem + "-recorded.png");
}

std::optional<Picture> PrintedPicture(const std::string& drawing, const std::string& stem) {
  CDrawingDocument document;
  document.SetFileName(drawing);
  if (!LoadDrawingSections(document, {}) ||
      !kq8host::WriteDocumentEps(document, drawing, stem + ".eps").empty())
    return std::nullopt;
  return Rendered(
      "gs -q -dNOPAUSE -dBATCH -dNOSAFER -dUseFastColor -dEPSCrop -sDEVICE=png16m "
      "-r72 -sOutputFile=" +
          stem + "-eps.png " + stem + ".eps",
      stem + "-eps.png");
}

// Pixels of the surface, away from edges, that the printed picture shows in another colour.
void ExpectPrintedAsPlayed(const std::string& drawing, const std::string& stem) {
  const auto played = DrawOnSurface(drawing, kWidth, kHeight);
  ASSERT_TRUE(played);
  ASSERT_TRUE(WritePng(stem + "-played.png", *played, kWidth, kHeight));
  const std::optional<Picture> printed = PrintedPicture(drawing, stem);
  ASSERT_TRUE(printed);
  const PictureDifference difference = ComparePictures(*printed, *played, kWidth, kHeight, {});
  EXPECT_GT(difference.compared, 1000);
  EXPECT_LT(difference.differing, difference.compared / 200)
      << difference.differing << " of " << difference.compared;
}

// A red square with a blue disc in its upper left quarter, 100 units a side, its window set whole
// as programs set it.
HMETAFILE SquareAndDisc() {
  HDC dc = CreateMetaFile(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 100, 100, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 220));
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, red);
  Rectangle(dc, 0, 0, 101, 101);
  SelectObject(dc, blue);
  Ellipse(dc, 5, 5, 50, 50);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  DeleteObject(blue);
  return CloseMetaFile(dc);
}

// Three pictures of one metafile: one where the converter lays it out, one moved and stretched,
// one shrunk; the page shows all of them where they play.
TEST_F(LibraryTest, AConvertedPicturePrintsInItsBounds) {
  const LongRect places[] = {
      {0, 0, 20000, 20000}, {30000, 5000, 90000, 15000}, {10000, 25000, 15000, 45000}};
  CObjectList objects;
  for (const LongRect& place : places) {
    auto picture = MakeRef<CMetafilePicture>();
    picture->SetMetafile(SquareAndDisc(), MM_ANISOTROPIC, 2000, 2000);
    picture->SetBounds(place);
    objects.AddTail(MakeRef<CPictureHolder>(picture));
  }
  const std::string stem = PicturePath("converted-picture-bounds");
  ASSERT_TRUE(WriteOneLayerFile(stem + ".kq8", objects));
  ExpectPrintedAsPlayed(stem + ".kq8", stem);
}

// A picture whose holder is turned or mirrored shows on the surface as it prints: turned, its disc
// in the corner it moved to.
TEST_F(LibraryTest, ATurnedOrMirroredPictureShowsAsItPrints) {
  const struct {
    const char* name;
    int32_t angle;  // tenths of a degree
    double sx;
  } cases[] = {{"turned", 300, 1}, {"mirrored", 0, -1}, {"both", 450, -1}};
  for (const auto& [name, angle, sx] : cases) {
    auto picture = MakeRef<CMetafilePicture>();
    picture->SetMetafile(SquareAndDisc(), MM_ANISOTROPIC, 4000, 2000);
    picture->SetBounds({40000, 40000, 80000, 60000});
    auto holder = MakeRef<CPictureHolder>(picture);
    if (sx != 1) holder->ScaleAbout({60000, 50000}, sx, 1);
    if (angle) holder->Rotate({60000, 50000}, angle);
    CObjectList objects;
    objects.AddTail(holder);
    const std::string stem = PicturePath(std::string("converted-picture-") + name);
    ASSERT_TRUE(WriteOneLayerFile(stem + ".kq8", objects));
    ExpectPrintedAsPlayed(stem + ".kq8", stem);
  }
}

// A picture that suggests no size of its own, as a metafile without a placeable header comes.
TEST_F(LibraryTest, APictureWithoutASizeConvertsOverItsBounds) {
  auto picture = MakeRef<CMetafilePicture>();
  picture->SetMetafile(SquareAndDisc(), MM_ANISOTROPIC, 0, 0);
  picture->SetBounds({10000, 5000, 60000, 40000});
  CObjectList objects;
  objects.AddTail(MakeRef<CPictureHolder>(picture));
  const std::string stem = PicturePath("converted-picture-sizeless");
  ASSERT_TRUE(WriteOneLayerFile(stem + ".kq8", objects));
  ExpectPrintedAsPlayed(stem + ".kq8", stem);
}

// The picture on a white surface at one world unit to the pixel: played, or drawn as the objects
// it converts to.
Picture OnSurface(CMetafilePicture& picture, bool converted) {
  Picture drawn{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight, 0x00FFFFFF)};
  HDC surface = CreateSurfaceDC(drawn.pixels.data(), kWidth, kHeight, kWidth * 4);
  {
    CRenderContext context(surface);
    context.SetDeviceMatrix(kIdentityMatrix);
    if (converted) {
      const RefPtr<CGroupObject> group = ConvertMetafileToObjects(picture);
      EXPECT_TRUE(group && group->Draw(context, 0, 0));
    } else {
      EXPECT_TRUE(picture.DrawContent(context, 0));
    }
  }
  DeleteDC(surface);
  for (uint32_t& pixel : drawn.pixels) pixel &= 0x00FFFFFF;
  return drawn;
}

// The picture of `metafile`, 400 x 300 units, played and converted.
struct BothWays {
  BothWays(HMETAFILE metafile, const std::string& name) {
    CMetafilePicture picture;
    picture.SetMetafile(metafile, MM_ANISOTROPIC, 4000, 3000);
    picture.SetBounds({0, 0, 400, 300});
    played = OnSurface(picture, false);
    converted = OnSurface(picture, true);
    const std::string stem = PicturePath(name);
    EXPECT_TRUE(WritePng(stem + "-played.png", played.pixels, kWidth, kHeight));
    EXPECT_TRUE(WritePng(stem + "-converted.png", converted.pixels, kWidth, kHeight));
  }
  Picture played;
  Picture converted;
};

// The share of samples, away from edges, that `theirs` shows in another colour than `ours`.
double Differing(const Picture& theirs, const Picture& ours) {
  const PictureDifference difference =
      ComparePictures(theirs, ours.pixels, kWidth, kHeight, {.step = 2, .radius = 1});
  EXPECT_GT(difference.compared, 1000);
  return double(difference.differing) / std::max(difference.compared, 1);
}

// Texts of each vertical alignment beside a mark at their reference points, in a picture of 400 x
// 300 units whose window turns y upwards or not: the same page either way.
HMETAFILE AlignedTexts(bool upwards, int height) {
  HDC dc = CreateMetaFile(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, upwards ? 300 : 0, nullptr);
  SetWindowExtEx(dc, 400, upwards ? -300 : 300, nullptr);
  LOGFONT font{};
  font.lfHeight = height;
  std::strcpy(font.lfFaceName, "Arial");
  HFONT made = CreateFontIndirect(&font);
  SelectObject(dc, made);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 160));
  const struct {
    uint16_t align;
    int x, y;
  } texts[] = {{TA_TOP | TA_LEFT, 20, 60},
               {TA_BASELINE | TA_CENTER, 200, 150},
               {TA_BOTTOM | TA_RIGHT, 380, 240}};
  for (auto [align, x, y] : texts) {
    if (upwards) y = 300 - y;
    SetTextAlign(dc, align);
    TextOut(dc, x, y, "HgW", 3);
    Rectangle(dc, x - 3, y - 3, x + 3, y + 3);
  }
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(made);
  return CloseMetaFile(dc);
}

// The mapping turns y over, not the text: converted, the page is the same either way. (Converted
// glyphs stand a little apart from played ones, on about one sample in a hundred.)
TEST_F(LibraryTest, ConvertedTextStandsWhereItPlaysWhicheverWayYRuns) {
  for (const int height : {-60, 60}) {
    const std::string name = "converted-text-" + std::to_string(height);
    const BothWays down(AlignedTexts(false, height), name + "-down");
    const BothWays up(AlignedTexts(true, height), name + "-up");
    EXPECT_LT(Differing(up.played, down.played), 0.001) << name;
    EXPECT_LT(Differing(up.converted, down.converted), 0.001) << name;
    EXPECT_LT(Differing(up.converted, up.played), 0.012) << name;
  }
}

// Texts in a symbol font, in a font of twice its usual width, and spread by ExtTextOut's
// advances.
HMETAFILE WideAndSpacedTexts() {
  HDC dc = CreateMetaFile(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 400, 300, nullptr);
  SetBkMode(dc, TRANSPARENT);
  LOGFONT symbol{};
  symbol.lfHeight = -60;
  symbol.lfCharSet = SYMBOL_CHARSET;
  std::strcpy(symbol.lfFaceName, "Symbol");
  HFONT symbols = CreateFontIndirect(&symbol);
  SelectObject(dc, symbols);
  TextOut(dc, 20, 20, "abgp", 4);
  LOGFONT wide{};
  wide.lfHeight = -60;
  wide.lfWidth = 60;
  std::strcpy(wide.lfFaceName, "Arial");
  HFONT wideFont = CreateFontIndirect(&wide);
  SelectObject(dc, wideFont);
  TextOut(dc, 20, 100, "Wide", 4);
  const int32_t advances[] = {90, 90, 90, 90};
  SetTextAlign(dc, TA_RIGHT);
  ExtTextOut(dc, 380, 180, 0, nullptr, "Spaced", 4, advances);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(symbols);
  DeleteObject(wideFont);
  return CloseMetaFile(dc);
}

// The columns from the first to the last dark pixel in rows `top` to `bottom`, and how many.
struct Ink {
  int left = kWidth;
  int right = -1;
  int count = 0;
};

Ink InkIn(const Picture& picture, int top, int bottom) {
  Ink ink;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < picture.width; ++x)
      if ((picture.At(x, y) & 0xFF) < 128) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ++ink.count;
      }
  return ink;
}

// Each line of text spans the columns that it spans played, within a few pixels, with as much
// ink within a fifth.
TEST_F(LibraryTest, ConvertedTextKeepsItsCharacterSetWidthAndSpacing) {
  const BothWays both(WideAndSpacedTexts(), "converted-text-spacing");
  const struct {
    const char* line;
    int top, bottom;
  } lines[] = {{"symbols", 0, 90}, {"wide", 90, 170}, {"spaced", 170, 280}};
  for (const auto& [line, top, bottom] : lines) {
    const Ink played = InkIn(both.played, top, bottom);
    const Ink converted = InkIn(both.converted, top, bottom);
    ASSERT_GT(played.count, 200) << line;
    EXPECT_NEAR(converted.left, played.left, 8) << line;
    EXPECT_NEAR(converted.right, played.right, 8) << line;
    EXPECT_NEAR(converted.count, played.count, played.count / 5) << line;
  }
}

// An 8 x 8 pattern of 4 x 4 squares, red and white, as a packed DIB of 24-bit pixels.
HGLOBAL CheckerDib() {
  constexpr size_t kHeader = 40, kStride = 24;
  HGLOBAL block = GlobalAlloc(kHeader + kStride * 8);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  const auto put = [&](size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
  };
  put(0, kHeader, 4);
  put(4, 8, 4);
  put(8, 8, 4);
  put(12, 1, 2);
  put(14, 24, 2);
  for (size_t y = 0; y < 8; ++y)
    for (size_t x = 0; x < 8; ++x) {
      const bool red = (x / 4 + y / 4) % 2 == 0;
      uint8_t* pixel = bytes + kHeader + y * kStride + x * 3;
      pixel[0] = red ? 0 : 255;  // blue, green, red
      pixel[1] = red ? 0 : 255;
      pixel[2] = 255;
    }
  GlobalUnlock(block);
  return block;
}

// The pixels, inclusive, from the first to the last that is not white.
struct Extent {
  int left, top, right, bottom;
};

Extent NotWhite(const Picture& picture) {
  Extent extent{picture.width, picture.height, -1, -1};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if ((picture.At(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        extent.left = std::min(extent.left, x), extent.right = std::max(extent.right, x);
        extent.top = std::min(extent.top, y), extent.bottom = std::max(extent.bottom, y);
      }
  return extent;
}

// The mean colour of the middle of what is not white.
std::array<double, 3> MeanOfMiddle(const Picture& picture) {
  const auto [left, top, right, bottom] = NotWhite(picture);
  std::array<double, 3> sum{};
  int count = 0;
  const int insetX = (right - left) / 5, insetY = (bottom - top) / 5;
  for (int y = top + insetY; y <= bottom - insetY; ++y)
    for (int x = left + insetX; x <= right - insetX; ++x, ++count)
      for (int channel = 0; channel < 3; ++channel)
        sum[size_t(channel)] += picture.At(x, y) >> (16 - 8 * channel) & 0xFF;
  for (double& channel : sum) channel /= std::max(count, 1);
  return sum;
}

// Printed, a pattern brush paints its tile: half red and half white, as it plays.
TEST_F(LibraryTest, APatternBrushConvertsToTheFillOfItsTile) {
  HDC dc = CreateMetaFile(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 400, 300, nullptr);
  HGLOBAL dib = CheckerDib();
  HBRUSH checker = CreateDIBPatternBrush(dib, DIB_RGB_COLORS);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, checker);
  Rectangle(dc, 50, 50, 351, 251);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(checker);
  GlobalFree(dib);
  auto picture = MakeRef<CMetafilePicture>();
  picture->SetMetafile(CloseMetaFile(dc), MM_ANISOTROPIC, 4000, 3000);
  picture->SetBounds({0, 0, 40000, 30000});
  CObjectList objects;
  objects.AddTail(MakeRef<CPictureHolder>(picture));
  const std::string stem = PicturePath("converted-pattern-brush");
  ASSERT_TRUE(WriteOneLayerFile(stem + ".kq8", objects));
  const auto played = DrawOnSurface(stem + ".kq8", kWidth, kHeight);
  ASSERT_TRUE(played);
  ASSERT_TRUE(WritePng(stem + "-played.png", *played, kWidth, kHeight));
  const std::optional<Picture> printed = PrintedPicture(stem + ".kq8", stem);
  ASSERT_TRUE(printed);
  const std::array<double, 3> expected{255, 127.5, 127.5};
  const std::array<double, 3> shown = MeanOfMiddle({kWidth, kHeight, *played});
  const std::array<double, 3> made = MeanOfMiddle(*printed);
  for (size_t channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(shown[channel], expected[channel], 12) << channel;
    EXPECT_NEAR(made[channel], expected[channel], 12) << channel;
  }
}

// Metafile bytes written field by field, little-endian, as the file format lays them out.
class MetafileBytes {
 public:
  // A record of `function` with 16-bit parameters `words`, then `bytes`, padded to a word.
  MetafileBytes& Record(uint16_t function, std::initializer_list<uint16_t> words,
                        const Bytes& bytes = {}) {
    const size_t size = 3 + words.size() + (bytes.size() + 1) / 2;
    largest_ = std::max(largest_, size);
    Put(uint32_t(size), 4);
    Put(function, 2);
    for (const uint16_t word : words) Put(word, 2);
    records_.insert(records_.end(), bytes.begin(), bytes.end());
    if (bytes.size() % 2) records_.push_back(0);
    return *this;
  }
  // MM_ANISOTROPIC, the window from (0, 0) `width` x `height`.
  MetafileBytes& Window(uint16_t width, uint16_t height) {
    return Record(0x0103, {MM_ANISOTROPIC}).Record(0x020B, {0, 0}).Record(0x020C, {height, width});
  }
  // No outline, and a solid fill of black.
  MetafileBytes& NoPenBlackBrush() {
    return Record(0x02FA, {PS_NULL, 0, 0, 0, 0})
        .Record(0x012D, {0})
        .Record(0x02FC, {BS_SOLID, 0, 0, 0})
        .Record(0x012D, {1});
  }
  // The closed metafile, with `objects` slots in its table.
  HMETAFILE Metafile(uint16_t objects) {
    const Bytes bytes = Close(objects);
    return SetMetaFileBitsEx(uint32_t(bytes.size()), bytes.data());
  }
  // The 18-byte header before the records and the end record after them.
  Bytes Close(uint16_t objects) {
    Record(0x0000, {});
    Bytes out;
    const auto put = [&](uint32_t value, int count) {
      for (int i = 0; i < count; ++i) out.push_back(uint8_t(value >> (8 * i)));
    };
    put(1, 2);       // in memory
    put(9, 2);       // header words
    put(0x0300, 2);  // version
    put(uint32_t(9 + records_.size() / 2), 4);
    put(objects, 2);
    put(uint32_t(largest_), 4);
    put(0, 2);
    out.insert(out.end(), records_.begin(), records_.end());
    return out;
  }

 private:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) records_.push_back(uint8_t(value >> (8 * i)));
  }
  Bytes records_;
  size_t largest_ = 3;
};

// The parameters of CREATEPATTERNBRUSH: the bitmap's type, width, height, bytes a row, planes and
// bits a pixel, a pointer and 18 reserved bytes, then `rows` of `widthBytes` each.
Bytes OldPatternBrush(int width, int height, int widthBytes, int bitsPixel, const Bytes& rows) {
  Bytes bytes;
  for (const int word : {0, width, height, widthBytes}) {
    bytes.push_back(uint8_t(word));
    bytes.push_back(uint8_t(word >> 8));
  }
  bytes.push_back(1);
  bytes.push_back(uint8_t(bitsPixel));
  bytes.insert(bytes.end(), 4 + 18, 0);
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  return bytes;
}

constexpr uint16_t kSetBkColor = 0x0201, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C;
constexpr uint16_t kSetMapMode = 0x0103, kSetTextColor = 0x0209, kSelectObject = 0x012D;
constexpr uint16_t kCreatePen = 0x02FA, kCreatePatternBrush = 0x01F9, kRectangle = 0x041B;

// A rectangle over most of a 400 x 300 window, filled by the pattern brush of `brush`, drawn with
// text colour `text` and background colour `back`, without an outline.
HMETAFILE PatternedRectangle(const Bytes& brush, COLORREF text, COLORREF back) {
  MetafileBytes metafile;
  metafile.Record(kSetMapMode, {MM_ANISOTROPIC})
      .Record(kSetWindowOrg, {0, 0})
      .Record(kSetWindowExt, {300, 400})
      .Record(kSetTextColor, {uint16_t(text), uint16_t(text >> 16)})
      .Record(kSetBkColor, {uint16_t(back), uint16_t(back >> 16)})
      .Record(kCreatePen, {PS_NULL, 0, 0, 0, 0})
      .Record(kSelectObject, {0})
      .Record(kCreatePatternBrush, {}, brush)
      .Record(kSelectObject, {1})
      .Record(kRectangle, {251, 351, 50, 50});
  const Bytes bytes = metafile.Close(2);
  return SetMetaFileBitsEx(uint32_t(bytes.size()), bytes.data());
}

// Upright stripes along the middle row of what is not white, each pixel taken for the nearer of
// two colours (0xRRGGBB): the share of the first, and the pixels from one stripe of it to the next.
struct Stripes {
  double share = 0;
  double period = 0;
};

Stripes StripesOf(const Picture& picture, uint32_t first, uint32_t second) {
  const auto distance = [](uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
      sum += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
    return sum;
  };
  const Extent extent = NotWhite(picture);
  const int y = (extent.top + extent.bottom) / 2;
  int firsts = 0, count = 0, starts = 0, firstStart = -1, lastStart = -1;
  bool previous = false;
  // Away from the edges, which a picture may smooth.
  for (int x = extent.left + 8; x <= extent.right - 8; ++x, ++count) {
    const uint32_t pixel = picture.At(x, y) & 0xFFFFFF;
    const bool isFirst = distance(pixel, first) < distance(pixel, second);
    firsts += isFirst;
    if (isFirst && !previous && x > extent.left + 8) {
      if (firstStart < 0) firstStart = x;
      lastStart = x, ++starts;
    }
    previous = isFirst;
  }
  Stripes stripes;
  stripes.share = double(firsts) / std::max(count, 1);
  if (starts > 1) stripes.period = double(lastStart - firstStart) / (starts - 1);
  return stripes;
}

// A pattern brush of the old form, its bitmap of 1 bit or of 24, fills the rectangle with its
// stripes played on the surface, printed (through Ghostscript) and in the import filter's
// metafile (through libwmf), at the bitmap's own pixels.
TEST_F(LibraryTest, AnOldPatternBrushConvertsToTheFillOfItsTile) {
  constexpr COLORREF kText = RGB(255, 0, 0), kBack = RGB(0, 0, 255);
  // Eight rows of two bytes: two 0 bits, in the text colour, then six 1 bits.
  Bytes monochrome;
  for (int row = 0; row < 8; ++row) monochrome.insert(monochrome.end(), {0x3F, 0x00});
  // One row of eight pixels stored red, green, blue: five orange, three teal.
  Bytes colour;
  for (int x = 0; x < 8; ++x)
    colour.insert(colour.end(), {uint8_t(x < 5 ? 255 : 0), 128, uint8_t(x < 5 ? 0 : 128)});
  const struct {
    const char* name;
    Bytes brush;
    uint32_t first, second;  // 0xRRGGBB
    double share, period;
  } cases[] = {
      {"monochrome", OldPatternBrush(8, 8, 2, 1, monochrome), 0xFF0000, 0x0000FF, 0.25, 8},
      {"24-bit", OldPatternBrush(8, 1, 24, 24, colour), 0xFF8000, 0x008080, 0.625, 8},
  };
  for (const auto& [name, brush, first, second, share, period] : cases) {
    const HMETAFILE metafile = PatternedRectangle(brush, kText, kBack);
    ASSERT_TRUE(metafile) << name;
    auto picture = MakeRef<CMetafilePicture>();
    picture->SetMetafile(metafile, MM_ANISOTROPIC, 4000, 3000);
    picture->SetBounds({0, 0, 40000, 30000});
    CObjectList objects;
    objects.AddTail(MakeRef<CPictureHolder>(picture));
    const std::string stem = PicturePath(std::string("converted-old-pattern-brush-") + name);
    ASSERT_TRUE(WriteOneLayerFile(stem + ".kq8", objects));
    const auto played = DrawOnSurface(stem + ".kq8", kWidth, kHeight);
    ASSERT_TRUE(played) << name;
    ASSERT_TRUE(WritePng(stem + "-played.png", *played, kWidth, kHeight));
    // The recorded metafile lays its tiles in whole units of its own, here 1.7 pixels each: a
    // tile of 8 pixels there spans 5 units, 8.4 pixels, and libwmf rounds the edges of each tile
    // it stretches, so that a tile may overlap the column before it.
    const struct {
      const char* way;
      std::optional<Picture> picture;
      double shareTolerance, periodTolerance;
    } ways[] = {{"played", Picture{kWidth, kHeight, *played}, 0.03, 0.3},
                {"printed", PrintedPicture(stem + ".kq8", stem), 0.03, 0.3},
                {"recorded", RecordedPicture(stem + ".kq8", stem), 0.1, 0.6}};
    for (const auto& [way, shown, shareTolerance, periodTolerance] : ways) {
      ASSERT_TRUE(shown) << name << " " << way;
      const Stripes stripes = StripesOf(*shown, first, second);
      EXPECT_NEAR(stripes.share, share, shareTolerance) << name << " " << way;
      EXPECT_NEAR(stripes.period, period, periodTolerance) << name << " " << way;
    }
  }
}

// The drawing of one picture holder showing `metafile` over `bounds` at the size `xExtent` x
// `yExtent`, and the picture played on the surface, printed (through Ghostscript) and in the
// import filter's metafile (through libwmf).
struct ThreeWays {
  ThreeWays(HMETAFILE metafile, LongRect bounds, int16_t xExtent, int16_t yExtent,
            const std::string& name) {
    auto picture = MakeRef<CMetafilePicture>();
    picture->SetMetafile(metafile, MM_ANISOTROPIC, xExtent, yExtent);
    picture->SetBounds(bounds);
    CObjectList objects;
    objects.AddTail(MakeRef<CPictureHolder>(picture));
    const std::string stem = PicturePath(name);
    EXPECT_TRUE(WriteOneLayerFile(stem + ".kq8", objects));
    if (const auto drawn = DrawOnSurface(stem + ".kq8", kWidth, kHeight)) {
      EXPECT_TRUE(WritePng(stem + "-played.png", *drawn, kWidth, kHeight));
      played = Picture{kWidth, kHeight, *drawn};
    }
    printed = PrintedPicture(stem + ".kq8", stem);
    recorded = RecordedPicture(stem + ".kq8", stem);
  }
  struct Way {
    const char* name;
    const std::optional<Picture>& picture;
  };
  std::array<Way, 3> ways() const {
    return {{{"played", played}, {"printed", printed}, {"recorded", recorded}}};
  }
  std::optional<Picture> played, printed, recorded;
};

// Whether a pixel is near a pure colour (0xRRGGBB): each channel within 90.
bool Near(uint32_t pixel, uint32_t colour) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 90) return false;
  return true;
}

Extent ExtentOf(const Picture& picture, uint32_t colour) {
  Extent extent{picture.width, picture.height, -1, -1};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (Near(picture.At(x, y), colour)) {
        extent.left = std::min(extent.left, x), extent.right = std::max(extent.right, x);
        extent.top = std::min(extent.top, y), extent.bottom = std::max(extent.bottom, y);
      }
  return extent;
}

// Pixels of `colour` in column `x` (or row `y` when `x` is negative).
int RunOf(const Picture& picture, uint32_t colour, int x, int y) {
  int count = 0;
  if (x >= 0) {
    for (int row = 0; row < picture.height; ++row) count += Near(picture.At(x, row), colour);
  } else {
    for (int column = 0; column < picture.width; ++column)
      count += Near(picture.At(column, y), colour);
  }
  return count;
}

constexpr uint16_t kCreateBrush = 0x02FC, kMoveTo = 0x0214, kLineTo = 0x0213;
constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

// In a 1000 x 1000 window: a black square of 200 units without an outline, a red line across and
// a blue line down, both drawn with pens 50 units wide.
HMETAFILE SquareAndWideLines() {
  MetafileBytes metafile;
  metafile.Window(1000, 1000)
      .NoPenBlackBrush()
      .Record(kRectangle, {300, 300, 100, 100})
      .Record(kCreatePen, {PS_SOLID, 50, 0, 0x00FF, 0})
      .Record(kSelectObject, {2})
      .Record(kMoveTo, {200, 400})
      .Record(kLineTo, {200, 900})
      .Record(kCreatePen, {PS_SOLID, 50, 0, 0, 0x00FF})
      .Record(kSelectObject, {3})
      .Record(kMoveTo, {450, 200})
      .Record(kLineTo, {900, 200});
  return metafile.Metafile(4);
}

// A geometric pen widens with the picture's horizontal scale, as it plays: whatever size the
// picture is stored at, the lines are a quarter of the square's width thick, across as down.
TEST_F(LibraryTest, APlacedPicturesPensAreAsWideAsTheyPlay) {
  const struct {
    const char* name;
    int16_t xExtent, yExtent;
  } cases[] = {{"stored", 10000, 5000},
               {"enlarged", 2000, 1000},
               {"halved", 20000, 10000},
               {"stretched", 2000, 5000}};
  for (const auto& [name, xExtent, yExtent] : cases) {
    const ThreeWays three(SquareAndWideLines(), {0, 0, 100000, 50000}, xExtent, yExtent,
                          std::string("converted-pen-width-") + name);
    for (const auto& [way, shown] : three.ways()) {
      ASSERT_TRUE(shown) << name << " " << way;
      const Extent square = ExtentOf(*shown, kBlack);
      const double expected = (square.right - square.left + 1) * 50.0 / 200.0;
      const Extent red = ExtentOf(*shown, kRed), blue = ExtentOf(*shown, kBlue);
      const int across = RunOf(*shown, kRed, (red.left + red.right) / 2, -1);
      const int down = RunOf(*shown, kBlue, -1, (blue.top + blue.bottom) / 2);
      const double tolerance = std::max(1.5, expected / 8);
      EXPECT_NEAR(across, expected, tolerance) << name << " " << way;
      EXPECT_NEAR(down, expected, tolerance) << name << " " << way;
    }
  }
}

constexpr uint16_t kRoundRect = 0x061C;

// A black rounded square from (100, 100) to (900, 900) of a 1000 x 1000 window, its corners
// quarter circles of radius 200: half the corner width.
HMETAFILE RoundedSquare() {
  MetafileBytes metafile;
  metafile.Window(1000, 1000).NoPenBlackBrush().Record(kRoundRect, {400, 400, 900, 900, 100, 100});
  return metafile.Metafile(2);
}

// Along the diagonal from the corner of the square's extent, the outline starts where the corner
// circle crosses it: r (1 - 1 / sqrt 2) = 58.6 units in along each axis.
TEST_F(LibraryTest, ARoundRectsCornersAreHalfItsCornerSizeAcross) {
  const ThreeWays three(RoundedSquare(), {0, 0, 60000, 60000}, 6000, 6000, "converted-round-rect");
  // libwmf's gd player draws a RoundRect square; its SVG player keeps the corner's radius, which
  // is a quarter of the side.
  const std::string svg = RunCommand("wmf2svg -o /dev/stdout " +
                                     PicturePath("converted-round-rect.wmf") + " 2>/dev/null")
                              .output;
  const auto number = [&](const std::string& name) {
    const size_t at = svg.find(" " + name + "=\"", svg.find("<rect"));
    return at == std::string::npos ? 0.0 : std::atof(svg.c_str() + at + name.size() + 3);
  };
  ASSERT_GT(number("width"), 0) << svg;
  EXPECT_NEAR(number("rx") / number("width"), 0.25, 0.01) << svg;
  for (const auto& [way, shown] : three.ways()) {
    if (std::string(way) == "recorded") continue;
    ASSERT_TRUE(shown) << way;
    const Extent square = ExtentOf(*shown, kBlack);
    const double pixelsPerUnit = (square.right - square.left + 1) / 800.0;
    int inset = 0;
    while (inset < 400 && !Near(shown->At(square.left + inset, square.top + inset), kBlack))
      ++inset;
    EXPECT_NEAR(inset / pixelsPerUnit, 200 * (1 - 1 / std::sqrt(2.0)), 6) << way;
  }
}

constexpr uint16_t kCreateFont = 0x02FB, kSetTextAlign = 0x012E, kTextOut = 0x0521;

// CREATEFONTINDIRECT's parameters: a font of `height` and `width` in a face, all else 0.
Bytes FontRecord(int16_t height, const std::string& face, int16_t width = 0) {
  Bytes bytes{uint8_t(height), uint8_t(height >> 8), uint8_t(width), uint8_t(width >> 8)};
  bytes.insert(bytes.end(), 14, 0);
  bytes.insert(bytes.end(), face.begin(), face.end());
  bytes.insert(bytes.end(), 32 - face.size(), 0);
  return bytes;
}

// TEXTOUT's parameters after the count: the string, padded to a word, then y and x.
Bytes TextOutRecord(const std::string& text, int16_t x, int16_t y) {
  Bytes bytes(text.begin(), text.end());
  if (bytes.size() % 2) bytes.push_back(0);
  for (const int16_t word : {y, x}) bytes.insert(bytes.end(), {uint8_t(word), uint8_t(word >> 8)});
  return bytes;
}

// Black Arial texts 100 units high in a 1000 x 400 window, each drawn with TextOut from (x, 200)
// after a MoveTo there, aligned by `align`.
HMETAFILE Texts(uint16_t align, int16_t x, std::initializer_list<std::string> texts) {
  MetafileBytes metafile;
  metafile.Window(1000, 400)
      .Record(kCreateFont, {}, FontRecord(-100, "Arial"))
      .Record(kSelectObject, {0})
      .Record(kSetTextAlign, {align})
      .Record(kMoveTo, {200, uint16_t(x)});
  for (const std::string& text : texts)
    metafile.Record(kTextOut, {uint16_t(text.size())}, TextOutRecord(text, x, 200));
  return metafile.Metafile(1);
}

// Texts drawn at the current position follow one another, left or right of it, as one text of
// them all does: what is not white is as wide for its height.
TEST_F(LibraryTest, TextsAtTheCurrentPositionFollowOneAnother) {
  const struct {
    const char* name;
    uint16_t align;
    int16_t x;
    std::initializer_list<std::string> texts;
  } cases[] = {{"left", TA_LEFT, 100, {"First", "Second"}},
               {"right", TA_RIGHT, 900, {"Second", "First"}}};
  for (const auto& [name, align, x, texts] : cases) {
    const std::string stem = std::string("converted-current-position-") + name;
    const ThreeWays following(Texts(uint16_t(align | TA_UPDATECP), x, texts), {0, 0, 80000, 32000},
                              8000, 3200, stem);
    const ThreeWays whole(Texts(align, x, {"FirstSecond"}), {0, 0, 80000, 32000}, 8000, 3200,
                          stem + "-whole");
    for (size_t way = 0; way < 3; ++way) {
      const auto& shown = following.ways()[way].picture;
      const auto& expected = whole.ways()[way].picture;
      ASSERT_TRUE(shown && expected) << name << " " << following.ways()[way].name;
      const Extent a = NotWhite(*shown), b = NotWhite(*expected);
      const double aspect = double(a.right - a.left + 1) / (a.bottom - a.top + 1);
      const double wanted = double(b.right - b.left + 1) / (b.bottom - b.top + 1);
      EXPECT_NEAR(aspect, wanted, wanted / 20) << name << " " << following.ways()[way].name;
    }
  }
}

constexpr uint16_t kPolyPolygon = 0x0538;

// Two squares of 300 units in a 1000 x 500 window, outlined in blue 20 units wide and not filled,
// each given by its four corners from the top left round to the bottom left.
HMETAFILE TwoOutlinedSquares() {
  MetafileBytes metafile;
  metafile.Window(1000, 500)
      .Record(kCreatePen, {PS_SOLID, 20, 0, 0, 0x00FF})
      .Record(kSelectObject, {0})
      .Record(kCreateBrush, {BS_NULL, 0, 0, 0})
      .Record(kSelectObject, {1})
      .Record(kPolyPolygon, {2, 4, 4, 100, 100, 400, 100, 400, 400, 100, 400, 600, 100, 900, 100,
                             900, 400, 600, 400});
  return metafile.Metafile(2);
}

// Each square's closing side, its left, is drawn: down the column through it, the line runs the
// square's height and more.
TEST_F(LibraryTest, APolyPolygonsFiguresAreClosed) {
  const ThreeWays three(TwoOutlinedSquares(), {0, 0, 100000, 50000}, 10000, 5000,
                        "converted-poly-polygon");
  for (const auto& [way, shown] : three.ways()) {
    ASSERT_TRUE(shown) << way;
    const Extent blue = ExtentOf(*shown, kBlue);
    const double pixelsPerUnit = (blue.right - blue.left + 1) / 820.0;
    for (const int left : {100, 600}) {
      const int column = blue.left + int((left - 90) * pixelsPerUnit);
      EXPECT_GT(RunOf(*shown, kBlue, column, -1), 300 * pixelsPerUnit) << way << " " << left;
    }
  }
}

constexpr uint16_t kSetViewportExt = 0x020E;

// A metafile that sets its own viewport, five times the size it is played at, stays inside its
// rectangle of 400 x 300 pixels, far edges included, which it fills.
TEST_F(LibraryTest, AMetafileThatSetsItsViewportPlaysInsideItsRectangle) {
  MetafileBytes metafile;
  metafile.Record(kSetMapMode, {MM_ANISOTROPIC})
      .Record(kSetWindowExt, {100, 100})
      .Record(kSetViewportExt, {1500, 2000})
      .Record(kCreateBrush, {BS_SOLID, 0, 0, 0})
      .Record(kSelectObject, {0})
      .Record(kRectangle, {100, 100, 0, 0});
  const Bytes bytes = metafile.Close(1);
  CMetafilePicture picture;
  picture.SetMetafile(SetMetaFileBitsEx(uint32_t(bytes.size()), bytes.data()), MM_ANISOTROPIC, 4000,
                      3000);
  picture.SetBounds({0, 0, 400, 300});
  const Picture played = OnSurface(picture, false);
  ASSERT_TRUE(WritePng(PicturePath("played-own-viewport.png"), played.pixels, kWidth, kHeight));
  const Extent extent = NotWhite(played);
  EXPECT_EQ(extent.left, 0);
  EXPECT_EQ(extent.top, 0);
  EXPECT_EQ(extent.right, 400);
  EXPECT_EQ(extent.bottom, 300);
}

constexpr uint16_t kSetBkMode = 0x0102, kExtTextOut = 0x0A32;
constexpr uint32_t kYellow = 0xFFFF00, kCyan = 0x00FFFF;

// In a 1000 x 400 window, "Hi" in Arial 100 units high on an opaque yellow background, then "Ok"
// in a transparent background mode, but in the cyan rectangle of 300 x 200 units that ExtTextOut
// paints opaque.
HMETAFILE TextsOnBackgrounds() {
  Bytes ok = {'O', 'k'};
  MetafileBytes metafile;
  metafile.Window(1000, 400)
      .Record(kCreateFont, {}, FontRecord(-100, "Arial"))
      .Record(kSelectObject, {0})
      .Record(kSetBkMode, {OPAQUE})
      .Record(kSetBkColor, {0xFFFF, 0x0000})
      .Record(kTextOut, {2}, TextOutRecord("Hi", 100, 100))
      .Record(kSetBkMode, {TRANSPARENT})
      .Record(kSetBkColor, {0xFF00, 0x00FF})
      .Record(kExtTextOut, {150, 650, 2, ETO_OPAQUE, 600, 100, 900, 300}, ok);
  return metafile.Metafile(1);
}

// Arial's cells are 1.117 of its height high (ascent 1854 and descent 434 of 2048 units), and
// "Hi" is 0.944 of it wide (1479 and 455): against the rectangle of 300 x 200, the yellow cells
// are 0.315 as wide and 0.559 as high.
TEST_F(LibraryTest, OpaqueTextBackgroundsAndRectanglesShowAsTheyPlay) {
  const ThreeWays three(TextsOnBackgrounds(), {0, 0, 100000, 40000}, 10000, 4000,
                        "converted-text-backgrounds");
  for (const auto& [way, shown] : three.ways()) {
    ASSERT_TRUE(shown) << way;
    const Extent cyan = ExtentOf(*shown, kCyan), yellow = ExtentOf(*shown, kYellow);
    ASSERT_GE(cyan.right, cyan.left) << way;
    ASSERT_GE(yellow.right, yellow.left) << way;
    const double width = cyan.right - cyan.left + 1, height = cyan.bottom - cyan.top + 1;
    EXPECT_NEAR(width / height, 1.5, 0.06) << way;
    EXPECT_NEAR((yellow.right - yellow.left + 1) / width, 0.315, 0.03) << way;
    EXPECT_NEAR((yellow.bottom - yellow.top + 1) / height, 0.559, 0.04) << way;
  }
}

constexpr uint16_t kStretchDib = 0x0F43;
constexpr uint32_t kGreen = 0x00FF00;

// A StretchDIB record of an 8 x 8 DIB of 24 bits, red and green over blue and yellow, to the
// rectangle of (x, y) and (width, height) in a 1000 x 500 window.
HMETAFILE FourColourDib(int16_t x, int16_t y, int16_t width, int16_t height) {
  Bytes dib;
  const auto put = [&](uint32_t value, int count) {
    for (int i = 0; i < count; ++i) dib.push_back(uint8_t(value >> (8 * i)));
  };
  put(40, 4), put(8, 4), put(8, 4), put(1, 2), put(24, 2);
  dib.insert(dib.end(), 24, 0);
  // Rows bottom first, of pixels stored blue, green, red.
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      const uint32_t colour =
          row < 4 ? (column < 4 ? kBlue : kYellow) : (column < 4 ? kRed : kGreen);
      dib.insert(dib.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)});
    }
  MetafileBytes metafile;
  metafile.Window(1000, 500).Record(kStretchDib,
                                    {0x0020, 0x00CC, DIB_RGB_COLORS, 8, 8, 0, 0, uint16_t(height),
                                     uint16_t(width), uint16_t(y), uint16_t(x)},
                                    dib);
  return metafile.Metafile(0);
}

// A destination that runs backwards mirrors the bitmap that way, played as printed.
TEST_F(LibraryTest, ABitmapToABackwardRectangleIsMirrored) {
  const struct {
    const char* name;
    int16_t x, y, width, height;
    uint32_t quarters[4];  // top left, top right, bottom left, bottom right
  } cases[] = {{"forwards", 100, 100, 800, 300, {kRed, kGreen, kBlue, kYellow}},
               {"leftwards", 900, 100, -800, 300, {kGreen, kRed, kYellow, kBlue}},
               {"upwards", 100, 400, 800, -300, {kBlue, kYellow, kRed, kGreen}}};
  for (const auto& [name, x, y, width, height, quarters] : cases) {
    const ThreeWays three(FourColourDib(x, y, width, height), {0, 0, 100000, 50000}, 10000, 5000,
                          std::string("converted-mirrored-dib-") + name);
    for (const auto& [way, shown] : three.ways()) {
      ASSERT_TRUE(shown) << name << " " << way;
      const Extent e = NotWhite(*shown);
      const int w = e.right - e.left, h = e.bottom - e.top;
      const int at[4][2] = {
          {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
      for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(shown->At(e.left + at[i][0], e.top + at[i][1]), quarters[i]))
            << name << " " << way << " " << i;
    }
  }
}

// "Wide" in Arial 100 units high, of its own width or 50 units wide, in a 1000 x 400 window.
HMETAFILE WideText(int16_t width) {
  MetafileBytes metafile;
  metafile.Window(1000, 400)
      .Record(kSetBkMode, {TRANSPARENT})
      .Record(kCreateFont, {}, FontRecord(-100, "Arial", width))
      .Record(kSelectObject, {0})
      .Record(kTextOut, {4}, TextOutRecord("Wide", 100, 100));
  return metafile.Metafile(1);
}

// Stretched 2.5 times across, a picture's text takes its height from the vertical scale; its
// width is the face's own at that height when the font has none, so the glyphs keep their
// shape, and follows the horizontal scale when it has one, so they widen 2.5 times.
TEST_F(LibraryTest, TextInAStretchedPictureIsAsWideAsItPlays) {
  const struct {
    const char* name;
    int16_t width;
    double widening;
  } cases[] = {{"own", 0, 1.0}, {"given", 50, 2.5}};
  for (const auto& [name, width, widening] : cases) {
    const std::string stem = std::string("converted-stretched-text-") + name;
    const ThreeWays even(WideText(width), {0, 0, 40000, 16000}, 4000, 1600, stem + "-even");
    const ThreeWays stretched(WideText(width), {0, 0, 100000, 16000}, 4000, 1600, stem);
    for (size_t way = 0; way < 3; ++way) {
      const auto& a = even.ways()[way].picture;
      const auto& b = stretched.ways()[way].picture;
      ASSERT_TRUE(a && b) << name << " " << even.ways()[way].name;
      const Extent e = NotWhite(*a), f = NotWhite(*b);
      const double evenAspect = double(e.right - e.left + 1) / (e.bottom - e.top + 1);
      const double stretchedAspect = double(f.right - f.left + 1) / (f.bottom - f.top + 1);
      EXPECT_NEAR(stretchedAspect / evenAspect, widening, widening / 12)
          << name << " " << even.ways()[way].name;
    }
  }
}

std::vector<std::string> MetafilesIn(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".wmf") paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST_F(LibraryTest, RealMetafilesPrintAndRecordAsTheyPlay) {
  const char* folder = std::getenv("CRV_REAL_METAFILES");
  if (!folder || !std::filesystem::is_directory(folder))
    GTEST_SKIP() << "no downloaded metafiles: the CTest library.real_metafiles fetches them";
  const std::vector<std::string> metafiles = MetafilesIn(folder);
  ASSERT_FALSE(metafiles.empty()) << folder;
  for (const std::string& path : metafiles) {
    const std::string name = std::filesystem::path(path).stem().string();
    const std::optional<StoredMetafile> stored = ReadPlaceable(path);
    ASSERT_TRUE(stored) << name;
    const std::string stem = PicturePath("real-metafile-" + name);
    const std::string drawing = stem + ".kq8";
    WrapIntoDrawing(*stored, true, drawing);
    const std::string sizeless = stem + "-sizeless.kq8";
    WrapIntoDrawing(*stored, false, sizeless);
    const auto played = DrawOnSurface(drawing, kWidth, kHeight);
    ASSERT_TRUE(played) << name;
    ASSERT_TRUE(WritePng(stem + "-played.png", *played, kWidth, kHeight));
    const struct {
      const char* way;
      std::optional<Picture> picture;
    } ways[] = {{"played", Picture{kWidth, kHeight, *played}},
                {"printed", PrintedPicture(drawing, stem)},
                {"recorded", RecordedPicture(drawing, stem)},
                {"printed without its size", PrintedPicture(sizeless, stem + "-sizeless")},
                {"the original through libwmf", MetafilePicture(path, stem + "-original.png")}};
    std::vector<std::vector<double>> scaled;
    for (const auto& [way, picture] : ways) {
      ASSERT_TRUE(picture) << name << " " << way;
      const auto trimmed = TrimAndScale(*picture);
      ASSERT_TRUE(trimmed) << name << " " << way << " blank";
      scaled.push_back(*trimmed);
    }
    for (size_t a = 0; a < scaled.size(); ++a)
      for (size_t b = a + 1; b < scaled.size(); ++b)
        EXPECT_LE(MeanDifference(scaled[a], scaled[b]), kMostDifference)
            << name << ": " << ways[a].way << " and " << ways[b].way;
  }
}

}  // namespace
}  // namespace crv
