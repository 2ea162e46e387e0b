/*
 * Builds a main dictionary file in memory from a word list and its options. Words are lower-cased
 * and sorted, a code book of byte pairs is made from a sample of them, and each word becomes a
 * record that drops the tail of the word before it and adds its own letters. Records are packed as
 * fixed-width codes into pages that can be read on their own, each with its first key in an index.
 * The code book must be complete before the first record is measured, since page breaks depend on
 * it. Ready-made options and word lists follow.
 */
#include "support/speller/main_dictionary_writer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "speller/character_classes.h"
#include "speller/word_hash.h"

namespace crv {
namespace {

constexpr size_t kHeader = 1024;

void Put16(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}
void Append16(Bytes& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value >> 8));
  bytes.push_back(static_cast<uint8_t>(value));
}

// 0xD0 and 0xD7 are shut out, so Lower leaves them as they are; 0xDC becomes 0xFC by adding 32.
bool Upper(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDD && c != 0xD0 && c != 0xD7);
}
uint8_t Lower(uint8_t c) { return Upper(c) ? static_cast<uint8_t>(c + 32) : c; }
std::string Lowered(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(Lower(static_cast<uint8_t>(c)));
  return out;
}

// The codes of the word pages: byte b is code b, byte 0 code 255; pairs of codes above.
class CodeBook {
 public:
  explicit CodeBook(uint16_t width) : width_(width) {}

  void AddPairs(const std::vector<std::string>& samples) {
    // Eight bits are filled by the byte codes, so there is no room for pairs.
    if (width_ <= 8) return;
    const uint32_t codes = 1u << width_;
    // Two rounds: pairs of byte codes, then pairs that hold a pair.
    for (int round = 0; round < 2; ++round) {
      std::map<std::pair<uint32_t, uint32_t>, size_t> counts;
      for (const std::string& sample : samples) {
        // Encode merges until no known pair is left side by side, so the second round cannot rank
        // a pair that already has a code.
        const auto encoded = Encode(sample);
        for (size_t i = 0; i + 1 < encoded.size(); ++i) ++counts[{encoded[i], encoded[i + 1]}];
      }
      std::vector<std::pair<size_t, std::pair<uint32_t, uint32_t>>> ranked;
      for (const auto& [pair, count] : counts) ranked.push_back({count, pair});
      std::sort(ranked.rbegin(), ranked.rend());
      for (size_t i = 0; i < ranked.size() && i < 150; ++i) {
        // Pair codes run down from the top: at width 12 the first is 4095 and the next 4094. Two
        // rounds add up to 300, which must fit above 255.
        const uint32_t code = codes - 1 - static_cast<uint32_t>(pairs_.size());
        pairs_.push_back(ranked[i].second);
        pairCode_[ranked[i].second] = code;
      }
    }
  }

  std::vector<uint32_t> Encode(const std::string& bytes) const {
    std::vector<uint32_t> codes;
    for (const char c : bytes) {
      const uint8_t b = static_cast<uint8_t>(c);
      // Code 0 is kept for the end of a page, so byte 0 takes code 255, and byte 0xFF has to be
      // refused.
      if (b == 0xFF) throw std::runtime_error("byte 0xFF has no code");
      codes.push_back(b == 0 ? 255 : b);
    }
    // Passes repeat because a merged code can be half of another pair. With (t, h) as 4095 and
    // (4095, e) as 3945, "the" becomes 4095 e and then 3945.
    for (bool changed = true; changed;) {
      changed = false;
      std::vector<uint32_t> merged;
      for (size_t i = 0; i < codes.size(); ++i) {
        const auto found =
            i + 1 < codes.size() ? pairCode_.find({codes[i], codes[i + 1]}) : pairCode_.end();
        if (found != pairCode_.end()) {
          merged.push_back(found->second);
          ++i;
          changed = true;
        } else {
          merged.push_back(codes[i]);
        }
      }
      codes = std::move(merged);
    }
    return codes;
  }

