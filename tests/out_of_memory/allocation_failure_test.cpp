// The drawing exports when memory runs out: an allocation made to fail at each point of loading,
// measuring, drawing, recording and printing a drawing, and of starting the library. The entry
// point during which it fails answers failure, whatever part it could have done without; nothing
// leaves a handle, file or block behind, and the next round draws, records and prints what a
// round without failures does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "device/postscript/ps_device.h"
#include "failing_allocator.h"
#include "library/page_drawing.h"
#include "model/memory_transfer.h"
#include "model/section_loader.h"
#include "platform/live_handles.h"
#include "platform/memory_shortage.h"
#include "support/library/library_fixture.h"
#include "support/library/sample_objects.h"

// The leak check of the sanitizers' runtime; nothing without one.
extern "C" __attribute__((weak)) int __lsan_do_recoverable_leak_check();

namespace crv {
namespace {

const RECT kWhole{0, 0, 800, 600};

// What a round answered, entry point by entry point.
struct Answers {
  bool loaded = false;
  int16_t drawn = 0, measured = 0, freed = 0, recorded = 0, recordedToDisk = 0;
  bool printed = false;
  // The numbers of the allocations that FREEDRAWING made, first and last + 1.
  uint64_t freeingFrom = 0, freeingTo = 0;
  bool AllSucceeded() const {
    return loaded && drawn == 1 && measured == 1 && freed == 1 && recorded == FILTER_OK &&
           recordedToDisk == FILTER_OK && printed;
  }
};

// What a round leaves behind that a later round could trip over.
// The heap is not among them: the caches of fonts, glyphs and device objects keep what the rounds
// before them used, failed ones included. Blocks that nothing refers to any more are what the leak
// check finds.
struct Leftovers {
  platform::LiveHandles handles;
  size_t descriptors, temporaryFiles;
  friend bool operator==(const Leftovers&, const Leftovers&) = default;
  // Without the descriptors of font files: a face, once opened, stays open for the process, and
  // a failure may have made the font matcher open one that the clean rounds never need.
  Leftovers WithoutFontFiles() const {
    Leftovers left = *this;
    left.descriptors = 0;
    return left;
  }
  // Nor the drawing objects, which the engine's caches of pens, brushes and fonts may hold.
  Leftovers Uncached() const {
    Leftovers left = WithoutFontFiles();
    left.handles.objects = 0;
    return left;
  }
};

// The PostScript without the line that gives the time it was made.
std::string Undated(const Bytes& eps) {
  std::string text(eps.begin(), eps.end());
  const size_t date = text.find("%%CreationDate:");
  if (date != std::string::npos) text.erase(date, text.find('\n', date) - date);
  return text;
}

size_t CountEntries(const std::string& folder) {
  const auto entries = std::filesystem::directory_iterator(folder);
  return size_t(std::distance(begin(entries), end(entries)));
}

std::ostream& operator<<(std::ostream& out, const Leftovers& l) {
  return out << l.handles.objects << " objects, " << l.handles.globalBlocks << " global blocks, "
             << l.handles.files << " files, " << l.handles.mmioFiles << " buffered files, "
             << l.descriptors << " descriptors, " << l.temporaryFiles << " temporary files";
}

class OutOfMemory : public LibraryTest {
 protected:
  // Everything a round needs is allocated before it starts, so that the only allocations it
  // makes are the library's.
  void Prepare(const std::string& drawing) {
    drawing_ = drawing;
    std::memset(&spec_, 0, sizeof spec_);
    drawing.copy(spec_.path, sizeof spec_.path - 1);
    metafilePath_ = folder_ / "recorded.wmf";
    epsPath_ = folder_ / "printed.eps";
  }

