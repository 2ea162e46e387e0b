/*
 * Drives a PostScript device through whole documents and compares the bytes it writes, or what
 * Ghostscript makes of them, with worked-out text. One fixture opens an EPS file, starts document
 * and page at once and hands back the finished text; the other binds a device to a printer context
 * whose port is a file and leaves starting and ending to the test. Tests hang bare pointers to a
 * fill, a pen or a font record on the device, so those objects must live through the drawing
 * calls. Settings, the converter and the raster cache are not passed to the device, so their
 * scoped helpers are made before the device or image concerned. Several tests need gs on the path.
 */
#include "device/postscript/ps_device.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/dc_state.h"
#include "device/postscript/ps_stream.h"
#include "image/cached_image.h"
#include "image/gdi_bitmap_image.h"
#include "image/image_ref.h"
#include "image/vbm_image.h"
#include "paint/fill.h"
#include "paint/line_style.h"
#include "platform/gdi/postscript_printer.h"
#include "support/device/described_attributes.h"
#include "support/device/ps_capture.h"
#include "support/device/ps_printer.h"
#include "support/image/raster_cache_setup.h"
#include "support/test_files.h"

namespace crv {
namespace {

// A fill with nothing but a colour, which reaches the device through Describe. The swatch is left
// empty because these tests draw through the device and look at its output.
class SolidFill final : public CFill {
 public:
  explicit SolidFill(ColorRecord color, uint16_t type = FT_SOLID) : CFill(type), color_(color) {}
  std::unique_ptr<CFill> Clone() const override { return std::make_unique<SolidFill>(*this); }
  void DrawSwatch(CRenderContext&, LongRect, const CLineStyle*) const override {}
  FillDescription Describe() const override {
    FillDescription d = CFill::Describe();
    // Both colours are set alike, so the result does not depend on which of the two the device
    // reads for a given fill type.
    d.color = d.backColor = color_;
    return d;
  }

 private:
  ColorRecord color_;
};

// A line style whose dash, width and flags a test sets directly before drawing. Describe reads
// them afresh at each call, so a change made after the pen is put on the device still shows in the
// next description.
class Pen final : public CLineStyle {
 public:
  explicit Pen(ColorRecord color, uint16_t kind = LS_PEN) : CLineStyle(kind), color_(color) {}
  std::unique_ptr<CLineStyle> Clone() const override { return std::make_unique<Pen>(*this); }
  LineDescription Describe() const override {
    LineDescription d;
    d.kind = kind;
    d.color = color_;
    d.dash = dash;
    // The one width given is the horizontal one; the other fields of the description keep their
    // defaults. A width of 0, the default, serves for the cosmetic pens here.
    d.widthX = width;
    d.flags = flags;
    return d;
  }
  int16_t dash = 0;
  int32_t width = 0;
  uint8_t flags = 0;

 private:
  ColorRecord color_;
};

// Copies byte for byte, zeros and binary image data included, so that offsets found in the string
// are offsets in the file.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// An EPS device on a file of the folder, `size` points square, with its document started.
struct EpsFixture {
  // EXPECT is used because the ASSERT macros return from the function, which a constructor does
  // not allow. A test therefore goes on after a failed start, and its later failures may follow
  // from this one.
  explicit EpsFixture(int32_t size = 288) : path(folder / "out.eps") {
    device->OpenEpsFile(path.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, size, size});
    EXPECT_TRUE(device->StartDoc("test", nullptr));
    EXPECT_TRUE(device->StartPage());
  }
  // Ends the page before the document, then reads the file. The order matters: the document takes
  // its name on disk at EndDoc, so a read before that would find no new file. It can be called
  // once per fixture, as it ends the document that the constructor started.
  std::string Finish() {
    EXPECT_TRUE(device->EndPage());
    EXPECT_TRUE(device->EndDoc());
    return Text(ReadWholeFile(path));
  }
  // What the page holds between its setup and its trailer.
  static std::string Body(const std::string& document) {
    // 16 is the length of the marker itself, 14 characters and the line end, so the body starts
    // with the first drawing operator. Both markers have to be in the document.
    const size_t start = document.find("%%EndPageSetup\r\n") + 16;
    return document.substr(start, document.find("%%PageTrailer") - start);
  }

  // Declaration order counts: the path is built from the folder, and on destruction the device
  // goes first, while the folder that holds its file still exists.
  TemporaryFolder folder;
  std::string path;
  RefPtr<CPostScriptDevice> device{new CPostScriptDevice};
};

// A PostScript printer whose port is a file of a folder of the test's own, and a device bound
// to it.
struct PrinterJob {
  // The context is made on the port file, so what the printer is sent can be read back from there.
  // The device member stays null when the context cannot be made or attached, which is why tests
  // check it before use. No document is started here.
  PrinterJob()
      : port(folder / "job.ps"),
        dc(CreateDC(platform::kPostScriptPrinterDriver, "PostScript", port.c_str(), nullptr)) {
    RefPtr<CPostScriptDevice> made(new CPostScriptDevice);
    if (dc && made->AttachPrinterDC(dc)) device = made;
  }
  ~PrinterJob() {
    // The device is let go before its context is deleted. Left to the members' own destruction, it
    // would outlive the context it is attached to.
    device.reset();
    DeleteDC(dc);
  }
  // A copy would delete the same context a second time.
  PrinterJob(const PrinterJob&) = delete;
  PrinterJob& operator=(const PrinterJob&) = delete;

