// The suggestion steps after the rules: the word split into two words, and near spellings that
// the user word lists hold.
#pragma once

#include <cstdint>
#include <string_view>

namespace crv {

struct SpellRequest;

// 10 a two-word suggestion was added, 11 none.
int16_t SuggestSplit(SpellRequest& request);
// Runs the edit steps from the request's function up; 10 when a step added suggestions (the
// function stays on it), 11 when none did (the function becomes 109).
int16_t SuggestEdits(SpellRequest& request);
// Adds the variant in each spelling that a user list holds and does not exclude.
int16_t SuggestFromUserLists(std::string_view variant, SpellRequest& request);

}  // namespace crv