  // Fragment text, offsets and lengths.
  void WriteTables(Bytes& text, Bytes& offsets, Bytes& lengths) const {
    const uint32_t codes = 1u << width_;
    text.clear();
    for (int b = 0; b < 255; ++b) text.push_back(static_cast<uint8_t>(b));
    offsets.assign(size_t{codes} * 2, 0);
    lengths.assign(codes, 0);
    // No text uses code 0, so its offset entry holds the pair count.
    Put16(offsets, 0, static_cast<uint16_t>(pairs_.size()));
    for (uint32_t c = 1; c < 256; ++c) {
      // The text holds byte b at offset b, so a byte code points at itself and code 255 at byte 0.
      Put16(offsets, c * 2, static_cast<uint16_t>(c == 255 ? 0 : c));
      lengths[c] = 1;
    }
    for (size_t i = 0; i < pairs_.size(); ++i) {
      const uint32_t code = codes - 1 - static_cast<uint32_t>(i);
      const auto [first, second] = pairs_[i];
      // A pair is packed into 24 bits, 12 for each half, which limits the code width to 12. First
      // 0xFFF and second 0x065 give offset 0x065F and length 0xFF.
      Put16(offsets, code * 2, static_cast<uint16_t>(second << 4 | first >> 8));
      lengths[code] = static_cast<uint8_t>(first);
    }
  }

 private:
  uint16_t width_;
  std::vector<std::pair<uint32_t, uint32_t>> pairs_;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> pairCode_;
};

class BitWriter {
 public:
  explicit BitWriter(size_t bytes) : page_(bytes, 0) {}
  void Put(uint32_t code, uint16_t width) {
    // Highest bit first, across byte ends: at width 12 the codes 0x061 and 0x062 give 06 10 62.
    // Room is not checked here; bits never written stay 0.
    for (int i = width - 1; i >= 0; --i, ++bit_)
      if ((code >> i) & 1) page_[bit_ / 8] |= static_cast<uint8_t>(0x80 >> (bit_ % 8));
  }
  Bytes Take() { return std::move(page_); }

 private:
  Bytes page_;
  size_t bit_ = 0;
};

struct Record {
  std::string text;  // lower case
  // Points into the word list, which must outlive the record and not be resized.
  const DictionaryWord* word;
};

enum class Capitals { kNone, kInitial, kStored };

// "Haus" gives kInitial; "EU" and "iPod" give kStored, since a flag for the first letter cannot
// express them.
Capitals CapitalsOf(const std::string& spelling) {
  size_t capitals = 0;
  for (const char c : spelling) capitals += Upper(static_cast<uint8_t>(c));
  if (capitals == 0) return Capitals::kNone;
  if (capitals == 1 && Upper(static_cast<uint8_t>(spelling[0]))) return Capitals::kInitial;
  return Capitals::kStored;
}

// The bytes of a record after `previous` on the same page.
std::string RecordBytes(const Record& record, const std::string& previous, bool& kept) {
  const std::string& spelling = record.word->spelling;
  const Capitals capitals = CapitalsOf(spelling);
  size_t keep = 0;
  uint8_t head = 0;
  std::string rest;
  kept = true;
  if (capitals == Capitals::kStored) {
    head = 0x40;
    // A stored word keeps nothing, except a lower-case first letter, which would otherwise make it
    // read as all capitals.
    if (!Upper(static_cast<uint8_t>(spelling[0]))) {
      // "iPod" after "ion" keeps the i and stores "Pod". At the start of a page there is nothing
      // to keep, and kept turns false so that the caller can check the word.
      keep = !previous.empty() && previous[0] == record.text[0] ? 1 : 0;
      kept = keep == 1;
    }
    rest = spelling.substr(keep);
  } else {
    while (keep < previous.size() && keep < record.text.size() &&
           previous[keep] == record.text[keep])
      ++keep;
    // Reached when the same lower-case text comes twice, as with "polish" and "Polish": the second
    // drops and repeats the h. Spellings must not be empty, or keep would wrap around.
    if (keep == record.text.size()) --keep;  // a record stores at least one character
    if (capitals == Capitals::kInitial) head = 0x80;
    rest = record.text.substr(keep);
  }
  // The low six bits of the head count the characters dropped from the end of the previous word,
  // the upper two hold the capitals flag. "cart" after "care" drops 1 and stores "t"; "Cart"
  // differs only in its head, 0x81 for 0x01.
  const size_t drop = previous.size() - keep;
  if (drop > 0x3F) throw std::runtime_error("word too long for a drop count");
  std::string bytes(1, static_cast<char>(head | drop));
  bytes += rest;
  const bool article = record.word->withArticle;
  const auto& info = record.word->info;
  // Counts the bytes that follow it, dialect included: 1 with neither info nor article, 2 with an
  // article, 4 for three bytes of info. Info takes the article's place if both are given.
  bytes.push_back(static_cast<char>(info.empty() ? (article ? 2 : 1) : info.size() + 1));
  if (info.empty() && article) bytes.push_back(static_cast<char>(record.word->article));
  for (const uint8_t b : info) bytes.push_back(static_cast<char>(b));
  bytes.push_back(static_cast<char>(record.word->dialect));
  return bytes;
}