  // The constructor's initialisers use these in turn, the port from the folder and the context
  // from the port, so the first three must stay declared in this order.
  TemporaryFolder folder;
  std::string port;
  HDC dc;
  RefPtr<CPostScriptDevice> device;
};

TEST(PsDevice, FilledAndStrokedRectangleFillsInsideASavedStateThenStrokes) {
  EpsFixture eps;
  const SolidFill red(RgbRecord(255, 0, 0));
  const Pen blue(RgbRecord(0, 0, 255));
  // The device keeps the addresses, not copies made here, so both objects have to stay alive until
  // the last drawing call.
  eps.device->fill = &red;
  eps.device->lineStyle = &blue;
  CElementList list;
  ASSERT_TRUE(AppendElement(InitRectElement(GraphicElementKind::Rect, {10, 20, 110, 70}), list));
  ASSERT_TRUE(eps.device->DrawPolyPolygon(list));
  // The second time the pen's colour is still set after "gr"; the fill's is set again.
  ASSERT_TRUE(eps.device->DrawPolyPolygon(list));
  // The operands of rt are height, width, left, top and a closing 1: {10, 20, 110, 70} gives 70 -
  // 20 = 50 and 110 - 10 = 100. The fill's colour is set between gs and gr and so is lost with the
  // restore, while the pen's is set outside and lasts. The line end inside the first operand list
  // is the writer's wrapping of long lines, part of the exact text.
  EXPECT_EQ(EpsFixture::Body(eps.Finish()),
            "50 100 10 20 1 rt p gs 1.000 0.000 0.000 c e gr 0.000 0.000 1.000 c s 50 100 10 \r\n"
            "20 1 rt p gs 1.000 0.000 0.000 c e gr s \r\n");
}

// Checks that the device's own record of the interpreter's state is saved and restored together
// with the interpreter's. If the two parted, a later colour change could be left out as already
// made, and the shape painted in the wrong colour.
TEST(PsDevice, ClipPushesTheMirrorAndResetRestoresIt) {
  EpsFixture eps;
  const SolidFill grey(RgbRecord(128, 128, 128));
  eps.device->fill = &grey;
  CPathList path = InitPathList(kPathCloseFirstFigure, 1);
  ASSERT_TRUE(AddElementToCurrentFigure(
      InitRectElement(GraphicElementKind::Ellipse, {0, 0, 100, 50}), nullptr, path));
  ASSERT_TRUE(eps.device->ClipToPath(path));
  EXPECT_EQ(eps.device->savedStateCount(), 1u);
  // FillRect counts the right and bottom edges as inside: 0 to 9 is written as 10 by 10. The grey
  // it sets belongs to the saved state that the clip opened.
  ASSERT_TRUE(eps.device->FillRect({0, 0, 9, 9}));
  EXPECT_EQ(eps.device->state().color, RgbRecord(128, 128, 128));
  ASSERT_TRUE(eps.device->ResetClip());
  EXPECT_EQ(eps.device->savedStateCount(), 0u);
  // The grey was set after the clip saved the state, so the restore takes it away and the record
  // returns to the default colour it had before.
  EXPECT_EQ(eps.device->state().color, ColorRecord{});
  // A reset without a clip ends nothing.
  EXPECT_FALSE(eps.device->ResetClip());
  // The ellipse in {0, 0, 100, 50} has radii 50 and 25 and its centre at 50 25. Grey 128 is
  // written as 128 / 255 = 0.502 with the one-operand g. One gr undoes both the clip and the
  // colour.
  EXPECT_EQ(EpsFixture::Body(eps.Finish()),
            "1 50 25 50 25 el p 1 clp n 10 10 0 0 1 rt p 0.502 g e gr n \r\n");
}

TEST(PsDevice, PathSimulationRefusesClipping) {
  // The setting has to be in place before the fixture makes its device, whose capabilities are
  // checked below.
  const ScopedSettings settings({{"crv.ini", "[Crvgre]\nPSPathSimulation=1\n"}});
  EpsFixture eps;
  EXPECT_FALSE(eps.device->caps.outputCaps & DCAPS_CLIPPATH);
  EXPECT_TRUE(eps.device->caps.outputCaps & DCAPS_VECTOR);
  const CPathList path = InitPathList(kPathCloseFirstFigure, 1);
  EXPECT_FALSE(eps.device->ClipToPath(path));
  EXPECT_FALSE(eps.device->ResetClip());
  // Refusal has to leave no trace: a half-written clip or a lone restore in the body would upset
  // whatever is drawn next.
  EXPECT_EQ(EpsFixture::Body(eps.Finish()), "");
}

TEST(PsDevice, StandaloneArcsStartASubpathAndClosedOnesClose) {
  EpsFixture eps;
  const Pen black(kBlackColor);
  eps.device->lineStyle = &black;
  CElementList list;
  ASSERT_TRUE(AppendElement(
      InitArcElement({0, 0, 200, 100}, {200, 50}, {100, 0}, true, false, true), list));
  ASSERT_TRUE(eps.device->DrawPolyPolygon(list));
  // The box {0, 0, 200, 100} has its centre at 100 50. The start point 200 50 lies right of it, at
  // 0 degrees, and the end point 100 0 above it, at 90. As y grows downwards in the device's
  // coordinates, the vertical radius is written as -50. The leading m starts the subpath at the
  // arc's first point, and p closes it.
  EXPECT_EQ(EpsFixture::Body(eps.Finish()),
            "200 50 m 1 0 0 1 0.000 90.000 0 100 -50 100 50 ea p s \r\n");
}

// Coordinates at the ends of the 32-bit range give operands that saturate instead of wrapping.
TEST(PsDevice, GeometryAtTheEndsOfTheRangeIsWrittenWithoutWrapping) {
  // The distance from lo to hi is 4294967295, which does not fit in 32 bits and would come out as
  // -1 if it wrapped. It is to be written as 2147483647, the largest value that fits.
  constexpr int32_t lo = INT32_MIN, hi = INT32_MAX;
  const LongPoint far[] = {{lo, lo}, {hi, hi}, {lo, hi}};
  const LongRect whole{lo, lo, hi, hi};
  EpsFixture eps;
  const Pen pen(kBlackColor);
  const SolidFill grey(kBlackColor);
  eps.device->lineStyle = &pen;
  eps.device->fill = &grey;
  CElementList list;
  ASSERT_TRUE(AppendElement(InitPointElement(GraphicElementKind::Polyline, far, true, 1, 0), list));
  ASSERT_TRUE(AppendElement(InitPointElement(GraphicElementKind::Bezier, far, false, 2, 0), list));
  ASSERT_TRUE(AppendElement(InitRectElement(GraphicElementKind::Rect, whole), list));
  // A rectangle without extent in the corner of the range: its size is 0, but any step past its
  // right or bottom edge would overflow.
  ASSERT_TRUE(AppendElement(InitRectElement(GraphicElementKind::Rect, {hi, hi, hi, hi}), list));
  ASSERT_TRUE(
      AppendElement(InitArcElement({lo, 0, hi, 0}, {hi, 0}, {lo, 0}, false, false, false), list));
  EXPECT_TRUE(eps.device->DrawPolyPolygon(list));
  EXPECT_TRUE(eps.device->DrawPolyline(far, false));
  EXPECT_TRUE(eps.device->FillRect(whole));
  // Full width with top equal to bottom, so one side's size is at its limit while the other is a
  // single row.
  EXPECT_TRUE(eps.device->FillRect({lo, 0, hi, 0}));
  const std::string body = EpsFixture::Body(eps.Finish());
  EXPECT_NE(body.find("2147483647 2147483647 r "), std::string::npos) << body;
  // Height and width are saturated, while left and top are exact, since -2147483648 itself fits.
  EXPECT_NE(body.find("2147483647 2147483647 -2147483648 -2147483648 1 rt "), std::string::npos)
      << body;
}

// Both lines use dash number 1, so a device that compared just the number with the last one sent
// would leave out the second array and draw the thin line with the wide line's dashes.
TEST(PsDevice, CosmeticPenAfterAGeometricLineOfTheSameDashGetsItsOwnDashes) {
  EpsFixture eps;
  Pen wide(kBlackColor, LS_GEOMETRIC), thin(kBlackColor);
  wide.dash = thin.dash = 1;
  wide.width = 40;
  wide.flags = 1;  // flat caps
  eps.device->lineStyle = &wide;
  const LongPoint line[] = {{0, 0}, {1000, 0}};
  ASSERT_TRUE(eps.device->DrawPolyline(line, false));
  eps.device->lineStyle = &thin;
  ASSERT_TRUE(eps.device->DrawPolyline(line, false));
  const std::string body = EpsFixture::Body(eps.Finish());
  // Two dash arrays: the wide line's, then the pen's.
  const size_t first = body.find("sd ");
  ASSERT_NE(first, std::string::npos);
  // The search resumes three characters on, past the operator already found, so that a single dash
  // array cannot be counted twice.
  EXPECT_NE(body.find("sd ", first + 3), std::string::npos) << body;
}

TEST(PsDevice, EpsOfAOneInchSquareHasItsBoxAndThePaintWhereExpected) {
  EpsFixture eps(288);
  const SolidFill black(kBlackColor);
  eps.device->fill = &black;
  // One inch from the top left, one inch square, in pixels of 2000 per inch.
  ASSERT_TRUE(eps.device->FillRect({2000, 2000, 3999, 3999}));
  const std::string document = eps.Finish();
  EXPECT_EQ(document.rfind("%!PS-Adobe-3.0 EPSF-3.0\r\n", 0), 0u);
  EXPECT_NE(document.find("%%BoundingBox: 0 0 288 288 \r\n"), std::string::npos);
  EXPECT_EQ(EpsFixture::Body(document).find("sp "), std::string::npos);
  // The bbox device reports on standard error, so the two streams are joined to get the box into
  // the captured output.
  const CommandResult box =
      RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=bbox " + eps.path + " 2>&1");
  int l = 0, b = 0, r = 0, t = 0;
  // In a scanf format each percent sign to be matched is written twice, hence four for the two
  // that open the comment.
  ASSERT_EQ(std::sscanf(box.output.c_str(), "%%%%BoundingBox: %d %d %d %d", &l, &b, &r, &t), 4)
      << box.output;
  // 2000 pixels are 72 points. Pixels 2000 to 3999 are therefore 72 to 144 points from the left,
  // and since PostScript counts upwards in a page 288 high, 288 - 144 = 144 to 288 - 72 = 216 from
  // the bottom. One point either way is left for rounding.
  EXPECT_NEAR(l, 72, 1);
  EXPECT_NEAR(b, 144, 1);
  EXPECT_NEAR(r, 144, 1);
  EXPECT_NEAR(t, 216, 1);
}

TEST(PsDevice, AnEpsFileShowsItsBoxInPixelsOfTwoThousandAnInch) {
  // A pixel is 72 / 2000 points; the box keeps one more on every side.
  const struct {
    // The box is rounded outwards before the extra pixel is added. In the second case 10 points
    // are 277.8 pixels, down to 277 and then 276; 100 points are 2777.8, up to 2778 and then 2779.
    // Vertically only the height counts: 50 - 20 = 30 points are 833.3 pixels, up to 834 and then
    // 835, and the top is 0 less 1.
    LongRect points, pixels;
  } cases[] = {{{0, 0, 288, 288}, {-1, -1, 8001, 8001}}, {{10, 20, 100, 50}, {276, -1, 2779, 835}}};
  for (const auto& [points, pixels] : cases) {
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    // Opening alone sets up the clip box. No document is started, so nothing is written under this
    // name.
    device->OpenEpsFile("unused.eps", 0, kEpsNoHeader, nullptr, 72, points);
    EXPECT_EQ(device->GetClipBox(), pixels);
  }
}

// Ignores the signal of a write past the file size limit, and lowers the limit, while it lasts.
class FileSizeLimit {
 public:
  // A write past the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
  // write fail with an error that the device can report. Both settings hold for the whole process,
  // so anything else written to a file meanwhile is limited too.
  explicit FileSizeLimit(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    // Lowers the soft limit alone. The hard limit stays as it was, because an ordinary process
    // could not raise that again afterwards.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    // The limit goes back before the signal does. The other way round, a write between the two
    // steps could still end the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit saved_{};
  void (*signal_)(int);
};

// An EPS document is written beside the file named and takes its place only once whole: a
// document whose writes fail, or that is aborted, fails and leaves an earlier file (or the target
// of a link) as it was, and nothing beside it. A pipe, a folder or a device of the name is refused
// when the document starts, before anything is made, and a pipe is not even opened.
TEST(PsDevice, AFailingDocumentLeavesTheEarlierFileAsItWas) {
  const TemporaryFolder folder;
  const std::string earlier = folder / "earlier.eps", link = folder / "link.eps",
                    target = folder / "target.eps", pipe = folder / "pipe.eps";
  WriteWholeFile(earlier, std::string_view("an earlier picture"));
  WriteWholeFile(target, std::string_view("the link's target"));
  std::filesystem::create_symlink(target, link);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Taken once everything is laid out, so that comparing with it later shows both a lost entry and
  // a temporary file left behind.
  const std::vector<std::string> standing = Entries(folder.path());
  OpenWatch watch(pipe);
  // Opening a pipe for writing waits until somebody reads it, so a device that did open it could
  // hang here instead of failing.
  const Deadline deadline(20, "failing documents");
  enum class Failure { Write, Abort };
  const struct {
    Failure failure;
    std::string path;
  } cases[] = {{Failure::Write, earlier}, {Failure::Write, link}, {Failure::Abort, earlier}};
  for (const auto& [failure, path] : cases) {
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(path.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 72, 72});
    // The prolog alone is larger than the limit.
    std::optional<FileSizeLimit> limit;
    // Lowered before StartDoc, yet starting the document and the page still have to succeed: a
    // failed write is kept in mind and told by EndDoc. The optional leaves the abort case with its
    // normal limit.
    if (failure == Failure::Write) limit.emplace(4096);
    ASSERT_TRUE(device->StartDoc("failing", nullptr)) << path;
    ASSERT_TRUE(device->StartPage());
    ASSERT_TRUE(device->EndPage());
    if (failure == Failure::Abort)
      EXPECT_TRUE(device->AbortDoc());
    else
      EXPECT_FALSE(device->EndDoc()) << path;
    // Lifted before the checks, so that messages of a failing check are not cut short when the
    // test's output goes to a file.
    limit.reset();
    // Both files are compared in every case, not just the one named, as a write through the link
    // would show in the target instead.
    EXPECT_EQ(Text(ReadWholeFile(earlier)), "an earlier picture") << path;
    EXPECT_EQ(Text(ReadWholeFile(target)), "the link's target") << path;
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(Entries(folder.path()), standing) << path;
  }
  // Here StartDoc itself must refuse, unlike the failing writes above. EndDoc then has no document
  // to end and fails as well.
  for (const std::string& path : {pipe, folder.path(), std::string("/dev/null")}) {
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(path.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 72, 72});
    EXPECT_FALSE(device->StartDoc("refused", nullptr)) << path;
    EXPECT_FALSE(device->EndDoc()) << path;
    EXPECT_EQ(Entries(folder.path()), standing) << path;
  }
  // Checked at the end, over all the cases: a glance at the pipe's type is allowed, an open is
  // not.
  EXPECT_EQ(watch.Opens(), 0);
}

