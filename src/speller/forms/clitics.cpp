/*
 * Judges a stem with a clitic behind it and accepts it, calls it doubtful, rejects it or writes a
 * corrected spelling as the sole suggestion. One set of rules moves or adds the stress accent by
 * the dictionary's stress position; the other matches the class of the clitic with that of the
 * verb form, trimming the stem and rewriting the clitic where they disagree. Both read the class
 * fields of the shared LookupState, which any trial look-up through Found overwrites. Accented
 * letters are single Latin-1 bytes.
 */
#include "speller/forms/clitics.h"

#include <string_view>

#include "speller/character_classes.h"
#include "speller/dictionary/look_up.h"
#include "speller/dictionary/main_dictionary.h"
#include "speller/forms/affixes.h"
#include "speller/spell_request.h"

namespace crv {
namespace {

// A whole clitic and its replacement. The views own nothing; the tables here point them at string
// literals.
struct Rewrite {
  std::string_view from, to;
};

// Maps the five plain lower-case vowels to their acute forms. Other bytes, accented ones included,
// pass through unchanged.
uint8_t Acute(uint8_t c) {
  switch (c) {
    case 'a': return 0xE1;
    case 'e': return 0xE9;
    case 'i': return 0xED;
    case 'o': return 0xF3;
    case 'u': return 0xFA;
    default: return c;
  }
}

uint8_t WithoutAcute(uint8_t c) {
  switch (c) {
    case 0xE1: return 'a';
    case 0xE9: return 'e';
    case 0xED: return 'i';
    case 0xF3: return 'o';
    case 0xFA: return 'u';
    default: return c;
  }
}

bool HasAcute(std::string_view text) {
  for (const char c : text)
    if (HasClass(c, kAcuteAccent)) return true;
  return false;
}

// Clears the list first, so an earlier suggestion can't stand before the correction. The text must
// not refer to storage inside the list.
void Correct(SpellRequest& request, const std::string& text) {
  ClearSuggestions(request);
  (void)AddSuggestion(text, request);
  request.lookupState->source |= kSourceCorrected;
}

// The stem with its stressed vowel accented, as a correction with the ending after it.
int16_t AccentStress(std::string stem, EndingFlags flags, SpellRequest& request) {
  const LookupState& lookup = *request.lookupState;
  // The position counts from the end, 1 being the last letter; 0 means none is known. "dando" with
  // position 4 and the ending "lo" gives "dándolo".
  if (lookup.stressPosition > 0 && lookup.stressPosition <= stem.size()) {
    char& v = stem[stem.size() - lookup.stressPosition];
    v = static_cast<char>(Acute(static_cast<uint8_t>(v)));
  }
  // The s comes off after the accent is set, because the position counts it. "demos" with position
  // 4 becomes "démos", then "démo", and with "nos" gives "démonos". An s that was merely appended
  // for the look-up was not in the text, so dropping it is no ending correction.
  if (flags.plural && !stem.empty()) {
    stem.pop_back();
    if (!flags.appendedS) request.checkInfo2 |= kCheck2EndingCorrected;
  }
  Correct(request, stem + request.suffixText);
  request.checkInfo |= kCheckAccentMarked;
  return kSpellCorrected;
}

// Replaces the class fields with those of the text looked up, whether or not it is found.
bool Found(const std::string& text, SpellRequest& request) {
  return LookUpWithLists(text, request) == kSpellCorrect;
}

// Marks the form as doubtful without touching the suggestions.
int16_t FormDoubt(SpellRequest& request) {
  request.checkInfo |= kCheckFormDoubt;
  return kSpellDoubtful;
}

// Rewrites the clitic by the table; answers whether one applied.
bool RewriteClitic(std::string& ending, std::initializer_list<Rewrite> table) {
  for (const Rewrite& r : table) {
    if (ending != r.from) continue;
    ending = std::string(r.to);
    return true;
  }
  return false;
}

}  // namespace

// Checks the accent as the user wrote it, against the stress position of the entry found.
int16_t RestoreAccent8(std::string stem, EndingFlags flags, SpellRequest& request) {
  const LookupState& lookup = *request.lookupState;
  const std::string& word = request.word;
  const size_t cut =
      word.size() >= request.suffixText.size() ? word.size() - request.suffixText.size() : 0;
  // The passed stem is replaced by one cut from the request's word, which still has the written
  // accents. "démonos" less "nos" is "démo", and the appended s makes it "démos".
  stem = word.substr(0, cut) + (flags.appendedS ? "s" : "");
  // Keeps the index below in range and guarantees a non-empty stem for the pop_back calls.
  if (lookup.stressPosition == 0 || lookup.stressPosition > stem.size()) return kSpellNotFound;
  const size_t at = stem.size() - lookup.stressPosition;
  // The stressed vowel already has its accent. For a plural stem the list is still rewritten
  // without the s, even when the answer is correct because the s was appended.
  if (HasClass(stem[at], kAcuteAccent)) {
    if (!flags.plural) return kSpellCorrect;
    stem.pop_back();
    Correct(request, stem + request.suffixText);
    if (flags.appendedS) return kSpellCorrect;
    request.checkInfo2 |= kCheck2EndingCorrected;
    return kSpellCorrected;
  }
  // Puts the accent on the stressed vowel and strips the others: "dandó" with position 4 becomes
  // "dándo".
  for (size_t i = 0; i < stem.size(); ++i)
    stem[i] = static_cast<char>(i == at ? Acute(static_cast<uint8_t>(stem[i]))
                                        : WithoutAcute(static_cast<uint8_t>(stem[i])));
  if (flags.plural) {
    stem.pop_back();
    if (!flags.appendedS) request.checkInfo2 |= kCheck2EndingCorrected;
  }
  Correct(request, stem + request.suffixText);
  request.checkInfo |= kCheckAccentMarked;
  return kSpellCorrected;
}

// A stem without ending classes takes no clitic. Otherwise the result depends on whether the stem
// has an acute, and on whether it was reached through analysis or found directly.
int16_t CheckClitic8(std::string stem, uint8_t entryByte, EndingFlags flags,
                     SpellRequest& request) {
  const LookupState& lookup = *request.lookupState;
  if (lookup.stemEndingClasses == 0)
    return flags.throughAnalysis ? kSpellNotFound : FormDoubt(request);
  if (HasAcute(stem)) {
    if (flags.plural) {
      stem.pop_back();
      Correct(request, stem + request.suffixText);
      if (!flags.appendedS) request.checkInfo2 |= kCheck2EndingCorrected;
    } else if (!flags.throughAnalysis) {
      return kSpellCorrect;
    }
    if (flags.throughAnalysis) {
      request.checkInfo |= kCheckAccentMarked;
      // A plural stem has already had its correction written above, without the s.
      if (!flags.plural) Correct(request, stem + request.suffixText);
    }
    request.lookupState->source |= kSourceCorrected;
    return kSpellCorrected;
  }
  // Both the entry and the dictionary must have this bit. A directly found stem then stands
  // without an added accent.
  const bool bothFlags = (entryByte & 0x02) && (request.dictionaryState->workingFlags & 0x02);
  if (flags.throughAnalysis) {
    if (!bothFlags) return RestoreAccent8(stem, flags, request);
    // The first suggestion is copied into a new string before Correct clears the list it came
    // from.
    Correct(request, std::string(request.Suggestion(0)) + request.suffixText);
    request.checkInfo |= kCheckAccentMarked;
    return kSpellCorrected;
  }
  if (bothFlags) return kSpellCorrect;
  return AccentStress(stem, flags, request);
}

// Marks the vowel left at the end once r or z has gone: "faze" becomes "fazê", "fala" becomes
// "falá". Any other last letter leaves the stem as it is and answers false.
bool MarkAccent12(std::string& stem, SpellRequest& request) {
  if (stem.empty()) return false;
  char& last = stem.back();
  const char marked = last == 'e' ? '\xEA' : last == 'o' ? '\xF4' : last == 'a' ? '\xE1' : 0;
  if (!marked) return false;
  last = marked;
  request.checkInfo |= kCheckAccentMarked;
  return true;
}

void WriteCorrection(const std::string& stem, const std::string& ending, SpellRequest& request) {
  // Every corrected clitic form is an ending correction, the rewritten clitics included.
  request.checkInfo2 |= kCheck2EndingCorrected;
  Correct(request, stem + ending);
}

void StoreClitic(const std::string& ending, SpellRequest& request) {
  LookupState& lookup = *request.lookupState;
  // The old ending and its class are saved before suffixText is overwritten, so the split as
  // written can still be read.
  lookup.savedSuffix = request.suffixText;
  lookup.savedEndingClass = lookup.endingClass;
  request.articleInfo |= kArticleCliticRewritten;
  request.suffixText = ending;
}

// Turns the l-forms into the bare ones, "-lo" to "-o". A clitic outside the table is doubtful, and
// nothing is stored.
int16_t ExpandClitic12A(const std::string& stem, const std::string& ending, SpellRequest& request) {
  std::string rewritten = ending;
  if (!RewriteClitic(rewritten, {{"-la", "-a"}, {"-las", "-as"}, {"-lo", "-o"}, {"-los", "-os"}}))
    return FormDoubt(request);
  const LookupState& lookup = *request.lookupState;
  // After a stem of class 0x0800 the clitic takes n: "-lo" becomes "-o", then "-no".
  if ((lookup.endingClass & 0x04) && (lookup.stemEndingClasses & 0x0800)) rewritten.insert(1, "n");
  StoreClitic(rewritten, request);
  WriteCorrection(stem, rewritten, request);
  return kSpellCorrected;
}

int16_t ExpandClitic12B(const std::string& stem, const std::string& ending, SpellRequest& request) {
  std::string rewritten = ending;
  if (!RewriteClitic(rewritten, {{"-a", "-la"}, {"-as", "-las"}, {"-o", "-lo"}, {"-os", "-los"}}))
    return FormDoubt(request);
  const LookupState& lookup = *request.lookupState;
  // Overwrites the l just added, so "-o" becomes "-lo" and then "-no", as in "falam-no".
  if ((lookup.endingClass & 0x08) && (lookup.stemEndingClasses & 0x0800)) rewritten[1] = 'n';
  StoreClitic(rewritten, request);
  WriteCorrection(stem, rewritten, request);
  return kSpellCorrected;
}

// Expects a non-empty stem. The clitic's class picks the case and the stem's class decides within
// it. The examples below assume a stem whose entry has the class tested.
int16_t CheckClitic12(std::string stem, std::string ending, SpellRequest& request) {
  const LookupState& lookup = *request.lookupState;
  // A stem's ending classes are decoded as 0x0080-0x0800; the clitic classes 0x01-0x08 are the
  // high byte of that word, 0x0100-0x0800.
  const uint16_t s = lookup.stemEndingClasses | lookup.stemEndingClasses >> 8;
  const uint16_t e = lookup.endingClass;
  if (lookup.stemEndingClasses & 0x80) return FormDoubt(request);
  if (e & 0x01) return kSpellCorrect;
  const auto corrected = [&] {
    WriteCorrection(stem, ending, request);
    return kSpellCorrected;
  };
  // The cases are exact values, so a clitic class with two of these bits set falls to the default.
  // Bits above 0x7F are ignored.
  switch (e & 0x7F) {
    case 2:
      if (!(s & 0x01)) return kSpellCorrect;
      // The final letter drops before this clitic: "vamos-nos" becomes "vamo-nos".
      stem.pop_back();
      return corrected();
    case 4:
    case 64:
      if (s & 0x01) {
        if (request.function == SF_SUGGEST) return kSpellNotFound;
        if (e & 0x40) return FormDoubt(request);
        stem.pop_back();
        return corrected();
      }
      if (s & 0x02) {
        // Catches a short form whose infinitive repeats the ending: with "querer" found, "quer"
        // becomes "qué". An infinitive such as "fazer" fails this test and loses its r below.
        if (stem.ends_with("er") && Found(stem + "er", request)) {
          stem.replace(stem.size() - 2, 2, "\xE9");
          request.checkInfo |= kCheckAccentMarked;
          return corrected();
        }
        const char dropped = stem.back();
        stem.pop_back();
        bool marked = false;
        // "fazer-lo" becomes "fazê-lo" and "faz-lo" becomes "fá-lo". With class 0x40, r alone is
        // accepted as the dropped letter.
        if (dropped == 'r' || (dropped == 'z' && !(e & 0x40))) {
          marked = MarkAccent12(stem, request);
        } else if (e & 0x40) {
          return FormDoubt(request);
        }
        // MarkAccent12 does not handle i, so a stem such as "cair" is accented here, giving
        // "caí-lo".
        if (!marked && dropped == 'r' && (stem.ends_with("ai") || stem.ends_with("oi"))) {
          stem.back() = '\xED';
          request.checkInfo |= kCheckAccentMarked;
        }
        return corrected();
      }
      if (s & 0x04) {
        const uint8_t last = static_cast<uint8_t>(stem.back());
        // An accented final vowel may be an infinitive that has already lost its r: "dá-lo" stands
        // because "dar" is found.
        if (last == 0xEA || last == 0xF4 || last == 0xED || last == 0xE1) {
          std::string plain = stem;
          plain.back() = last == 0xEA ? 'e' : last == 0xF4 ? 'o' : last == 0xED ? 'i' : 'a';
          return Found(plain + "r", request) ? kSpellCorrect
                                             : ExpandClitic12A(stem, ending, request);
        }
        // The r was dropped but the accent may be missing: "fala-lo" is corrected to "falá-lo",
        // while "parti-lo" needs no mark and stands.
        if (Found(stem + "r", request))
          return MarkAccent12(stem, request) ? corrected() : kSpellCorrect;
        if (e & 0x40) return FormDoubt(request);
        // The same for a lost z: "fa-lo" becomes "fá-lo" through "faz".
        if (Found(stem + "z", request)) {
          (void)MarkAccent12(stem, request);
          return corrected();
        }
        return ExpandClitic12A(stem, ending, request);
      }
      return (e & 0x04) ? ExpandClitic12A(stem, ending, request) : FormDoubt(request);
    case 8: {
      if (s & 0x04) return kSpellCorrect;
      // The stem must lose its last letter and the clitic gain an l: "fazer-o" becomes "fazê-lo",
      // "vemos-o" becomes "vemo-lo".
      if (s & 0x03) {
        const char dropped = stem.back();
        stem.pop_back();
        if ((s & 0x02) && (dropped == 'r' || dropped == 'z')) (void)MarkAccent12(stem, request);
        request.checkInfo2 |= kCheck2EndingCorrected;
        return ExpandClitic12B(stem, ending, request);
      }
      return (s & 0x08) ? ExpandClitic12B(stem, ending, request) : kSpellNotFound;
    }
    case 16: {
      // The n-forms belong after this stem class, as in "falam-no".
      if (s & 0x08) return kSpellCorrect;
      if (!(s & 0x03)) {
        if (!(s & 0x04)) return kSpellCorrect;
        // After a vowel the n goes: "fala-no" becomes "fala-o". "-nos" is not in the table and so
        // ends as doubtful.
        if (!RewriteClitic(ending, {{"-no", "-o"}, {"-na", "-a"}, {"-nas", "-as"}}))
          return FormDoubt(request);
        StoreClitic(ending, request);
        WriteCorrection(stem, ending, request);
        return kSpellCorrected;
      }
      const char dropped = stem.back();
      stem.pop_back();
      bool marked = false;
      if ((s & 0x02) && dropped != 's') marked = MarkAccent12(stem, request);
      request.checkInfo2 |= kCheck2EndingCorrected;
      // Here the n-form turns into an l-form, because the stem has just lost its final letter:
      // "fazer-no" becomes "fazê-lo".
      if (RewriteClitic(ending, {{"-no", "-lo"}, {"-na", "-la"}, {"-nas", "-las"}})) {
        StoreClitic(ending, request);
        WriteCorrection(stem, ending, request);
        return kSpellCorrected;
      }
      if (marked) {
        WriteCorrection(stem, ending, request);
        return kSpellCorrected;
      }
      return FormDoubt(request);
    }
    case 32:
      if ((s & 0x02) && stem.size() >= 2 && stem.back() == 'r' &&
          std::string_view("aieo").find(stem[stem.size() - 2]) != std::string_view::npos)
        return kSpellCorrect;
      return FormDoubt(request);
    default: return kSpellNotFound;
  }
}

// Tries to complete a shortened stem to a full form that can be looked up. The classes tested
// after a successful Found belong to that completed word, not to the stem passed in.
int16_t PortugueseFallback(std::string stem, SpellRequest& request) {
  const LookupState& lookup = *request.lookupState;
  const uint16_t e = lookup.endingClass;
  // These clitic classes do not shorten the stem, so there is no letter to restore.
  if (e & 0x19) return kSpellNotFound;
  if (stem.empty()) return kSpellNotFound;
  switch (e & 0x7F) {
    case 2:
      // "vamo" is accepted before this clitic when "vamos" is found and has class 0x0100.
      return Found(stem + "s", request) && (lookup.stemEndingClasses & 0x0100) ? kSpellCorrect
                                                                               : kSpellNotFound;
    case 4:
    case 64: {
      std::string plain = stem;
      const uint8_t last = static_cast<uint8_t>(plain.back());
      // The accent marks the lost consonant and must come off first: "fazê" is looked up as
      // "fazer", and "qué" as "querer".
      if (last == 0xEA || last == 0xF4 || last == 0xE1) {
        plain.back() = last == 0xEA ? 'e' : last == 0xF4 ? 'o' : 'a';
      } else if (last == 0xE9) {
        plain.back() = 'e';
        if (Found(plain + "rer", request)) return kSpellCorrect;
      }
      if (Found(plain + "r", request)) return kSpellCorrect;
      // Class 0x40 skips the trial with s, matching CheckClitic12, which calls that clitic
      // doubtful after such a stem.
      if (!(e & 0x40) && Found(plain + "s", request)) {
        if (lookup.stemEndingClasses & 0x0300) return kSpellCorrect;
        return FormDoubt(request);
      }
      if (Found(plain + "z", request)) return kSpellCorrect;
      return (lookup.stemEndingClasses & 0x0080) ? FormDoubt(request) : kSpellNotFound;
    }
    case 32:
      // Restores the z of a stem written with r: "dir" is looked up as "diz". A stem with another
      // ending is looked up unchanged.
      if (stem.back() == 'r') stem.back() = 'z';
      return Found(stem, request) ? kSpellCorrect : kSpellNotFound;
    default: return kSpellNotFound;
  }
}

}  // namespace crv