// A stored word that keeps nothing reads as all capitals unless a lower-case letter follows its
// first character.
bool ReadsAsAllCapitals(const std::string& spelling) {
  for (size_t i = 1; i < spelling.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(spelling[i]);
    // Signs and digits prove nothing and are passed over, so "pH" reads as capitals and "iPod"
    // does not.
    if (Lower(c) != c || !((c >= 'a' && c <= 'z') || c >= 0xDF)) continue;
    return false;
  }
  return true;
}

std::string Key(const std::string& text) {
  std::string key = text.substr(0, 4);
  // Short words are padded with blanks, so every key takes four bytes in the index.
  key.resize(4, ' ');
  return key;
}

// The prefix table: groups of 4-character beginnings by their first two characters.
Bytes PrefixTable(const std::vector<Record>& records) {
  std::map<std::pair<uint8_t, uint8_t>, std::set<std::pair<uint8_t, uint8_t>>> groups;
  std::map<std::pair<uint8_t, uint8_t>, size_t> pairCounts;
  for (const Record& r : records) {
    const std::string key = Key(r.text);
    const auto k = [&](size_t i) { return static_cast<uint8_t>(key[i]); };
    // Counted once per group, since a repeated beginning adds nothing to the stream.
    if (groups[{k(0), k(1)}].insert({k(2), k(3)}).second) ++pairCounts[{k(2), k(3)}];
  }
  std::vector<std::pair<size_t, std::pair<uint8_t, uint8_t>>> ranked;
  for (const auto& [pair, count] : pairCounts) ranked.push_back({count, pair});
  std::sort(ranked.rbegin(), ranked.rend());
  std::map<std::pair<uint8_t, uint8_t>, uint8_t> pairIndex;
  Bytes pairTable(512, 0);
  // Index 255 is kept as the escape: endings past the first 255 are written as 255 and their two
  // characters.
  for (size_t i = 0; i < ranked.size() && i < 255; ++i) {
    pairIndex[ranked[i].second] = static_cast<uint8_t>(i);
    pairTable[i] = ranked[i].second.first;
    pairTable[256 + i] = ranked[i].second.second;
  }
  const size_t g = groups.size() + 1;  // with the sentinel
  const size_t pairsAt = 6 + 4 * g;
  Bytes streams;
  std::vector<size_t> starts;
  for (const auto& [lead, entries] : groups) {
    starts.push_back(pairsAt + 512 + streams.size());
    for (const auto& entry : entries) {
      const auto found = pairIndex.find(entry);
      if (found != pairIndex.end()) {
        streams.push_back(found->second);
      } else {
        streams.push_back(255);
        streams.push_back(entry.first);
        streams.push_back(entry.second);
      }
    }
  }
  // The extra start marks where the last group ends, so the length of a group is the difference of
  // two neighbours.
  starts.push_back(pairsAt + 512 + streams.size());
  Bytes table;
  Append16(table, static_cast<uint16_t>(g));
  Append16(table, 0);
  Append16(table, static_cast<uint16_t>(pairsAt + 1));
  Bytes columns(4 * g, 0);
  size_t i = 0;
  // The same map order as when the starts were taken, so column i and starts[i] describe one
  // group.
  for (const auto& [lead, entries] : groups) {
    columns[i] = lead.first;
    columns[g + i] = lead.second;
    ++i;
  }
  for (size_t j = 0; j < g; ++j) {
    // Offsets are stored one higher. With two groups g is 3, the pair table lies at 18 and the
    // first stream at 530, stored as 531.
    const size_t stored = starts[j] + 1;
    if (stored > 0xFFFF) throw std::runtime_error("prefix table too large");
    columns[2 * g + j] = static_cast<uint8_t>(stored >> 8);
    columns[3 * g + j] = static_cast<uint8_t>(stored);
  }
  table.insert(table.end(), columns.begin(), columns.end());
  table.insert(table.end(), pairTable.begin(), pairTable.end());
  table.insert(table.end(), streams.begin(), streams.end());
  return table;
}