// A whole document takes the place of an earlier file, keeping its permissions, and of the file a
// link leads to, the link staying a link.
TEST(PsDevice, AWholeDocumentTakesTheEarlierFilesPlace) {
  const TemporaryFolder folder;
  const std::string earlier = folder / "earlier.eps", link = folder / "link.eps",
                    target = folder / "target.eps";
  WriteWholeFile(earlier, std::string_view("an earlier picture"));
  // Readable and writable by the owner alone, which a newly made file usually is not. If the new
  // document did not take the earlier file's permissions over, the comparison at the end would see
  // the difference.
  std::filesystem::permissions(
      earlier, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  WriteWholeFile(target, std::string_view("the link's target"));
  std::filesystem::create_symlink(target, link);
  for (const std::string& path : {earlier, link}) {
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(path.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 72, 72});
    ASSERT_TRUE(device->StartDoc("whole", nullptr));
    ASSERT_TRUE(device->StartPage());
    ASSERT_TRUE(device->EndPage());
    ASSERT_TRUE(device->EndDoc());
    // Reading through the link follows it, so for the second path this is the target's text.
    const std::string written = Text(ReadWholeFile(path));
    EXPECT_TRUE(written.starts_with("%!PS-Adobe-3.0 EPSF-3.0")) << written.substr(0, 40);
    EXPECT_TRUE(written.ends_with("%%EOF\r\n")) << path;
  }
  EXPECT_EQ(std::filesystem::status(earlier).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(Text(ReadWholeFile(target)).starts_with("%!PS-Adobe-3.0 EPSF-3.0"));
  // The exact list shows that the file the document was first written to did not stay behind under
  // its own name.
  EXPECT_EQ(Entries(folder.path()),
            (std::vector<std::string>{"earlier.eps", "link.eps", "target.eps"}));
}

// Each document sets overprinting afresh: the interpreter forgets it between jobs.
TEST(PsDevice, EveryDocumentSetsItsOwnOverprint) {
  PrinterJob job;
  ASSERT_TRUE(job.device);
  for (int document = 0; document < 2; ++document) {
    // The same device serves both documents, so what it remembers of the first is there when the
    // second starts.
    ASSERT_TRUE(job.device->StartDoc("overprint", nullptr));
    job.device->SetOverprint(true);
    // The second call asks for what is already set and must write nothing.
    job.device->SetOverprint(true);
    ASSERT_TRUE(job.device->EndDoc());
    const std::string written = Text(ReadWholeFile(job.port));
    EXPECT_NE(written.find("1 op "), std::string::npos) << document;
    // First and last find agree just when the operator occurs once. This also relies on each job
    // replacing the port file; were the second appended, two would be found.
    EXPECT_EQ(written.find("1 op "), written.rfind("1 op ")) << document;
  }
}

TEST(PsDevice, APrinterThatRefusesTheDataMakesEndDocFail) {
  HDC dc = CreatePsPrinterDC();
  ASSERT_NE(dc, nullptr);
  // The printer's flags are shared between tests, so they are cleared here and again at the end.
  // Otherwise refuseData would stay set for whoever comes next.
  PsPrinter() = {};
  {
    // The inner scope lets the device go before the context it is attached to is deleted.
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    ASSERT_TRUE(device->AttachPrinterDC(dc));
    ASSERT_TRUE(device->StartDoc("refused", nullptr));
    // Set after StartDoc has succeeded, so the refusal falls on the data and not on the start of
    // the job.
    PsPrinter().refuseData = true;
    EXPECT_FALSE(device->EndDoc());
  }
  PsPrinter() = {};
  DeleteDC(dc);
}

TEST(PsDevice, DosHeaderFramesThePostScriptAndItsPreview) {
  Bytes placeable = FromHex("D7 CD C6 9A");
  // Keeps the four marking bytes and fills up to 40. The first 22 are the placeable header, which
  // is not to be copied into the EPS file, so 18 bytes count as the metafile.
  placeable.resize(22 + 18, 0x11);
  const struct {
    const char* name;
    uint8_t kind;
    Bytes preview;
    uint32_t metafileLength;
    uint32_t tiffLength;
  } cases[] = {
      {"placeable metafile", kEpsMetafilePreview, placeable, 18, 0},
      {"plain metafile", kEpsMetafilePreview, Bytes(30, 0x22), 30, 0},
      {"TIFF", kEpsTiffPreview, Bytes(5000, 0x33), 0, 5000},
      {"header alone", 1, Bytes(10, 0x44), 0, 0},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const std::string preview = folder / "preview", path = folder / "out.eps";
    WriteWholeFile(preview, c.preview);
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(path.c_str(), 0, c.kind, preview.c_str(), 72, {0, 0, 72, 72});
    ASSERT_TRUE(device->StartDoc("preview", nullptr));
    ASSERT_TRUE(device->EndDoc());
    const Bytes file = ReadWholeFile(path);
    // Reads four bytes, lowest first, whatever the byte order of the machine. It does not check
    // the range; the size check below comes before its first use.
    const auto word = [&file](size_t at) {
      return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
             uint32_t(file[at + 3]) << 24;
    };
    ASSERT_GT(file.size(), 30u) << c.name;
    EXPECT_EQ(word(0), 0xC6D3D0C5u) << c.name;
    EXPECT_EQ(word(4), 30u) << c.name;
    // The PostScript starts right after the 30-byte header, so its end, where the preview begins,
    // is 30 plus its length. The seven bytes before that point are the last comment and its line
    // end.
    const uint32_t end = 30 + word(8);
    EXPECT_EQ(std::string(file.begin() + end - 7, file.begin() + end), "%%EOF\r\n") << c.name;
    // A preview that is absent has offset 0 as well as length 0, so at most one of the two pairs
    // is filled in.
    EXPECT_EQ(word(12), c.metafileLength ? end : 0) << c.name;
    EXPECT_EQ(word(16), c.metafileLength) << c.name;
    EXPECT_EQ(word(20), c.tiffLength ? end : 0) << c.name;
    EXPECT_EQ(word(24), c.tiffLength) << c.name;
    EXPECT_EQ(file[28] | file[29] << 8, 0xFFFF) << c.name;
    // The file is header, PostScript and preview without gaps. For the placeable case that is end
    // + 18, not end + 40.
    EXPECT_EQ(file.size(), end + c.metafileLength + c.tiffLength) << c.name;
    EXPECT_EQ(file[30], '%') << c.name;
    // The preview file is not left behind once it was taken in.
    EXPECT_EQ(std::filesystem::exists(preview), c.kind == 1) << c.name;
  }
}

TEST(PsDevice, BinaryGreyImageAnnouncesItsBytes) {
  const ScopedSettings settings({{"crv.ini", "[Crvgre]\nPSBinaryBmp=1\nPSBmpThreshold=9999\n"}});
  const PrinterJob printer;
  const std::string& port = printer.port;
  {
    CPostScriptDevice* device = printer.device.get();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->binaryImages());
    ASSERT_TRUE(device->StartDoc("image", nullptr));
    DibHeader header{.width = 10, .height = 4, .bitsPerPixel = 24};
    // A row of 10 pixels is 30 bytes, padded to 32, so 128 bytes are stored but 120 sent. The grey
    // tone is the same in all three channels, which must not lead the device to send grey data.
    Bytes bits(size_t(32 * 4), 0x80);
    CDibImage dib(header, nullptr, bits);
    CImageRef image(dib, true);
    ASSERT_TRUE(device->DrawImage({5, 5, 14, 8}, 0x00CC0020, image, {0, 0}));
    ASSERT_TRUE(device->EndDoc());
  }
  const std::string job = Text(ReadWholeFile(port));
  // A colour printer gets colour: 3 x 10 x 4 bytes, the operator and its line ends.
  EXPECT_NE(job.find("%%BeginData: 126 Binary Bytes\r\nic\r\n"), std::string::npos);
  EXPECT_NE(job.find("\r\n%%EndData\r\n"), std::string::npos);
  EXPECT_EQ(job.rfind("%!PS\r\n", 0), 0u);
  // Running the job checks what the text search cannot: if the rows were shorter or longer than
  // the operator reads, the rest would be taken as program and end in an error.
  const CommandResult run =
      RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=nullpage " + port + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
}

