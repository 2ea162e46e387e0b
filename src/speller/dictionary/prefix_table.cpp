/*
 * Walks the prefix table and rebuilds each 4-character beginning from its group's two characters
 * and a third and fourth that are stored as a pair number or literally. The caller's callbacks
 * choose the groups and can end the walk.
 */
#include "speller/dictionary/prefix_table.h"

#include "base/byte_order.h"
#include "speller/dictionary/main_dictionary.h"

namespace crv {
namespace {

constexpr size_t kValuesSize = 6;
constexpr uint8_t kLiteralPair = 255;
constexpr size_t kPairColumn = 256;

}  // namespace

void WalkPrefixes(const DictionaryState& state, FunctionRef<bool(uint8_t, uint8_t)> group,
                  FunctionRef<bool(const Prefix&)> visit) {
  const auto table = state.section(Section::kPrefixTable);
  const size_t columns = state.prefixGroups;  // with the sentinel group that ends the last one
  if (columns < 2 || table.size() < kValuesSize + 4 * columns) return;
  const uint8_t* first = &table[kValuesSize];
  const uint8_t* second = first + columns;
  const uint8_t* high = second + columns;
  const uint8_t* low = high + columns;
  const auto start = [&](size_t g) {
    // Stored starts count from 1, so with base 100 a stored 1 means position 100. A stored 0
    // stands for the end of the table.
    const size_t stored = size_t{high[g]} << 8 | low[g];
    return stored == 0 ? table.size() : size_t{state.prefixBase} + stored - 1;
  };
  const size_t pairs = state.prefixPairs;
  const bool hasPairs = pairs + 2 * kPairColumn <= table.size();
  // The last column entry is no group; it only gives the end of the one before.
  for (size_t g = 0; g + 1 < columns; ++g) {
    if (!group(first[g], second[g])) continue;
    Prefix prefix = {first[g], second[g], ' ', ' '};
    const size_t end = std::min(start(g + 1), table.size());
    for (size_t at = start(g); at < end;) {
      uint8_t third, fourth;
      if (table[at] == kLiteralPair) {
        if (at + 3 > end) return;
        third = table[at + 1];
        fourth = table[at + 2];
        at += 3;
      } else {
        if (!hasPairs) return;
        third = table[pairs + table[at]];
        fourth = table[pairs + kPairColumn + table[at]];
        at += 1;
      }
      // A 0 keeps the character of the previous prefix in this group: after "able", the pair 0 and
      // 'y' gives "ably".
      if (third != 0) prefix[2] = third;
      if (fourth != 0) prefix[3] = fourth;
      if (!visit(prefix)) return;
    }
  }
}

size_t PrefixLength(const Prefix& prefix) {
  size_t length = 0;
  while (length < prefix.size() && prefix[length] != ' ') ++length;
  return length;
}

}  // namespace crv