Bytes KeyPairTable(std::vector<std::pair<std::string, std::string>> pairs) {
  std::sort(pairs.begin(), pairs.end());
  Bytes table;
  for (const auto& [first, second] : pairs) {
    std::string a = first, b = second;
    // Cuts as well as pads: each side takes exactly four bytes, eight per pair.
    a.resize(4, ' ');
    b.resize(4, ' ');
    table.insert(table.end(), a.begin(), a.end());
    table.insert(table.end(), b.begin(), b.end());
  }
  return table;
}

Bytes RuleTable(const std::vector<SuggestionRuleBytes>& rules) {
  const size_t r = rules.size();
  Bytes table(r * 13, 0);
  for (size_t i = 0; i < r; ++i) {
    const auto& rule = rules[i];
    const uint8_t fields[13] = {rule.mode,
                                rule.type,
                                rule.wordTest[0],
                                rule.wordTest[1],
                                rule.wordTest[2],
                                rule.wordTest[3],
                                rule.slack,
                                rule.prefixTest[0],
                                rule.prefixTest[1],
                                rule.prefixTest[2],
                                rule.prefixTest[3],
                                rule.shortWords,
                                0};
    // Stored by field, not by rule: with 8 rules, field 6 of rule 2 lies at 2 + 6 * 8 = 50.
    for (size_t j = 0; j < 13; ++j) table[i + j * r] = fields[j];
  }
  return table;
}

// Returns the XOR of the partial remainders and leaves the last remainder in h; the text must not
// be empty.
uint16_t Hash15(const std::string& text, uint16_t* h) {
  uint32_t value = static_cast<uint8_t>(text[0]), x = value;
  for (size_t i = 1; i < text.size(); ++i) {
    value = (value * 256 + static_cast<uint8_t>(text[i])) % 32749;
    x ^= value;
  }
  *h = static_cast<uint16_t>(value);
  return static_cast<uint16_t>(x & 0x7FFF);
}

Bytes AffixTable(const std::vector<AffixBytes>& affixes) {
  constexpr size_t kSlots = 256;
  Bytes table(kSlots * 4, 0);
  for (const AffixBytes& affix : affixes) {
    uint16_t h = 0;
    const uint16_t check = Hash15(affix.text, &h);
    // Steps depend on the low three bits of the check: k = 5 moves by 8, then 18.
    const int64_t k = (check & 0xFF) & 7;
    int64_t step = 3 - k;
    int64_t slot = h & (kSlots - 1);
    bool placed = false;
    for (int probe = 0; probe < 8 && !placed; ++probe) {
      uint8_t* e = &table[static_cast<size_t>(slot) * 4];
      if (e[0] == 0 && e[1] == 0 && e[2] == 0 && e[3] == 0) {
        e[0] = static_cast<uint8_t>(affix.classWord >> 8);
        e[1] = static_cast<uint8_t>(affix.classWord);
        // The check has 15 bits, which leaves the top one for the elision flag.
        e[2] = static_cast<uint8_t>((affix.elidedPrefix ? 0x80 : 0) | check >> 8);
        e[3] = static_cast<uint8_t>(check);
        placed = true;
        break;
      }
      step += 2 * k;
      slot = ((slot + step) % static_cast<int64_t>(kSlots) + kSlots) % static_cast<int64_t>(kSlots);
    }
    if (!placed) throw std::runtime_error("no room for the affix " + affix.text);
  }
  return table;
}

}  // namespace

