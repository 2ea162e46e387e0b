/*
 * Feeds one small KQV stream through two ways in: as a file that is loaded and drawn, and as a
 * memory block read straight into an object list.
 */
#include <gtest/gtest.h>

#include "crvrendr/system.h"
#include "import/kqv/legacy_record.h"
#include "model/memory_transfer.h"
#include "support/import/kqv_builder.h"
#include "support/library/library_fixture.h"

namespace crv {
namespace {

// A red box on a page of one tile.
KqvBuilder RedBox() {
  KqvBuilder builder;
  // The page is 4:3 like the 800 by 600 surface, and the box covers it whole, so the centre pixel
  // must show its fill.
  builder.Words(27, {4800, 3600, 0, 0, 0, 0})
      .Record(7, ObjectBody(LR_RECT)
                     .Bounds(0, 0, 4800, 3600)
                     .Rect(39, 0, 0, 4800, 3600)
                     .Byte(1, kNoOutlineStyle)
                     .Byte(34, 0x40)
                     .DWord(35, 0x0000FF)
                     .bytes());
  return builder;
}

TEST_F(LibraryTest, KqvFilesLoadAndDrawThroughTheExports) {
  const KqvBuilder box = RedBox();
  const Bytes& bytes = box.bytes();
  void* drawing = LOADDRAWING(File(bytes, "box.kqv").c_str());
  ASSERT_NE(drawing, nullptr);
  const RECT whole{0, 0, 800, 600};
  EXPECT_NE(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 0);
  // The record holds red in its low byte, 0x0000FF; the surface holds it in the third, 0xFF0000.
  EXPECT_EQ(pixels[size_t(300) * 800 + 400], 0xFF0000u);
  EXPECT_EQ(FREEDRAWING(drawing), 1);
  // A file cut inside a record does not load.
  const Bytes cut(bytes.begin(), bytes.end() - 3);
  EXPECT_EQ(LOADDRAWING(File(cut, "cut.kqv").c_str()), nullptr);
}

TEST_F(LibraryTest, KqvStreamsInMemoryBlocksBecomeObjectLists) {
  HGLOBAL block = RedBox().ToMemoryBlock();
  CObjectList objects;
  EXPECT_TRUE(ReadObjectsFromMemory(block, objects));
  // The page's own record adds no object: only the box counts.
  EXPECT_EQ(objects.size(), 1u);
  // Reading leaves the block to its caller, who frees it.
  GlobalFree(block);
}

}  // namespace
}  // namespace crv
