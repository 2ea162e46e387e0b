#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crvrendr/system.h"
#include "crvrendr/window.h"
#include "import/kqv/kqv_object_reader.h"
#include "library/filter_resources.h"
#include "model/attribute_block.h"
#include "model/objects/path_shape.h"
#include "model/primitives/poly_primitive.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "support/library/library_fixture.h"
#include "support/library/sheets_file.h"
#include "support/model/riff_builder.h"
#include "support/png_file.h"

namespace crv {
namespace {

ImportFileSpec Spec(const std::string& path) {
  ImportFileSpec spec{};
  std::memset(spec.hostData, 0xEE, sizeof spec.hostData);
  std::strncpy(spec.path, path.c_str(), sizeof spec.path - 1);
  return spec;
}

// The answers of calls made while a load is under way, from the stream's progress hook.
int16_t nestedCheck = -1;
int16_t nestedOutput = -1;
void CallWhileLoading(uint32_t) {
  const ImportFileSpec spec = Spec(DrawingPath("shapes-primitives.kq8"));
  ImportPictureInfo info{};
  nestedCheck = ISTHISMYFILE(&spec);
  nestedOutput = OUTPUTGR(nullptr, 0, &spec, nullptr, &info, 0, 0, 0);
}

using FilterTest = LibraryTest;

TEST_F(FilterTest, ReportsItsVersion) {
  int16_t words[3] = {-1, -1, -1};
  EXPECT_EQ(GETFILTERVERSION(0, &words[0], &words[1], &words[2]), 0x0100);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 2);
  EXPECT_EQ(words[2], 2);
}

TEST_F(FilterTest, ShowsWhatItIsInABoxOfTheHostsWindow) {
  struct Shown {
    HWND owner = nullptr;
    std::string caption;
    int boxes = 0;
  } shown;
  const AlertHooks hooks{.messageBox =
                             [](void* data, HWND owner, const char* text, const char* caption) {
                               auto& seen = *static_cast<Shown*>(data);
                               seen.owner = owner;
                               seen.caption = caption;
                               seen.boxes += text && *text ? 1 : 0;
                             },
                         .data = &shown};
  SetAlertHooks(&hooks);
  HWND owner = reinterpret_cast<HWND>(&shown);
  EXPECT_EQ(GETFILTERPREF(0, owner, 0, 0, 0, 0), 0);
  SetAlertHooks(nullptr);
  EXPECT_EQ(shown.owner, owner);
  EXPECT_EQ(shown.caption, "KQ8/KQV Import Filter");
  EXPECT_EQ(shown.boxes, 1);
}

TEST_F(FilterTest, ClaimsTheFilesThatLoad) {
  const ImportFileSpec drawing = Spec(DrawingPath("shapes-primitives.kq8"));
  const ImportFileSpec text = Spec(File(Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "notes.txt"));
  EXPECT_EQ(ISTHISMYFILE(&drawing), FILTER_OK);
  EXPECT_EQ(ISTHISMYFILE(&text), FILTER_NOT_MY_FILE);
  EXPECT_EQ(ISTHISMYFILE(nullptr), FILTER_NOT_MY_FILE);
}

// A KQV drawing of `count` object records of no bytes.
Bytes EmptyKqvObjects(size_t count) {
  Bytes bytes = {0x01, 0xFF, 0x02};
  for (size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), {0x00, 0x07});
  return bytes;
}

TEST_F(FilterTest, ClaimsNoDrawingOfTooManyObjects) {
  const ImportFileSpec few = Spec(File(EmptyKqvObjects(10), "few.kqv"));
  const ImportFileSpec many = Spec(File(EmptyKqvObjects(kMaxLegacyObjects + 1), "many.kqv"));
  EXPECT_EQ(ISTHISMYFILE(&few), FILTER_OK);
  EXPECT_EQ(ISTHISMYFILE(&many), FILTER_NOT_MY_FILE);
}

TEST_F(FilterTest, RefusesCallsWhileItWorks) {
  RegisterService(SVC_STREAM_PROGRESS, &CallWhileLoading);
  const ImportFileSpec spec = Spec(DrawingPath("shapes-primitives.kq8"));
  EXPECT_EQ(ISTHISMYFILE(&spec), FILTER_OK);
  EXPECT_EQ(nestedCheck, FILTER_BUSY);
  EXPECT_EQ(nestedOutput, FILTER_BUSY);
  nestedCheck = nestedOutput = -1;
  EXPECT_EQ(OUTPUTGR(surface, 0, &spec, nullptr, nullptr, 0, 0, 0), FILTER_OK);
  EXPECT_EQ(nestedCheck, FILTER_BUSY);
  EXPECT_EQ(nestedOutput, FILTER_BUSY);
  RegisterService(SVC_STREAM_PROGRESS, static_cast<StreamProgressHook*>(nullptr));
  // Free again afterwards.
  EXPECT_EQ(ISTHISMYFILE(&spec), FILTER_OK);
}

