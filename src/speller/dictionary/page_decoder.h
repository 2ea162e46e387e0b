// The word pages of the main dictionary: bit streams of codes that stand for fragments of text,
// or for pairs of codes, which expand into word records sorted by their lower-case bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "speller/capitalisation.h"

namespace crv {

struct DictionaryState;

struct PageRecord {
  std::string text;  // lower-cased, for matching
  Capitalisation capitals;
  uint8_t infoCount = 0;
  std::array<uint8_t, 3> info{};  // the last one is the dialect byte

  uint8_t dialect() const { return info[infoCount - 1]; }
  // The info byte before the dialect byte, 0 without one.
  uint8_t beforeDialect() const { return infoCount >= 2 ? info[infoCount - 2] : 0; }
  uint8_t flagsByte() const { return infoCount >= 2 ? info[0] : 0; }
};

using DecodedPage = std::vector<PageRecord>;

// The records of one page; nothing when the page's data are damaged.
std::optional<DecodedPage> DecodePage(const DictionaryState& state, std::span<const uint8_t> page);

// Whether the fragment tables agree with the code width; used at open.
bool CheckCodeTables(const DictionaryState& state);

}  // namespace crv
