// Metafiles come from files: cut, mutated or hostile ones play what they can, end cleanly and
// cannot reach beyond the context's state and clip.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "support/platform/canvas.h"
#include "support/platform/metafile_scene.h"

namespace crv {
namespace {

std::vector<uint8_t> SceneBytes() {
  MetafileSource source;
  const HMETAFILE metafile = RecordScene(source.canvas.dc());
  std::vector<uint8_t> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<uint32_t>(bytes.size()), bytes.data());
  DeleteMetaFile(metafile);
  return bytes;
}

// Plays the bytes whole and record by record; answers whether they made a metafile at all.
bool PlayBoth(const std::vector<uint8_t>& bytes, Canvas& canvas) {
  const HMETAFILE metafile = SetMetaFileBitsEx(static_cast<uint32_t>(bytes.size()), bytes.data());
  if (!metafile) return false;
  (void)PlayMetaFile(canvas.dc(), metafile);
  const auto play = [](HDC dc, HANDLETABLE* table, const METARECORD* record, int count, void*) {
    PlayMetaFileRecord(dc, table, record, count);
    return true;
  };
  (void)EnumMetaFile(canvas.dc(), metafile, play, nullptr);
  DeleteMetaFile(metafile);
  return true;
}

TEST(DamagedMetafile, CutAndMutatedMetafilesEndCleanly) {
  const std::vector<uint8_t> whole = SceneBytes();
  Canvas canvas(340, 200);
  const size_t blocks = CountGlobalBlocks();
  size_t played = 0;
  for (size_t size = 0; size < whole.size(); size += 5) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size));
    played += PlayBoth(cut, canvas);
  }
  EXPECT_GT(played, whole.size() / 6) << "every cut past the header plays";
  std::mt19937 random(2026);
  for (int mutant = 0; mutant < 300; ++mutant) {
    std::vector<uint8_t> bytes = whole;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      // Keep the header, so that the records are what is damaged.
      const size_t at = 18 + random() % (bytes.size() - 18);
      bytes[at] = static_cast<uint8_t>(random());
    }
    PlayBoth(bytes, canvas);
  }
  EXPECT_EQ(CountGlobalBlocks(), blocks);
}

// Hand-made records of sizes and counts that lie: each plays nothing and the rest plays on.
TEST(DamagedMetafile, RecordsThatClaimMoreThanTheyHoldPlayNothing) {
  const std::vector<std::vector<uint16_t>> lies = {
      {META_POLYGON, 200, 0, 0, 10, 0},                   // 200 points, 2 given
      {META_POLYPOLYGON, 2, 3, 60000, 0, 0, 1, 1, 2, 2},  // a count past the points
      {META_TEXTOUT, 500, 0x4141},                        // 500 characters, 2 given
      {META_EXTTEXTOUT, 0, 0, 3, ETO_OPAQUE, 0, 0},       // a box cut short
      {META_SELECTOBJECT, 7},                             // an empty slot
      {META_DELETEOBJECT, 60000},                         // past the table
      {META_CREATEPALETTE, 0x300, 1000, 0, 0},            // 1000 entries, 1 given
      {META_STRETCHDIB, 0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0, 40, 0, 100, 0, 100, 0, 1, 24},
      {META_DIBCREATEPATTERNBRUSH, BS_DIBPATTERN, 0, 40, 0, 8, 0, 8, 0, 1, 8},
      {META_CREATEREGION, 0, 6, 0, 0, 100, 5, 2, 0, 0, 9, 9},  // 5 scans, none given
  };
  // Damaged objects keep their slots 0 to 2 with stand-ins; then one honest black rectangle.
  std::vector<std::vector<uint16_t>> records = lies;
  records.push_back({META_CREATEBRUSHINDIRECT, BS_SOLID, 0, 0, 0});
  records.push_back({META_SELECTOBJECT, 3});
  records.push_back({META_RECTANGLE, 20, 20, 10, 10});
  const std::vector<uint8_t> bytes = MetafileOf(records, 4);
  const HMETAFILE metafile = SetMetaFileBitsEx(static_cast<uint32_t>(bytes.size()), bytes.data());
  ASSERT_NE(metafile, nullptr);
  Canvas canvas(30, 30);
  EXPECT_TRUE(PlayMetaFile(canvas.dc(), metafile));
  EXPECT_EQ(canvas.At(15, 15), 0u);
  EXPECT_EQ(canvas.At(5, 5), 0xFFFFFFu);
  DeleteMetaFile(metafile);
}

// A picture cannot pop the states that its player saved, nor leave its own above them, nor paint
// outside the clip it is given;
// afterwards the context has its own clip again.
TEST(DamagedMetafile, APictureStaysWithinTheStateAndClipOfItsContext) {
  const HDC recording = CreateMetaFile(nullptr);
  RestoreDC(recording, 1);
  RestoreDC(recording, -1);
  SetMapMode(recording, MM_ANISOTROPIC);
  SelectClipRgn(recording, nullptr);
  SelectObject(recording, GetStockObject(BLACK_BRUSH));
  PatBlt(recording, 0, 0, 40, 40, PATCOPY);
  SaveDC(recording);
  SaveDC(recording);
  const HMETAFILE metafile = CloseMetaFile(recording);
  Canvas canvas(40, 40);
  const HDC dc = canvas.dc();
  ASSERT_EQ(SaveDC(dc), 1);
  IntersectClipRect(dc, 10, 10, 20, 20);
  PlayMetaFile(dc, metafile);
  EXPECT_EQ(canvas.At(15, 15), 0u);
  EXPECT_EQ(canvas.At(5, 5), 0xFFFFFFu) << "outside the clip";
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC) << "state that the picture sets stays, as it does";
  RECT box{};
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 20);
  EXPECT_TRUE(RestoreDC(dc, -1)) << "the saved state is still there, and last";
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  DeleteMetaFile(metafile);
}

}  // namespace
}  // namespace crv