// The cursor shown while a drawing loads, from the stream's progress hook.
HCURSOR cursorWhileLoading = nullptr;
void NoteCursor(uint32_t) { cursorWhileLoading = GetCursor(); }

TEST_F(FilterTest, ShowsTheWaitCursorWhileItOutputsAndThenTheOneBefore) {
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  ASSERT_TRUE(arrow && wait && arrow != wait);
  SetCursor(arrow);
  RegisterService(SVC_STREAM_PROGRESS, &NoteCursor);
  const ImportFileSpec spec = Spec(DrawingPath("shapes-primitives.kq8"));
  const ImportFileSpec missing = Spec(BuildPath("library-no-such-drawing.kq8"));
  EXPECT_EQ(OUTPUTGR(surface, 0, &spec, nullptr, nullptr, 0, 0, 0), FILTER_OK);
  EXPECT_EQ(cursorWhileLoading, wait);
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(OUTPUTGR(surface, 0, &missing, nullptr, nullptr, 0, 0, 0), FILTER_OUTPUT_FAILED);
  EXPECT_EQ(GetCursor(), arrow);
  RegisterService(SVC_STREAM_PROGRESS, static_cast<StreamProgressHook*>(nullptr));
}

TEST_F(FilterTest, DrawsIntoTheHostsWindowAndLeavesThePictureInfoAlone) {
  const ImportFileSpec spec = Spec(DrawingPath("shapes-current-sheet.kq8"));
  ImportPictureInfo info;
  std::memset(&info, 0xAB, sizeof info);
  // The window's extent gives the right and bottom edges.
  SetMapMode(surface, MM_ANISOTROPIC);
  SetWindowExtEx(surface, 400, 300, nullptr);
  SetViewportExtEx(surface, 400, 300, nullptr);
  EXPECT_EQ(OUTPUTGR(surface, 0, &spec, nullptr, &info, 0, 0, 0), FILTER_OK);
  EXPECT_EQ(pixels[size_t(299) * 800 + 399] & 0xFFFFFF, 0xFAF0D7u);
  EXPECT_EQ(pixels[size_t(300) * 800 + 400] & 0xFFFFFF, 0xFFFFFFu);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&info);
  for (size_t k = 0; k < sizeof info; ++k) EXPECT_EQ(bytes[k], 0xAB) << k;
  const ImportFileSpec missing = Spec(BuildPath("library-no-such-drawing.kq8"));
  EXPECT_EQ(OUTPUTGR(surface, 0, &missing, nullptr, &info, 0, 0, 0), FILTER_OUTPUT_FAILED);
  EXPECT_EQ(OUTPUTGR(surface, 0, nullptr, nullptr, &info, 0, 0, 0), FILTER_OUTPUT_FAILED);
}

TEST_F(FilterTest, RecordsAMemoryMetafileWithItsBoundsAndUnits) {
  const ImportFileSpec spec = Spec(DrawingPath("shapes-primitives.kq8"));
  ImportPictureInfo info{};
  info.flags = 0xFF;
  ASSERT_EQ(OUTPUTGR(nullptr, 0, &spec, nullptr, &info, 0, 0, 0), FILTER_OK);
  EXPECT_NE(info.metafileBits, 0);
  const RECT bounds = info.bounds;
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  // The content is 79600 x 59600 world units; the metafile has 300 units to the inch.
  EXPECT_NEAR(bounds.right, 79600 * 300 / 25400, 1);
  EXPECT_NEAR(bounds.bottom, 59600 * 300 / 25400, 1);
  EXPECT_EQ(info.unitsPerInch, 300);
  EXPECT_EQ(info.flags, 0xF9);
  EXPECT_TRUE(GlobalFree(info.metafileBits));
}

TEST_F(FilterTest, RecordsADiskMetafileForTheHost) {
  const ImportFileSpec spec = Spec(DrawingPath("shapes-primitives.kq8"));
  const std::string path = BuildPath("library-filter-picture.wmf");
  ImportPictureInfo info{};
  info.metafileBits = 77;
  ASSERT_EQ(OUTPUTGR(nullptr, 0, &spec, path.c_str(), &info, 0, 0, 0), FILTER_OK);
  EXPECT_EQ(info.metafileBits, 77);
  EXPECT_EQ(info.unitsPerInch, 300);
  const Bytes written = ReadWholeFile(path);
  ASSERT_GT(written.size(), 18u);
  // A disk metafile's header: type 2, header size 9 words.
  EXPECT_EQ(written[0], 2);
  EXPECT_EQ(written[2], 9);
  EXPECT_EQ(OUTPUTGR(nullptr, 0, &spec, path.c_str(), nullptr, 0, 0, 0), FILTER_OUTPUT_FAILED);
}

