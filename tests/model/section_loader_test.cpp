/*
 * Checks how a drawing file is turned into a document: its version, its properties and a list of
 * sections. Each case builds a file in memory, and Loaded writes it to a temporary folder and runs
 * LoadDrawingSections on it. Factories registered as services decide which LISTs become
 * CTestSection objects, whose bytes show what was read; the other LISTs are kept raw. Further
 * cases cover requests for single sections, the importer for other files, and damaged input.
 */
#include "model/section_loader.h"

#include <gtest/gtest.h>

#include <random>

#include "base/global_block.h"
#include "crvrendr/system.h"
#include "model/riff/riff_stream.h"
#include "support/model/riff_builder.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// A section that reads the items of its first chunk as bytes, after the section properties.
class CTestSection final : public CSection {
 public:
  explicit CTestSection(uint32_t listType) : CSection(kSectionSheets, listType) {}

  // The first byte of the items steers the outcome: 0xDD makes the section fail quietly, while
  // 0xEE also sets an error on the stream. That lets the tests tell a dropped section from a
  // stopped load.
  bool Read(CRiffStream& stream, uint32_t listType) override {
    setListType(listType);
    bool isList = false;
    uint32_t id = 0;
    if (stream.NextChunk(isList, id) != ChunkResult::Entered) return false;
    // Peeking leaves the four bytes in place, so they are taken only if they are the properties
    // tag. A chunk with fewer than four bytes gives no view and is read as items alone.
    const auto ahead = stream.Peek(4);
    if (ahead && LoadLittle<uint32_t>(ahead->data()) == kTagSectionProperties &&
        (!stream.Take(4) || !ReadSectionProperties(*this, stream)))
      return false;
    while (const auto byte = stream.ReadUInt8()) items.push_back(*byte);
    if (!items.empty() && items[0] == 0xEE) stream.SetError(kStatusNoMemory);
    return items.empty() || items[0] != 0xDD;
  }

  Bytes items;
};

std::unique_ptr<CSection> MakeTestSection(CRiffStream&, uint32_t listType) {
  return std::make_unique<CTestSection>(listType);
}

// Stands for a factory that declines, so that the loader has to try the next one.
std::unique_ptr<CSection> MakeNothing(CRiffStream&, uint32_t) { return nullptr; }

// Makes a section without reading from the stream, as kind 30 needs no content in these tests.
std::unique_ptr<CSection> MakeCompleteSection(CRiffStream&, uint32_t listType) {
  return std::make_unique<CSection>(30, listType);
}

std::vector<std::string> imported;
// Claims success for whatever it is given and notes the name, so that the tests can see whether it
// was called.
bool ImportAnything(CDrawingDocument&, const char* fileName, HGLOBAL) {
  imported.emplace_back(fileName);
  return true;
}

Bytes Sheets(const Bytes& items) { return List("dids", {Chunk("drad", Blocks(1, items))}); }

const Bytes kProperties =
    Chunk("prop", Block(1, Concat({Tag(0x80000010), Item(16, Half(0)), Tag(0x80000011)})));

// A document loaded from `file`, which is written to disk first.
struct Loaded {
  // Without requests the span is empty, and the loader takes every section.
  explicit Loaded(const Bytes& file, std::span<SectionRequest> requests = {}) {
    WriteWholeFile(folder / "drawing.kq8", file);
    document.SetFileName(folder / "drawing.kq8");
    result = LoadDrawingSections(document, requests);
  }

  // A missing index throws, and a section of another class, such as a raw one, gives null.
  const CTestSection* Sheets(size_t index) const {
    return dynamic_cast<const CTestSection*>(document.sections().at(index).get());
  }
  std::vector<SectionKind> Kinds() const {
    std::vector<SectionKind> kinds;
    for (const auto& section : document.sections()) kinds.push_back(section->kind());
    return kinds;
  }

  // Declared first and so destroyed last, after the document that was loaded from it.
  TemporaryFolder folder;
  CDrawingDocument document;
  bool result = false;
};

TEST(SectionLoader, ReadsTheVersionAndTheDocumentProperties) {
  const ScopedRegistry registry;
  const Loaded loaded(Kq8File(0x0102, {kProperties}));
  EXPECT_TRUE(loaded.result);
  EXPECT_TRUE(loaded.document.sections().empty());
  EXPECT_EQ(GetFormatVersion(loaded.document.properties()), 0x0102);
  EXPECT_EQ(loaded.document.properties().flags(), 0);
  // A bag without a version answers 0x0200.
  EXPECT_EQ(GetFormatVersion(CPropertyBag()), 0x0200);
}

