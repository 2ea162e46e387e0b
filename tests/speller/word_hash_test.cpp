/*
 * Pins the hash and check values of two words, then recomputes the hash for a whole dictionary.
 */
#include "speller/word_hash.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace crv {
namespace {

TEST(WordHash, IsTheWordAsANumberModuloAPrime) {
  EXPECT_EQ(HashWord("hello").hash, 18352);
  EXPECT_EQ(HashWord("hello").check, 14038);
  EXPECT_EQ(HashWord("hyphenation").hash, 14776);
  EXPECT_EQ(HashWord("hyphenation").check, 2625);

  std::ifstream list("/usr/share/dict/american-english");
  ASSERT_TRUE(list) << "install wamerican";
  size_t words = 0;
  for (std::string word; std::getline(list, word); ++words) {
    uint32_t expected = 0;
    // Reducing at each letter keeps the value within 32 bits. For hello it runs 104, 26725, 29916,
    // 28087, 18352. The cast keeps bytes above 127 positive where char is signed.
    for (const char c : word) expected = (expected * 256 + static_cast<uint8_t>(c)) % 32749;
    ASSERT_EQ(HashWord(word).hash, expected) << word;
  }
  EXPECT_EQ(words, 104334u);
}

}  // namespace
}  // namespace crv
