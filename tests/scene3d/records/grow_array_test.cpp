/*
 * Checks the storage beneath the 3D records: a growing array, a pool that hands out memory from
 * blocks, word arrays that live in such a pool, and insertion into a sorted list. The stream tests
 * compare exact bytes and then feed in short or bad data, after which the target must be empty.
 * Pooled arrays take their memory from the pool they are constructed with, so the pool is declared
 * before them and outlives them.
 */
#include "scene3d/records/grow_array.h"

#include <gtest/gtest.h>

#include "scene3d/math/vector_records.h"
#include "scene3d/records/block_pool.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// Gives the values 0 to count - 1, so that in the results each element tells where it came from.
GrowArray3D<int32_t> Counting(size_t count) {
  GrowArray3D<int32_t> array;
  for (size_t i = 0; i < count; ++i) array.Append(static_cast<int32_t>(i));
  return array;
}

TEST(GrowArray3D, SetAtGrowAllocatesByTheGrowthStep) {
  const struct {
    int16_t growBy;
    // Index 5 needs six elements. A growth step of 0 allocates exactly those six, and a step of 16
    // rounds them up to 16.
    size_t capacity;
  } cases[] = {{0, 6}, {16, 16}};
  for (const auto& [growBy, capacity] : cases) {
    GrowArray3D<int16_t> array;
    array.growBy = growBy;
    array.SetAtGrow(5, 42);
    EXPECT_EQ(array.size(), 6u);
    EXPECT_EQ(array.capacity(), capacity);
    EXPECT_EQ(array[5], 42);
  }
  GrowArray3D<int16_t> none;
  none.FreeExtra();
  EXPECT_EQ(none.capacity(), 0u);
}

TEST(GrowArray3D, InsertionsMoveOrExtend) {
  auto inside = Counting(5);
  inside.InsertCopies(3, -1, 2);
  EXPECT_EQ(inside.items(), (std::vector<int32_t>{0, 1, 2, -1, -1, 3, 4}));
  auto past = Counting(5);
  // Position 7 lies beyond the five elements, so places 5 and 6 are first filled with zeros and
  // the copies follow them.
  past.InsertCopies(7, -1, 2);
  EXPECT_EQ(past.items(), (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 0, -1, -1}));
  auto merged = Counting(3);
  merged.InsertArray(1, Counting(2));
  EXPECT_EQ(merged.items(), (std::vector<int32_t>{0, 0, 1, 1, 2}));
  // Removing three elements from position 1 leaves {0, 2}, which the swap turns into {2, 0}.
  merged.RemoveAt(1, 3);
  merged.Swap(0, 1);
  EXPECT_EQ(merged.items(), (std::vector<int32_t>{2, 0}));
}

TEST(GrowArray3D, StreamFormKeepsTheElementsAndRefusesBadCounts) {
  GrowArray3D<Vector3F> points;
  points.Append({1, 2, 3});
  points.Append({-4, 5, 6});
  const Bytes items =
      Written3D([&](auto& stream) { EXPECT_TRUE(WriteVectorArray3D(stream, points)); });
  // The size 0x1a is 26: two bytes of count and two vectors of 12 bytes each.
  EXPECT_EQ(Bytes(items.begin(), items.begin() + 10), FromHex("20100000 1a000000 0200"));
  GrowArray3D<Vector3F> read;
  ASSERT_TRUE(Read3D(items, [&](auto& stream) { EXPECT_TRUE(ReadVectorArray3D(stream, read)); }));
  EXPECT_EQ(read.items(), points.items());

  // The count is a signed 16-bit number: ffff is -1 and refused. ff7f is 32767, far more vectors
  // than the four bytes after it can supply.
  const struct {
    const char* items;
    bool read;
  } cases[] = {
      {"20100000 02000000 0000", true},
      {"20100000 02000000 ffff", false},
      {"20100000 02000000 ff7f 0000803f", false},
  };
  for (const auto& [bytes, good] : cases) {
    // The array starts with two points, so finding it empty proves that reading clears it, even
    // when the read fails.
    GrowArray3D<Vector3F> array = points;
    ASSERT_TRUE(Read3D(FromHex(bytes), [&, &bytes = bytes, good = good](auto& stream) {
      EXPECT_EQ(ReadVectorArray3D(stream, array), good) << bytes;
    }));
    EXPECT_TRUE(array.empty()) << bytes;
  }
}

