/*
 * Builds a hyphenation dictionary in memory and, separately, finds breaks in words from TeX
 * patterns. The writer turns each exception's breaks into a 24-bit mask, gives the commonest masks
 * one-byte codes, and stores hash checks and codes in two parallel tables; fragments and word
 * entries go into two further hash tables. All of them are filled through the same probing
 * function, so slots depend on insertion order. The tables are then joined behind a 512-byte
 * header. Exceptions that find no place are dropped, whereas fragments and word entries that find
 * none throw.
 */
#include "support/speller/hyphenation_writer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

namespace crv {
namespace {

// Below 32768, so a remainder fits 15 bits; the top bit of a 16-bit entry stays free for a flag or
// the word's parity.
constexpr uint16_t kModulus = 32749;
constexpr size_t kKeySlots = 32768;
constexpr size_t kKeyPages = kKeySlots / 256;
constexpr size_t kValuePages = kKeyPages / 2;
constexpr uint16_t kKeyProbeLimit = 16;
constexpr size_t kFragmentSlots = 2048;
constexpr size_t kWordSlots = 2048;
constexpr size_t kCodes = 104;

struct Hash {
  uint16_t h = 0, x = 0;
};

// The word as a number modulo 32749, and the XOR of the partial values.
Hash HashOf(const std::string& text, bool vote = false) {
  Hash hash;
  if (text.empty()) return hash;
  hash.h = static_cast<uint8_t>(text[0]);
  hash.x = hash.h;
  for (size_t i = 1; i < text.size(); ++i) {
    hash.h =
        static_cast<uint16_t>((uint32_t{hash.h} * 256 + static_cast<uint8_t>(text[i])) % kModulus);
    hash.x ^= hash.h;
    // A "no" fragment whose hash is 0 would be stored as two zero bytes, which mean an empty slot.
    // The modulus stands in for 0 and leaves x alone; if more text follows it counts as 0 again,
    // since 32749 * 256 is a multiple of 32749.
    if (vote && hash.h == 0) hash.h = kModulus;
  }
  hash.x &= 0x7FFF;
  return hash;
}

void Put16(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}

// A step of 3 - k, k being bits 11-14 of the hash; after each miss the step grows by 2k and then
// the slot moves on by it.
template <class Visit>
void Probe(size_t start, uint16_t hash, size_t slots, size_t limit, Visit&& visit) {
  const int k = (hash >> 11) & 0x0F;
  int step = 3 - k;
  size_t slot = start % slots;
  for (size_t i = 0; i < limit; ++i) {
    if (!visit(slot)) return;
    // With k = 2 the step starts at 1 and becomes 5, 9, 13, so the slots are start, start + 5,
    // start + 14, start + 27. The first move is 3 + k, so a negative starting step is never used.
    step += 2 * k;
    slot = (slot + static_cast<size_t>(step)) % slots;
  }
}

uint32_t PatternOf(const Breaks& breaks) {
  uint32_t mask = 0;
  for (const size_t p : breaks) {
    if (p >= 24) return 0xFFFFFFFF;  // not a 24-bit pattern
    // Position 0 is the top bit: breaks {1, 4} give 0x48000000. The low byte stays 0, so no real
    // pattern equals the failure value.
    mask |= uint32_t{1} << (31 - p);
  }
  return mask;
}

}  // namespace

TexHyphenator::TexHyphenator() {
  std::ifstream file("/usr/share/hyphen/hyph_en_US.dic");
  if (!file) throw std::runtime_error("install hyphen-en-us");
  std::string line;
  std::getline(file, line);  // the character set
  while (std::getline(file, line)) {
    if (line.starts_with("LEFTHYPHENMIN")) {
      left_ = std::stoul(line.substr(14));
      continue;
    }
    if (line.starts_with("RIGHTHYPHENMIN")) {
      right_ = std::stoul(line.substr(15));
      continue;
    }
    if (line.empty() || std::any_of(line.begin(), line.end(), [](char c) { return c & 0x80; }))
      continue;
    std::string letters;
    // One value per gap, so one more than the letters: "a1bc3" gives "abc" and 0, 1, 0, 3.
    std::vector<uint8_t> values(1, 0);
    for (const char c : line) {
      if (c >= '0' && c <= '9') {
        values.back() = static_cast<uint8_t>(c - '0');
      } else {
        letters.push_back(c);
        values.push_back(0);
      }
    }
    longest_ = std::max(longest_, letters.size());
    patterns_[letters] = values;
  }
}

Breaks TexHyphenator::Hyphenate(const std::string& word) const {
  const std::string padded = "." + word + ".";
  std::vector<uint8_t> values(padded.size() + 1, 0);
  for (size_t i = 0; i < padded.size(); ++i) {
    for (size_t length = 1; length <= longest_ && i + length <= padded.size(); ++length) {
      const auto found = patterns_.find(padded.substr(i, length));
      if (found == patterns_.end()) continue;
      for (size_t j = 0; j < found->second.size(); ++j)
        values[i + j] = std::max(values[i + j], found->second[j]);
    }
  }
  Breaks breaks;
  // values[i] lies before padded[i]; a break after word character p + 1 is before padded[p + 2].
  for (size_t p = 0; p + 1 < word.size(); ++p) {
    const size_t after = p + 1;
    // With the minimums 2 and 3 a five-letter word can only break at p = 1, which leaves two
    // letters before and three after.
    if (after < left_ || word.size() - after < right_) continue;
    if (values[p + 2] % 2 == 1) breaks.push_back(p);
  }
  return breaks;
}

WrittenHyphenation WriteHyphenationDictionary(const HyphenationOptions& options) {
  WrittenHyphenation written;
  // The 104 commonest patterns make the code table.
  std::map<uint32_t, size_t> counts;
  for (const auto& [word, breaks] : options.exceptions)
    if (!breaks.empty()) ++counts[PatternOf(breaks)];
  // Drops the masks PatternOf could not build, so they take no code and the lookup below leaves
  // their words out.
  counts.erase(0xFFFFFFFF);
  std::vector<std::pair<size_t, uint32_t>> ranked;
  for (const auto& [pattern, count] : counts) ranked.push_back({count, pattern});
  std::sort(ranked.rbegin(), ranked.rend());
  std::map<uint32_t, uint8_t> codeOf;
  Bytes words(kWordSlots * 3, 0);
  for (size_t c = 0; c < ranked.size() && c < kCodes; ++c) {
    const uint32_t pattern = ranked[c].second;
    // Code c + 1 names row c of the word table, so a value byte of 0 never stands for a pattern.
    codeOf[pattern] = static_cast<uint8_t>(c + 1);
    words[c * 3] = static_cast<uint8_t>(pattern >> 24);
    words[c * 3 + 1] = static_cast<uint8_t>(pattern >> 16);
    words[c * 3 + 2] = static_cast<uint8_t>(pattern >> 8);
  }

  Bytes keys(kKeyPages * 512, 0), values(kValuePages * 512, 0);
  for (const auto& [word, breaks] : options.exceptions) {
    const auto code = codeOf.find(PatternOf(breaks));
    if (breaks.empty() || code == codeOf.end()) continue;
    const Hash hash = HashOf(word);
    const size_t slot = hash.h & (kKeySlots - 1);
    const uint16_t check = static_cast<uint16_t>(hash.x | (word.size() % 2) << 15);
    const size_t page = slot >> 8;
    bool placed = false;
    // Probing stays inside the 256 slots of one key page: hash 0x1234 lies on page 0x12 and starts
    // at index 0x34.
    Probe(slot & 0xFF, hash.h, 256, kKeyProbeLimit + 1u, [&](size_t index) {
      const size_t at = page * 512 + index * 2;
      const uint16_t stored = static_cast<uint16_t>(keys[at] << 8 | keys[at + 1]);
      // Tested before the empty case, so a word whose check is 0 is left out too, as is a second
      // copy of a stored word.
      if (stored == check) return false;  // it would answer for another word: leave it out
      if (stored != 0) return true;
      Put16(keys, at, check);
      // Values take one byte where keys take two, so two key pages share one value page: page 5
      // uses the upper half of value page 2.
      values[(page >> 1) * 512 + ((page & 1) << 8) + index] = code->second;
      placed = true;
      return false;
    });
    if (placed) written.stored.push_back(word);
  }

  Bytes fragments(kFragmentSlots * 2, 0);
  for (const HandFragment& fragment : options.fragments) {
    const Hash hash = HashOf(fragment.text, true);
    bool placed = false;
    Probe(hash.x & (kFragmentSlots - 1), hash.x, kFragmentSlots, 4, [&](size_t slot) {
      // The first 16 slots are left for the header written below; skipping one still uses up one
      // of the four tries.
      if (slot < 16) return true;
      if (fragments[slot * 2] || fragments[slot * 2 + 1]) return true;
      fragments[slot * 2] =
          static_cast<uint8_t>((fragment.yes ? 0x80 : 0) | ((hash.h >> 8) & 0x7F));
      fragments[slot * 2 + 1] = static_cast<uint8_t>(hash.h);
      placed = true;
      return false;
    });
    if (!placed) throw std::runtime_error("no room for a fragment");
  }
  for (const WordEntry& entry : options.wordEntries) {
    const Hash hash = HashOf(entry.word);
    const uint16_t check = static_cast<uint16_t>(hash.x | (entry.word.size() % 2) << 15);
    bool placed = false;
    Probe(hash.h & (kWordSlots - 1), hash.h, kWordSlots, 4, [&](size_t slot) {
      if (slot < kCodes || words[slot * 3] || words[slot * 3 + 1] || words[slot * 3 + 2])
        return true;
      words[slot * 3] = static_cast<uint8_t>(0x80 | (entry.code + 1));
      words[slot * 3 + 1] = static_cast<uint8_t>(check >> 8);
      words[slot * 3 + 2] = static_cast<uint8_t>(check);
      placed = true;
      return false;
    });
    if (!placed) throw std::runtime_error("no room for a word entry");
  }

  // The table header is also the fragment table's first 32 bytes.
  Put16(fragments, 2, 3);
  Put16(fragments, 4, 8);
  Put16(fragments, 6, static_cast<uint16_t>(options.firstBreak + 1));
  Put16(fragments, 8, static_cast<uint16_t>(options.endMargin + 1));
  Put16(fragments, 10, kFragmentSlots);
  Put16(fragments, 12, kFragmentSlots - 1);
  Put16(fragments, 14, 3);
  Put16(fragments, 16, kWordSlots);
  Put16(fragments, 18, kWordSlots - 1);
  Put16(fragments, 20, kKeyProbeLimit);
  Put16(fragments, 22, static_cast<uint16_t>(kKeySlots));
  Put16(fragments, 28, 0);
  Put16(fragments, 30, 0);

  Bytes& file = written.bytes;
  file.assign(512, 0);
  file[0] = 'C';
  Put16(file, 384, 7);
  file[387] = options.language;
  Put16(file, 388, 2);
  Put16(file, 390, 2);
  Put16(file, 396, static_cast<uint16_t>(kKeyPages + kValuePages));
  file[491] = options.mode;
  file.insert(file.end(), keys.begin(), keys.end());
  file.insert(file.end(), values.begin(), values.end());
  file.insert(file.end(), fragments.begin(), fragments.end());
  file.insert(file.end(), words.begin(), words.end());
  return written;
}

}  // namespace crv