// The strings of a metafile's ExtTextOut records, walked by the published record layout: a
// header of as many words as its second word says, then records of a 32-bit size in words and a
// 16-bit function; ExtTextOut holds y, x, the count, the options, a rectangle when the options
// ask for one, then the characters.
std::vector<std::string> ExtTextOutStrings(const Bytes& file) {
  const auto word = [&](size_t at) { return size_t(file[at] | file[at + 1] << 8); };
  std::vector<std::string> strings;
  if (file.size() < 18) return strings;
  for (size_t at = word(2) * 2; at + 6 <= file.size();) {
    const size_t size = (word(at) | word(at + 2) << 16) * 2;
    if (size < 6 || at + size > file.size()) break;
    if (word(at + 4) == META_EXTTEXTOUT && size >= 14) {
      const size_t count = word(at + 10);
      const size_t text = at + 14 + (word(at + 12) & (ETO_OPAQUE | ETO_CLIPPED) ? 8 : 0);
      if (text + count <= at + size)
        strings.emplace_back(reinterpret_cast<const char*>(&file[text]), count);
    }
    at += size;
  }
  return strings;
}

// Text goes into the host's metafile as text, each line of a drawing in one record.
TEST_F(FilterTest, TextIsRecordedAsText) {
  const ImportFileSpec spec = Spec(DrawingPath("text-plain-lines.kq8"));
  const std::string path = BuildPath("library-filter-text.wmf");
  ImportPictureInfo info{};
  ASSERT_EQ(OUTPUTGR(nullptr, 0, &spec, path.c_str(), &info, 0, 0, 0), FILTER_OK);
  const std::vector<std::string> strings = ExtTextOutStrings(ReadWholeFile(path));
  for (const char* word : {"HELLO", "MIDDLE", "THERE"})
    EXPECT_NE(std::find(strings.begin(), strings.end(), word), strings.end()) << word;
}

// libwmf, which shares nothing with the library, reads the recorded picture.
TEST_F(FilterTest, AnotherReaderSeesTheRecordedPicture) {
  const ImportFileSpec spec = Spec(DrawingPath("shapes-current-sheet.kq8"));
  const std::string path = BuildPath("library-filter-paper.wmf");
  const std::string picture = BuildPath("library-filter-paper.png");
  ImportPictureInfo info{};
  ASSERT_EQ(OUTPUTGR(nullptr, 0, &spec, path.c_str(), &info, 0, 0, 0), FILTER_OK);
  ASSERT_EQ(RunCommand("wmf2gd -t png -o '" + picture + "' '" + path + "' 2>/dev/null").status, 0);
  const auto read = ReadPng(picture);
  ASSERT_TRUE(read);
  // The content, a blue panel twice as high as wide, fills the picture.
  EXPECT_NEAR(double(read->height) / read->width, 2.0, 0.05);
  EXPECT_EQ(read->At(read->width / 2, read->height / 2), 0x1E3CDCu);
}

// Names of things that are not files: a pipe that nobody writes, a device that never ends, a
// folder.
struct NotFiles {
  NotFiles() { EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0); }
  TemporaryFolder folder;
  const std::string pipe = folder / "pipe.kq8";
  const std::vector<std::string> paths = {pipe, "/dev/zero", folder.path()};
};

TEST_F(FilterTest, ADrawingThatIsNoFileEndsAtOnceWithItsError) {
  const NotFiles names;
  const Deadline deadline(30, "a drawing that is not a file");
  for (const std::string& path : names.paths) {
    EXPECT_EQ(LOADDRAWING(path.c_str()), nullptr) << path;
    const ImportFileSpec spec = Spec(path);
    EXPECT_EQ(ISTHISMYFILE(&spec), FILTER_NOT_MY_FILE) << path;
    ImportPictureInfo info{};
    EXPECT_EQ(OUTPUTGR(surface, 0, &spec, nullptr, &info, 0, 0, 0), FILTER_OUTPUT_FAILED) << path;
    EXPECT_EQ(OUTPUTGR(nullptr, 0, &spec, nullptr, &info, 0, 0, 0), FILTER_OUTPUT_FAILED) << path;
    EXPECT_EQ(info.metafileBits, 0);
  }
}

TEST_F(FilterTest, ARecordingIntoWhatIsNoFileFailsAndLeavesItThere) {
  const NotFiles names;
  const ImportFileSpec spec = Spec(DrawingPath("shapes-primitives.kq8"));
  const Deadline deadline(30, "a recording into what is not a file");
  for (const std::string& path : names.paths) {
    ImportPictureInfo info{};
    info.metafileBits = 77;
    EXPECT_EQ(OUTPUTGR(nullptr, 0, &spec, path.c_str(), &info, 0, 0, 0), FILTER_OUTPUT_FAILED)
        << path;
    EXPECT_EQ(info.unitsPerInch, 0) << path;
    EXPECT_EQ(info.metafileBits, 77) << path;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(names.pipe));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/zero"));
  EXPECT_EQ(Entries(names.folder.path()), std::vector<std::string>{"pipe.kq8"});
  for (const std::string& name : Entries("/dev")) EXPECT_FALSE(name.starts_with("zero.")) << name;
}

