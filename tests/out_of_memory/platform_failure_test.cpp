// The platform layer's calls when an allocation inside them fails: they answer failure and leave
// their tables as they were, the watch of a call learns of the failure, and metafile recording
// grows its buffer geometrically.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/memory_pool.h"
#include "base/scope_guard.h"
#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "failing_allocator.h"
#include "platform/fonts/faces/font_catalog.h"
#include "platform/fonts/faces/loaded_face.h"
#include "platform/live_handles.h"
#include "platform/memory_shortage.h"
#include "support/test_files.h"

namespace crv {
namespace {

// The live handles once the first context has made the stock objects, which stay.
platform::LiveHandles HandlesWithStockObjects() {
  DeleteDC(CreateCompatibleDC(nullptr));
  return platform::CountLiveHandles();
}

TEST(PlatformOutOfMemory, ARegionThatCannotBeMadeIsNotMade) {
  const platform::LiveHandles before = HandlesWithStockObjects();
  for (uint64_t nth = 1; nth <= 8; ++nth) {
    HRGN region;
    {
      const FailingAllocation failing(nth);
      region = CreateRectRgn(0, 0, 10, 10);
    }
    if (region) {
      EXPECT_TRUE(DeleteObject(region));
    }
    EXPECT_EQ(platform::CountLiveHandles(), before) << nth;
  }
}

// Deleting an object that a metafile has recorded notes the deletion in the metafile; when that
// fails, the object goes all the same.
TEST(PlatformOutOfMemory, AnObjectGoesEvenWhenTheRecorderCannotNoteIt) {
  HDC metafile = CreateMetaFile(nullptr);
  ASSERT_NE(metafile, nullptr);
  const platform::LiveHandles before = HandlesWithStockObjects();
  for (uint64_t nth = 1; nth <= 8; ++nth) {
    HBRUSH brush = CreateSolidBrush(0x0000FF);
    ASSERT_NE(brush, nullptr);
    HGDIOBJ old = SelectObject(metafile, brush);
    ASSERT_TRUE(Rectangle(metafile, 0, 0, 10, 10));
    SelectObject(metafile, old);
    {
      const FailingAllocation failing(nth);
      EXPECT_TRUE(DeleteObject(brush)) << nth;
    }
    EXPECT_EQ(platform::CountLiveHandles(), before) << nth;
  }
  DeleteMetaFile(CloseMetaFile(metafile));
}

// Removing an object from the handle table allocates nothing, so that no deletion fails for want
// of memory or leaves the table counting an object that has gone.
TEST(PlatformOutOfMemory, DeletingAnObjectNeedsNoMemory) {
  // The list of recording contexts that a deletion consults is made with the first of them.
  DeleteMetaFile(CloseMetaFile(CreateMetaFile(nullptr)));
  const platform::LiveHandles before = HandlesWithStockObjects();
  // More than the table has held before, so that its list of free slots must grow.
  std::vector<HBRUSH> brushes(5000);
  for (HBRUSH& brush : brushes) ASSERT_NE(brush = CreateSolidBrush(0x0000FF), nullptr);
  for (HBRUSH brush : brushes) {
    const FailingAllocation failing(1);
    EXPECT_TRUE(DeleteObject(brush));
  }
  EXPECT_EQ(platform::CountLiveHandles(), before);
}

// A watch learns of each allocation that failed during its call, wherever the failure was
// caught; an inner call's shortage is its outer call's too, but not the other way round.
TEST(PlatformOutOfMemory, AWatchSeesTheShortagesOfItsOwnCall) {
  const auto failAndCatch = [] {
    const FailingAllocation failing(1);
    try {
      ::operator delete(::operator new(16));
    } catch (const std::bad_alloc&) {
    }
    return failing.failed();
  };
  EXPECT_FALSE(platform::MemoryRanOut()) << "no watch";
  const platform::MemoryShortageWatch outer;
  {
    const platform::MemoryShortageWatch inner;
    ASSERT_TRUE(failAndCatch());
    EXPECT_TRUE(inner.ranOut());
  }
  EXPECT_TRUE(outer.ranOut());
  {
    const platform::MemoryShortageWatch inner;
    EXPECT_FALSE(inner.ranOut());
    // The allocators that bypass `new` say so themselves.
    platform::NoteMemoryShortage();
    EXPECT_TRUE(platform::MemoryRanOut());
  }
  EXPECT_TRUE(platform::MemoryRanOut());
}

// The program's own new handler is asked first and keeps its place: when it finds memory, the
// allocation succeeds and no shortage is noted.
TEST(PlatformOutOfMemory, AWatchLeavesTheProgramsHandlerInCharge) {
  static int asked = 0;
  const std::new_handler found = [] { ++asked; };
  const std::new_handler before = std::set_new_handler(found);
  {
    const platform::MemoryShortageWatch watch;
    const FailingAllocation failing(1);
    ::operator delete(::operator new(16));
    EXPECT_TRUE(failing.failed());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(watch.ranOut());
  }
  EXPECT_EQ(std::set_new_handler(before), found);
}

// The engine pool's blocks come through `new` as well. A block that cannot be made, or not be
// entered in the pool's records, is not made; the user is told once.
TEST(PlatformOutOfMemory, APoolBlockThatCannotBeMadeIsNotMade) {
  ASSERT_TRUE(CreateEnginePool());
  const ScopeExit destroy([] { DestroyEnginePool(); });
  static int told = 0;
  const AlertHooks hooks{.messageBox = [](void*, HWND, const char*, const char*) { ++told; }};
  SetAlertHooks(&hooks);
  const ScopeExit unhook([] { SetAlertHooks(nullptr); });
  void* kept = MemAlloc(8);
  ASSERT_NE(kept, nullptr);
  // The block itself, then its entry.
  for (uint64_t nth = 1; nth <= 2; ++nth) {
    const platform::MemoryShortageWatch watch;
    told = 0;
    {
      const FailingAllocation failing(nth);
      EXPECT_EQ(MemAlloc(100), nullptr) << nth;
    }
    {
      const FailingAllocation failing(nth);
      EXPECT_EQ(MemRealloc(kept, 100), nullptr) << nth;
    }
    EXPECT_EQ(told, 2) << nth;
    EXPECT_TRUE(watch.ranOut()) << nth;
    EXPECT_EQ(EnginePool()->BlockCount(), 1u) << nth;
  }
  EXPECT_TRUE(MemFree(kept));
}

// FreeType's memory comes through `new` too. A face that could not be opened for want of memory
// opens the next time; only a file that cannot be read is given up for good.
TEST(PlatformOutOfMemory, AFaceThatRanShortOfMemoryOpensTheNextTime) {
  using platform::fonts::FaceFile;
  const platform::fonts::FaceChoice choice =
      platform::fonts::FontCatalog::Get().Choose({.name = "Liberation Serif"});
  ASSERT_NE(choice.file, nullptr);
  const TemporaryFolder folder;
  uint64_t failures = 0;
  for (uint64_t nth = 1;; ++nth) {
    // A path of its own each time, so that the face is new to the layer.
    FaceFile file = *choice.file;
    file.path = folder / ("face-" + std::to_string(nth));
    std::filesystem::create_symlink(choice.file->path, file.path);
    bool failed;
    {
      const FailingAllocation failing(nth);
      try {
        (void)platform::fonts::OpenFace(file);
      } catch (const std::bad_alloc&) {
      }
      failed = failing.failed();
    }
    EXPECT_NE(platform::fonts::OpenFace(file), nullptr) << nth;
    if (!failed || HasFailure()) break;
    ++failures;
  }
  EXPECT_GT(failures, 10u);
}

// A line's record takes three buffers of its own on the way; the metafile's bytes move only now
// and then, not once a record.
TEST(PlatformOutOfMemory, RecordingAMetafileGrowsItsBytesGeometrically) {
  HDC metafile = CreateMetaFile(nullptr);
  ASSERT_NE(metafile, nullptr);
  constexpr int kRecords = 20000;
  const uint64_t before = AllocationsMade();
  for (int i = 0; i < kRecords; ++i) ASSERT_TRUE(LineTo(metafile, i % 100, i / 100));
  EXPECT_LT(AllocationsMade() - before, uint64_t{kRecords} * 7 / 2);
  DeleteMetaFile(CloseMetaFile(metafile));
}

// CloseMetaFile ends the context in every case: the caller has no other way to end it.
TEST(PlatformOutOfMemory, ClosingAMetafileEndsItsContextEvenWhenItCannotFinish) {
  const platform::LiveHandles before = HandlesWithStockObjects();
  for (uint64_t nth = 1; nth <= 8; ++nth) {
    HDC dc = CreateMetaFile(nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(Rectangle(dc, 0, 0, 10, 10));
    HMETAFILE metafile;
    {
      const FailingAllocation failing(nth);
      metafile = CloseMetaFile(dc);
    }
    if (metafile) {
      EXPECT_TRUE(DeleteMetaFile(metafile));
    }
    EXPECT_EQ(platform::CountLiveHandles(), before) << nth;
  }
}

TEST(PlatformOutOfMemory, AMetafileOnDiskThatCannotStartClosesItsFile) {
  const TemporaryFolder folder;
  const std::string path = folder / "picture.wmf";
  const platform::LiveHandles before = HandlesWithStockObjects();
  for (uint64_t nth = 1; nth <= 6; ++nth) {
    HDC dc;
    {
      const FailingAllocation failing(nth);
      dc = CreateMetaFile(path.c_str());
    }
    if (dc) {
      EXPECT_TRUE(DeleteMetaFile(CloseMetaFile(dc))) << nth;
    }
    EXPECT_EQ(platform::CountLiveHandles(), before) << nth;
  }
}

// A glyph whose outline could not be made is an error, not a glyph without an outline.
TEST(PlatformOutOfMemory, AGlyphOutlineThatCannotBeMadeIsAnError) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  for (int nth = 1; nth <= 40; ++nth) {
    // A size of its own each time, so that no cache answers.
    LOGFONT logical{};
    logical.lfHeight = -1000 - nth;
    std::strcpy(logical.lfFaceName, "Liberation Sans");
    HFONT font = CreateFontIndirect(&logical);
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    uint32_t failed;
    {
      const FailingAllocation failing{uint64_t(nth)};
      failed = GetGlyphOutline(dc, 'Q', GGO_NATIVE, nullptr, 0, nullptr, nullptr);
    }
    const uint32_t size = GetGlyphOutline(dc, 'Q', GGO_NATIVE, nullptr, 0, nullptr, nullptr);
    EXPECT_GT(size, 0u) << nth;
    if (failed != GDI_ERROR) {
      EXPECT_EQ(failed, size) << nth;
    }
    SelectObject(dc, old);
    DeleteObject(font);
  }
  DeleteDC(dc);
}

}  // namespace
}  // namespace crv
