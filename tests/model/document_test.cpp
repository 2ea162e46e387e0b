/*
 * Checks the building blocks of a document: lists that own their sections, the section properties
 * written to a stream and read back, and the mapping from a RIFF list type to a section kind.
 */
#include "model/document.h"

#include <gtest/gtest.h>

#include "model/riff/riff_stream.h"
#include "support/model/riff_builder.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

std::vector<SectionKind> Kinds(const SectionList& list) {
  std::vector<SectionKind> kinds;
  for (const auto& section : list) kinds.push_back(section->kind());
  return kinds;
}

TEST(Document, SectionListsTakeSectionsBeforeAPositionOrAtTheEnd) {
  SectionList list;
  PtrListInsert(list, std::make_unique<CSection>(1, 0), nullptr);
  PtrListInsert(list, std::make_unique<CSection>(3, 0), nullptr);
  // A null position appends. Here list[1] is the section of kind 3, so the new one goes in between
  // 1 and 3.
  PtrListInsert(list, std::make_unique<CSection>(2, 0), list[1].get());
  EXPECT_EQ(Kinds(list), (std::vector<SectionKind>{1, 2, 3}));
  EXPECT_EQ(PtrListRemoveTail(list)->kind(), 3);
  PtrListRemoveTail(list);
  PtrListRemoveTail(list);
  // Removing hands ownership to the caller, and an empty list gives null.
  EXPECT_EQ(PtrListRemoveTail(list), nullptr);
}

TEST(Document, SectionPropertiesRoundTripAndCopiesKeepThem) {
  CSection section(kSectionSheets, mmioFOURCC('d', 'i', 'd', 's'));
  section.properties().SetValue(kPropertySectionRole, 3);
  section.properties().SetValue(kPropertyVisible, 0);
  const Bytes items = WrittenItems(
      [&](CRiffStream& stream) { EXPECT_TRUE(WriteSectionProperties(section, stream)); });
  EXPECT_EQ(items, Concat({Tag(0x80000000), Tag(0x80000010), Item(16, Half(0)), Tag(0x80000018),
                           Item(17, Half(113)), Item(18, Half(3)), Tag(0x80000019), Tag(0x80000011),
                           Tag(0x80000001)}));

  // Reading starts after the 4-byte opening tag, which is dropped here. An unrelated tag follows
  // the closing one, so the reader meets more data after the properties.
  MemoryStreamReader reader(ItemFile(Concat({Bytes(items.begin() + 4, items.end()), Tag(0x99)})));
  ASSERT_TRUE(reader.EnterFirstChunk());
  CSection read(kSectionSheets, 0);
  ASSERT_TRUE(ReadSectionProperties(read, reader.stream()));
  const auto copy = read.Clone();
  int16_t role = 0;
  EXPECT_TRUE(copy->properties().GetValue(kPropertySectionRole, role));
  EXPECT_EQ(role, 3);
  EXPECT_EQ(copy->properties().flags(), 0);
  EXPECT_EQ(copy->kind(), kSectionSheets);
}

TEST(Document, KindsComeFromListTypes) {
  // The match is case-sensitive: 'dids' gives 10, but 'DIDS' falls back to 9, as does a type of 0.
  const struct {
    FOURCC type;
    SectionKind kind;
  } cases[] = {{mmioFOURCC('d', 'i', 'd', 's'), 10}, {mmioFOURCC('d', 'i', 'd', 'c'), 16},
               {mmioFOURCC('d', 'i', 'p', 'l'), 2},  {mmioFOURCC('d', 'i', 'p', 's'), 30},
               {mmioFOURCC('D', 'I', 'D', 'S'), 9},  {0, 9}};
  for (const auto& [type, kind] : cases) EXPECT_EQ(SectionKindOfList(type), kind) << type;
}

}  // namespace
}  // namespace crv