// A drawing without sheets loads but cannot be measured, so its recording fails.
TEST_F(FilterTest, AFailedRecordingDeletesOnlyWhatItMade) {
  const ImportFileSpec unmeasurable = Spec(File(Kq8File(0x0200, {}), "sectionless.kq8"));
  const ImportFileSpec drawing = Spec(DrawingPath("shapes-primitives.kq8"));
  const TemporaryFolder folder;
  const std::string earlier = folder / "earlier.wmf", target = folder / "target.wmf",
                    link = folder / "link.wmf";
  WriteWholeFile(earlier, std::string_view("an earlier picture"));
  WriteWholeFile(target, std::string_view("the link's target"));
  std::filesystem::create_symlink(target, link);
  const auto text = [](const std::string& path) {
    const Bytes bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
  };
  for (const std::string& path : {earlier, link, folder / "new.wmf"}) {
    ImportPictureInfo info{};
    EXPECT_EQ(OUTPUTGR(nullptr, 0, &unmeasurable, path.c_str(), &info, 0, 0, 0),
              FILTER_OUTPUT_FAILED)
        << path;
  }
  EXPECT_EQ(text(earlier), "an earlier picture");
  EXPECT_EQ(text(target), "the link's target");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), target);
  const std::vector<std::string> standing = {"earlier.wmf", "link.wmf", "target.wmf"};
  EXPECT_EQ(Entries(folder.path()), standing);

  // A recording that succeeds takes the earlier picture's place with its permissions, so that a
  // private picture stays private, and leaves nothing beside it; so does one whose name is as
  // long as a folder allows (255 bytes), though the name beside it would be longer, and one of
  // an earlier picture whose own name holds a backslash. Through a link, the link stays and the
  // picture takes the place of the file it leads to.
  std::filesystem::permissions(
      earlier, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string longest = std::string(251, 'n') + ".wmf", backslash = "back\\slash.wmf";
  WriteWholeFile(folder / backslash, std::string_view("an earlier picture"));
  for (const std::string& path : {earlier, link, folder / longest, folder / backslash}) {
    ImportPictureInfo info{};
    ASSERT_EQ(OUTPUTGR(nullptr, 0, &drawing, path.c_str(), &info, 0, 0, 0), FILTER_OK) << path;
    const Bytes written = ReadWholeFile(path);
    ASSERT_GT(written.size(), 18u);
    EXPECT_EQ(written[0], 2);
    EXPECT_EQ(written[2], 9);
  }
  EXPECT_EQ(std::filesystem::status(earlier).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::filesystem::read_symlink(link), target);
  EXPECT_EQ(ReadWholeFile(target).at(0), 2);
  std::vector<std::string> made = {"earlier.wmf", "link.wmf", longest, "target.wmf", backslash};
  std::sort(made.begin(), made.end());
  EXPECT_EQ(Entries(folder.path()), made);
}

// Metafile contexts give their size in 16-bit pixel counts, 8 by 6 inches when the screen's size
// would not fit; a value for which the 8 inches overflow, like a damaged key, gives the default of
// 300. Below that the picture's size follows the resolution.
TEST(FilterSettings, AMetafileResolutionThatCanNeverRecordGivesTheDefault) {
  const struct {
    const char* value;
    int16_t units;
  } cases[] = {{"72", 72},     {"4095", 4095}, {"0", 300},     {"-1", 300},          {"4096", 300},
               {"32767", 300}, {"32768", 300}, {"65536", 300}, {"99999999999", 300}, {"abc", 300}};
  const ImportFileSpec spec = Spec(DrawingPath("shapes-primitives.kq8"));
  std::optional<std::pair<double, double>> at72;
  for (const auto& [value, units] : cases) {
    const ScopedSettings settings(
        {{"crv.ini", std::string("[Crvgre]\nMetafileResolution=") + value + "\n"}});
    ASSERT_TRUE(StartLibrary());
    ImportPictureInfo info{};
    EXPECT_EQ(OUTPUTGR(nullptr, 0, &spec, nullptr, &info, 0, 0, 0), FILTER_OK) << value;
    EXPECT_EQ(info.unitsPerInch, units) << value;
    const double width = info.bounds.right - info.bounds.left;
    const double height = info.bounds.bottom - info.bounds.top;
    if (!at72) at72 = {width, height};
    // The same inches at every resolution, to within a pixel of the rounding at 72.
    const double scale = units / 72.0;
    EXPECT_NEAR(width, at72->first * scale, scale) << value;
    EXPECT_NEAR(height, at72->second * scale, scale) << value;
    if (info.metafileBits) {
      EXPECT_TRUE(GlobalFree(info.metafileBits));
    }
    StopLibrary();
  }
}

