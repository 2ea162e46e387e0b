/*
 * Drives the drawing exports as a host program would: it loads a file by path, draws it on an 800
 * by 600 surface or measures it, checks the answers and the pixels, then frees the handle. Input
 * is either a sample drawing from disk or a file assembled in memory by the support builders, so a
 * test can choose the exact bytes. The tests share the fixture's running library, its surface
 * context and the pixel array behind it; a test that needs another start-up state stops the
 * library first. Refusals show as zero or null answers, and several tests compare the caller's
 * context before and after a call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "base/byte_order.h"
#include "scene3d/records/class_registry.h"
#include "support/library/library_fixture.h"
#include "support/model/riff_builder.h"
#include "support/model/stream_fixtures.h"
#include "support/png_file.h"

namespace crv {
namespace {

// What a caller can see of a device context's state.
struct DcState {
  int mapMode, windowX, windowY, viewportX, viewportY;
  // The defaulted comparison covers all five fields, so a field added here is compared without
  // further work.
  friend bool operator==(const DcState&, const DcState&) = default;
};
// Both origins are read because either one can move output on its own. Clip region and selected
// objects are not part of the comparison.
DcState StateOf(HDC dc) {
  POINT window{}, viewport{};
  GetWindowOrgEx(dc, &window);
  GetViewportOrgEx(dc, &viewport);
  return {GetMapMode(dc), window.x, window.y, viewport.x, viewport.y};
}

// Matches the size of the pixel array, which the tests index as y * 800 + x.
const RECT kWhole{0, 0, 800, 600};

TEST_F(LibraryTest, ReportsItsVersionAndAnswersNothingFromTheEmptyEntryPoints) {
  EXPECT_EQ(GETCRVRENDERVERSION(), 0x00010000u);
  EXPECT_EQ(SAVEDRAWING(nullptr), 0);
  EXPECT_EQ(GETNUMBEROFPAGES(nullptr), 0);
  EXPECT_EQ(GETNUMBEROFLAYERS(nullptr, 1), 0);
  EXPECT_EQ(DRAWPREVIEW(nullptr, 1), 0);
  // These four are checked for coming back from null arguments and nothing more.
  SETCURRENTPAGE(nullptr);
  GETMARGINS(nullptr, nullptr);
  GETPAGESIZE(nullptr, nullptr);
  GETSYMBOLSSIZE(nullptr, nullptr, 0);
}

TEST_F(LibraryTest, StartUpGivesTheTaskItsRegistryAndADefaultContextInWorldUnits) {
  ASSERT_NE(RunningApp(), nullptr);
  // The registry is found through the current task, so this shows that the task is bound to the
  // running app's own registry and not to some other one.
  ASSERT_EQ(CServiceRegistry::ForCurrentTask(), RunningApp()->registry());
  EXPECT_NE(LookupService(SVC_SHEETS_SECTION), nullptr);
  CRenderContext* context = GetTaskRenderContext();
  ASSERT_NE(context, nullptr);
  // 25400 world units are the display's 96 pixels.
  EXPECT_EQ(TransformPoint({25400, 12700}, context->transforms.deviceMatrix), (LongPoint{96, 48}));
  // Stopping must undo both bindings, the task's registry and the running app; a registry left
  // behind would be a dangling one for the next start.
  StopLibrary();
  EXPECT_EQ(CServiceRegistry::ForCurrentTask(), nullptr);
  EXPECT_EQ(RunningApp(), nullptr);
}

TEST_F(LibraryTest, StartUpRegistersEveryBuiltInServiceAndNoHostHook) {
  // The rows with false matter as much as the others: a lookup that finds nothing is how the
  // absence of a host hook shows.
  const struct {
    ServiceId id;
    bool registered;
  } services[] = {
      {SVC_SHEETS_SECTION, true},  {SVC_KQV_IMPORT, true},         {SVC_METAFILE_PICTURE, true},
      {SVC_SYMBOL_LINE_END, true}, {SVC_OBJECT_PATTERN, true},     {SVC_SCENE_OBJECT, true},
      {SVC_DIMENSION_TEXT, true},  {SVC_FORMAT_MEASUREMENT, true}, {SVC_KQV_EXTENSION, false},
      {SVC_KQV_TILING, false},     {SVC_KQV_HOST_HANDLER, false},  {SVC_STREAM_PROGRESS, false},
      {SVC_STREAM_ERROR, false},
  };
  for (const auto& [id, registered] : services)
    EXPECT_EQ(LookupService(id) != nullptr, registered) << std::hex << id;
  // The scene light and the two solids built from drawing objects.
  for (const uint32_t typeId : {0x1110u, 0x1120u, 0x1130u})
    EXPECT_NE(ClassRegistry3D().FindCreateFunction3D(typeId), nullptr) << std::hex << typeId;
}

TEST_F(LibraryTest, StartsEvenWithoutADisplayContext) {
  // The fixture's library has to go first, so that the registry found below can come only from the
  // app built here.
  StopLibrary();
  {
    // The inner block ends the app's life before the last check, which expects its destructor to
    // have unbound the registry from the task.
    CRenderDllApp app;
    EXPECT_TRUE(app.InitInstance());
    // Start-up succeeds with a null default context, so code that asks for the task's render
    // context must be ready for null, while services can be looked up as usual.
    EXPECT_EQ(app.defaultContext(), nullptr);
    EXPECT_EQ(GetTaskRenderContext(), nullptr);
    EXPECT_NE(LookupService(SVC_SHEETS_SECTION), nullptr);
  }
  EXPECT_EQ(CServiceRegistry::ForCurrentTask(), nullptr);
}

TEST_F(LibraryTest, RefusesFilesThatAreNotDrawings) {
  // The last row is built like a real drawing and differs in its version: 0x0300 is refused, while
  // a file with 0x0200 and no sections does load in a later test.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"foreign", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"future", Kq8File(0x0300, {})},
  };
  for (const auto& [name, bytes] : cases)
    EXPECT_EQ(LOADDRAWING(File(bytes, name).c_str()), nullptr) << name;
  EXPECT_EQ(LOADDRAWING(BuildPath("library-no-such-file.kq8").c_str()), nullptr);
  EXPECT_EQ(LOADDRAWING(nullptr), nullptr);
}

// A file cut short or with bytes changed loads what it can, or nothing; either way it draws,
// measures and frees cleanly.
TEST_F(LibraryTest, DamagedFilesDoNoHarm) {
  const Bytes good = ReadWholeFile(DrawingPath("shapes-primitives.kq8"));
  std::vector<Bytes> damaged;
  // Cuts start at 12 bytes, the length of a RIFF file header, and grow by a seventh of the file. A
  // file of 7000 bytes would be cut at 12, 1012 and so on up to 6012, seven copies in all.
  for (size_t length = 12; length < good.size(); length += good.size() / 7)
    damaged.emplace_back(good.begin(), good.begin() + length);
  // A fixed seed makes the damage the same on every run, so a failure can be repeated. The
  // unsigned arithmetic wraps, which is well defined.
  uint32_t seed = 12345;
  for (int k = 0; k < 40; ++k) {
    Bytes bytes = good;
    for (int n = 0; n < 4; ++n) {
      seed = seed * 1103515245 + 12345;
      // The offset falls between 12 and the last byte, so the file header stays whole and the
      // loader gets past it. The mask is 1 to 255, never 0, so each step really changes its byte.
      bytes[12 + (seed >> 8) % (bytes.size() - 12)] ^= uint8_t(1 + (seed >> 24) % 255);
    }
    damaged.push_back(std::move(bytes));
  }
  for (const Bytes& bytes : damaged) {
    void* drawing = LOADDRAWING(File(bytes, "damaged.kq8").c_str());
    // Null is an acceptable answer here. The test holds no expectations on results; it passes when
    // every call returns.
    if (!drawing) continue;
    (void)DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1);
    RECT out;
    int16_t units;
    (void)GETBOUNDINGRECT(drawing, surface, &out, &units);
    FREEDRAWING(drawing);
  }
}

TEST_F(LibraryTest, FreeingAnswersWhetherTheDrawingHeldSectionsAndRefusesStrangers) {
  void* drawing = LOADDRAWING(DrawingPath("shapes-primitives.kq8").c_str());
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(FREEDRAWING(drawing), 1);
  // Freed once is gone: a second free, a draw or a measure of it is refused.
  EXPECT_EQ(FREEDRAWING(drawing), 0);
  EXPECT_EQ(DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1), 0);
  RECT out;
  int16_t units;
  EXPECT_EQ(GETBOUNDINGRECT(drawing, surface, &out, &units), 0);
  // The address of a local variable is a valid pointer that the library never handed out, so the
  // refusal has to come from knowing its own handles.
  int stranger = 0;
  EXPECT_EQ(FREEDRAWING(&stranger), 0);
  EXPECT_EQ(FREEDRAWING(nullptr), 0);

  // A file without sections still gives a handle, which must be freed like any other. Its answer
  // of 0 is the same as for an unknown handle, so 0 alone does not tell a caller which of the two
  // it was.
  void* sectionless = LOADDRAWING(File(Kq8File(0x0200, {}), "sectionless.kq8").c_str());
  ASSERT_NE(sectionless, nullptr);
  EXPECT_EQ(DRAWPAGE(sectionless, surface, &kWhole, nullptr, 1, 1), 0);
  EXPECT_EQ(FREEDRAWING(sectionless), 0);
}

TEST_F(LibraryTest, MeasuresTheContentOnTheCallersDevice) {
  HDC metafile = CreateMetaFile(nullptr);
  // The scale follows the context: 25400 by 12700 units give 96 by 48 on the surface, and 300 by
  // 150 on the metafile. In the last row 400 * 96 is 38400, which is held at 32767, and 254 units
  // come to 0.96, rounded to 1.
  const struct {
    Bytes object;
    HDC dc;
    RECT expected;
    int16_t units;
  } cases[] = {
      {Shape(RectPrimitive({0, 0, 25400, 12700})), surface, {0, 0, 96, 48}, 96},
      {Shape(RectPrimitive({0, 0, 25400, 12700})), metafile, {0, 0, 300, 150}, 300},
      {{}, surface, {0, 0, 0, 0}, 96},
      // 400 inches is wider than a 16-bit extent.
      {Shape(RectPrimitive({0, 0, 25400 * 400, 254})), surface, {0, 0, 32767, 1}, 96},
  };
  for (const auto& [object, dc, expected, expectedUnits] : cases) {
    void* drawing = LOADDRAWING(
        (object.empty() ? OneSheetFile({}, "empty.kq8") : OneSheetFile({object})).c_str());
    ASSERT_NE(drawing, nullptr);
    // Starting from -1 shows that the call writes all four sides, even for the empty sheet, whose
    // answer is all zeros.
    RECT out{-1, -1, -1, -1};
    int16_t units = 0;
    EXPECT_EQ(GETBOUNDINGRECT(drawing, dc, &out, &units), 1);
    EXPECT_EQ(units, expectedUnits);
    EXPECT_EQ((std::array{out.left, out.top, out.right, out.bottom}),
              (std::array{expected.left, expected.top, expected.right, expected.bottom}));
    FREEDRAWING(drawing);
  }
  // Closing the context yields the metafile handle, and that handle is what has to be deleted;
  // doing one without the other would leak.
  DeleteMetaFile(CloseMetaFile(metafile));
}

// A ring of `segments` cubic Béziers about (50000, 40000), 30000 by 20000 world units, as a poly
// primitive's stored items: item 212 the points, item 116 one type byte for each, the on-curve
// points 1 and the handles 16, the closing point 0x80. It is filled with a solid black (fill kind
// 2, its rule 1, an RGB record) and has no line (kind 1).
Bytes BezierRingShape(size_t segments, std::vector<LongPoint>& points) {
  const double step = 2 * std::numbers::pi / double(segments);
  // The usual handle length for a cubic that follows a circular arc, relative to the radius. For
  // 28 segments the step is about 0.2244 and the handle about 0.0749.
  const double handle = 4.0 / 3.0 * std::tan(step / 4);
  // Gives the point at angle a, moved by `along` radii in the direction of the tangent: positive
  // for the handle that leaves a point, negative for the one that arrives. The two radii are
  // applied last, which turns the circle into an ellipse.
  const auto at = [&](double a, double along) {
    return LongPoint{int32_t(std::lround(50000 + 30000 * (std::cos(a) - along * std::sin(a)))),
                     int32_t(std::lround(40000 + 20000 * (std::sin(a) + along * std::cos(a))))};
  };
  // With a start at 0.3 the leftmost, rightmost, top and bottom points fall inside segments for
  // the counts used here, so the bounds cannot be read off the on-curve points.
  points = {at(0.3, 0)};
  for (size_t i = 0; i < segments; ++i) {
    const double a = 0.3 + step * double(i), b = a + step;
    points.insert(points.end(), {at(a, handle), at(b, -handle), at(b, 0)});
  }
  // The last angle is a full turn on, and its rounding could differ from the first; copying the
  // point closes the ring exactly.
  points.back() = points.front();
  std::vector<std::pair<int32_t, int32_t>> stored;
  Bytes types;
  for (size_t i = 0; i < points.size(); ++i) {
    stored.emplace_back(points[i].x, points[i].y);
    // One start point and three per segment, 85 points for 28 segments, so every index divisible
    // by 3 is on the curve, the last one included.
    types.push_back(i % 3 == 0 ? 0x01 : 0x10);
  }
  types.back() = 0x80;
  const Bytes black = Concat({Half(2), Half(1), Bytes{0, 0, 0, 0, 0, 0, 0}});
  const Bytes attributes =
      Concat({Tag(0x800000C0), Item(192, Half(1)), Item(194, black), Tag(0x800000C1)});
  return Shape(PolyPrimitive(stored, types), attributes);
}

// The extremes of a chain of cubics, sampled finely enough that the answer is within a unit.
std::array<double, 4> SampledBounds(const std::vector<LongPoint>& p) {
  // Starts inside out, so the first sample sets all four sides.
  std::array<double, 4> box{1e9, 1e9, -1e9, -1e9};
  // Neighbouring cubics share an end point, hence steps of 3 through groups of 4.
  for (size_t i = 0; i + 3 < p.size(); i += 3) {
    for (int k = 0; k <= 4096; ++k) {
      const double t = k / 4096.0, s = 1 - t;
      // The Bernstein weights of a cubic, which add up to 1 for every t.
      const double w[] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
      double x = 0, y = 0;
      for (int j = 0; j < 4; ++j) {
        x += w[j] * p[i + size_t(j)].x;
        y += w[j] * p[i + size_t(j)].y;
      }
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

// The left, top, right and bottom of the pixels that differ from the paper, all inclusive. A page
// without ink gives 800, 600, -1, -1, which the width check of the caller then fails.
std::array<int, 4> InkBox(const std::vector<uint32_t>& pixels, uint32_t paper) {
  std::array<int, 4> box{800, 600, -1, -1};
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if (pixels[size_t(y) * 800 + size_t(x)] != paper)
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  return box;
}

TEST_F(LibraryTest, APolyOfSeveralBezierRunsIsMeasuredAndFitsThePageAsOneRunDoes) {
  std::array<int, 4> oneRun{};
  // 28 must stay first: its picture is the reference for the other counts.
  for (const size_t segments : {28, 29, 60, 100}) {
    std::vector<LongPoint> points;
    void* drawing = LOADDRAWING(OneSheetFile({BezierRingShape(segments, points)}).c_str());
    ASSERT_NE(drawing, nullptr);
    RECT out{};
    int16_t units = 0;
    ASSERT_EQ(GETBOUNDINGRECT(drawing, surface, &out, &units), 1);
    ASSERT_EQ(units, 96);
    // The extent at 96 pixels to 25400 world units, from the origin.
    const std::array<double, 4> exact = SampledBounds(points);
    // The ring itself begins near x 20000 and y 20000; the answer is moved to the origin, so only
    // the size counts. 60000 by 40000 units come to about 227 by 151 pixels.
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.top, 0);
    EXPECT_NEAR(double(out.right), (exact[2] - exact[0]) * 96 / 25400, 1) << segments;
    EXPECT_NEAR(double(out.bottom), (exact[3] - exact[1]) * 96 / 25400, 1) << segments;

    ASSERT_NE(DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1), 0);
    // The corner pixel serves as the paper colour, which holds because the ring leaves the corners
    // of the page free.
    const std::array<int, 4> ink = InkBox(pixels, pixels[0]);
    SCOPED_TRACE(::testing::Message() << segments << ": ink " << ink[0] << " " << ink[1] << " "
                                      << ink[2] << " " << ink[3]);
    if (segments == 28) oneRun = ink;
    if (segments == 60) (void)WritePng(PicturePath("library-bezier-ring-60.png"), pixels, 800, 600);
    // The ring is three wide to two high: its width spans the page, its height is centred.
    EXPECT_GT(ink[2] - ink[0], 700) << segments;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ink[size_t(i)], oneRun[size_t(i)], 2) << segments;
    FREEDRAWING(drawing);
  }
}

TEST_F(LibraryTest, LeavesTheCallersDeviceContextAsItFoundIt) {
  void* drawing = LOADDRAWING(DrawingPath("shapes-primitives.kq8").c_str());
  ASSERT_NE(drawing, nullptr);
  // The mode and both origins are set away from their defaults, so a draw that merely reset the
  // context would be caught as well.
  SetMapMode(surface, MM_ANISOTROPIC);
  SetWindowOrgEx(surface, 10, 20, nullptr);
  SetViewportOrgEx(surface, -5, 7, nullptr);
  const DcState before = StateOf(surface);
  const RECT clip{10, 10, 100, 100};
  EXPECT_NE(DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1), 0);
  EXPECT_EQ(StateOf(surface), before);
  EXPECT_NE(DRAWPAGE(drawing, surface, &kWhole, &clip, 1, 1), 0);
  EXPECT_EQ(StateOf(surface), before);
  RECT out;
  int16_t units;
  EXPECT_EQ(GETBOUNDINGRECT(drawing, surface, &out, &units), 1);
  EXPECT_EQ(StateOf(surface), before);
  // Every SaveDC was matched: one more level saved and restored leaves the same state.
  const int level = SaveDC(surface);
  // SaveDC answers the depth of the saved state, so a state left behind by one of the calls above
  // would make this 2 or more.
  EXPECT_EQ(level, 1);
  RestoreDC(surface, -1);
  FREEDRAWING(drawing);
}

TEST_F(LibraryTest, RefusesToDrawOnAContextWithoutADevice) {
  void* drawing = LOADDRAWING(DrawingPath("shapes-primitives.kq8").c_str());
  ASSERT_NE(drawing, nullptr);
  // With no makers set, no device can be made for the context. The calls must then answer 0 and
  // leave the context untouched.
  SetDeviceMakers({});
  const DcState before = StateOf(surface);
  EXPECT_EQ(DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1), 0);
  RECT out;
  int16_t units;
  EXPECT_EQ(GETBOUNDINGRECT(drawing, surface, &out, &units), 0);
  EXPECT_EQ(DRAWPAGE(drawing, surface, nullptr, nullptr, 1, 1), 0);
  EXPECT_EQ(StateOf(surface), before);
  FREEDRAWING(drawing);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

constexpr uint32_t kCream = 0xFAF0D7;  // the paper of the current sheet
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBluePanel = 0x1E3CDC;  // the panel that fills the content's height

TEST_F(LibraryTest, PaintsTheWholeDestinationWithTheSheetsPaper) {
  void* drawing = LOADDRAWING(DrawingPath("shapes-current-sheet.kq8").c_str());
  ASSERT_NE(drawing, nullptr);
  // Right and bottom are exclusive, as usual for a RECT: the paper includes 299, 199 and stops
  // before column 300.
  const RECT part{100, 100, 300, 200};
  const RECT thin{400, 300, 401, 400};
  ASSERT_NE(DRAWPAGE(drawing, surface, &part, nullptr, 1, 1), 0);
  ASSERT_NE(DRAWPAGE(drawing, surface, &thin, nullptr, 1, 1), 0);
  // The top byte of a pixel carries no colour, so it is masked off before comparing.
  const auto at = [&](int x, int y) { return pixels[size_t(y) * 800 + x] & 0xFFFFFF; };
  const struct {
    int x, y;
    uint32_t color;
  } probes[] = {
      // The inset of 2 is for the content only: the paper reaches every edge.
      {100, 100, kCream},
      {299, 199, kCream},
      {101, 150, kCream},
      {99, 100, kWhite},
      {300, 199, kWhite},
      {200, 200, kWhite},
      // A destination one pixel wide still gets its paper.
      {400, 350, kCream},
      {401, 350, kWhite},
      {399, 350, kWhite},
  };
  for (const auto& [x, y, color] : probes) EXPECT_EQ(at(x, y), color) << x << ", " << y;
  FREEDRAWING(drawing);
}

TEST_F(LibraryTest, AClipRectangleKeepsThePaperInside) {
  void* drawing = LOADDRAWING(DrawingPath("shapes-current-sheet.kq8").c_str());
  ASSERT_NE(drawing, nullptr);
  // The page is still laid out for the whole surface and the clip only cuts it, so 10, 10 stays
  // white although the destination covers it. The blue at 399, 299 shows that content is drawn
  // inside the clip, not just paper.
  const RECT clip{200, 150, 400, 300};
  ASSERT_NE(DRAWPAGE(drawing, surface, &kWhole, &clip, 1, 1), 0);
  const auto at = [&](int x, int y) { return pixels[size_t(y) * 800 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(200, 150), kCream);
  EXPECT_EQ(at(244, 299), kCream);
  EXPECT_EQ(at(399, 299), kBluePanel);
  EXPECT_EQ(at(199, 150), kWhite);
  EXPECT_EQ(at(400, 299), kWhite);
  EXPECT_EQ(at(10, 10), kWhite);
  FREEDRAWING(drawing);
}

TEST_F(LibraryTest, EveryBlockMethodDrawsTheSamePicture) {
  // Returns a copy of the pixels, so a later draw does not change an earlier result. It uses
  // EXPECT because the ASSERT macros return without a value and cannot stand in a function that
  // returns one.
  const auto draw = [&](const std::string& path) {
    // Without the wipe, a draw that did nothing would leave the previous picture and pass as
    // equal.
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFF);
    void* drawing = LOADDRAWING(path.c_str());
    EXPECT_NE(drawing, nullptr) << path;
    if (!drawing) return pixels;
    EXPECT_NE(DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1), 0) << path;
    EXPECT_EQ(FREEDRAWING(drawing), 1);
    return pixels;
  };
  for (const char* name : {"poster.kq8", "paints-bitmap-fills.kq8"}) {
    const std::string original = DrawingPath(name);
    const Bytes file = ReadWholeFile(original);
    MemoryStreamReader reader(file);
    ASSERT_TRUE(reader.EnterFirstChunk()) << name;
    // The sheets' bytes as the reader delivers them, ready to be stored again under each method.
    const Bytes sheets = reader.ReadAll();
    const std::vector<uint32_t> expected = draw(original);
    // Guards the comparison below, since two blank pages would also be equal.
    ASSERT_NE(std::count(expected.begin(), expected.end(), 0x00FFFFFF), 800 * 600) << name;
    for (const uint8_t method : {0, 1, 2, 3}) {
      const Bytes properties =
          Chunk("prop", Block(method, Concat({Tag(0x80000010), Tag(0x80000011)})));
      // Offset 20 is where the first chunk's data begins, after 12 bytes of file header and 8 of
      // chunk header. The value there is passed on as the version, so the copy is read by the same
      // rules as the original.
      const Bytes copy =
          Kq8File(LoadLittle<uint16_t>(&file[20]),
                  {properties, List("dids", {Chunk("drst", Blocks(method, sheets, 5000))})});
      EXPECT_EQ(draw(File(copy, std::to_string(method) + name)), expected)
          << name << " in method " << int{method};
    }
  }
}

// Fails in the middle of an export call, after the caller's context has been handed in.
RefPtr<COutputDevice> ThrowingDevice(HDC) { throw std::bad_alloc(); }

TEST_F(LibraryTest, NothingThrownLeavesAnEntryPoint) {
  void* drawing = LOADDRAWING(DrawingPath("shapes-primitives.kq8").c_str());
  ASSERT_NE(drawing, nullptr);
  SetDeviceMakers({.gdi = ThrowingDevice});
  const DcState before = StateOf(surface);
  EXPECT_EQ(DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1), 0);
  RECT out;
  int16_t units;
  EXPECT_EQ(GETBOUNDINGRECT(drawing, surface, &out, &units), 0);
  // The exception must not skip the restoring of the context.
  EXPECT_EQ(StateOf(surface), before);
  // A failed draw leaves the drawing loaded and still owned by the caller, who frees it as usual.
  EXPECT_EQ(FREEDRAWING(drawing), 1);
}

}  // namespace
}  // namespace crv
