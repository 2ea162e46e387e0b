/*
 * Checks the table that maps indices to shared objects, and objects back to their highest index,
 * against a plain model. The same random puts go to the table and to ReferenceTable, and lookups
 * in both directions must agree after any mix of new and replaced indices. A second test counts
 * references to show that the table owns its objects until it is cleared.
 */
#include "model/riff/shared_object_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>

namespace crv {
namespace {

struct Shared : CRefObject {
  RefPtr<CRefObject> Clone() const override { return MakeRef<Shared>(); }
};

// The table as two plain maps: what the vector, the map beyond it and the open addressing must
// answer alike.
struct ReferenceTable {
  std::map<int32_t, std::pair<const CRefObject*, bool>> entries;
  std::map<const CRefObject*, int32_t> highest;

  // If the replaced entry was its object's highest, that object is forgotten, not moved to a lower
  // index. With A at 3 and 7, putting B at 7 makes the highest index of A 0, although 3 still
  // holds it.
  void Put(int32_t index, const CRefObject* object, bool finished) {
    auto& entry = entries[index];
    if (entry.first) {
      const auto known = highest.find(entry.first);
      // This has to come before the update below, or putting an object again at its own highest
      // index would erase it.
      if (known != highest.end() && known->second == index) highest.erase(known);
    }
    highest[object] = std::max(highest[object], index);
    entry = {object, finished};
  }
};

TEST(SharedObjectTable, AnswersAsTwoPlainMapsForDenseSparseAndReplacedIndices) {
  // Holds a reference to each object for the whole test, so the raw pointers in the model stay
  // valid.
  std::vector<RefPtr<CRefObject>> objects;
  for (int i = 0; i < 300; ++i) objects.push_back(MakeRef<Shared>());
  // Half of the 20,000 steps are puts, so 40 numbers are replaced some 250 times each, while
  // numbers up to the maximum hardly ever meet.
  const struct {
    const char* name;
    int32_t highest;
  } kinds[] = {{"numbered from 1, some twice", 2'000},
               {"numbers far apart", std::numeric_limits<int32_t>::max()},
               {"a few numbers, many times", 40}};
  for (const auto& [name, highestIndex] : kinds) {
    std::mt19937 random(highestIndex);
    SharedObjectTable table;
    ReferenceTable reference;
    for (int step = 0; step < 20'000; ++step) {
      const auto index = std::uniform_int_distribution<int32_t>(1, highestIndex)(random);
      const CRefObject* object = objects[random() % objects.size()].get();
      switch (random() % 4) {
        case 0:
          EXPECT_EQ(table.HighestIndexOf(*object),
                    reference.highest.contains(object) ? reference.highest[object] : 0)
              << name << ", step " << step;
          break;
        case 1: {
          const auto* entry = table.Find(index);
          const auto expected = reference.entries.find(index);
          ASSERT_EQ(entry != nullptr, expected != reference.entries.end()) << name << " " << index;
          if (entry) {
            EXPECT_EQ(entry->object.get(), expected->second.first) << name << " " << index;
            EXPECT_EQ(entry->finished, expected->second.second) << name << " " << index;
          }
          break;
        }
        default: {
          const bool finished = random() % 2;
          table.Put(index, RefPtr<CRefObject>(const_cast<CRefObject*>(object)), finished);
          reference.Put(index, object, finished);
        }
      }
    }
    for (const auto& object : objects)
      EXPECT_EQ(table.HighestIndexOf(*object),
                reference.highest.contains(object.get()) ? reference.highest[object.get()] : 0)
          << name;
  }
}

TEST(SharedObjectTable, HoldsItsObjectsUntilCleared) {
  const auto object = MakeRef<Shared>();
  SharedObjectTable table;
  table.Put(1, object, true);
  table.Put(std::numeric_limits<int32_t>::max(), object, false);
  // One reference is held here and one by each of the two entries.
  EXPECT_EQ(object->referenceCount(), 3u);
  EXPECT_EQ(table.HighestIndexOf(*object), std::numeric_limits<int32_t>::max());
  table.Clear();
  EXPECT_EQ(object->referenceCount(), 1u);
  EXPECT_EQ(table.Find(1), nullptr);
  EXPECT_EQ(table.HighestIndexOf(*object), 0);
}

}  // namespace
}  // namespace crv
