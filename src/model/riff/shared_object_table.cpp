#include "model/riff/shared_object_table.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace crv {
namespace {

// An index below twice the entries held, and this many more, is kept in the vector.
constexpr size_t kDenseSlack = 256;
// The smallest table of highest indices; it is never more than three quarters full.
constexpr size_t kFirstIndexSlots = 64;
// Fibonacci hashing: the top bits of the product spread neighbouring addresses apart.
constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;

}  // namespace

void SharedObjectTable::Put(int32_t index, const RefPtr<CRefObject>& object, bool finished) {
  Entry& entry = Place(index);
  pending_.push_back({index, entry.object.get(), object.get()});
  entry = {object, finished};
}

SharedObjectTable::Entry* SharedObjectTable::Find(int32_t index) {
  const auto at = static_cast<size_t>(index);
  if (at < dense_.size() && dense_[at].object) return &dense_[at];
  if (sparse_.empty()) return nullptr;
  const auto found = sparse_.find(index);
  return found == sparse_.end() ? nullptr : &found->second;
}

int32_t SharedObjectTable::HighestIndexOf(const CRefObject& object) {
  ApplyPending();
  if (indexSlots_.empty()) return 0;
  return indexSlots_[Probe(&object)].index;
}

void SharedObjectTable::Clear() {
  dense_ = {};
  sparse_ = {};
  entries_ = 0;
  pending_ = {};
  indexSlots_ = {};
  indexCount_ = 0;
  indexShift_ = 64;
}

// An index held already stays where it is, in the vector or in the map.
SharedObjectTable::Entry& SharedObjectTable::Place(int32_t index) {
  if (Entry* held = Find(index)) return *held;
  const auto at = static_cast<size_t>(index);
  ++entries_;
  if (at < dense_.size()) return dense_[at];
  if (at < 2 * entries_ + kDenseSlack) {
    dense_.resize(at + 1);
    return dense_[at];
  }
  return sparse_[index];
}

void SharedObjectTable::ApplyPending() {
  for (const PendingPut& put : pending_) {
    if (put.replaced) {
      const size_t slot = Probe(put.replaced);
      if (indexSlots_[slot].object && indexSlots_[slot].index == put.index) EraseHighestIndex(slot);
    }
    int32_t& highest = HighestIndex(put.object);
    highest = std::max(highest, put.index);
  }
  pending_.clear();
}

size_t SharedObjectTable::Home(const CRefObject* object) const {
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) * kGoldenRatio) >> indexShift_);
}

size_t SharedObjectTable::Probe(const CRefObject* object) const {
  const size_t mask = indexSlots_.size() - 1;
  size_t slot = Home(object);
  while (indexSlots_[slot].object && indexSlots_[slot].object != object) slot = (slot + 1) & mask;
  return slot;
}

int32_t& SharedObjectTable::HighestIndex(const CRefObject* object) {
  if (4 * (indexCount_ + 1) > 3 * indexSlots_.size()) GrowIndexSlots();
  IndexSlot& slot = indexSlots_[Probe(object)];
  if (!slot.object) {
    slot.object = object;
    ++indexCount_;
  }
  return slot.index;
}

// Linear probing without tombstones: each later slot of the run that may not stay beyond the gap
// moves into it.
void SharedObjectTable::EraseHighestIndex(size_t slot) {
  const size_t mask = indexSlots_.size() - 1;
  size_t gap = slot;
  for (size_t next = (gap + 1) & mask; indexSlots_[next].object; next = (next + 1) & mask) {
    // The entry at `next` may stay when its home lies cyclically in (gap, next].
    const size_t home = Home(indexSlots_[next].object);
    const bool stays = gap < next ? gap < home && home <= next : gap < home || home <= next;
    if (!stays) {
      indexSlots_[gap] = indexSlots_[next];
      gap = next;
    }
  }
  indexSlots_[gap] = {};
  --indexCount_;
}

void SharedObjectTable::GrowIndexSlots() {
  const size_t size = std::max(kFirstIndexSlots, 2 * indexSlots_.size());
  const std::vector<IndexSlot> old = std::exchange(indexSlots_, std::vector<IndexSlot>(size));
  indexShift_ = 64 - std::countr_zero(indexSlots_.size());
  for (const IndexSlot& moved : old)
    if (moved.object) indexSlots_[Probe(moved.object)] = moved;
}

}  // namespace crv