// Settings that are a pipe nobody writes or a device that never ends are passed over while the
// library starts, which then runs on the defaults.
TEST(FilterSettings, SettingsThatAreNoFileNeitherHoldUpTheStartNorCount) {
  for (const bool pipe : {true, false}) {
    const ScopedSettings settings({});
    const std::string path = std::string(std::getenv("XDG_CONFIG_HOME")) + "/crvrendr/crv.ini";
    if (pipe)
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    else
      std::filesystem::create_symlink("/dev/zero", path);
    const Deadline deadline(20, "starting the library on settings that are not a file");
    ASSERT_TRUE(StartLibrary());
    const ImportFileSpec spec = Spec(DrawingPath("shapes-primitives.kq8"));
    ImportPictureInfo info{};
    EXPECT_EQ(OUTPUTGR(nullptr, 0, &spec, nullptr, &info, 0, 0, 0), FILTER_OK) << path;
    EXPECT_EQ(info.unitsPerInch, 300);
    if (info.metafileBits) {
      EXPECT_TRUE(GlobalFree(info.metafileBits));
    }
    StopLibrary();
  }
}

// `count` points on the circle of radius 25000 about (30000, 30000).
std::vector<LongPoint> Ring(int count) {
  std::vector<LongPoint> ring;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    ring.push_back({int32_t(std::lround(30000 + 25000 * std::cos(a))),
                    int32_t(std::lround(30000 + 25000 * std::sin(a)))});
  }
  return ring;
}

// A metafile's shapes are clipped in software; one of more points than the clip's tables once
// took (5296) reaches the picture whole, with no wedge cut off. libwmf reads it.
TEST_F(FilterTest, AShapeOfManyPointsReachesTheMetafileWhole) {
  // A disc of 6000 points, filled and outlined in black.
  const std::vector<LongPoint> ring = Ring(6000);
  // Clipped to its right half and a little more, which the metafile device leaves to software.
  const LongRect clip{20000, 0, 60000, 60000};
  auto shape = MakeRef<CClippedShape>(MakeRef<CPolyPrimitive>(0, ring, true), &clip);
  const CDashedLineStyle pen(kBlackColor, 0);
  const CSolidFill black(kBlackColor);
  const auto line = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
  const auto fill = AttributeRecordOf<CFill>(&black, kAttributeCodeFill);
  ASSERT_TRUE(line && fill);
  shape->SetLineStyle(&*line, 0);
  shape->SetFill(&*fill, 0);
  CObjectList objects;
  objects.AddTail(shape);
  const std::string drawing = BuildPath("library-filter-disc.kq8");
  ASSERT_TRUE(WriteOneLayerFile(drawing, objects));
  const ImportFileSpec spec = Spec(drawing);
  const std::string path = BuildPath("library-filter-disc.wmf");
  const std::string picture = BuildPath("library-filter-disc.png");
  ImportPictureInfo info{};
  ASSERT_EQ(OUTPUTGR(nullptr, 0, &spec, path.c_str(), &info, 0, 0, 0), FILTER_OK);
  ASSERT_EQ(RunCommand("wmf2gd -t png -o '" + picture + "' '" + path + "' 2>/dev/null").status, 0);
  const auto read = ReadPng(picture);
  ASSERT_TRUE(read);
  // The picture holds what shows, edge to edge: the disc from the clip's edge to its right, the
  // disc's diameter its height. Black all round the disc, well within it and just inside its
  // edge, right of the clip; a shape cut short at 5296 points would miss a wedge at the end of
  // its points, whose chord passes 0.934 of the radius from the centre.
  const double scale = read->height / 50000.0;
  const double cx = 10000 * scale, cy = 25000 * scale, r = 25000 * scale;
  EXPECT_NEAR(read->width, 35000 * scale, 2);
  int missing = 0;
  for (int degree = 0; degree < 360; ++degree) {
    const double a = degree * std::numbers::pi / 180;
    for (const double d : {0.5 * r, 0.9 * r, 0.97 * r}) {
      const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
      if (x > 3) missing += read->At(int(std::lround(x)), int(std::lround(y))) != 0u;
    }
  }
  EXPECT_EQ(missing, 0) << read->width << " x " << read->height;
}

TEST(FilterResources, LayTheirFieldsOutAsHostsReadThem) {
  const Bytes filter = FilterResource();
  ASSERT_EQ(filter.size(), 224u);
  EXPECT_EQ(filter[0], 18);
  EXPECT_EQ(filter[2] | filter[3] << 8, 0x0100);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&filter[6])), "CRVRENDR.");
  for (const auto& [offset, extension, description] :
       {std::tuple{18, "KQ8", "Corvane Skelda (KQ8)"}, {118, "KQV", "Corvane Skelda (KQV)"}}) {
    EXPECT_EQ(filter[offset], 100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&filter[offset + 16])), extension);
    EXPECT_EQ(filter[offset + 20], 66);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&filter[offset + 22])), description);
    EXPECT_EQ(filter[offset + 86], 14);
    EXPECT_EQ(filter[offset + 88], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&filter[offset + 90])), extension);
  }
  const Bytes compatible = CompatibleComponentsResource();
  ASSERT_EQ(compatible.size(), 64u);
  EXPECT_EQ(compatible[0], 0x41);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&compatible[1])), "Aldus Pagemaker");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&compatible[17])), "05.00.00, R1, 5/6/93");
}