TEST(BlockPool3D, BlocksKeepTheirStorageInPlace) {
  BlockPool3D pool(kFaceListBlockSize, true);
  uint8_t* first = pool.PoolAlloc(20000);
  uint8_t* second = pool.PoolAlloc(20000);
  ASSERT_TRUE(first && second);
  // The two requests do not fit into one block together. The second opens a new block, and the
  // first pointer stays valid because blocks are not moved.
  EXPECT_EQ(pool.blockCount(), 2u);
  uint8_t* small = pool.PoolAlloc(100);
  EXPECT_EQ(small, second + 20000);
  // A request larger than a block has a block of its own; the current one goes on serving.
  EXPECT_TRUE(pool.PoolAlloc(40000));
  // The 100 bytes were rounded up to 112, the next multiple of 16, so the next piece starts there.
  EXPECT_EQ(pool.PoolAlloc(16), small + 112);
  pool.PoolCloseBlock();
  // Closing cuts the block's capacity down to the part in use.
  EXPECT_EQ(pool.BlockCapacity(1), pool.BlockUsed(1));
  EXPECT_EQ(pool.blockCount(), 3u);
  EXPECT_EQ(pool.PoolAlloc(0), nullptr);
  pool.PoolReset();
  EXPECT_EQ(pool.blockCount(), 0u);
}

TEST(BlockPool3D, PooledWordsStreamAndCopy) {
  BlockPool3D pool(256);
  PooledWordArray3D words(pool);
  words.PooledWordsAllocate(3);
  std::ranges::copy(std::vector<uint16_t>{7, 8, 9}, words.words().begin());
  const Bytes items =
      Written3D([&](auto& stream) { EXPECT_TRUE(WritePooledWords3D(stream, words)); });
  // The size 8 is two bytes of count and three words of two bytes.
  EXPECT_EQ(items, FromHex("68100000 08000000 0300 0700 0800 0900"));
  PooledWordArray3D read(pool);
  ASSERT_TRUE(Read3D(items, [&](auto& stream) { EXPECT_TRUE(ReadPooledWords3D(stream, read)); }));
  EXPECT_EQ(std::vector(read.words().begin(), read.words().end()),
            (std::vector<uint16_t>{7, 8, 9}));
  PooledWordArray3D copy(pool);
  copy.PooledWordsAssign(words);
  EXPECT_EQ(copy.words()[2], 9);
  // Three words are announced but only one follows. The read fails and leaves the array empty,
  // without the words it held before.
  ASSERT_TRUE(Read3D(FromHex("68100000 08000000 0300 0700"),
                     [&](auto& stream) { EXPECT_FALSE(ReadPooledWords3D(stream, read)); }));
  EXPECT_EQ(read.size(), 0u);
}

TEST(SortedInsertion, EqualItemsGoBeforeAMidpointAndAfterTheLast) {
  const struct {
    std::vector<int> list;
    int item;
    size_t position;
  } cases[] = {
      {{}, 5, 0},           {{10, 20, 30}, 25, 2}, {{10, 20, 30}, 40, 3}, {{10, 20, 30}, 20, 1},
      {{10, 20, 30}, 5, 0}, {{10, 20, 30}, 30, 3}};
  // Each case is copied, not bound by reference, because the insertion changes the list.
  for (auto [list, item, position] : cases) {
    size_t compared = 0;
    // The sign gives the order: negative when the new value belongs before the element at index.
    // An equal 20 in {10, 20, 30} goes to position 1, while an equal 30 goes after the last
    // element, to position 3.
    const auto compare = [&, &list = list](const int& value, size_t index) {
      ++compared;
      return value - list[index];
    };
    const auto insert = [&list = list](size_t at, const int& value) {
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), value);
    };
    const SortedListOps<int> ops{.compare = compare, .insert = insert, .count = list.size()};
    EXPECT_EQ(InsertSorted(item, ops), position) << item;
    EXPECT_TRUE(std::ranges::is_sorted(list));
    // A single element now means that the list was empty before, where there is nothing to compare
    // with.
    if (list.size() == 1) {
      EXPECT_EQ(compared, 0u);
    }
  }
}

}  // namespace
}  // namespace crv