  // Loads, draws, measures and frees the drawing, records it as a metafile in memory and on disk
  // and prints it as EPS. The surface's pixels and the metafile's bits are kept.
  Answers Round() {
    Answers answers;
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFF);
    void* drawing = LOADDRAWING(drawing_.c_str());
    answers.loaded = drawing != nullptr;
    if (drawing) {
      answers.drawn = DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1);
      RECT bounds;
      int16_t units;
      answers.measured = GETBOUNDINGRECT(drawing, surface, &bounds, &units);
      answers.freeingFrom = AllocationsMade() + 1;
      answers.freed = FREEDRAWING(drawing);
      answers.freeingTo = AllocationsMade() + 1;
    }
    ImportPictureInfo info{};
    answers.recorded = OUTPUTGR(nullptr, 0, &spec_, nullptr, &info, 0, 0, 0);
    if (answers.recorded == FILTER_OK) metafileBits_ = info.metafileBits;
    ImportPictureInfo diskInfo{};
    answers.recordedToDisk =
        OUTPUTGR(nullptr, 0, &spec_, metafilePath_.c_str(), &diskInfo, 0, 0, 0);
    answers.printed = PrintEps();
    return answers;
  }

  // The page through the PostScript device, as a program that prints through the engine does.
  // No entry point guards this path, so it watches for a shortage as they do, and what it throws
  // counts as its failure.
  bool PrintEps() {
    const platform::MemoryShortageWatch watch;
    try {
      CDrawingDocument document;
      document.SetFileName(drawing_);
      if (!LoadDrawingSections(document, {})) return false;
      RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
      device->OpenEpsFile(epsPath_.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 800, 600});
      auto context = std::make_unique<CRenderContext>();
      context->Init(3);
      if (!context->AttachDevice(device) || !context->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false))
        return false;
      if (!device->StartDoc(drawing_.c_str(), nullptr) || !device->StartPage()) return false;
      const int32_t ppi = device->caps.pixelsPerInchX;
      const bool drawn =
          DrawDocumentPage(*context, document, {0, 0, 800 * ppi / 72, 600 * ppi / 72}, nullptr);
      const bool ended = device->EndPage();
      context.reset();
      return device->EndDoc() && drawn && ended && !watch.ranOut();
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // The metafile bits of the last round that recorded one, freed.
  Bytes TakeMetafile() {
    Bytes bytes;
    if (!metafileBits_) return bytes;
    const auto* data = static_cast<const uint8_t*>(GlobalLock(metafileBits_));
    bytes.assign(data, data + GlobalSize(metafileBits_));
    GlobalUnlock(metafileBits_);
    GlobalFree(metafileBits_);
    metafileBits_ = 0;
    return bytes;
  }

  Leftovers Count() const {
    return {platform::CountLiveHandles(), CountEntries("/proc/self/fd"),
            CountEntries(temporary_.path())};
  }

  // Where the raster cache puts its files: the library reads the folder at start-up.
  TemporaryFolder temporary_;
  const ScopedEnvironment temporaryFolder_{"TMPDIR", temporary_.path()};
  TemporaryFolder folder_;
  std::string drawing_, metafilePath_, epsPath_;
  ImportFileSpec spec_{};
  HGLOBAL metafileBits_ = 0;
};