// The style of the pen selected when each outline record (Polygon, Polyline, PolyPolygon) of a
// metafile is played, read from the records as the format lays them out: a 32-bit size in words,
// the 16-bit function, its parameters; CreatePenIndirect holds the style, width and colour and
// takes the lowest free slot of the object table, SelectObject and DeleteObject name a slot.
std::vector<uint16_t> OutlinePenStyles(const Bytes& file) {
  const auto half = [&](size_t at) { return uint16_t(file[at] | file[at + 1] << 8); };
  const auto word = [&](size_t at) { return uint32_t(half(at) | uint32_t(half(at + 2)) << 16); };
  size_t at = word(0) == 0x9AC6CDD7u ? 22 : 0;
  at += size_t(half(at + 2)) * 2;
  std::vector<std::optional<uint16_t>> objects;  // a pen's style, or none for other objects
  std::optional<uint16_t> pen;
  std::vector<uint16_t> styles;
  while (at + 6 <= file.size()) {
    const size_t size = size_t(word(at)) * 2;
    const uint16_t function = half(at + 4);
    if (size < 6 || at + size > file.size() || function == 0) break;
    const auto take = [&](std::optional<uint16_t> object) {
      auto free = std::find(objects.begin(), objects.end(), std::optional<uint16_t>(0xFFFF));
      if (free == objects.end()) free = objects.insert(objects.end(), object);
      *free = object;
    };
    switch (function) {
      case 0x02FA: take(half(at + 6)); break;  // CreatePenIndirect
      case 0x02FC:
      case 0x0142:
      case 0x01F9:
      case 0x00F7:  // brushes, palette
      case 0x06FF:
      case 0x02FB: take(std::nullopt); break;  // region, font
      case 0x012D:                             // SelectObject
        if (half(at + 6) < objects.size() && objects[half(at + 6)]) pen = objects[half(at + 6)];
        break;
      case 0x01F0:  // DeleteObject
        if (half(at + 6) < objects.size()) objects[half(at + 6)] = 0xFFFF;
        break;
      case 0x0324:
      case 0x0325:
      case 0x0538:  // Polygon, Polyline, PolyPolygon
        styles.push_back(pen.value_or(0));
        break;
    }
    at += size;
  }
  return styles;
}

// How much of the circle of radius `r` about (cx, cy) in the picture is ink, right of `fromX`:
// one pixel to each side of every point sampled along it counts.
double InkedShare(const Picture& picture, double cx, double cy, double r, double fromX) {
  int inked = 0, sampled = 0;
  for (int step = 0; step < 3600; ++step) {
    const double a = 2 * std::numbers::pi * step / 3600;
    const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (x < fromX + 2 || x < 2 || y < 2 || x > picture.width - 3 || y > picture.height - 3)
      continue;
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        found = found || picture.At(int(std::lround(x)) + dx, int(std::lround(y)) + dy) == 0u;
    inked += found;
    ++sampled;
  }
  return sampled ? double(inked) / sampled : 0;
}

