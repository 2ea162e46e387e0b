// The objects shared within a chunk, both ways: the object that a stored index names, and the
// highest index that an object was given. Stored files number their objects from 1 upwards, so
// indices up to about twice the entries held live in a vector; a damaged file may name any index,
// and those beyond go to a hash map, so that storage grows with the entries, never with the
// numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/ref_object.h"

namespace crv {

class SharedObjectTable {
 public:
  struct Entry {
    RefPtr<CRefObject> object;
    // Read whole: only then may a back reference take it.
    bool finished = false;
  };

  // Holds `object` (not null) at `index` (above 0), in place of what was there. The object
  // replaced loses the index as its highest, and `object` gains it when it is higher.
  void Put(int32_t index, const RefPtr<CRefObject>& object, bool finished);
  // Null when nothing is held at `index`.
  Entry* Find(int32_t index);
  // The highest index that `object` holds, or 0.
  int32_t HighestIndexOf(const CRefObject& object);
  // Forgets every entry and gives its storage back.
  void Clear();

 private:
  // One slot of the open-addressing table of highest indices; a null key is an empty slot.
  struct IndexSlot {
    const CRefObject* object = nullptr;
    int32_t index = 0;
  };
  // A Put not yet applied to the highest indices. A reader seldom asks for an object's index,
  // so they are brought up to date only when one is asked for. The pointers are only compared.
  struct PendingPut {
    int32_t index;
    const CRefObject* replaced;
    const CRefObject* object;
  };

  Entry& Place(int32_t index);
  void ApplyPending();
  size_t Home(const CRefObject* object) const;
  // The slot that holds `object`, or the empty slot where it would go.
  size_t Probe(const CRefObject* object) const;
  int32_t& HighestIndex(const CRefObject* object);
  void EraseHighestIndex(size_t slot);
  void GrowIndexSlots();

  // Entry i is index i; an empty object is an index not held here.
  std::vector<Entry> dense_;
  std::unordered_map<int32_t, Entry> sparse_;
  size_t entries_ = 0;
  std::vector<PendingPut> pending_;
  std::vector<IndexSlot> indexSlots_;
  size_t indexCount_ = 0;
  int indexShift_ = 64;
};

}  // namespace crv
