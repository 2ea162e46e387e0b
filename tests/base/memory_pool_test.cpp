#include "base/memory_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/scope_guard.h"

namespace crv {
namespace {

TEST(EnginePool, EmptySizesAndNullBlocksNeedNoTests) {
  ASSERT_TRUE(CreateEnginePool());
  const ScopeExit destroy([] { DestroyEnginePool(); });
  MemoryPool& pool = *EnginePool();

  EXPECT_EQ(MemAlloc(0), nullptr);
  EXPECT_EQ(pool.BlockCount(), 0u) << "a size of 0 must not reach the pool";
  EXPECT_TRUE(MemFree(nullptr));
  EXPECT_EQ(MemRealloc(nullptr, 0), nullptr);

  void* block = MemRealloc(nullptr, 100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(pool.ByteCount(), 100u);
  std::memcpy(block, "points", 7);
  block = MemRealloc(block, 60000);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(static_cast<char*>(block), "points");
  EXPECT_EQ(pool.ByteCount(), 60000u);
  EXPECT_TRUE(MemShrinkPools());
  EXPECT_TRUE(MemFree(block));
  EXPECT_EQ(pool.BlockCount(), 0u);
}

TEST(EnginePool, ForeignAndStaleBlocksFailWithoutHarm) {
  EXPECT_EQ(MemAlloc(16), nullptr) << "no pool before start-up";
  ASSERT_TRUE(CreateEnginePool());
  const ScopeExit destroy([] { DestroyEnginePool(); });

  int local = 0;
  EXPECT_FALSE(MemFree(&local));
  EXPECT_EQ(MemRealloc(&local, 8), nullptr);
  void* block = MemAlloc(8);
  ASSERT_TRUE(MemFree(block));
  EXPECT_FALSE(MemFree(block));

  MemoryPool other;
  void* theirs = other.Allocate(8);
  EXPECT_FALSE(MemFree(theirs));
  EXPECT_TRUE(other.Owns(theirs));
}

TEST(EnginePool, BlocksLeftBehindGoWithThePool) {
  ASSERT_TRUE(CreateEnginePool());
  ASSERT_NE(MemAlloc(1000), nullptr);
  DestroyEnginePool();  // The leak checker of the sanitizers would report the block.
  EXPECT_EQ(EnginePool(), nullptr);
}

// A program may start the engine from its static objects and never shut it down: the pool then
// goes with the process's statics, after the list of pools that it leaves.
TEST(EnginePoolDeathTest, APoolNeverDestroyedGoesCleanlyAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (CreateEnginePool() && MemAlloc(16)) std::exit(0);
        std::exit(1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace crv