TEST(PsDevice, CustomColoursAreListedOnceInThePrintersTrailer) {
  const PrinterJob printer;
  const std::string& port = printer.port;
  {
    CPostScriptDevice* device = printer.device.get();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->StartDoc("spots", nullptr));
    // The 50 is a percentage of tint and comes out as 0.500 before the x operator.
    const ColorRecord spot{.model = CM_SPOT0, .data = {3, 0, 50, 0}};
    const SolidFill ink(spot), black(kBlackColor);
    // Black in between makes the device set the spot colour a second time, so the list is tested
    // against a real repeat and not against a colour that was still current.
    for (const SolidFill* fill : {&ink, &black, &ink}) {
      device->fill = fill;
      ASSERT_TRUE(device->FillRect({100, 100, 199, 199}));
    }
    EXPECT_EQ(device->customColors().size(), 1u);
    ASSERT_TRUE(device->EndDoc());
  }
  const std::string job = Text(ReadWholeFile(port));
  EXPECT_NE(job.find(" 0.500 x "), std::string::npos) << job;
  const size_t trailer = job.find("%%Trailer");
  ASSERT_NE(trailer, std::string::npos);
  EXPECT_NE(job.find("%%DocumentCustomColors:", trailer), std::string::npos);
  const size_t value = job.find("%%CMYKCustomColor:", trailer);
  ASSERT_NE(value, std::string::npos);
  // Further entries of such a comment go on lines that begin with this sign, so its absence shows
  // that the one colour was not listed twice.
  EXPECT_EQ(job.find("%%+", trailer), std::string::npos);
  const CommandResult run =
      RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=nullpage " + port + " 2>&1");
  EXPECT_EQ(run.output, "");
}