// A one-pixel pen in a dash style the metafile has no pen for (5 to 8) is stepped dash by dash:
// clipped in software, its visible part stays dashed, with the phase running on along the edges
// of a ring of short ones, as it is unclipped. So is one the metafile has a dashed pen for (1 to
// 4) once it is clipped, since that pen would start afresh on every short piece; unclipped it
// keeps its pen. wmf2gd judges the picture.
TEST_F(FilterTest, AClippedOutlineInADashStyleOfNoPenStaysDashedInTheMetafile) {
  const std::vector<LongPoint> ring = Ring(256);
  const LongRect clip{20000, 0, 60000, 60000};
  for (const int16_t style : {1, 2, 3, 4, 5, 6, 7, 8}) {
    for (const bool clipped : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "style " << style << (clipped ? " clipped" : ""));
      auto shape =
          MakeRef<CClippedShape>(MakeRef<CPolyPrimitive>(0, ring, true), clipped ? &clip : nullptr);
      const CDashedLineStyle pen(kBlackColor, style);
      const auto line = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
      ASSERT_TRUE(line);
      shape->SetLineStyle(&*line, 0);
      CObjectList objects;
      objects.AddTail(shape);
      const std::string name =
          "library-filter-dashes-" + std::to_string(style) + (clipped ? "-clipped" : "");
      const std::string drawing = BuildPath(name + ".kq8");
      ASSERT_TRUE(WriteOneLayerFile(drawing, objects));
      const ImportFileSpec spec = Spec(drawing);
      const std::string path = BuildPath(name + ".wmf");
      const std::string picture = BuildPath(name + ".png");
      ImportPictureInfo info{};
      ASSERT_EQ(OUTPUTGR(nullptr, 0, &spec, path.c_str(), &info, 0, 0, 0), FILTER_OK);
      // No outline is drawn with a visible solid pen (style 0); the null pen is style 5.
      const std::vector<uint16_t> pens = OutlinePenStyles(ReadWholeFile(path));
      EXPECT_EQ(std::count(pens.begin(), pens.end(), 0), 0);
      const bool ownPen = style <= 4;
      if (ownPen && !clipped) {
        // The player's own dashes, not ours to measure.
        EXPECT_GT(std::count(pens.begin(), pens.end(), style), 0);
        continue;
      }
      EXPECT_EQ(std::count(pens.begin(), pens.end(), style), 0);
      ASSERT_EQ(
          RunCommand("wmf2gd -t png -o '" + picture + "' '" + path + "' >/dev/null 2>&1").status,
          0);
      const auto read = ReadPng(picture);
      ASSERT_TRUE(read);
      // The ring's place in the picture from the ink's extent: its top, right and bottom.
      int top = read->height, right = -1, bottom = -1;
      for (int y = 0; y < read->height; ++y)
        for (int x = 0; x < read->width; ++x)
          if (read->At(x, y) == 0u) {
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
          }
      ASSERT_GT(bottom, top);
      const double r = (bottom - top) / 2.0, cy = (top + bottom) / 2.0, cx = right - r;
      // Drawn runs against gaps: 25 : 12 pixels at 300 dpi for style 5, 37 : 24 for 6, 25 : 25
      // for 7, 50 : 25 for 8, and at most 4 : 1 for 1 to 4; a solid ring is all ink, a
      // pixel either side counting.
      const double share = InkedShare(*read, cx, cy, r, clipped ? cx - r * 0.4 : 0);
      EXPECT_GT(share, 0.4);
      EXPECT_LT(share, ownPen ? 0.9 : 0.85);
    }
  }
}

// The points of each Polyline record (function 0x0325: a 16-bit count, then x and y of each
// point, 16-bit each), read from the records as the format lays them out.
std::vector<std::vector<std::pair<int, int>>> PolylineRecords(const Bytes& file) {
  const auto half = [&](size_t at) { return uint16_t(file[at] | file[at + 1] << 8); };
  const auto word = [&](size_t at) { return uint32_t(half(at) | uint32_t(half(at + 2)) << 16); };
  size_t at = word(0) == 0x9AC6CDD7u ? 22 : 0;
  at += size_t(half(at + 2)) * 2;
  std::vector<std::vector<std::pair<int, int>>> lines;
  while (at + 6 <= file.size()) {
    const size_t size = size_t(word(at)) * 2;
    const uint16_t function = half(at + 4);
    if (size < 6 || at + size > file.size() || function == 0) break;
    if (function == 0x0325 && size >= 8 && 8 + size_t(half(at + 6)) * 4 <= size) {
      auto& line = lines.emplace_back();
      for (size_t i = 0; i < half(at + 6); ++i)
        line.emplace_back(int16_t(half(at + 8 + 4 * i)), int16_t(half(at + 10 + 4 * i)));
    }
    at += size;
  }
  return lines;
}

// Each pixel a record's cosmetic line passes over, its last included: lines of one pixel come as
// a step to the next.
std::set<std::pair<int, int>> Covered(const std::vector<std::vector<std::pair<int, int>>>& lines) {
  std::set<std::pair<int, int>> pixels;
  for (const auto& line : lines) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      auto [x, y] = line[i];
      const auto [qx, qy] = line[i + 1];
      const int n = std::max(std::abs(qx - x), std::abs(qy - y));
      for (int k = 0; k <= n; ++k)
        pixels.insert({x + int(std::lround(double(qx - x) * k / n)),
                       y + int(std::lround(double(qy - y) * k / n))});
    }
  }
  return pixels;
}

