// The spelling that a found word takes, or has, when it is broken: a consonant tripled or restored,
// "ck" and "kk", and the Dutch vowels and diaereses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "speller/break_mask.h"

namespace crv {

struct SpellRequest;

// 10, 2 or 11; `out` receives the form that was found.
int16_t AlternateSpelling(std::string_view text, std::string& out, BreakMask breaks,
                          bool brokenForm, SpellRequest& request);
// 10 when an alternative spelling was given, 11.
int16_t CheckAlternateForm(SpellRequest& request);
// 2 when the form is in the word pages and no user list excludes it, else 11.
int16_t CheckFormInLists(std::string_view form, SpellRequest& request);

}  // namespace crv