TEST(PsDevice, ThreePageJobPrintsThreePages) {
  const PrinterJob printer;
  const std::string& port = printer.port;
  {
    CPostScriptDevice* device = printer.device.get();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->caps.textCaps, 0x6E);
    const SolidFill black(kBlackColor);
    device->fill = &black;
    ASSERT_TRUE(device->StartDoc("pages", nullptr));
    for (int page = 0; page < 3; ++page) {
      ASSERT_TRUE(device->StartPage());
      ASSERT_TRUE(device->FillRect({100, 100, 199, 199}));
      ASSERT_TRUE(device->EndPage());
    }
    ASSERT_TRUE(device->EndDoc());
  }
  // The bbox device prints one such line for each page shown. The pattern is tied to the start of
  // the line, so the high-resolution line that comes with it is not counted.
  const CommandResult run = RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=bbox " + port +
                                       " 2>&1 | grep -c '^%%BoundingBox'");
  EXPECT_EQ(run.output, "3\n");
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The engine's screen-compatible memory context, on which fonts are measured.
struct ScreenMemoryContext {
  // The state is attached to the context right after it is made; the text tests keep one of these
  // alive for as long as they measure.
  ScreenMemoryContext() : dc(CreateCompatibleDC(nullptr)) { InitMemoryDcState(dc); }
  ~ScreenMemoryContext() {
    // The state is freed while the context it belongs to is still valid, then the context itself.
    FreeMemoryDcState(dc);
    DeleteDC(dc);
  }
  HDC dc;
};

// A regular, upright record; whatever is not set here keeps the record's defaults. Tests change
// weight and style on the result when they need them.
FontRecord Font(const char* face, int32_t height) {
  FontRecord record;
  record.height = height;
  record.weight = 400;
  CopyFaceName(face, kFaceNameSize, record.face);
  return record;
}

std::string ReadBack(const std::string& path) {
  // txtwrite turns the shown pages back into text. Its output goes to standard output, joined with
  // the error stream, so an interpreter error appears in the text that a failing check prints.
  const CommandResult run =
      RunCommand("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- " + path + " 2>&1");
  return run.output;
}

// Takes the TrueType converter away for its scope, as on a system that lacks it.
class WithoutConverter {
 public:
  explicit WithoutConverter(bool active) {
    if (!active) return;
    HMODULE module = LoadLibrary("OUTLPS.DLL");
    // The entry has to be fetched before the module is emptied, since it can no longer be looked
    // up by name afterwards and the destructor needs it to put things back.
    entry_ = module ? GetProcAddress(module, "Ordinal2") : nullptr;
    if (module) FreeLibrary(module);
    EXPECT_NE(entry_, nullptr);
    // Registering the module with no entries makes a later lookup of the converter fail, as the
    // device would find it on a system without one.
    EXPECT_TRUE(RegisterModule("OUTLPS", nullptr, 0));
  }
  ~WithoutConverter() {
    // A null entry means that nothing was taken away, either because the object was made inactive
    // or because there was no converter to keep.
    if (!entry_) return;
    const ModuleEntry entries[] = {{"Ordinal2", entry_}};
    EXPECT_TRUE(RegisterModule("OUTLPS", entries, 1));
  }
  WithoutConverter(const WithoutConverter&) = delete;
  WithoutConverter& operator=(const WithoutConverter&) = delete;

 private:
  FARPROC entry_ = nullptr;
};

TEST(PsText, TextReturnsThroughTheInterpreterOncePerFontAndDocument) {
  const ScreenMemoryContext screen;
  // Chosen for its escapes: a closing bracket before the opening one, and a backslash, would each
  // spoil a PostScript string if written as they are. The last byte lies outside ASCII and has to
  // pass through the font's encoding.
  const std::string shown = "a) b (c \\ \xE9";
  // An unlisted face is set in the listed face that the screen measures in its place.
  const struct {
    const char* face;
    bool listed;
    bool converter;
  } cases[] = {{"Liberation Sans", true, true},
               {"Liberation Sans", true, false},
               {"No Such Face Here", true, true}};
  for (const auto& [face, listed, converter] : cases) {
    // Made anew for each case and before the device, so the converter is back when the next case
    // starts.
    const WithoutConverter without(!converter);
    EpsFixture eps(288);
    const SolidFill black(kBlackColor);
    const FontRecord record = Font(face, 400);
    eps.device->fill = &black;
    eps.device->font = &record;
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(shown.data()), shown.size());
    eps.device->TextOut({1000, 2000}, bytes, nullptr, nullptr);
    // The same font a second time. The counts below show that neither its program nor its
    // selection is repeated.
    eps.device->TextOut({1000, 4000}, bytes, nullptr, nullptr);
    EXPECT_EQ(eps.device->currentFont() != nullptr, listed) << face;
    EXPECT_GT(eps.device->GetTextExtent(bytes).width, 0) << face;
    const std::string document = eps.Finish();
    const auto count = [&document](std::string_view what) {
      size_t n = 0;
      for (size_t at = document.find(what); at != std::string::npos;
           at = document.find(what, at + 1))
        ++n;
      return n;
    };
    // The program is sent once although two lines of text use it, and not at all when there is no
    // converter to make it.
    EXPECT_EQ(count("%%BeginResource: font"), listed && converter ? 1u : 0u) << face;
    EXPECT_EQ(count(" fnt "), 1u) << face;
    // Without a program the interpreter is asked for the face itself, as one name.
    if (!converter) {
      EXPECT_EQ(count("/LiberationSans/LiberationSansWE we "), 1u) << document;
    }
    const std::string printable = eps.path + ".ps";
    // A showpage is added so that there is a page for txtwrite to put out even if the EPS document
    // shows none itself.
    WriteWholeFile(printable, document + "\r\nshowpage\r\n");
    const std::string text = ReadBack(printable);
    // Byte E9 must come back as the same letter in UTF-8, C3 A9, which shows that the encoding
    // sent along fits the bytes of the text.
    EXPECT_NE(text.find("a) b (c \\ \xC3\xA9"), std::string::npos) << face << ": " << text;
  }
}

// What Ghostscript reports of a PostScript program's output: its standard output, quietly.
std::string RunQuietly(const std::string& program, const std::string& device = "nullpage") {
  TemporaryFolder folder;
  const std::string path = folder / "run.ps";
  WriteWholeFile(path, program);
  // The error stream is joined in, as the bbox device and other messages arrive there. The folder
  // is removed after the command has ended.
  return RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=" + device + " " + path + " 2>&1")
      .output;
}

// In a file no printer names a face the list lacks: the face that the screen measures in its
// place is the one named and sent, so that Ghostscript sets the text as wide as it was measured.
// A row of narrow letters shows it: set in the interpreter's Courier instead, it would be nearly
// three times as wide.
TEST(PsText, AnUnlistedFaceInAFileIsSetInTheFaceItWasMeasuredIn) {
  const ScreenMemoryContext screen;
  EpsFixture eps(2000);
  const SolidFill black(kBlackColor);
  const FontRecord record = Font("No Such Face Here", 200);
  eps.device->fill = &black;
  eps.device->font = &record;
  const std::string shown = "iiiiiiiiiiiiiiiiiiii";
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(shown.data()), shown.size());
  eps.device->TextOut({100, 400}, bytes, nullptr, nullptr);
  ASSERT_NE(eps.device->currentFont(), nullptr);
  const int32_t measured = eps.device->GetTextExtent(bytes).width;
  // Taken from the device while the document is open, together with the width in its pixels, to
  // turn that width into points.
  const int32_t ppi = eps.device->caps.pixelsPerInchX;
  const std::string document = eps.Finish();
  EXPECT_NE(document.find("%%BeginResource: font"), std::string::npos);
  const std::string box = RunQuietly(document + "\r\nshowpage\r\n", "bbox");
  double left = 0, bottom = 0, right = 0, top = 0;
  // The plain box is rounded to whole points, too coarse for a margin of 2 percent on a row this
  // short, so the finer one is read.
  const size_t at = box.find("%%HiResBoundingBox:");
  ASSERT_NE(at, std::string::npos) << box;
  ASSERT_EQ(std::sscanf(box.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &left, &bottom,
                        &right, &top),
            4)
      << box;
  // The ink lies within the advances, short of a side bearing at each end.
  const double points = measured * 72.0 / ppi;
  // At 2000 pixels per inch a measured width of 2000 would be 72 points, and the ink would have to
  // lie between 61.2 and 73.4 points. A font with other advances than the measured one falls
  // outside.
  EXPECT_LT(right - left, points * 1.02) << box;
  EXPECT_GT(right - left, points * 0.85) << box;
}

