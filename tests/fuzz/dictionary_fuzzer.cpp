// The speller's files: bit 0 of the first byte says which one the rest is. A main dictionary is
// opened in the language that the rest of the first byte names (English when 0), asked about words
// and for suggestions, and closed; a hyphenation file is opened and asked to break words.
#include "fuzz_drawing.h"
#include "speller/hyphen/command.h"
#include "speller/spell_command.h"
#include "speller/spell_request.h"

namespace {

constexpr uint8_t kEnglish = 16;
constexpr int16_t kAmerican = 0x10;
constexpr const char* kWords[] = {
    "the",  "house", "Houses",     "quickly",       "mispelled",  "re-enter",   "extraordinarily",
    "a?p*", "x",     "Haust\xFCr", "Arbeitszimmer", "EU-Staaten", "parle-t-il", "l'ami"};
constexpr int kSuggestionSteps = 12;

void CheckWords(const std::string& path, uint8_t language) {
  crv::SpellRequest request;
  request.function = crv::SF_OPEN;
  request.language = language;
  request.variant = kAmerican;
  request.mainPath = path;
  if (crv::SpellCommand("", request) != 0) return;
  for (const char* word : kWords) {
    request.function = crv::SF_CHECK;
    (void)crv::SpellCommand(word, request);
    // The suggestion steps, as a caller runs them after a check.
    request.function = crv::SF_SUGGEST;
    for (int step = 0; step < kSuggestionSteps; ++step) {
      const int16_t result = crv::SpellCommand("", request);
      if (result == crv::kSpellNotFound || result == crv::kSpellError) break;
    }
    request.function = crv::SF_MATCH;
    (void)crv::SpellCommand(word, request);
  }
  request.function = crv::SF_CLOSE;
  (void)crv::SpellCommand("", request);
}

void HyphenateWords(const std::string& path) {
  crv::HyphenationBlock block;
  block.dictionaryPath = path;
  block.language = kEnglish;
  if (crv::HyphenationCommand({}, block) != 0) return;
  for (const char* word : kWords) {
    block.command = crv::kHyphenWord;
    (void)crv::HyphenationCommand(word, block);
  }
  block.command = crv::kHyphenClose;
  (void)crv::HyphenationCommand({}, block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = crv::fuzz::WriteScratch("words.dic", {data + 1, size - 1});
  if (data[0] & 1)
    HyphenateWords(path);
  else
    CheckWords(path, data[0] >> 1 ? data[0] >> 1 : kEnglish);
  return 0;
}
