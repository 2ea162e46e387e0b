// A hyphenated text asks the speller session its holder was given for the breaks of a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "model/primitives/path_primitive.h"
#include "speller/spell_session.h"
#include "support/model/scoped_registry.h"
#include "support/render/text_engine.h"
#include "support/speller/test_dictionaries.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/host_services.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {
namespace {

std::vector<uint16_t> Wide(std::string_view word) {
  std::vector<uint16_t> wide(word.begin(), word.end());
  wide.push_back(0);
  return wide;
}

TEST(SpellerHyphenation, AHyphenatedTextTakesTheBreaksOfItsSession) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  SpellRequest request;
  OpenSpellSession({.language = 16,
                    .variant = 0x10,
                    .mainPath = American().path,
                    .hyphPath = AmericanBreaks().path,
                    .useHyphenation = 1},
                   0, request);
  ASSERT_TRUE(request.sessionOpen);
  SpellSession session{&request};
  const RefPtr<CTextBody> text = TestPointText("Hyphenation", 1000);
  CTextBody& body = *text;
  CTextBlock& holder = *body.holder();
  body.settings().hyphenate = 1;
  holder.spellerSession = &session;

  // hy-phen-ation, and pro-gram-ming, as the patterns break them, whatever the capitals.
  const struct {
    const char* word;
    std::vector<int16_t> flags;
  } cases[] = {{"hyphenation", {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
               {"Hyphenation", {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
               {"programming", {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}},
               {"at", {0, 0}}};
  for (const auto& [word, flags] : cases) {
    std::vector<int16_t> results(flags.size(), 7);
    EXPECT_EQ(HostHyphenate(holder, Wide(word).data(), results.data()), 1) << word;
    EXPECT_EQ(results, flags) << word;
  }

  // A check turns hyphenation off for the session, and the text then gets no breaks.
  EXPECT_EQ(CheckSpelling("hyphenation", -1, request), 1);
  std::vector<int16_t> results(11, 0);
  EXPECT_EQ(HostHyphenate(holder, Wide("hyphenation").data(), results.data()), 0);
  holder.spellerSession = nullptr;
  CloseSpellSession(request);
}

}  // namespace
}  // namespace crv