// The drawings, and the stride through each one's
// allocations that keeps the whole under a minute or two with the sanitizers. CRV_EVERY_ALLOCATION
// set in the environment makes every stride 1.
struct Case {
  std::string path;
  uint64_t stride;
};
TEST_F(OutOfMemory, EveryFailedAllocationIsAnsweredAndForgotten) {
  const bool everyAllocation = std::getenv("CRV_EVERY_ALLOCATION") != nullptr;
  const Case cases[] = {
      // The default sample holds every kind: shapes, gradients, a bitmap, text, a dimension
      // line and a 3D solid.
      {SourcePath("samples/poster.kq8"), 97},
      // The older format's reader and its gradients.
      {DrawingPath("kqv-gradients.kqv"), 1999},
  };
  for (const auto& [path, caseStride] : cases) {
    const std::string name = path.substr(path.rfind('/') + 1);
    SCOPED_TRACE(name);
    Prepare(path);
    ASSERT_TRUE(Round().AllSucceeded());
    const std::vector<uint32_t> picture = pixels;
    const Bytes metafile = TakeMetafile();
    const std::string eps = Undated(ReadWholeFile(epsPath_));
    // The first round fills the caches and makes the stock objects; the second is counted.
    const uint64_t before = AllocationsMade();
    ASSERT_TRUE(Round().AllSucceeded());
    const uint64_t allocations = AllocationsMade() - before;
    (void)TakeMetafile();
    const Leftovers clean = Count();
    const uint64_t stride = everyAllocation ? 1 : caseStride;
    uint64_t failures = 0;
    // CRV_FAILING_ALLOCATION=N in the environment fails the Nth alone, to look at one find.
    const char* only = std::getenv("CRV_FAILING_ALLOCATION");
    const uint64_t first = only ? std::strtoull(only, nullptr, 10) : 1;
    const uint64_t last = only ? first : allocations;
    for (uint64_t nth = first; nth <= last; nth += stride) {
      Answers answers;
      const uint64_t failedNumber = AllocationsMade() + nth;
      bool failed = false;
      {
        const FailingAllocation failing(nth);
        answers = Round();
        failed = failing.failed();
        failures += failed;
      }
      // Drawing code lets a part that it cannot draw go and draws the rest; a call that memory
      // ran short for answers failure all the same, and never success over a part missing.
      // FREEDRAWING alone answers what it freed, which it did whatever ran short on the way.
      const bool whileFreeing =
          failedNumber >= answers.freeingFrom && failedNumber < answers.freeingTo;
      if (failed && !whileFreeing) {
        EXPECT_FALSE(answers.AllSucceeded())
            << "allocation " << nth << " failed, answered as success";
      }
      if (answers.AllSucceeded()) {
        EXPECT_TRUE(pixels == picture) << "allocation " << nth << " failed, unanswered";
        EXPECT_TRUE(TakeMetafile() == metafile) << "allocation " << nth << " failed, unanswered";
        EXPECT_TRUE(Undated(ReadWholeFile(epsPath_)) == eps)
            << "allocation " << nth << " failed, unanswered";
      }
      (void)TakeMetafile();
      const bool answered = Round().AllSucceeded();
      const bool recorded = TakeMetafile() == metafile;
      const bool printed = Undated(ReadWholeFile(epsPath_)) == eps;
      const Leftovers left = Count();
      EXPECT_TRUE(answered) << "after allocation " << nth << " failed";
      EXPECT_TRUE(pixels == picture) << "after allocation " << nth << " failed";
      EXPECT_TRUE(recorded) << "after allocation " << nth << " failed";
      EXPECT_TRUE(printed) << "after allocation " << nth << " failed";
      EXPECT_EQ(left.Uncached(), clean.Uncached()) << "after allocation " << nth << " failed";
      if (HasFailure()) return;
    }
    std::printf("%s: %llu allocations a round, every %llu failed in turn\n", name.c_str(),
                (unsigned long long)allocations, (unsigned long long)stride);
    EXPECT_GT(failures, 0u);
    if (__lsan_do_recoverable_leak_check) {
      EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    }
  }
}

// The library's start-up, an allocation made to fail at each point of it in turn: the start
// answers failure and leaves nothing behind, and the start after it draws as a first start does.
TEST_F(OutOfMemory, AStartThatRunsOutLeavesNothingAndTheNextStartWorks) {
  Prepare(SourcePath("samples/poster.kq8"));
  const auto draw = [&] {
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFF);
    void* drawing = LOADDRAWING(drawing_.c_str());
    const bool drawn = drawing && DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1) == 1;
    return FREEDRAWING(drawing) == 1 && drawn;
  };
  ASSERT_TRUE(draw());
  const std::vector<uint32_t> picture = pixels;
  StopLibrary();
  const Leftovers stopped = Count();
  const uint64_t before = AllocationsMade();
  ASSERT_TRUE(StartLibrary());
  const uint64_t allocations = AllocationsMade() - before;
  StopLibrary();
  uint64_t failures = 0;
  for (uint64_t nth = 1; nth <= allocations; ++nth) {
    bool started;
    {
      const FailingAllocation failing(nth);
      started = StartLibrary();
      failures += failing.failed();
      EXPECT_EQ(started, !failing.failed()) << nth;
    }
    if (!started) {
      EXPECT_EQ(RunningApp(), nullptr) << nth;
      EXPECT_EQ(Count().WithoutFontFiles(), stopped.WithoutFontFiles()) << nth;
      ASSERT_TRUE(StartLibrary()) << nth;
    }
    EXPECT_TRUE(draw()) << nth;
    EXPECT_TRUE(pixels == picture) << nth;
    StopLibrary();
    if (HasFailure()) break;
  }
  std::printf("start-up: %llu allocations, each failed in turn\n", (unsigned long long)allocations);
  EXPECT_GT(failures, 0u);
  if (__lsan_do_recoverable_leak_check) {
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  }
  ASSERT_TRUE(StartLibrary());
}