WrittenDictionary WriteMainDictionary(std::vector<DictionaryWord> words,
                                      const MainDictionaryOptions& options) {
  WrittenDictionary written;
  std::vector<Record> records;
  for (const DictionaryWord& word : words) records.push_back({Lowered(word.spelling), &word});
  // Words that differ only in capitals keep the caller's order.
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.text < b.text; });

  CodeBook book(options.codeWidth);
  {
    std::vector<std::string> samples;
    for (size_t i = 0; i < records.size(); i += 7) samples.push_back(records[i].text);
    if (options.pairCodes) book.AddPairs(samples);
  }
  // At 1024 bytes and width 12 this is 8180 bits, or 681 codes. The 12 bits held back stay 0 and
  // form the end code.
  const size_t capacity = size_t{options.pageSize} * 8 - options.codeWidth;  // room for the end
  std::vector<Bytes> pages;
  Bytes index;
  // A group of records with one key never crosses a page end unless it fills pages by itself.
  std::vector<std::vector<uint32_t>> pageCodes(1);
  std::string previous;
  size_t used = 0;
  std::string firstKey;
  const auto closePage = [&] {
    BitWriter writer(options.pageSize);
    for (const uint32_t code : pageCodes.back()) writer.Put(code, options.codeWidth);
    pages.push_back(writer.Take());
    index.insert(index.end(), firstKey.begin(), firstKey.end());
    pageCodes.push_back({});
    // A page is read without the one before it, so its first record must keep nothing.
    previous.clear();
    used = 0;
  };
  const auto cost = [&](const Record& record, const std::string& before) {
    bool kept = false;
    return book.Encode(RecordBytes(record, before, kept)).size() * options.codeWidth;
  };
  for (size_t i = 0; i < records.size();) {
    size_t end = i;
    const std::string key = Key(records[i].text);
    while (end < records.size() && Key(records[end].text) == key) ++end;
    size_t groupBits = 0;
    std::string before = previous;
    for (size_t j = i; j < end; ++j) {
      // Measured as if on the current page, each record against the one before it, so a group that
      // fits by the test below is not split later.
      groupBits += cost(records[j], before);
      before = records[j].text;
    }
    if (used > 0 && used + groupBits > capacity) closePage();
    for (size_t j = i; j < end; ++j) {
      // Splits only groups too large for a page; closing clears previous, so the record is encoded
      // whole below and may cost more than measured.
      if (used > 0 && used + cost(records[j], previous) > capacity) closePage();
      if (used == 0) firstKey = Key(records[j].text);
      bool kept = false;
      const auto codes = book.Encode(RecordBytes(records[j], previous, kept));
      // The word is still written; lost only tells the caller that it will read differently.
      if (!kept && ReadsAsAllCapitals(records[j].word->spelling))
        written.lost.push_back(records[j].word->spelling);
      pageCodes.back().insert(pageCodes.back().end(), codes.begin(), codes.end());
      used += codes.size() * options.codeWidth;
      previous = records[j].text;
    }
    i = end;
  }
  if (used > 0) closePage();
  written.pages = pages.size();

  std::array<Bytes, 15> sections;  // in file order
  // The enumerators follow the file order, and sizeAt below must match them: the header records
  // section sizes, not starts.
  enum {
    A,
    Text,
    Offsets,
    Lengths,
    Index,
    Prefixes,
    An1,
    An2,
    An3,
    An4,
    An5,
    Pairs,
    Alternates,
    Rules,
    X
  };
  book.WriteTables(sections[Text], sections[Offsets], sections[Lengths]);
  sections[Index] = index;
  if (options.prefixTable) sections[Prefixes] = PrefixTable(records);
  sections[Pairs] = KeyPairTable(options.keyPairs);
  for (const auto& [word, alternate] : options.alternates) {
    sections[Alternates].insert(sections[Alternates].end(), word.begin(), word.end());
    // Both strings end with a zero byte, as in "alot", 0, "a lot", 0.
    sections[Alternates].push_back(0);
    sections[Alternates].insert(sections[Alternates].end(), alternate.begin(), alternate.end());
    sections[Alternates].push_back(0);
  }
  sections[Rules] = RuleTable(options.rules);
  sections[X].assign(options.repeatable.begin(), options.repeatable.end());
  sections[An2] = options.analysis2;
  sections[An3] = options.analysis3;
  sections[An4] = options.analysis4;
  sections[An5] = options.analysis5;
  // The first section holds either the affix table or the given hash section, never both.
  if (options.wordForms) {
    sections[An1] = Bytes(16, 1);
    sections[A] = AffixTable(options.affixes);
  } else {
    sections[A] = options.hashSection;
  }

  Bytes& file = written.bytes;
  file.assign(kHeader, 0);
  file[0] = 'C';
  Put16(file, 384, 6);
  file[387] = options.language;
  Put16(file, 388, 5);
  Put16(file, 392, options.pageSize);
  Put16(file, 394, 1);
  for (size_t i = 0; i < options.dialectLetters.size() && i < 3; ++i)
    file[405 + i] = static_cast<uint8_t>(options.dialectLetters[i]);
  const size_t sizeAt[15] = {492, 518, 520, 522, 490, 512, 494, 496,
                             498, 508, 506, 510, 514, 516, 488};
  for (size_t s = 0; s < 15; ++s) {
    if (sections[s].size() > 0xFFFF) throw std::runtime_error("section too large");
    Put16(file, sizeAt[s], static_cast<uint16_t>(sections[s].size()));
  }
  file[501] = 4;
  Put16(file, 502, static_cast<uint16_t>(pages.size()));
  Put16(file, 504, options.longestWord);
  Put16(file, 524, options.codeWidth);
  for (const Bytes& page : pages) file.insert(file.end(), page.begin(), page.end());
  // The sections follow the pages at P x (H + N): with P = 1024 and H = 1 right after them.
  file.resize(size_t{options.pageSize} * (1 + pages.size()), 0);
  for (const Bytes& section : sections) file.insert(file.end(), section.begin(), section.end());
  return written;
}

