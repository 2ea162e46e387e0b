/*
 * Reads sheets sections from small files built in memory, and writes them back through a RIFF
 * stream. The two helpers carry the round trip: one enters the section's LIST and parses it, the
 * other writes a set into a memory file and returns its bytes. Further tests cover the values a
 * sheet has when its items are absent or short, and the rules for page setup and for skipping
 * layers.
 */
#include "model/sheets.h"

#include <gtest/gtest.h>

#include "base/global_block.h"
#include "crvrendr/system.h"
#include "model/objects/path_shape.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "support/model/drawing_builder.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// The sheets section of `file`, read from its LIST.
std::unique_ptr<CSheetSet> ReadSheets(const Bytes& file, bool* read = nullptr) {
  MemoryStreamReader reader(file);
  bool isList = true;
  uint32_t id = mmioFOURCC('d', 'i', 'd', 's');
  EXPECT_TRUE(reader.stream().AscendTo(0, false));
  EXPECT_EQ(reader.stream().NextChunk(isList, id), ChunkResult::Entered);
  auto sheets = std::make_unique<CSheetSet>();
  const bool ok = sheets->Read(reader.stream(), id);
  // The set is returned even when reading fails, so the result travels separately.
  if (read) *read = ok;
  return sheets;
}

// The sheets section written into a file of its own.
Bytes WriteSheets(CSheetSet& sheets) {
  CRiffStream writer(kWriteRaw, kStreamMemoryFile, 0, 0, 0x0200);
  EXPECT_TRUE(writer.AllocateBuffers());
  EXPECT_TRUE(writer.OpenForWrite(""));
  EXPECT_TRUE(sheets.Write(writer));
  HGLOBAL block = 0;
  // Close hands the memory file over as a global block, which the caller must free once its bytes
  // are copied out.
  EXPECT_TRUE(writer.Close(true, &block));
  Bytes bytes = CopyFromGlobalBlock(block);
  GlobalFree(block);
  return bytes;
}

TEST(Sheets, SheetsWriteBackWhatTheyRead) {
  const Bytes file = SheetsFile({Sheet({Layer({Shape(RectPrimitive({0, 0, 100, 50}))})}),
                                 Sheet({Layer({}), Layer({GroupObject({})})})});
  const auto first = ReadSheets(file);
  const Bytes written = WriteSheets(*first);
  const auto second = ReadSheets(written);
  ASSERT_EQ(second->sheets().size(), 2u);
  EXPECT_EQ(second->sheets()[1]->layers().size(), 2u);
  // The second writing is compared with the first, not with the built file, whose bytes may be
  // laid out differently from the writer's.
  EXPECT_EQ(WriteSheets(*second), written);
}

TEST(Sheets, ASectionWrittenLeavesItsListSoThatTheNextOneFollows) {
  const auto sheets = ReadSheets(SheetsFile({Sheet({Layer({})})}));
  CRiffStream writer(kWriteRaw, kStreamMemoryFile, 0, 0, 0x0200);
  ASSERT_TRUE(writer.AllocateBuffers());
  ASSERT_TRUE(writer.OpenForWrite(""));
  EXPECT_TRUE(sheets->Write(writer));
  // Depth 0 means that the section's LIST has been left; otherwise the second section would be
  // nested inside the first.
  EXPECT_EQ(writer.depth(), 0);
  EXPECT_TRUE(sheets->Write(writer));
  HGLOBAL block = 0;
  ASSERT_TRUE(writer.Close(true, &block));
  MemoryStreamReader reader(CopyFromGlobalBlock(block));
  GlobalFree(block);
  ASSERT_TRUE(reader.stream().AscendTo(0, false));
  for (int list = 0; list < 2; ++list) {
    // Starting from false and 0 makes the checks below prove that NextChunk filled in both values.
    bool isList = false;
    uint32_t id = 0;
    ASSERT_EQ(reader.stream().NextChunk(isList, id), ChunkResult::Entered) << list;
    EXPECT_TRUE(isList);
    EXPECT_EQ(id, mmioFOURCC('d', 'i', 'd', 's'));
    CSheetSet read;
    EXPECT_TRUE(read.Read(reader.stream(), id)) << list;
    EXPECT_EQ(read.sheets().size(), 1u);
    // Back to the top level, so that the next round looks for the list after this one and not for
    // a chunk inside it.
    ASSERT_TRUE(reader.stream().AscendTo(0, false));
  }
}

