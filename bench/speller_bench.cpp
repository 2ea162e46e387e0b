// The speller against plain structures doing the same look-ups: checking a word list in random
// order, hyphenating the words of the exception list, and matching patterns with many stars.
#include <hyphen.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "comparison.h"
#include "speller/hyphen/command.h"
#include "speller/spell_command.h"
#include "speller/wildcard.h"
#include "support/speller/test_dictionaries.h"

namespace crv {
namespace {

// Times the speller, the hyphenator and the wildcard matcher against simpler ways to the same kind
// of answer. Both look-up benchmarks walk this one shuffled copy, made once with a fixed seed, so
// they meet the same words in the same order. Dictionaries are opened before the timed loops, and
// each loop hands its result to DoNotOptimize so that the work cannot be dropped.
const std::vector<std::string>& ShuffledWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> list = AmericanWords();
    std::shuffle(list.begin(), list.end(), std::mt19937(1));
    return list;
  }();
  return words;
}

void CheckWords(benchmark::State& state) {
  SpellRequest request;
  (void)OpenRequest(request, American().path);
  for (auto _ : state) {
    size_t correct = 0;
    for (const std::string& word : ShuffledWords()) {
      // Set again for every word, so nothing a previous call left in the field can matter.
      request.function = SF_CHECK;
      correct += SpellCommand(word, request) == kSpellCorrect;
    }
    benchmark::DoNotOptimize(correct);
  }
}

void FindInSortedVector(benchmark::State& state) {
  // binary_search needs the order of std::string's own comparison, so the copy is sorted here
  // whatever order the list came in.
  std::vector<std::string> sorted = AmericanWords();
  std::sort(sorted.begin(), sorted.end());
  for (auto _ : state) {
    size_t found = 0;
    for (const std::string& word : ShuffledWords())
      found += std::binary_search(sorted.begin(), sorted.end(), word);
    benchmark::DoNotOptimize(found);
  }
}

const Comparison kCheck("Checking wamerican in random order : sorted std::vector", CheckWords,
                        FindInSortedVector, 20);

void HyphenateStored(benchmark::State& state) {
  HyphenationBlock block;
  block.dictionaryPath = AmericanBreaks().path;
  block.language = 16;
  (void)HyphenationCommand({}, block);
  // Set only after the first call, which runs with the block's initial command; from here on every
  // call is for a word.
  block.command = kHyphenWord;
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const std::string& word : AmericanBreaks().stored) {
      (void)HyphenationCommand(word, block);
      sum += block.breakMask.first();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void HyphenateWithLibhyphen(benchmark::State& state) {
  HyphenDict* dictionary = hnj_hyphen_load("/usr/share/hyphen/hyph_en_US.dic");
  // libhyphen wants room for the word and five bytes more, so 128 serves words of up to 123 bytes.
  std::vector<char> hyphens(128);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const std::string& word : AmericanBreaks().stored) {
      char** rep = nullptr;
      int* pos = nullptr;
      int* cut = nullptr;
      hnj_hyphen_hyphenate2(dictionary, word.c_str(), static_cast<int>(word.size()), hyphens.data(),
                            nullptr, &rep, &pos, &cut);
      sum += static_cast<uint32_t>(hyphens[1]);
    }
    benchmark::DoNotOptimize(sum);
  }
  hnj_hyphen_free(dictionary);
}

const Comparison kHyphenate("Hyphenating the stored words : libhyphen", HyphenateStored,
                            HyphenateWithLibhyphen, 3);

// The text has no b, so the match must fail. A matcher that retried every star would face more
// than 10^12 ways to place twelve a's among 64.
void ManyStars(benchmark::State& state) {
  const std::string text(64, 'a');
  std::string pattern;
  for (int i = 0; i < 12; ++i) pattern += "*a";
  pattern += "b";
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(text, pattern));
}

void OneStar(benchmark::State& state) {
  const std::string text(64, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(text, "a*b"));
}

const Comparison kStars("\"*a\" twelve times and \"b\" against 64 a's : \"a*b\"", ManyStars,
                        OneStar, 50);

}  // namespace
}  // namespace crv
