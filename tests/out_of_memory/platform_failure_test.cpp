// The platform layer's calls when an allocation inside them fails: they answer failure and leave
// their tables as they were, and metafile recording grows its buffer geometrically.
#include <gtest/gtest.h>

#include <cstring>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "failing_allocator.h"
#include "platform/live_handles.h"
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
