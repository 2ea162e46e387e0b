// The probe sequence of every open hash table that the speller reads: from a start slot with a
// key k, the step starts as 3 - k and, after each miss, grows by 2k before the slot moves on by
// it, so that every step taken is 3 + k or more. The built-in affix table alone moves before its
// step grows, as its tables were built that way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crv {

enum class ProbeOrder : uint8_t { kGrowThenMove, kMoveThenGrow };

class HashProbe {
 public:
  // A table of `slots` slots. With a `mask` the moved slot keeps the mask's bits and then loses
  // the table size once when it is not below it (a mask below twice the table size, as the tables
  // that use one have); without one it is taken modulo the table size.
  HashProbe(size_t start, int32_t k, size_t slots, size_t mask = 0,
            ProbeOrder order = ProbeOrder::kGrowThenMove)
      : slots_(slots), mask_(mask), k_(k), step_(3 - int64_t{k}), order_(order) {
    slot_ = Reduce(static_cast<int64_t>(start));
  }

  size_t slot() const { return slot_; }
  // Puts the probe on another slot; the step is kept.
  void MoveTo(size_t slot) { slot_ = slot; }

  void Next() {
    if (order_ == ProbeOrder::kGrowThenMove) step_ += 2 * int64_t{k_};
    slot_ = Reduce(static_cast<int64_t>(slot_) + step_);
    if (order_ == ProbeOrder::kMoveThenGrow) step_ += 2 * int64_t{k_};
  }

 private:
  size_t Reduce(int64_t slot) const {
    const auto n = static_cast<int64_t>(slots_);
    if (n == 0) return 0;
    if (mask_ != 0) {
      slot &= static_cast<int64_t>(mask_);
      return static_cast<size_t>(slot >= n ? (slot - n) % n : slot);
    }
    return static_cast<size_t>(((slot % n) + n) % n);
  }

  size_t slots_;
  size_t mask_;
  int32_t k_;
  int64_t step_;
  ProbeOrder order_;
  size_t slot_ = 0;
};

}  // namespace crv
