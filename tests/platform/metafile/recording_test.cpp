// What a metafile context stores: the standard header, each call as one record in the order
// called, and the objects in a table whose freed slots are taken again.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "support/test_files.h"

namespace crv {
namespace {

std::vector<uint16_t> Words(HMETAFILE metafile) {
  const uint32_t size = GetMetaFileBitsEx(metafile, 0, nullptr);
  std::vector<uint8_t> bytes(size);
  EXPECT_EQ(GetMetaFileBitsEx(metafile, size, bytes.data()), size);
  std::vector<uint16_t> words(size / 2);
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return words;
}

TEST(MetafileRecording, StoresTheHeaderTheRecordsAndAnObjectTableWithSlotsReused) {
  const HDC dc = CreateMetaFile(nullptr);
  ASSERT_NE(dc, nullptr);
  const HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  const HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  SelectObject(dc, pen);  // recorded again, created once
  Rectangle(dc, 1, 2, 3, 4);
  DeleteObject(pen);
  const HBRUSH solid = CreateSolidBrush(RGB(7, 8, 9));
  SelectObject(dc, solid);  // takes the pen's slot 0
  const HMETAFILE metafile = CloseMetaFile(dc);
  ASSERT_NE(metafile, nullptr);
  EXPECT_FALSE(DeleteDC(dc)) << "closing deletes the context";
  const std::vector<uint16_t> expected = {
      // Header: memory, 9 words, version 3.0, 61 words, 2 objects, largest record 8, 0.
      1, 9, 0x0300, 61, 0, 2, 8, 0, 0,
      // CreatePenIndirect: style, width (3, 0), colour.
      8, 0, META_CREATEPENINDIRECT, PS_DASH, 3, 0, 0x0201, 0x0003, 4, 0, META_SELECTOBJECT, 0,
      // CreateBrushIndirect: style, colour, hatch.
      7, 0, META_CREATEBRUSHINDIRECT, BS_HATCHED, 0x0504, 0x0006, HS_CROSS, 4, 0, META_SELECTOBJECT,
      1, 4, 0, META_SELECTOBJECT, 0, 7, 0, META_RECTANGLE, 4, 3, 2, 1, 4, 0, META_DELETEOBJECT, 0,
      7, 0, META_CREATEBRUSHINDIRECT, BS_SOLID, 0x0807, 0x0009, 0, 4, 0, META_SELECTOBJECT, 0, 3, 0,
      0};
  EXPECT_EQ(Words(metafile), expected);
  DeleteObject(brush);
  DeleteObject(solid);
  DeleteMetaFile(metafile);
}

// A font goes into the metafile in its 50-byte form, sizes cut to 16 bits; a clip region is
// recorded as it is when selected and leaves the table at once.
TEST(MetafileRecording, StoresFontsInTheirShortFormAndClipRegionsAsTheyAre) {
  const HDC dc = CreateMetaFile(nullptr);
  LOGFONT logical{};
  logical.lfHeight = -12;
  logical.lfWeight = 700;
  logical.lfItalic = 1;
  std::snprintf(logical.lfFaceName, sizeof logical.lfFaceName, "Courier New");
  const HFONT font = CreateFontIndirect(&logical);
  SelectObject(dc, font);
  const HRGN region = CreateRectRgn(10, 20, 30, 40);
  SelectClipRgn(dc, region);
  const HMETAFILE metafile = CloseMetaFile(dc);
  const std::vector<uint16_t> words = Words(metafile);
  ASSERT_GE(words.size(), 9u + 28 + 4);
  const std::vector<uint16_t> font16(words.begin() + 9, words.begin() + 9 + 12);
  EXPECT_EQ(font16, (std::vector<uint16_t>{28, 0, META_CREATEFONTINDIRECT, 0xFFF4, 0, 0, 0, 700,
                                           0x0001, 0, 0, 0}));
  const char* face = reinterpret_cast<const char*>(&words[9 + 12]);
  EXPECT_STREQ(face, "Courier New");
  // Then: select slot 0, a one-scan region in slot 1, selected as the clip and deleted.
  const std::vector<uint16_t> rest(words.begin() + 9 + 28, words.end());
  const std::vector<uint16_t> expected = {
      4, 0, META_SELECTOBJECT, 0,
      // CreateRegion: next, type 6, count, size 34, 1 scan, 2 edges, bounds, the scan.
      20, 0, META_CREATEREGION, 0, 6, 0, 0, 34, 1, 2, 10, 20, 30, 40, 2, 20, 40, 10, 30, 2, 4, 0,
      META_SELECTCLIPREGION, 1, 4, 0, META_DELETEOBJECT, 1, 3, 0, 0};
  EXPECT_EQ(rest, expected);
  DeleteObject(font);
  DeleteObject(region);
  DeleteMetaFile(metafile);
}

// A disk metafile is on disk once closed, and GetMetaFile reads it back.
TEST(MetafileRecording, ADiskMetafileIsWrittenWhenClosed) {
  TemporaryFolder folder;
  const std::string path = folder / "picture.wmf";
  const HDC dc = CreateMetaFile(path.c_str());
  ASSERT_NE(dc, nullptr);
  Ellipse(dc, 0, 0, 100, 50);
  const HMETAFILE metafile = CloseMetaFile(dc);
  ASSERT_NE(metafile, nullptr);
  const Bytes stored = ReadWholeFile(path);
  ASSERT_EQ(stored.size(), 18u + 14 + 6);
  EXPECT_EQ(stored[0], 2) << "a disk metafile";
  const HMETAFILE read = GetMetaFile(path.c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Words(read), Words(metafile));
  DeleteMetaFile(read);
  DeleteMetaFile(metafile);
  EXPECT_EQ(CreateMetaFile((folder / "no/such/folder.wmf").c_str()), nullptr);
  EXPECT_EQ(GetMetaFile((folder / "missing.wmf").c_str()), nullptr);
}

// The bits pass through global blocks: handing them out ends the metafile, taking them in frees
// the block, and bytes without a header are refused and stay the caller's.
TEST(MetafileRecording, BitsPassThroughGlobalBlocks) {
  const HDC dc = CreateMetaFile(nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  const HMETAFILE metafile = CloseMetaFile(dc);
  const std::vector<uint16_t> words = Words(metafile);
  const size_t blocks = CountGlobalBlocks();
  const HGLOBAL bits = GetMetaFileBits(metafile);
  ASSERT_NE(bits, 0);
  EXPECT_EQ(GlobalSize(bits), words.size() * 2);
  EXPECT_FALSE(DeleteMetaFile(metafile)) << "the handle is gone";
  const HMETAFILE back = SetMetaFileBits(bits);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(CountGlobalBlocks(), blocks);
  EXPECT_EQ(Words(back), words);
  const HGLOBAL junk = GlobalAlloc(40);
  EXPECT_EQ(SetMetaFileBits(junk), nullptr);
  EXPECT_EQ(GlobalSize(junk), 40u);
  GlobalFree(junk);
  EXPECT_EQ(SetMetaFileBitsEx(10, "not a wmf"), nullptr);
  std::vector<uint8_t> small(words.size() * 2 - 1);
  EXPECT_EQ(GetMetaFileBitsEx(back, static_cast<uint32_t>(small.size()), small.data()), 0u);
  DeleteMetaFile(back);
}

}  // namespace
}  // namespace crv