// Outlines clipped in software lose nothing of their short edges: closed rings whose edges are
// about a metafile unit long or shorter (500, 2000, 6000 points on a radius of 25000), filled and
// not, with the clip over their left half, and a square whose left side is a staircase of steps
// of about a unit. The records must cover every vertex on the visible side, placed by the ring's
// own extent in them; wmf2gd's picture must hold ink within 2 pixels of the circle only, and ink
// at every degree of its visible half.
TEST_F(FilterTest, AClippedOutlineOfShortEdgesReachesTheMetafileWhole) {
  const LongRect clip{0, 0, 30000, 60000};
  const CDashedLineStyle pen(kBlackColor, 0);
  const auto line = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
  ASSERT_TRUE(line);
  const auto write = [&](const std::vector<LongPoint>& points, bool filled,
                         const std::string& name) {
    auto shape = MakeRef<CClippedShape>(MakeRef<CPolyPrimitive>(0, points, true), &clip);
    shape->SetLineStyle(&*line, 0);
    if (filled) {
      const CSolidFill red(RgbRecord(0xFF, 0, 0));
      const auto fill = AttributeRecordOf<CFill>(&red, kAttributeCodeFill);
      EXPECT_TRUE(fill);
      if (fill) shape->SetFill(&*fill, 0);
    }
    CObjectList objects;
    objects.AddTail(shape);
    const std::string drawing = BuildPath("library-filter-" + name + ".kq8");
    EXPECT_TRUE(WriteOneLayerFile(drawing, objects));
    const ImportFileSpec spec = Spec(drawing);
    const std::string path = BuildPath("library-filter-" + name + ".wmf");
    ImportPictureInfo info{};
    EXPECT_EQ(OUTPUTGR(nullptr, 0, &spec, path.c_str(), &info, 0, 0, 0), FILTER_OK);
    return path;
  };

  for (const int n : {500, 2000, 6000}) {
    for (const bool filled : {false, true}) {
      const std::string name = "short-edges-" + std::to_string(n) + (filled ? "-filled" : "");
      SCOPED_TRACE(name);
      const std::vector<LongPoint> ring = Ring(n);
      const std::string path = write(ring, filled, name);
      const auto records = PolylineRecords(ReadWholeFile(path));
      const auto ink = Covered(records);
      if (ink.empty()) {
        ADD_FAILURE() << "no outline";
        continue;
      }
      int top = INT_MAX, bottom = INT_MIN, left = INT_MAX;
      for (const auto& [x, y] : ink) {
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x);
      }
      const double scale = (bottom - top) / 50000.0;
      const double cx = left + 25000 * scale, cy = (top + bottom) / 2.0;
      int missing = 0;
      for (const LongPoint& p : ring) {
        if (p.x > 29500) continue;
        const int x = int(std::lround(cx + (p.x - 30000) * scale));
        const int y = int(std::lround(cy + (p.y - 30000) * scale));
        bool found = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) found = found || ink.count({x + dx, y + dy});
        missing += !found;
      }
      EXPECT_EQ(missing, 0) << records.size() << " pieces";

      const std::string picture = BuildPath("library-filter-" + name + ".png");
      ASSERT_EQ(
          RunCommand("wmf2gd -t png -o '" + picture + "' '" + path + "' >/dev/null 2>&1").status,
          0);
      const auto read = ReadPng(picture);
      ASSERT_TRUE(read);
      // Black is the outline; the fill is red.
      int ptop = read->height, pbottom = -1, pleft = read->width;
      for (int y = 0; y < read->height; ++y)
        for (int x = 0; x < read->width; ++x)
          if (read->At(x, y) == 0u) {
            ptop = std::min(ptop, y), pbottom = std::max(pbottom, y), pleft = std::min(pleft, x);
          }
      ASSERT_GT(pbottom, ptop);
      const double r = (pbottom - ptop) / 2.0, pcy = (ptop + pbottom) / 2.0, pcx = pleft + r;
      int stray = 0, uncovered = 0;
      for (int y = 0; y < read->height; ++y)
        for (int x = 0; x < read->width; ++x)
          stray += read->At(x, y) == 0u && std::abs(std::hypot(x - pcx, y - pcy) - r) > 2;
      for (int degree = 91; degree < 270; ++degree) {
        const double a = degree * std::numbers::pi / 180;
        const int x = int(std::lround(pcx + r * std::cos(a)));
        const int y = int(std::lround(pcy + r * std::sin(a)));
        bool found = false;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx)
            found = found || (x + dx >= 0 && y + dy >= 0 && x + dx < read->width &&
                              y + dy < read->height && read->At(x + dx, y + dy) == 0u);
        uncovered += !found;
      }
      EXPECT_EQ(stray, 0);
      EXPECT_EQ(uncovered, 0);
    }
  }

  // A square from (10000, 10000) to (50000, 50000) whose left side climbs in rook steps of 60
  // units, across and back: every row of the records between the top and bottom sides has ink
  // by the left side.
  std::vector<LongPoint> square{{10000, 10000}, {50000, 10000}, {50000, 50000}, {10000, 50000}};
  for (int32_t y = 50000, k = 0; y > 10000; y -= 60, ++k) {
    const int32_t x = k % 2 ? 10000 : 10060;
    square.push_back({square.back().x, y});
    square.push_back({x, y});
  }
  const auto records = PolylineRecords(ReadWholeFile(write(square, false, "staircase")));
  const auto ink = Covered(records);
  ASSERT_FALSE(ink.empty());
  int top = INT_MAX, bottom = INT_MIN, left = INT_MAX;
  for (const auto& [x, y] : ink) {
    top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x);
  }
  int bare = 0;
  for (int y = top; y <= bottom; ++y) {
    bool found = false;
    for (int x = left; x <= left + 3; ++x) found = found || ink.count({x, y});
    bare += !found;
  }
  EXPECT_GT(bottom - top, 100);
  EXPECT_EQ(bare, 0) << records.size() << " pieces";
}

}  // namespace
}  // namespace crv