// Without a program for a listed face the interpreter is asked for the face in its style, and
// finds a bold or italic font for a bold or italic record; Ghostscript says which font it took.
TEST(PsText, AFaceSentWithoutAProgramKeepsItsStyleInItsName) {
  const ScreenMemoryContext screen;
  // Stays in force for all four cases, so each of them has to rely on the name alone.
  const WithoutConverter without(true);
  const SolidFill black(kBlackColor);
  const struct {
    uint16_t weight;
    bool italic;
    const char* name;
    bool bold, slanted;
  } cases[] = {{400, false, "/LiberationSans/", false, false},
               {700, false, "/LiberationSans-Bold/", true, false},
               {400, true, "/LiberationSans-Italic/", false, true},
               {700, true, "/LiberationSans-BoldItalic/", true, true}};
  for (const auto& [weight, italic, name, bold, slanted] : cases) {
    EpsFixture eps(288);
    FontRecord record = Font("Liberation Sans", 60);
    record.weight = weight;
    if (italic) record.style |= kFontItalic;
    eps.device->fill = &black;
    eps.device->font = &record;
    const std::string shown = "Ab";
    eps.device->TextOut({100, 100},
                        std::span(reinterpret_cast<const uint8_t*>(shown.data()), shown.size()),
                        nullptr, nullptr);
    const std::string document = eps.Finish();
    EXPECT_EQ(document.find("%%BeginResource: font"), std::string::npos) << name;
    // The name is searched with both its slashes, so that the regular face is not found in the
    // longer name of a bold or italic one.
    EXPECT_NE(document.find(name), std::string::npos) << name << ": " << EpsFixture::Body(document);
    // No slant is added for a style that the name carries.
    const std::string face(name + 1, std::strchr(name + 1, '/'));
    EXPECT_NE(document.find(face + "WE we 0 "), std::string::npos) << name;
    const std::string full = RunQuietly("/" + face + " findfont /FontInfo get /FullName get ==");
    // Compared both ways: a bold record must get a font that calls itself bold, and a regular one
    // must not.
    EXPECT_EQ(full.find("Bold") != std::string::npos, bold) << face << ": " << full;
    EXPECT_EQ(full.find("Italic") != std::string::npos || full.find("Oblique") != std::string::npos,
              slanted)
        << face << ": " << full;
  }
}

// The converter is looked for in the Libraries folder first, and found there when the system
// has none of its own.
TEST(PsText, TheLibrariesFolderSuppliesTheConverter) {
  const ScreenMemoryContext screen;
  // Takes the system's converter away for both passes, so a program in the document can have come
  // from the folder and nowhere else.
  const WithoutConverter without(true);
  const SolidFill black(kBlackColor);
  const FontRecord record = Font("Liberation Sans", 400);
  const std::string shown = "Ab";
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(shown.data()), shown.size());
  // The pass without a folder comes first. Its vain search must not be remembered, or the second
  // pass would not find the converter either.
  for (const bool inFolder : {false, true}) {
    const ScopedSettings settings(
        {{"crv.ini", inFolder ? "[Corvane]\nLibraries=" CRV_OUTSIDE_CONVERTER_DIR "\n" : ""}});
    EpsFixture eps(288);
    eps.device->fill = &black;
    eps.device->font = &record;
    eps.device->TextOut({1000, 2000}, bytes, nullptr, nullptr);
    const std::string document = eps.Finish();
    EXPECT_EQ(document.find("% made by the outside converter") != std::string::npos, inFolder);
    EXPECT_EQ(document.find("%%BeginResource: font") != std::string::npos, inFolder);
  }
}

// Heights from a damaged drawing reach the device as they are: each is measured as a character
// height, the most negative one too.
TEST(PsText, ExtremeHeightsAreMeasuredAsCharacterHeights) {
  const ScreenMemoryContext screen;
  const SolidFill black(kBlackColor);
  const std::string shown = "Aa";
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(shown.data()), shown.size());
  int32_t extent = 0;
  // The order matters: the width for 400 is kept and compared with that for -400, its mirror.
  // INT32_MIN has no positive counterpart in 32 bits, so turning its sign overflows; for it the
  // test asks just for a complete document.
  for (const int32_t height : {400, -400, INT32_MIN}) {
    EpsFixture eps(288);
    const FontRecord record = Font("Liberation Sans", height);
    eps.device->fill = &black;
    eps.device->font = &record;
    eps.device->TextOut({1000, 2000}, bytes, nullptr, nullptr);
    if (height == 400) extent = eps.device->GetTextExtent(bytes).width;
    if (height == -400) {
      EXPECT_EQ(eps.device->GetTextExtent(bytes).width, extent);
    }
    EXPECT_NE(eps.Finish().find("%%EOF"), std::string::npos) << height;
  }
}

// The counterpart to the file case: a printer may have the font itself, so the face asked for goes
// out by name, without its spaces, and no substitute is put in its place.
TEST(PsText, APrinterNamesTheFontsThatAreNotListed) {
  const ScreenMemoryContext screen;
  const PrinterJob printer;
  {
    CPostScriptDevice* device = printer.device.get();
    ASSERT_NE(device, nullptr);
    const SolidFill black(kBlackColor);
    const FontRecord record = Font("No Such Face Here", 60);
    device->fill = &black;
    device->font = &record;
    ASSERT_TRUE(device->StartDoc("named", nullptr));
    const std::string text = "Named";
    device->TextOut({100, 100},
                    std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), nullptr,
                    nullptr);
    EXPECT_EQ(device->currentFont(), nullptr);
    EXPECT_EQ(device->faceName(), "NoSuchFaceHere");
    ASSERT_TRUE(device->EndDoc());
  }
  const std::string job = Text(ReadWholeFile(printer.port));
  EXPECT_NE(job.find("/NoSuchFaceHere/NoSuchFaceHereWE we 0 "), std::string::npos) << job;
  EXPECT_EQ(job.find("%%BeginResource: font"), std::string::npos);
  // The interpreter has no such font and sets the text in one of its own, so the words are still
  // there to be read.
  EXPECT_NE(ReadBack(printer.port).find("Named"), std::string::npos);
}