MainDictionaryOptions SuggestingOptions() {
  MainDictionaryOptions options;
  // KeyPairTable adds no reverse entries, so each swap is listed both ways.
  options.keyPairs = {{"ie", "ei"}, {"ei", "ie"}, {"f", "ph"}, {"ph", "f"},
                      {"c", "k"},   {"k", "c"},   {"s", "c"},  {"c", "s"}};
  options.alternates = {{"alot", "a lot"}, {"thier", "their"}};
  options.repeatable = "had that";
  // The arguments come as type, then mode, while the table stores mode first.
  auto rule = [](uint8_t type, uint8_t mode, std::array<uint8_t, 4> word, uint8_t slack,
                 std::array<uint8_t, 4> prefix) {
    SuggestionRuleBytes r;
    r.type = type;
    r.mode = mode;
    std::copy(word.begin(), word.end(), r.wordTest);
    r.slack = slack;
    std::copy(prefix.begin(), prefix.end(), r.prefixTest);
    return r;
  };
  options.rules = {
      rule(5, 0, {0, 0, 0, 0}, 0, {0, 0, 0, 0}),  // alternates
      rule(1, 0, {1, 1, 1, 0}, 1, {1, 1, 1, 0}),  // the first letters swapped
      rule(3, 0, {1, 0, 0, 1}, 1, {1, 0, 0, 1}),  // key pairs at the start
      rule(2, 3, {2, 1, 1, 1}, 1, {0, 0, 0, 0}),  // the first three letters kept
      rule(2, 2, {2, 1, 1, 1}, 2, {1, 1, 1, 0}),
      rule(2, 1, {1, 1, 1, 0}, 1, {1, 1, 1, 0}),
      rule(2, 0, {1, 1, 1, 0}, 1, {1, 1, 1, 0}),
      rule(8, 0, {0, 0, 0, 0}, 1, {1, 1, 1, 1}),  // short words
  };
  return options;
}

