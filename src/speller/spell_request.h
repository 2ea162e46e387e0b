// The caller-held record that drives the speller, and the state that hangs from it. One request is
// one session in one language; nothing of the speller lives outside it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "speller/break_mask.h"
#include "speller/capitalisation.h"

namespace crv {

struct UserDictRequest;
struct DictionaryState;
struct HyphenationBlock;

enum SpellFunction : int16_t {
  SF_OPEN = 1,
  SF_CLOSE = 2,
  SF_CHECK = 3,
  SF_MATCH = 5,
  SF_LETTERS = 6,
  SF_HYPHENATE = 7,
  SF_CHECK_PLAIN = 8,
  SF_SUGGEST = 100,
};

// The suggestion steps that follow SF_SUGGEST in the function field.
enum SuggestionStep : int16_t {
  kStepRules = 101,
  kStepSplit = 102,
  kStepEditsStart = 103,
  kStepTranspositions = 104,
  kStepDeletions = 105,
  kStepInsertions = 106,
  kStepSubstitutions = 107,
  kStepEditsEnd = 108,
  kStepsExhausted = 109,
};

// The result codes of commands, as int16 values so that they mix with the rules' own answers.
using SpellResult = int16_t;
inline constexpr SpellResult kSpellOpened = 0;
inline constexpr SpellResult kSpellCorrected = 2;
inline constexpr SpellResult kSpellDoubtful = 3;
inline constexpr SpellResult kSpellNothingToCheck = 4;
inline constexpr SpellResult kSpellError = 8;
inline constexpr SpellResult kSpellCorrect = 10;
inline constexpr SpellResult kSpellNotFound = 11;
inline constexpr SpellResult kSpellRulesExhausted = 13;
inline constexpr SpellResult kSpellStepEmpty = 14;
inline constexpr SpellResult kSpellOnlyWildcards = 17;  // internal to the word preparation

enum SpellLanguage : uint8_t {
  kLanguageFrench = 5,
  kLanguageGerman = 6,
  kLanguageScandinavian7 = 7,
  kLanguageSpanish = 8,
  kLanguageItalian = 9,
  kLanguageDutch = 11,
  kLanguagePortuguese = 12,
  kLanguageScandinavian13 = 13,
  kLanguageEnglish = 16,
};

// openStatus.
inline constexpr uint8_t kOpenLanguageMismatch = 0x01;
inline constexpr uint8_t kOpenFileNotOpened = 0x04;
inline constexpr uint8_t kOpenOutOfMemory = 0x08;
inline constexpr uint8_t kOpenBadHeader = 0x10;
inline constexpr uint8_t kOpenReadError = 0x20;
inline constexpr uint8_t kOpenSeekError = 0x40;
inline constexpr uint8_t kOpenDone = 0x80;
// dictionaryInfo.
inline constexpr uint8_t kInfoVariantTooLow = 0x08;
inline constexpr uint8_t kInfoVariantNotABit = 0x10;
inline constexpr uint8_t kInfoNoHyphenation = 0x20;
// wordInfo.
inline constexpr uint8_t kWordListedAsWrong = 0x01;
inline constexpr uint8_t kWordChangeOptionA = 0x02;
inline constexpr uint8_t kWordChangeOptionB = 0x04;
inline constexpr uint8_t kWordHadBreakMarks = 0x08;
inline constexpr uint8_t kWordInUserList = 0x20;
inline constexpr uint8_t kWordSpellingChanges = 0x40;
inline constexpr uint8_t kWordAbbreviationPossessive = 0x80;
// wordInfo2.
inline constexpr uint8_t kWordHyphenatedParts = 0x01;
// checkInfo.
inline constexpr uint8_t kCheckElisionDoubt = 0x01;
inline constexpr uint8_t kCheckFormDoubt = 0x02;
inline constexpr uint8_t kCheckAccentMarked = 0x04;
inline constexpr uint8_t kCheckBadBreakMark = 0x08;
inline constexpr uint8_t kCheckDoubtful = 0x10;
inline constexpr uint8_t kCheckExcluded = 0x20;
inline constexpr uint8_t kCheckNextToHyphen = 0x40;
inline constexpr uint8_t kCheckCapitalisation = 0x80;
// checkInfo2.
inline constexpr uint8_t kCheck2FromAnalysis = 0x02;
inline constexpr uint8_t kCheck2Corrected = 0x04;
inline constexpr uint8_t kCheck2EndingCorrected = 0x10;
inline constexpr uint8_t kCheck2ElisionCorrected = 0x20;
inline constexpr uint8_t kCheck2NotOpen = 0x08;
inline constexpr uint8_t kCheck2WrongOrdinal = 0x40;
inline constexpr uint8_t kCheck2Repeated = 0x80;
// articleInfo.
inline constexpr int16_t kArticleAnNotMarked = 0x0001;
inline constexpr int16_t kArticleAMarkedAn = 0x0002;
inline constexpr int16_t kArticleOddPunctuation = 0x0004;
inline constexpr int16_t kArticleCliticRewritten = 0x0008;

inline constexpr size_t kMostSuggestions = 20;
inline constexpr size_t kSuggestionTextSize = 200;
inline constexpr size_t kMostFoundEntries = 3;

// The look-up's first flag byte.
inline constexpr uint8_t kLookupOrdinal = 0x01;
inline constexpr uint8_t kLookupOtherAccent = 0x04;
inline constexpr uint8_t kLookupManyAcutes = 0x08;
inline constexpr uint8_t kLookupAccentFolded = 0x02;
inline constexpr uint8_t kLookupMainListed = 0x20;
inline constexpr uint8_t kLookupSsSpelling = 0x40;
inline constexpr uint8_t kLookupEndingSplit = 0x80;
// The second flag byte.
inline constexpr uint8_t kLookupElisionSplit = 0x01;
inline constexpr uint8_t kLookupFromAnalysis = 0x02;
inline constexpr uint8_t kLookupApostrophe = 0x04;
// The look-up source byte.
inline constexpr uint8_t kSourceCached = 0x01;
inline constexpr uint8_t kSourceDoubtful = 0x02;
inline constexpr uint8_t kSourceCorrected = 0x04;
inline constexpr uint8_t kSourceCompound = 0x08;
inline constexpr uint8_t kSourceCache = 0x20;
inline constexpr uint8_t kSourcePages = 0x40;
inline constexpr uint8_t kSourceHash = 0x80;

// A dictionary entry found for the word.
struct FoundEntry {
  Capitalisation capitals;
  BreakMask breaks;
  int16_t info = 0;  // the attribute word
  uint8_t flags = 0;
  uint8_t classCode = 0;  // the compound class code of its dialect byte
};

// The state of the current word's look-up.
struct LookupState {
  BreakMask caseMask;  // the word's
  std::array<FoundEntry, kMostFoundEntries> entries{};
  BreakMask givenBreaks;  // the marks inside the given word
  uint8_t flags = 0;
  uint8_t flags2 = 0;
  uint8_t source = 0;
  uint8_t wordClass = 0;  // the class the look-up wants
  uint8_t entryCount = 0;
  uint8_t articleByte = 0;
  uint8_t entryFlags = 0;  // the flags the look-up reports
  uint8_t entryClassByte = 0;
  uint8_t letterCount = 0;
  uint8_t wildcardCount = 0;
  // The capitalisation of the parts the word-form rules split off.
  Capitalisation prefixCase;
  Capitalisation suffixCase;
  // The word-form rules' fields.
  int16_t formsResult = 11;  // what the rules answered during the preparation
  uint8_t stressPosition = 0;
  uint16_t stemPrefixClasses = 0;
  uint16_t stemEndingClasses = 0;
  uint16_t prefixClass = 0;
  uint16_t endingClass = 0;
  std::string savedSuffix;
  uint16_t savedEndingClass = 0;
};

inline constexpr size_t kMostCompoundSplits = 16;
inline constexpr uint8_t kNoLinking = 31;

// A head that a compound may start with.
struct CompoundSplit {
  std::string changedHead;  // the head's spelling when broken, if it changes
  BreakMask changedHeadMask;
  size_t headLength = 0;
  uint8_t classNibble = 0;
  bool joinAllowed = false;
  uint8_t linkingCode = kNoLinking;
  uint8_t joinType = 0;
  uint8_t caseClass = 0;
  uint16_t flags = 0;
  int16_t info = 0;
  uint8_t classCode = 0;
  bool noLinking = false;
  BreakMask breaks;
};

// The state of the word analysis: compounds and corrections.
struct AnalysisState {
  uint8_t compoundFlags = 0;
  uint8_t correctionFlags = 0;
  std::vector<CompoundSplit> splits;
  CompoundSplit current;
  size_t tailStart = 0;
  uint8_t tailClass = 0;
  int16_t tailInfo = 0;
  uint8_t tailFlags = 0;
  BreakMask tailBreaks;
  std::string changedTail;
  BreakMask changedTailMask;
  bool positionsSaved = false;
  size_t savedHeadEnd = 0;
  size_t savedTailStart = 0;
  BreakMask savedBreaks;
  std::string correction;  // the corrected word an analysis proposes
  size_t seamHead = 0;
  size_t seamTail = 0;
};

struct SpellRequest {
  int16_t function = SF_OPEN;
  uint8_t language = 0;
  int16_t variant = 0;
  std::string mainPath;
  std::string hyphPath;
  uint8_t openStatus = 0;
  uint8_t dictionaryInfo = 0;
  uint8_t wordInfo = 0;
  uint8_t wordInfo2 = 0;
  uint8_t checkInfo = 0;
  uint8_t checkInfo2 = 0;
  int16_t articleInfo = 0;
  int16_t result = 0;
  int16_t hyphenate = 0;
  int16_t punctuation = 0;
  BreakMask breakMask;
  BreakMask changedBreakMask;
  uint8_t breakMarkChar = '=';
  std::string word;  // prepared: lower-cased, without edge punctuation and break marks
  std::string changedWord;
  uint8_t trailingPeriod = 0;
  std::array<uint8_t, 4> edgeFlags{};  // trailing -, leading -, trailing ', leading '
  std::string prefixText;
  std::string suffixText;
  std::string previousLower;
  int16_t wordLength = 0;
  int16_t wordStart = 0;
  int16_t wordEnd = 0;
  BreakMask slashMask, hyphenMask, dashMask, ellipsisMask;
  int16_t suggestionCount = 0;
  int16_t suggestionBytes = 0;
  std::string suggestionText;  // zero-terminated words back to back
  std::array<int16_t, kMostSuggestions> suggestionOffset{};
  int16_t stepPending = 0;
  int16_t minLetters = 0;
  std::unique_ptr<DictionaryState> dictionaryState;
  std::unique_ptr<LookupState> lookupState;
  std::unique_ptr<AnalysisState> analysisState;
  std::unique_ptr<HyphenationBlock> hyphenationBlock;
  // The registered user lists, borrowed.
  std::vector<UserDictRequest*> userLists;
  const UserDictRequest* matchedList = nullptr;
  // The session.
  std::vector<int16_t> listIds;
  int16_t sessionOpen = 0;
  int16_t listCapacity = 0;
  int16_t nextListId = 0;

  SpellRequest();
  ~SpellRequest();
  SpellRequest(const SpellRequest&) = delete;
  SpellRequest& operator=(const SpellRequest&) = delete;

  std::string_view Suggestion(size_t i) const;
};

// Adds a suggestion unless 20 are stored, it would fill 200 bytes, or it is there already.
int16_t AddSuggestion(std::string_view word, SpellRequest& request);
void ClearSuggestions(SpellRequest& request);

}  // namespace crv
