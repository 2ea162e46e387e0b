// Damaged drawings load or fail cleanly: cut anywhere, bytes changed at random, groups nested
// without end, back-references to what is not there.
#include <gtest/gtest.h>

#include <random>

#include "base/global_block.h"
#include "base/scope_guard.h"
#include "crvrendr/system.h"
#include "model/memory_transfer.h"
#include "model/object_factory.h"
#include "model/objects/group.h"
#include "model/riff/riff_stream.h"
#include "model/section_loader.h"
#include "model/sheets.h"
#include "support/model/drawing_builder.h"
#include "support/model/scoped_registry.h"
#include "support/test_files.h"

namespace crv {
namespace {

// Every call overwrites the same file and uses a fresh document. The document is destroyed on
// return, so tearing down a partly loaded drawing is exercised as well.
bool LoadBytes(const Bytes& file, const TemporaryFolder& folder) {
  WriteWholeFile(folder / "damaged.kq8", file);
  CDrawingDocument document;
  document.SetFileName(folder / "damaged.kq8");
  return LoadDrawingSections(document, {});
}

bool ReadTransferImage(const Bytes& objects, CObjectList& list) {
  const Bytes image = Kq8File(0, {Chunk("drwl", Blocks(1, ObjectList({objects})))});
  const HGLOBAL block = CopyToGlobalBlock(image);
  const bool read = ReadObjectsFromMemory(block, list);
  // The block is gone before the caller looks at the list, so the objects read must not point into
  // it.
  GlobalFree(block);
  return read;
}

// The load results are discarded because either outcome is acceptable; what counts is that each
// call returns normally.
TEST(DamagedDrawings, CutAndMutatedDrawingsLoadOrFailCleanly) {
  const ScopedRegistry registry;
  RegisterService(SVC_SHEETS_SECTION, &CreateSheetsSection);
  const TemporaryFolder folder;
  // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
  std::mt19937 random(20261228);
  for (const char* name : {"poster.kq8", "shapes-primitives.kq8", "shapes-unknown-records.kq8",
                           "shapes-inherited-attributes.kq8", "shapes-hidden-things.kq8"}) {
    const Bytes good = ReadWholeFile(DrawingPath(name));
    // The step grows with the file and gives at most 97 cuts: 9700 bytes are cut every 101 bytes,
    // from 0 to 9696. The intact length is never reached.
    for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 97)
      (void)LoadBytes(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)), folder);
    // Each round damages a new copy, so changes do not pile up. The number of writes runs from 1
    // to 8 and starts over: round 7 makes 8, round 8 makes 1.
    for (int round = 0; round < 60; ++round) {
      Bytes bad = good;
      for (int k = 0; k < 1 + round % 8; ++k)
        bad[random() % bad.size()] = static_cast<uint8_t>(random());
      (void)LoadBytes(bad, folder);
    }
  }
}

// Builds from the inside out in a loop; a depth of 0 returns the inner bytes unchanged.
Bytes NestedGroups(size_t depth, const Bytes& inner) {
  Bytes object = inner;
  for (size_t level = 0; level < depth; ++level) object = GroupObject({object});
  return object;
}

TEST(DamagedDrawings, NestingBeyondTheBoundFailsTheRead) {
  const ScopedRegistry registry;
  const Bytes shape = Shape(RectPrimitive({0, 0, 10, 10}));
  CObjectList shallow;
  EXPECT_TRUE(ReadTransferImage(NestedGroups(kMaxObjectNesting - 2, shape), shallow));
  ASSERT_EQ(shallow.size(), 1u);
  CObjectList deep;
  EXPECT_FALSE(ReadTransferImage(NestedGroups(1000, shape), deep));
  // A refused read must not leave part of the nest in the list.
  EXPECT_TRUE(deep.empty());
}