TEST(SectionLoader, MakesSectionsThroughTheFactoriesAndKeepsTheRestRaw) {
  const ScopedRegistry registry;
  RegisterService(SectionFactoryId(kSectionSheets), &MakeTestSection);
  const Bytes unknown = List("abcd", {Chunk("xyz1", FromHex("01 02 03"))});
  const Bytes file =
      Kq8File(0, {kProperties, Sheets(FromHex("11")), unknown,
                  Sheets(Concat({Tag(0x80000000), Tag(0x80000010), Item(16, Half(0)),
                                 Tag(0x80000011), Tag(0x80000001), FromHex("22")}))});
  const Loaded loaded(file);
  ASSERT_TRUE(loaded.result);
  EXPECT_EQ(loaded.Kinds(),
            (std::vector<SectionKind>{kSectionSheets, kSectionRaw, kSectionSheets}));
  EXPECT_EQ(loaded.Sheets(0)->items, FromHex("11"));
  EXPECT_EQ(loaded.Sheets(2)->items, FromHex("22"));
  EXPECT_EQ(loaded.Sheets(2)->properties().flags(), 0);

  // The raw section writes its LIST back as it was.
  const CSection& raw = *loaded.document.sections()[1];
  EXPECT_EQ(raw.listType(), mmioFOURCC('a', 'b', 'c', 'd'));
  CRiffStream writer(kWriteRaw, kStreamMemoryFile, 0, 0, 0);
  ASSERT_TRUE(writer.AllocateBuffers());
  ASSERT_TRUE(writer.OpenForWrite(""));
  // Writing a clone shows that the copy carries the kept bytes too.
  const auto copy = raw.Clone();
  ASSERT_TRUE(copy->Write(writer));
  HGLOBAL block = 0;
  ASSERT_TRUE(writer.Close(true, &block));
  const Bytes out = CopyFromGlobalBlock(block);
  GlobalFree(block);
  // The form header and the version chunk take 12 bytes each, so the LIST begins at 24.
  EXPECT_EQ(Bytes(out.begin() + 24, out.begin() + 24 + static_cast<ptrdiff_t>(unknown.size())),
            unknown);
}

// For kind 30 the first factory answers nothing, so the self-reading one is asked. The section
// beginning with DD fails without an error and is left out, and the one after it still loads.
TEST(SectionLoader, FallsBackFromFactoryToFactoryToRaw) {
  const ScopedRegistry registry;
  RegisterService(SectionFactoryId(30), &MakeNothing);
  RegisterService(SelfReadingSectionFactoryId(30), &MakeCompleteSection);
  RegisterService(SectionFactoryId(kSectionSheets), &MakeTestSection);
  const Loaded loaded(
      Kq8File(0, {kProperties, List("dips", {}), Sheets(FromHex("DD 01")), Sheets(FromHex("33"))}));
  ASSERT_TRUE(loaded.result) << "a section that fails to read is dropped";
  EXPECT_EQ(loaded.Kinds(), (std::vector<SectionKind>{30, kSectionSheets}));

  // The same layout with EE: now the stream carries an error, so the good section behind it cannot
  // save the load.
  const Loaded failing(Kq8File(0, {kProperties, Sheets(FromHex("EE")), Sheets(FromHex("33"))}));
  EXPECT_FALSE(failing.result) << "an error stops the load";
}

TEST(SectionLoader, WithoutARegistryEverySectionIsRaw) {
  const Loaded loaded(Kq8File(0, {kProperties, Sheets(FromHex("11")), List("didc", {})}));
  ASSERT_TRUE(loaded.result);
  EXPECT_EQ(loaded.Kinds(), (std::vector<SectionKind>{kSectionRaw, kSectionRaw}));
  // The kept bytes are the content of the LIST, without its own header and type.
  EXPECT_EQ(loaded.document.sections()[0]->keptBytes(), Chunk("drad", Blocks(1, FromHex("11"))));
}

// The place after the version belongs to the document properties. A LIST standing there is used up
// as such, so only the second one becomes a section.
TEST(SectionLoader, TheChunkAfterTheVersionIsTakenWhateverItIs) {
  const ScopedRegistry registry;
  RegisterService(SectionFactoryId(kSectionSheets), &MakeTestSection);
  const Loaded loaded(Kq8File(0, {Sheets(FromHex("11")), Sheets(FromHex("22"))}));
  ASSERT_TRUE(loaded.result);
  ASSERT_EQ(loaded.document.sections().size(), 1u);
  EXPECT_EQ(loaded.Sheets(0)->items, FromHex("22"));
}