// The 3D conversion of a memory transfer block: a conversion that memory ran short for is not
// handed over, and none leaves a block behind.
TEST_F(OutOfMemory, AConversionThatRunsShortAnswersNothing) {
  CObjectList sent;
  sent.AddTail(SampleCubeScene({20000, 20000}));
  HGLOBAL block = 0;
  ASSERT_TRUE(WriteObjectsToMemory(block, 0x3000, 0, 0, sent));
  const auto bytesOf = [](HGLOBAL converted) {
    const auto* data = static_cast<const uint8_t*>(GlobalLock(converted));
    Bytes bytes(data, data + GlobalSize(converted));
    GlobalUnlock(converted);
    GlobalFree(converted);
    return bytes;
  };
  const HGLOBAL first = READANDCONVERT3DSCENE(block);
  ASSERT_NE(first, 0);
  const Bytes converted = bytesOf(first);
  const size_t blocks = platform::CountLiveHandles().globalBlocks;
  const uint64_t before = AllocationsMade();
  ASSERT_EQ(bytesOf(READANDCONVERT3DSCENE(block)), converted);
  const uint64_t allocations = AllocationsMade() - before;
  uint64_t failures = 0;
  for (uint64_t nth = 1; nth <= allocations; ++nth) {
    HGLOBAL answered;
    {
      const FailingAllocation failing(nth);
      answered = READANDCONVERT3DSCENE(block);
      failures += failing.failed();
    }
    if (answered) {
      EXPECT_EQ(bytesOf(answered), converted) << nth;
    }
    EXPECT_EQ(platform::CountLiveHandles().globalBlocks, blocks) << nth;
    const HGLOBAL again = READANDCONVERT3DSCENE(block);
    ASSERT_NE(again, 0) << nth;
    EXPECT_EQ(bytesOf(again), converted) << nth;
    if (HasFailure()) break;
  }
  GlobalFree(block);
  EXPECT_GT(failures, 0u);
  if (__lsan_do_recoverable_leak_check) {
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  }
}

// Measuring draws into the task's own context, which outlives the call: a failure thrown from
// inside a shape's path must not leave the path open there.
TEST_F(OutOfMemory, AMeasureCutShortLeavesNoPathOpen) {
  const std::string path = DrawingPath("poster.kq8");
  RECT bounds;
  int16_t units;
  uint64_t failures = 0;
  // Every third of the measure's allocations is failed in turn, until the measure no longer
  // reaches the one to fail: it makes the same allocations each time.
  for (uint64_t nth = 1;; nth += 3) {
    void* drawing = LOADDRAWING(path.c_str());
    ASSERT_NE(drawing, nullptr);
    bool failed = false;
    {
      const FailingAllocation failing(nth);
      (void)GETBOUNDINGRECT(drawing, surface, &bounds, &units);
      failed = failing.failed();
    }
    EXPECT_EQ(GetTaskRenderContext()->path, nullptr) << nth;
    FREEDRAWING(drawing);
    if (!failed) break;
    failures += failed;
  }
  EXPECT_GT(failures, 50u);
}

// A thousand rounds of loading, drawing and freeing the default sample leave the heap,
// the handle tables, the descriptors and the temporary folder as the first round left them.
TEST_F(OutOfMemory, AThousandRoundsLeaveWhatTheFirstLeft) {
  const std::string path = SourcePath("samples/poster.kq8");
  const auto round = [&] {
    void* drawing = LOADDRAWING(path.c_str());
    const bool drawn = drawing && DRAWPAGE(drawing, surface, &kWhole, nullptr, 1, 1) == 1;
    return FREEDRAWING(drawing) == 1 && drawn;
  };
  ASSERT_TRUE(round());
  const Leftovers first = Count();
  const int64_t allocations = LiveAllocations();
  const int64_t bytes = LiveBytes();
  int rounds = 1;
  for (; rounds < 1000 && round(); ++rounds) {
  }
  EXPECT_EQ(rounds, 1000);
  EXPECT_EQ(Count(), first);
  EXPECT_EQ(LiveAllocations(), allocations);
  EXPECT_EQ(LiveBytes(), bytes);
}

}  // namespace
}  // namespace crv
