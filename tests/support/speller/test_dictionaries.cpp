/*
 * Builds the speller's test dictionaries once per program and opens requests and user lists on
 * them. Word lists are turned into bytes by the writers, saved in a shared scratch folder, and
 * handed on as paths. The built results live in function-local statics, so the first caller pays
 * for the build and later callers get the same object.
 */
#include "support/speller/test_dictionaries.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "speller/spell_command.h"

namespace crv {

std::string ScratchPath(const std::string& name) {
  // One folder serves the whole program, so writing twice under the same name replaces the first
  // file.
  static TemporaryFolder folder;
  return folder / name;
}

std::string WriteScratch(const std::string& name, const Bytes& bytes) {
  const std::string path = ScratchPath(name);
  WriteWholeFile(path, bytes);
  return path;
}

const AmericanDictionary& American() {
  static const AmericanDictionary dictionary = [] {
    std::vector<DictionaryWord> words;
    for (const std::string& word : AmericanWords()) words.push_back({.spelling = word});
    AmericanDictionary d;
    d.written = WriteMainDictionary(std::move(words), SuggestingOptions());
    d.path = WriteScratch("american.dic", d.written.bytes);
    return d;
  }();
  return dictionary;
}

const AmericanHyphenation& AmericanBreaks() {
  static const AmericanHyphenation hyphenation = [] {
    const TexHyphenator tex;
    AmericanHyphenation h;
    HyphenationOptions options;
    for (const std::string& word : AmericanWords()) {
      // Leaves out short words and those with a capital, an apostrophe or an accented letter:
      // "Paris" and "don't" are skipped, "paper" goes on to the patterns.
      if (word.size() < 4 ||
          !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        continue;
      Breaks breaks = tex.Hyphenate(word);
      if (breaks.empty()) continue;
      h.breaks.push_back({word, breaks});
    }
    // The exceptions are a copy, because h.breaks is still returned to the tests.
    options.exceptions = h.breaks;
    options.fragments = {{"qx", 'q', true}};
    const auto written = WriteHyphenationDictionary(options);
    h.stored = written.stored;
    h.path = WriteScratch("american.hyp", written.bytes);
    return h;
  }();
  return hyphenation;
}

int16_t OpenRequest(SpellRequest& request, const std::string& mainPath, const std::string& hyphPath,
                    uint8_t language, int16_t variant) {
  request.function = SF_OPEN;
  request.language = language;
  request.variant = variant;
  request.mainPath = mainPath;
  request.hyphPath = hyphPath;
  // An empty hyphenation path opens the request with hyphenation off.
  request.hyphenate = hyphPath.empty() ? 0 : 1;
  return SpellCommand("", request);
}

std::vector<std::string> Suggestions(const SpellRequest& request) {
  std::vector<std::string> list;
  for (size_t i = 0; i < static_cast<size_t>(request.suggestionCount); ++i)
    list.emplace_back(request.Suggestion(i));
  return list;
}

UserDictRequest OpenUserList(std::initializer_list<std::string_view> words) {
  UserDictRequest list;
  // The budget is set before UD_OPEN, and the same request then carries the UD_ADD commands.
  list.byteBudget = 1024;
  list.command = UD_OPEN;
  if (UserDictionaryCommand({}, 0, 0, list) != 0) throw std::runtime_error("no user list");
  list.command = UD_ADD;
  for (const std::string_view word : words)
    if (UserDictionaryCommand(word, static_cast<int>(word.size()), 0, list) != 0)
      throw std::runtime_error("cannot add " + std::string(word));
  return list;
}

}  // namespace crv