TEST(SectionLoader, RequestsPickSectionsAndAreResetAfterwards) {
  const ScopedRegistry registry;
  RegisterService(SectionFactoryId(kSectionSheets), &MakeTestSection);
  // The file holds an unknown LIST and three dids LISTs, the second of which begins with drbb.
  const Bytes file =
      Kq8File(0, {kProperties, List("abcd", {}), Sheets(FromHex("11")),
                  List("dids", {Chunk("drbb", {}), Chunk("drad", Blocks(1, FromHex("22")))}),
                  Sheets(FromHex("33"))});
  SectionRequest first[] = {{.kind = kSectionSheets, .state = RequestState::LoadFirst}};
  const Loaded loadedFirst(file, first);
  ASSERT_TRUE(loadedFirst.result);
  ASSERT_EQ(loadedFirst.Kinds(), (std::vector<SectionKind>{kSectionSheets}));
  EXPECT_EQ(loadedFirst.Sheets(0)->items, FromHex("11"));
  // Loading works on the caller's array and puts the state back, so the array can serve for
  // another load.
  EXPECT_EQ(first[0].state, RequestState::LoadFirst);

  SectionRequest byChunk[] = {{.kind = kSectionSheets,
                               .state = RequestState::LoadWithChunk,
                               .chunkId = mmioFOURCC('d', 'r', 'b', 'b')}};
  const Loaded loadedByChunk(file, byChunk);
  ASSERT_TRUE(loadedByChunk.result);
  ASSERT_EQ(loadedByChunk.Kinds(), (std::vector<SectionKind>{kSectionSheets}));
  // The test section reads only the first chunk it enters, and the drbb here is empty, so 22 never
  // appears.
  EXPECT_EQ(loadedByChunk.Sheets(0)->items, Bytes{}) << "its first chunk is drbb";

  // Takes the sections whose kind is not named in the requests, here only the unknown LIST, which
  // is kept raw.
  SectionRequest others[] = {{.kind = kSectionSheets, .state = RequestState::LoadOthers}};
  const Loaded loadedOthers(file, others);
  EXPECT_EQ(loadedOthers.Kinds(), (std::vector<SectionKind>{kSectionRaw}));
}

TEST(SectionLoader, OtherFilesGoToTheImporterButLaterVersionsAndBadBlocksFail) {
  const ScopedRegistry registry;
  RegisterService(SectionFactoryId(kSectionSheets), &MakeTestSection);
  imported.clear();
  // The importer is not registered yet, so a file that is no drawing just fails.
  EXPECT_FALSE(Loaded(FromHex("01 02 03")).result) << "no importer";
  RegisterService(SVC_KQV_IMPORT, &ImportAnything);
  const Loaded legacy(FromHex("01 02 03"));
  EXPECT_TRUE(legacy.result);
  EXPECT_EQ(imported, std::vector<std::string>{legacy.document.fileName()});

  EXPECT_FALSE(Loaded(Kq8File(0x0300, {kProperties})).result);
  EXPECT_EQ(imported.size(), 1u) << "a later version is a drawing, not an older one";
  // The properties load, but the block word names method 5, and that error fails the whole load.
  EXPECT_FALSE(
      Loaded(Kq8File(0, {kProperties, List("dids", {Chunk("drad", Word(0x50000000))})})).result);
  // The importer is registered by now, so the refusal comes from the request alone.
  SectionRequest first[] = {{.kind = kSectionSheets, .state = RequestState::LoadFirst}};
  EXPECT_FALSE(Loaded(FromHex("01 02 03"), first).result) << "requests never import";
}

// Zero bytes read as empty chunks of 8 bytes each, as a crash that zero-fills a file's tail leaves
// them: a few are passed over like any chunk that is not a LIST, and a long run ends the walk, as
// the end of the form would.
TEST(SectionLoader, AFewEmptyChunksArePassedOverAndALongRunEndsTheDrawing) {
  const ScopedRegistry registry;
  RegisterService(SectionFactoryId(kSectionSheets), &MakeTestSection);
  const struct {
    size_t emptyChunks;
    size_t sections;
  } cases[] = {{0, 3}, {100, 3}, {5000, 2}, {1'000'000, 2}};
  // The third section lies behind the empty chunks: after 100 of them it is still found, after
  // 5000 it is not. The load succeeds either way, keeping what came before, and a million chunks,
  // 8 MB of zeros, must give the same answer as 5000.
  for (const auto& [emptyChunks, sections] : cases) {
    const Loaded loaded(Kq8File(0, {kProperties, Sheets(FromHex("11")), Sheets(FromHex("22")),
                                    Bytes(8 * emptyChunks, 0), Sheets(FromHex("33"))}));
    EXPECT_TRUE(loaded.result) << emptyChunks;
    EXPECT_EQ(loaded.document.sections().size(), sections) << emptyChunks;
  }
}

TEST(SectionLoader, CutAndMutatedFilesLoadOrFailCleanly) {
  const ScopedRegistry registry;
  RegisterService(SectionFactoryId(kSectionSheets), &MakeTestSection);
  const Bytes file =
      Kq8File(0, {kProperties,
                  Sheets(Concat({Tag(0x80000000), Tag(0x80000010), Item(16, Half(0)),
                                 Tag(0x80000011), Tag(0x80000001), FromHex("22")})),
                  List("abcd", {Chunk("xyz1", FromHex("01 02 03"))}), Sheets(FromHex("44"))});
  // Tries every length from the empty file to the whole one, so each header, size and tag is cut
  // at each of its bytes.
  for (size_t length = 0; length <= file.size(); ++length)
    (void)Loaded(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(length)));
  std::mt19937 random(3);
  for (int round = 0; round < 200; ++round) {
    Bytes mutated = file;
    // One flipped bit may leave a drawing that still loads, so the result is ignored and only the
    // return of the call counts.
    mutated[random() % mutated.size()] ^= static_cast<uint8_t>(1 << random() % 8);
    (void)Loaded(mutated);
  }
}

}  // namespace
}  // namespace crv
