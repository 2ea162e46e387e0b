// Dictionaries built once per test program from Debian's word list and hyphenation patterns, and
// sessions opened on them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "speller/spell_request.h"
#include "speller/user/word_list.h"
#include "support/speller/hyphenation_writer.h"
#include "support/speller/main_dictionary_writer.h"

namespace crv {

struct AmericanDictionary {
  std::string path;
  WrittenDictionary written;
};
// wamerican with the suggestion tables, English, variant 0x10.
const AmericanDictionary& American();

struct AmericanHyphenation {
  std::string path;
  std::vector<std::string> stored;                     // the exception words that went in
  std::vector<std::pair<std::string, Breaks>> breaks;  // of every breakable lower-case word
};
const AmericanHyphenation& AmericanBreaks();

// A file of the test program's own folder, removed when the program ends.
std::string ScratchPath(const std::string& name);
std::string WriteScratch(const std::string& name, const Bytes& bytes);

// Opens the request on the dictionary (and hyphenation file) with SF_OPEN; answers the result.
int16_t OpenRequest(SpellRequest& request, const std::string& mainPath,
                    const std::string& hyphPath = {}, uint8_t language = 16,
                    int16_t variant = 0x10);

std::vector<std::string> Suggestions(const SpellRequest& request);

// An open user word list of 1024 bytes that holds the words.
UserDictRequest OpenUserList(std::initializer_list<std::string_view> words = {});

}  // namespace crv