// Counting only the frames open in the stream would miss this case, since a back-reference brings
// in a whole finished subtree with a single short frame.
TEST(DamagedDrawings, DepthReachedThroughABackReferenceCounts) {
  const ScopedRegistry registry;
  const Bytes shape = Shape(RectPrimitive({0, 0, 10, 10}));
  // A group 40 deep, shared as index 2, then named 30 levels down: 70 in all.
  const Bytes shared = Frame(0xC0000050, 2, 0x80000056, ObjectList({NestedGroups(40, shape)}));
  const Bytes named = NestedGroups(30, BackReference(0xC0000050, 2, 0x80000056));
  CObjectList list;
  EXPECT_FALSE(ReadTransferImage(Concat({shared, named}), list));
  // The control case: the same shared group only 10 levels down makes 50 in all and is accepted.
  // The two entries are the shared group and the nest that names it.
  CObjectList near;
  EXPECT_TRUE(ReadTransferImage(
      Concat({shared, NestedGroups(10, BackReference(0xC0000050, 2, 0x80000056))}), near));
  EXPECT_EQ(near.size(), 2u);
}

TEST(DamagedDrawings, BackReferencesOnlyFindFinishedObjectsOfTheirFamily) {
  const ScopedRegistry registry;
  const struct {
    const char* what;
    Bytes objects;
    // How many objects the list holds afterwards. A reference that finds nothing is dropped
    // without failing the read, and no null entry takes its place.
    size_t count;
  } rows[] = {
      {"never written", BackReference(0xC0000050, 9, 0x8000005C), 0},
      {"a primitive",
       Concat({Shape(RectPrimitive({0, 0, 1, 1}, 0, 2)), BackReference(0xC0000050, 2, 0x8000005C)}),
       1},
      {"its own enclosing group",
       Frame(0xC0000050, 2, 0x80000056, ObjectList({BackReference(0xC0000050, 2, 0x80000056)})), 1},
  };
  for (const auto& [what, objects, count] : rows) {
    CObjectList list;
    EXPECT_TRUE(ReadTransferImage(objects, list)) << what;
    EXPECT_EQ(list.size(), count) << what;
    for (const auto& object : list) ASSERT_TRUE(object) << what;
  }
  // The group that named itself holds nothing.
  CObjectList list;
  ASSERT_TRUE(ReadTransferImage(rows[2].objects, list));
  EXPECT_TRUE(dynamic_cast<CGroupObject&>(*list[0]).children().empty());
}

// A class that reads its frame without registering under the frame's index.
class CUnregisteredObject final : public CDrawingObject {
 public:
  CUnregisteredObject() : CDrawingObject(ObjectKind::Unknown) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CUnregisteredObject>(*this); }
  void ComputeBounds(CRenderContext*, LongRect& bounds, BoundsMode, uint32_t) override {
    bounds = kEmptyLongRect;
  }
  // Skips the frame and reports success without recording itself under the index, so the caller
  // cannot take a successful read as proof that the index is finished.
  bool Read(CRiffStream& stream) override {
    stream.SkipItem(kTagObjectFrame);
    return true;
  }
  static RefPtr<CDrawingObject> Make() { return MakeRef<CUnregisteredObject>(); }
};

TEST(DamagedDrawings, AFrameThatDidNotRegisterLeavesItsIndexUnfinished) {
  const ScopedRegistry registry;
  constexpr uint16_t kCode = 0xF0;
  SetObjectClass(kCode, &CUnregisteredObject::Make);
  // Clears the class entry however the test ends, including the early return of a failed ASSERT,
  // so later tests do not see it.
  const ScopeExit unset([] { SetObjectClass(kCode, nullptr); });
  // Group 2 holds an object of that class under the same index, then names index 2: that is the
  // group itself, not yet finished.
  const Bytes objects = Frame(0xC0000050, 2, 0x80000056,
                              ObjectList({Frame(0xC0000050, 2, 0x80000000 | kCode, {}),
                                          BackReference(0xC0000050, 2, 0x80000056)}));
  CObjectList list;
  ASSERT_TRUE(ReadTransferImage(objects, list));
  ASSERT_EQ(list.size(), 1u);
  const auto& children = dynamic_cast<CGroupObject&>(*list[0]).children();
  // The one child is the unregistered object; the back-reference to the open group added nothing.
  ASSERT_EQ(children.size(), 1u);
  // If the inner frame had marked index 2 as finished, the reference could resolve to the group
  // itself. A group that held a counted reference to itself would never be released.
  EXPECT_NE(children[0].get(), list[0].get());
}

}  // namespace
}  // namespace crv
