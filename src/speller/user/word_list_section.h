// The user word list that travels in a drawing: the section of kind 16, stored as the LIST "didc"
// holding one chunk "dict" of records, each a word with its language, exclusion and break points.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/riff/riff_stream.h"
#include "model/section.h"
#include "speller/user/word_list.h"

namespace crv {

constexpr FOURCC kUserWordsList = mmioFOURCC('d', 'i', 'd', 'c');
constexpr FOURCC kUserWordsChunk = mmioFOURCC('d', 'i', 'c', 't');

// The 14-byte head of a stored word, little-endian; the word's length follows it in the file.
struct UserWordRecord {
  int16_t language = 0;  // only the low byte counts: 0 every language, else a SpellLanguage
  int16_t exclude = 0;   // kExcludeFlag or 0
  BreakMask breaks;
};

// A stored word's length, terminator included.
inline constexpr int16_t kShortestStoredWord = 2;
inline constexpr int16_t kLongestStoredWord = kMaxWordLength + 1;

// The section that owns a user word list. The list is opened at construction and closed with it.
class CUserWordList : public CSection {
 public:
  explicit CUserWordList(int32_t byteBudget);
  CUserWordList(const CUserWordList&) = delete;
  ~CUserWordList() override;

  // Inside the LIST: reads its first chunk when it is "dict". A damaged record leaves the words
  // read before it in the list, and the list invalid.
  [[nodiscard]] bool Read(CRiffStream& stream, uint32_t listType) override;
  // Writes the LIST and its chunk in storage order, and ascends out of both.
  [[nodiscard]] bool Write(CRiffStream& stream) override;
  // Adds the word (no break marks) with the record's language, exclusion and breaks.
  [[nodiscard]] bool AddWord(std::string_view text, const UserWordRecord* record = nullptr);

  bool valid() const { return valid_; }
  UserDictRequest& request() { return request_; }

 private:
  [[nodiscard]] int16_t Run(int16_t command);
  [[nodiscard]] bool ReadRecord(CRiffStream& stream);
  [[nodiscard]] bool WriteWords(CRiffStream& stream);

  UserDictRequest request_;
  bool valid_ = false;
};

// The thin section that owns one CUserWordList and forwards to it; a speller session takes its
// list through GetRequest.
class CSpellerSection : public CSection {
 public:
  explicit CSpellerSection(int32_t byteBudget);
  CSpellerSection(const CSpellerSection&) = delete;

  [[nodiscard]] bool Read(CRiffStream& stream, uint32_t listType) override;
  [[nodiscard]] bool Write(CRiffStream& stream) override;

  UserDictRequest& GetRequest() { return list_->request(); }
  CUserWordList& list() { return *list_; }

 private:
  std::unique_ptr<CUserWordList> list_;
};

}  // namespace crv