TEST(PsText, APrinterJobSendsEachFontOncePerDocument) {
  const ScreenMemoryContext screen;
  const PrinterJob printer;
  const std::string& port = printer.port;
  {
    CPostScriptDevice* device = printer.device.get();
    ASSERT_NE(device, nullptr);
    const SolidFill black(kBlackColor);
    const FontRecord record = Font("Liberation Serif", 60);
    device->fill = &black;
    device->font = &record;
    // One device prints both documents. Fonts are to be sent again in the second, since a new job
    // cannot count on what an earlier one left in the printer.
    for (int document = 0; document < 2; ++document) {
      ASSERT_TRUE(device->StartDoc("pages", nullptr));
      for (int page = 1; page <= 3; ++page) {
        ASSERT_TRUE(device->StartPage());
        const std::string text = "Page " + std::to_string(page);
        device->TextOut({100, 100},
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                        nullptr, nullptr);
        ASSERT_TRUE(device->EndPage());
      }
      ASSERT_TRUE(device->EndDoc());
      const std::string job = Text(ReadWholeFile(port));
      const size_t first = job.find("%%BeginResource: font");
      ASSERT_NE(first, std::string::npos) << document;
      // Pages 2 and 3 use the program sent with page 1, so no second copy may follow within the
      // document.
      EXPECT_EQ(job.find("%%BeginResource: font", first + 1), std::string::npos) << document;
      const std::string text = ReadBack(port);
      for (const char* page : {"Page 1", "Page 2", "Page 3"})
        EXPECT_NE(text.find(page), std::string::npos) << page << ": " << text;
    }
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The first case stores blue in the bottom row and red in the top one, as B G R with a padding
// byte. Sent top first as R G B it becomes FF0000, then 0000FF. In the second, 0F F0 is 0000 1111
// 1111 0000; from column 3 the 9 pixels up to the width of 12 are 0 1111 1111, packed again from
// the left as 7F 80. In the third the box takes the second palette colour and the mask paints the
// first.
TEST(PsImages, LayoutsSendTheirRowsTopFirstInHexadecimal) {
  const ColorRecord blackWhite[] = {kBlackColor, kWhiteColor};
  const ColorRecord twoColours[] = {RgbRecord(255, 0, 0), RgbRecord(0, 0, 255)};
  const struct {
    const char* name;
    DibHeader header;
    const ColorRecord* palette;
    Bytes bits;  // bottom row first, rows of 4 bytes
    LongPoint from;
    std::string expected;
  } cases[] = {
      {"24-bit as RGB",
       {.width = 1, .height = 2, .bitsPerPixel = 24},
       nullptr,
       FromHex("FF 00 00 00  00 00 FF 00"),
       {0, 0},
       "ic\r\nFF0000\r\n0000FF\r\n"},
      {"1-bit from column 3",
       {.width = 12, .height = 1, .bitsPerPixel = 1},
       blackWhite,
       FromHex("0F F0 00 00"),
       {3, 0},
       "9 1 1 0 2 9 1 0 0 i\r\n7F80\r\n"},
      {"1-bit in colours as a mask",
       {.width = 8, .height = 1, .bitsPerPixel = 1},
       twoColours,
       FromHex("A5 00 00 00"),
       {0, 0},
       "1 8 0 0 1 rt p 0.000 0.000 1.000 c f 1.000 0.000 0.000 c 8 1 0 1 8 1 0 0 im \r\nA5\r\n"},
  };
  for (const auto& c : cases) {
    EpsFixture eps(288);
    CDibImage dib(c.header, c.palette, c.bits);
    CImageRef image(dib, true);
    // The right and bottom given here are 0 and play no part: DrawImage paints unscaled and takes
    // its size from the image, less the offset in the source.
    ASSERT_TRUE(eps.device->DrawImage({0, 0, 0, 0}, 0x00CC0020, image, c.from)) << c.name;
    const std::string body = EpsFixture::Body(eps.Finish());
    EXPECT_NE(body.find(c.expected), std::string::npos) << c.name << ": " << body;
  }
}

// The body of an EPS file holding the image drawn at the origin.
std::string ImageBody(CImageRef& image) {
  EpsFixture eps(288);
  // The size comes from the image, so an empty rectangle at the origin is enough.
  EXPECT_TRUE(eps.device->DrawImage({0, 0, 0, 0}, 0x00CC0020, image, {0, 0}));
  return EpsFixture::Body(eps.Finish());
}

TEST(PsImages, GdiBitmapsSendOneBitAndTwentyFourBitRowsAndNothingElse) {
  const Bytes mono = FromHex("A5 00");
  CGdiBitmapImage blackWhite(8, 1, 1, 1, mono.data());
  CImageRef monoImage(blackWhite, true);
  EXPECT_NE(ImageBody(monoImage).find(" i\r\nA5\r\n"), std::string::npos);

  // Rows as stored, top first; the row bytes are word-aligned.
  const Bytes rgb = FromHex("FF 00 00 00  00 00 FF 00");
  CGdiBitmapImage colour(1, 2, 1, 24, rgb.data());
  CImageRef colourImage(colour, true);
  const std::string body = ImageBody(colourImage);
  EXPECT_NE(body.find("ic\r\nFF0000\r\n0000FF\r\n"), std::string::npos) << body;

  // Eight bits per pixel is a depth the device does not send from such a bitmap. DrawImage still
  // returns true, so the missing data is not reported as a failure.
  const Bytes indexes(4, 1);
  CGdiBitmapImage eightBits(2, 2, 1, 8, indexes.data());
  CImageRef eightBitImage(eightBits, true);
  const std::string none = ImageBody(eightBitImage);
  EXPECT_EQ(none.find(" i\r\n"), std::string::npos) << none;
  EXPECT_EQ(none.find("ic\r\n"), std::string::npos) << none;
}

// The bytes and the mask's operands are the same as for the two-colour DIB above, but the colours
// change places: here the box takes the first entry and the mask the second.
TEST(PsImages, OneBitStripBitmapsPaintTheirSecondEntryWhereTheBitsAreClear) {
  const ColorRecord red = RgbRecord(255, 0, 0), blue = RgbRecord(0, 0, 255);
  const auto strip = [&](ColorRecord zero, ColorRecord one, bool transparent) {
    CVbmImage image(8, 1, 1, 1);
    image.vbm()->Row(0)[0] = 0xA5;
    const ColorRecord palette[] = {zero, one};
    // The number returned is that of the entries taken over, so both colours must have arrived
    // before anything is drawn.
    EXPECT_EQ(image.SetPaletteColors(palette, 0), 2u);
    image.SetTransparent(transparent);
    CImageRef ref(image, true);
    return ImageBody(ref);
  };
  EXPECT_NE(strip(kBlackColor, kWhiteColor, false).find(" i\r\nA5\r\n"), std::string::npos);
  const std::string boxed = strip(red, blue, false);
  EXPECT_NE(boxed.find("rt p 1.000 0.000 0.000 c f 0.000 0.000 1.000 c 8 1 0 1 8 1 0 0 im "
                       "\r\nA5\r\n"),
            std::string::npos)
      << boxed;
  // A transparent strip leaves out the box in the first colour and whatever is beneath shows
  // through; the mask in the second colour is unchanged.
  const std::string clear = strip(red, blue, true);
  EXPECT_EQ(clear.find(" rt p"), std::string::npos) << clear;
  EXPECT_NE(clear.find("0.000 0.000 1.000 c 8 1 0 1 8 1 0 0 im \r\nA5\r\n"), std::string::npos)
      << clear;
}

// A stretched source is read as the surface reads it: a DIB's ends before its right and bottom,
// as GDI's stretches take it ({0, 0, 4, 3} is the whole of a 4 x 3 image, {1, 1, 3, 3} two by two
// pixels), and a cached raster image's holds them, as the banded output takes it.
TEST(PsImages, AStretchedSourceRectangleIsReadAsTheSurfaceReadsIt) {
  // In force before the cached image is made, and until after it is gone.
  const SmallRasterCache cache;
  // Pixel (x, y) is red 0x10 x + y, green 0, blue 0xAA.
  constexpr int32_t kWidth = 4, kHeight = 3;
  const auto pixel = [](int32_t x, int32_t y) {
    return std::array<uint8_t, 3>{uint8_t(16 * x + y), 0, 0xAA};
  };
  Bytes bits;  // B G R, bottom row first; rows of 12 bytes
  for (int32_t y = kHeight - 1; y >= 0; --y)
    for (int32_t x = 0; x < kWidth; ++x) bits.insert(bits.end(), {0xAA, 0, uint8_t(16 * x + y)});
  CCachedImage raster(RIT_RGB, kWidth, kHeight, 96);
  ASSERT_NE(raster.raster(), nullptr);
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = raster.GetRow(0, y, true);
    ASSERT_NE(row, nullptr);
    for (int32_t x = 0; x < kWidth; ++x) std::copy_n(pixel(x, y).begin(), 3, row + 3 * x);
  }
  // The rows of the pixels of `shown`, right and bottom exclusive.
  const auto rows = [&](const LongRect& shown) {
    // Writes each pixel as six hexadecimal digits and ends every row with a line end, the form in
    // which the device sends them. Pixel (2, 1) is 2100AA.
    std::string hex;
    char text[8];
    for (int32_t y = shown.top; y < shown.bottom; ++y, hex += "\r\n")
      for (int32_t x = shown.left; x < shown.right; ++x) {
        const auto p = pixel(x, y);
        std::snprintf(text, sizeof text, "%02X%02X%02X", p[0], p[1], p[2]);
        hex += text;
      }
    return hex;
  };
  const struct {
    bool cached;
    LongRect source, shown;
  } cases[] = {
      {false, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}},
      {false, {1, 1, 3, 3}, {1, 1, 3, 3}},
      {false, {2, 0, 3, 1}, {2, 0, 3, 1}},
      {true, {0, 0, kWidth - 1, kHeight - 1}, {0, 0, kWidth, kHeight}},
      {true, {1, 1, 2, 2}, {1, 1, 3, 3}},
  };
  for (const auto& c : cases) {
    EpsFixture eps(288);
    const DibHeader header{.width = kWidth, .height = kHeight, .bitsPerPixel = 24};
    CDibImage dib(header, nullptr, bits);
    CCachedImage copy(raster);
    CImageRef image = c.cached ? CImageRef(copy, true) : CImageRef(dib, true);
    // The target rectangle, unlike a DIB's source, holds its right and bottom edges: 39 and 29
    // give 40 by 30.
    ASSERT_TRUE(eps.device->StretchImage({0, 0, 39, 29}, 0x00CC0020, image, c.source));
    const std::string body = EpsFixture::Body(eps.Finish());
    // For the cached {1, 1, 2, 2}, shown as {1, 1, 3, 3}, both sizes are 2. The operands become 2
    // 2 8 0 3 6 40 30 0 0 ic, with 3 x 2 = 6 bytes a row, followed by 1100AA2100AA and
    // 1200AA2200AA.
    const int32_t w = c.shown.right - c.shown.left, h = c.shown.bottom - c.shown.top;
    const std::string expected = std::to_string(w) + " " + std::to_string(h) + " 8 0 3 " +
                                 std::to_string(3 * w) + " 40 30 0 0 ic\r\n" + rows(c.shown);
    EXPECT_NE(body.find(expected), std::string::npos) << expected << "\n" << body;
  }
}