TEST(Sheets, ASheetReadsWithItsDefaultsAndLayers) {
  const Bytes file =
      SheetsFile({Sheet({Layer({Shape(RectPrimitive({0, 0, 100, 50}))}), Layer({})})});
  const auto sheets = ReadSheets(file);
  ASSERT_EQ(sheets->sheets().size(), 1u);
  EXPECT_EQ(sheets->currentSheet(), 0);
  const CSheet& sheet = *sheets->sheets()[0];
  EXPECT_EQ(sheet.pageSetup(), kLetterPageSetup);
  EXPECT_EQ(sheet.currentLayer(), -1);
  EXPECT_FALSE(sheet.matrixSet());
  ASSERT_EQ(sheet.layers().size(), 2u);
  ASSERT_EQ(sheet.layers()[0]->objects().size(), 1u);
  EXPECT_EQ(sheet.layers()[0]->objects()[0]->kind(), ObjectKind::PathShape);
}

TEST(Sheets, ASectionWithoutItsChunkOrCurrentSheetReadsAsThePartsSay) {
  bool read = true;
  (void)ReadSheets(Kq8File(0x0200, {List("dids", {Chunk("drad", Blocks(1, Tag(0x80000020)))})}),
                   &read);
  EXPECT_FALSE(read);
  const Bytes items =
      Concat({Tag(0x80000020), Group(0x80000030, {Item(48, Half(3))}), Tag(0x80000021)});
  // The right chunk is enough for success: without a current sheet the index stays -1 and
  // CurrentSheet() is null, though the one sheet is still read.
  const auto sheets =
      ReadSheets(Kq8File(0x0200, {List("dids", {Chunk("drst", Blocks(1, items))})}), &read);
  EXPECT_TRUE(read);
  EXPECT_EQ(sheets->currentSheet(), -1);
  EXPECT_EQ(sheets->CurrentSheet(), nullptr);
  ASSERT_EQ(sheets->sheets().size(), 1u);
  EXPECT_EQ(sheets->sheets()[0]->currentLayer(), -1);  // item 48 too short
}

TEST(Sheets, SetPageSetupMarksWhatDiffersFromTheDefault) {
  PageSetup setup;
  // The rectangle is the page less 12700 on each side: 215900 - 12700 = 203200 and 279400 - 12700
  // = 266700. With 1 as the first argument this matches the default, so custom is 0.
  SetPageSetup(1, 215900, 279400, {12700, 12700, 203200, 266700}, kLetterPageSetup, setup);
  EXPECT_EQ(setup.custom, 0);
  // Only the first argument changes, and that alone turns custom to 1.
  SetPageSetup(0, 215900, 279400, {12700, 12700, 203200, 266700}, kLetterPageSetup, setup);
  EXPECT_EQ(setup.custom, 1);
}

TEST(Sheets, LayersOnlyDropWhatTheirFlagsSay) {
  CLayer layer;
  EXPECT_FALSE(layer.IsSkipped(0));
  ASSERT_TRUE(layer.properties().SetValue(kPropertyLayerState, -1));
  EXPECT_TRUE(layer.IsSkipped(kDrawSkipMarkedLayers));
  EXPECT_FALSE(layer.IsSkipped(0));
  ASSERT_TRUE(layer.properties().SetValue(kPropertyVisible, 0));
  EXPECT_TRUE(layer.IsSkipped(0));
  // The layer is still marked by its state, but the mark counts only when kDrawSkipMarkedLayers is
  // passed, so kDrawHidden alone lets it through.
  EXPECT_FALSE(layer.IsSkipped(kDrawHidden));
}

}  // namespace
}  // namespace crv