bool AddCompoundHead(Bytes& table, std::string head, bool capital) {
  if (capital) head[0] = static_cast<char>(UpperLetter(static_cast<uint8_t>(head[0])));
  uint16_t h = 0;
  uint32_t x = 0;
  for (const char c : head) {
    h = NextHash(h, static_cast<uint8_t>(c));
    x ^= h;
  }
  const uint8_t tag = static_cast<uint8_t>(x);
  // A zero tag would look like an empty slot, so the head is refused and the table stays as it
  // was.
  if (tag == 0) return false;
  uint32_t slot = h & 0x1FFF;
  int64_t step = 3 - int64_t{tag};
  // Tag 5 moves by 8, then 18. The search ends only at an empty slot, so the table needs 8192
  // bytes and room to spare; a repeated head takes a second slot.
  while (table[slot] != 0) {
    step += 2 * int64_t{tag};
    slot = static_cast<uint32_t>((slot + step) & 0x1FFF);
  }
  table[slot] = tag;
  return true;
}

WrittenDictionary GermanCompounds() {
  MainDictionaryOptions options;
  options.language = 6;
  options.analysis2.assign(8192, 0);
  (void)AddCompoundHead(options.analysis2, "haus");
  (void)AddCompoundHead(options.analysis2, "arbeit");
  options.analysis3.assign(64, 0);
  options.analysis3[2 * 4] = 's';  // heads of class 2 are followed by "s"
  options.analysis4.assign(16, 1);
  options.analysis5.assign(32 * 3 * 4, 0);
  options.analysis5[0] = 's';  // linking code 0: "s"
  // "Arbeit" has class 2 and linking code 0, which both lead to "s"; "Haus" has class 1, whose
  // entry stays zero, and kNoLinkingCode.
  std::vector<DictionaryWord> words = {
      {.spelling = "Haus", .info = {kStartsCompound | 1, kJoinsCompound | kNoLinkingCode}},
      {.spelling = "Arbeit", .info = {kStartsCompound | 2, kJoinsCompound | 0}},
      {.spelling = "T\xFCr", .info = {0, kEndsCompound}},
      {.spelling = "Zimmer", .info = {0, kEndsCompound}},
      {.spelling = "EU", .info = {0, 0}},
      {.spelling = "Staaten", .info = {0, kEndsCompound}},
      {.spelling = "Frau", .info = {0, 0}},
  };
  return WriteMainDictionary(std::move(words), options);
}

const std::vector<std::string>& AmericanWords() {
  // Loaded once; if loading throws, the next call tries again.
  static const std::vector<std::string> words = [] {
    std::ifstream file("/usr/share/dict/american-english");
    if (!file) throw std::runtime_error("install wamerican");
    std::vector<std::string> list;
    for (std::string line; std::getline(file, line);) {
      std::string latin;
      for (size_t i = 0; i < line.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(line[i]);
        if (c < 0x80) {
          latin.push_back(static_cast<char>(c));
        } else if ((c & 0xE0) == 0xC0 && i + 1 < line.size()) {
          // Two UTF-8 bytes become one: C3 A9 gives 3 * 64 + 41 = 0xE9.
          latin.push_back(static_cast<char>(((c & 0x1F) << 6) | (line[++i] & 0x3F)));
        } else {
          throw std::runtime_error("not Windows-1252: " + line);
        }
      }
      list.push_back(latin);
    }
    return list;
  }();
  return words;
}

}  // namespace crv