// The device's pattern cells are 8 by 8 one-bit pixels: it paints a pattern fill itself only
// when the image is just that, and leaves any other image, or a fill that is no pattern, to be
// tiled whole.
TEST(PsImages, OnlyAnEightByEightOneBitPatternGoesToThePatternCells) {
  const ColorRecord palette[] = {kBlackColor, kWhiteColor};
  // Rows are padded to 4 bytes, so 8 rows of one-bit pixels take 32 bytes at a width of 8 as well
  // as of 16, and 8 rows of 24 bytes take 192 in colour.
  CDibImage mono({.width = 8, .height = 8, .bitsPerPixel = 1}, palette, Bytes(32, 0x5A));
  CDibImage wide({.width = 16, .height = 8, .bitsPerPixel = 1}, palette, Bytes(32, 0x5A));
  CDibImage colour({.width = 8, .height = 8, .bitsPerPixel = 24}, nullptr, Bytes(192, 0x80));
  const CImageRef monoRef(mono, false), wideRef(wide, false), colourRef(colour, false);
  const struct {
    const CImageRef* image;
    uint16_t flags;
    bool native;
  } cases[] = {{&monoRef, kBitmapFillNativePattern, true},
               {&monoRef, 0, false},
               {&wideRef, kBitmapFillNativePattern, false},
               {&colourRef, kBitmapFillNativePattern, false}};
  EpsFixture eps;
  for (const auto& c : cases) {
    const DescribedFill fill({.type = FT_BITMAP, .flags = c.flags, .image = c.image});
    // Only the bit for the fill is looked at; the other bits of the answer may be anything.
    EXPECT_EQ((eps.device->SelectAttributes(&fill, nullptr, false) & kDeviceDrawsFill) != 0,
              c.native)
        << c.image->GetWidth() << " x " << c.image->GetHeight() << " flags " << c.flags;
  }
  (void)eps.Finish();
}

TEST(PsImages, BlacknessPaintsABoxAndNoData) {
  EpsFixture eps(288);
  DibHeader header{.width = 4, .height = 3, .bitsPerPixel = 24};
  CDibImage dib(header, nullptr, Bytes(24, 0x80));
  CImageRef image(dib, true);
  ASSERT_TRUE(eps.device->DrawImage({10, 20, 0, 0}, 0x00000042, image, {0, 0}));
  // The box is 3 high and 4 wide at 10 20, the image's size at the target's corner. Neither an
  // image operator nor a row of pixels follows, as the result does not depend on the source.
  EXPECT_EQ(EpsFixture::Body(eps.Finish()), "3 4 10 20 1 rt p f \r\n");
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(PsImages, BinaryGreyRowsFollowTheirAnnouncementWithinOne) {
  const ScopedSettings settings({{"crv.ini", "[Crvgre]\nPSBinaryBmp=1\n"}});
  const SmallRasterCache cache;
  CCachedImage grey(RIT_GRAY, 10, 4, 75);
  ASSERT_NE(grey.raster(), nullptr);
  for (int32_t y = 0; y < 4; ++y) {
    uint8_t* row = grey.GetRow(0, y, true);
    ASSERT_NE(row, nullptr);
    // The 40 pixels count from 0 to 39 in reading order, so a lost, doubled or exchanged row shows
    // at once in the data.
    for (int32_t x = 0; x < 10; ++x) row[x] = uint8_t(y * 10 + x);
  }
  CImageRef image(grey, true);
  const PrinterJob printer;
  const std::string& port = printer.port;
  {
    CPostScriptDevice* device = printer.device.get();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->StartDoc("grey", nullptr));
    // An empty source rectangle stands for the whole image. The target is ten times as large each
    // way, but the rows go out at the source's size, 40 bytes, and the interpreter does the
    // scaling.
    ASSERT_TRUE(device->StretchImage({0, 0, 99, 39}, 0x00CC0020, image, {0, 0, 0, 0}));
    ASSERT_TRUE(device->EndDoc());
  }
  const std::string job = Text(ReadWholeFile(port));
  // 45 is 40 bytes of pixels, 3 for the operator with its line end and 2 for the line end after
  // the data.
  const std::string announced = "%%BeginData: 45 Binary Bytes\r\ni\r\n";
  const size_t at = job.find(announced);
  ASSERT_NE(at, std::string::npos) << job;
  const size_t data = at + announced.size();
  EXPECT_EQ(job.substr(data + 40, 13), "\r\n%%EndData\r\n");
  // The cast keeps bytes from being read as negative where char is signed. A difference of one
  // step is allowed for rounding in the conversion.
  for (size_t i = 0; i < 40; ++i) EXPECT_NEAR(uint8_t(job[data + i]), int(i), 1) << i;
}

TEST(PsDevice, AnAbortedEpsFileIsDeleted) {
  EpsFixture eps;
  // Aborted with its page still open, without EndPage first. The document is over after this, so
  // the EndDoc below has nothing left to end.
  EXPECT_TRUE(eps.device->AbortDoc());
  EXPECT_FALSE(std::filesystem::exists(eps.path));
  EXPECT_FALSE(eps.device->EndDoc());
}

}  // namespace
}  // namespace crv
