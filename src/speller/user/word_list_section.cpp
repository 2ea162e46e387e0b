/*
 * Turns stored records into add commands, and an enumeration of the list back into records. All
 * this runs through the one request block that the list owns, whose fields serve as input and
 * output in turn, so adding sets exclusion and breaks anew each time. The list opens in the
 * constructor and closes in the destructor. A second, thin section owns such a list and forwards
 * reading and writing to it.
 */
#include "speller/user/word_list_section.h"

#include <array>
#include <string>

namespace crv {

CUserWordList::CUserWordList(int32_t byteBudget) : CSection(kSectionUserWords, 0) {
  request_.command = UD_OPEN;
  request_.byteBudget = byteBudget;
  valid_ = UserDictionaryCommand({}, 0, 0, request_) != 8;
}

CUserWordList::~CUserWordList() { (void)Run(UD_CLOSE); }

int16_t CUserWordList::Run(int16_t command) {
  request_.command = command;
  // The empty word replaces the one in the request, so Run suits only commands that need no word.
  return UserDictionaryCommand({}, 0, 0, request_);
}

bool CUserWordList::AddWord(std::string_view text, const UserWordRecord* record) {
  const UserWordRecord none;
  const UserWordRecord& head = record ? *record : none;
  // The word ends at its first zero, as a stored text does.
  const std::string copy(text.substr(0, text.find('\0')));
  request_.command = UD_ADD;
  request_.excludeNew = head.exclude;
  request_.breakMask = head.breaks;
  // Only the low byte of the language counts: 0x0105 becomes 5, while 0x0020 stays 32 and is
  // refused. An empty word and one over 64 characters are refused too.
  return UserDictionaryCommand(copy, static_cast<int>(copy.size()), head.language & 0xFF,
                               request_) == 0;
}

// A length outside 2..65, or a text that does not end in its terminator, is damage.
bool CUserWordList::ReadRecord(CRiffStream& stream) {
  UserWordRecord head;
  uint32_t first = 0, second = 0;
  int16_t length = 0;
  if (!stream.ReadFields(head.language, head.exclude, first, second, length)) return false;
  // Checked before the text is read, because the buffer holds just 65 bytes.
  if (length < kShortestStoredWord || length > kLongestStoredWord) return false;
  std::array<char, kLongestStoredWord> text{};
  if (!stream.Read(text.data(), static_cast<size_t>(length)) || text[length - 1] != '\0')
    return false;
  head.breaks = BreakMask::FromWords(first, second);
  return AddWord(std::string_view(text.data(), static_cast<size_t>(length - 1)), &head);
}

bool CUserWordList::Read(CRiffStream& stream, uint32_t listType) {
  setListType(listType);
  bool isList = false;
  uint32_t id = 0;
  if (stream.NextChunk(isList, id) != ChunkResult::Entered) return false;
  // A first chunk of another kind is no error; the list simply gets no words from it.
  if (isList || id != kUserWordsChunk) return true;
  request_.command = UD_ADD;
  const auto count = stream.ReadInt16();
  if (!count) return false;
  // A negative count reads no records.
  for (int16_t i = 0; i < *count; ++i) {
    // A word stored twice fails its second add.
    if (!ReadRecord(stream)) {
      valid_ = false;
      return false;
    }
  }
  stream.AscendTo(-1, false);
  return true;
}

bool CUserWordList::WriteWords(CRiffStream& stream) {
  const auto count = static_cast<int16_t>(request_.stats[0]);  // at most 7938 words
  request_.command = UD_NEXT;
  if (!stream.WriteFields(count)) return false;
  for (int16_t i = 0; i < count; ++i) {
    if (Run(UD_NEXT) != 0) return false;
    // The terminator is counted, as ReadRecord expects: "house" is stored with length 6. Its break
    // points travel in the two mask words, not in the text.
    const auto length = static_cast<int16_t>(request_.enumWord.size() + 1);
    if (!stream.WriteFields(request_.enumLanguage, request_.enumExclude, request_.breakMask.first(),
                            request_.breakMask.second(), length) ||
        !stream.Write(request_.enumWord.c_str(), static_cast<size_t>(length)))
      return false;
  }
  return true;
}

bool CUserWordList::Write(CRiffStream& stream) {
  bool isList = true;
  uint32_t id = kUserWordsList;
  if (stream.NextChunk(isList, id) != ChunkResult::Entered) return false;
  isList = false;
  id = kUserWordsChunk;
  if (stream.NextChunk(isList, id) != ChunkResult::Entered) return false;
  request_.enumOrder = 'u';
  request_.enumDirection = 'f';
  // Opening and each successful add or delete refresh the stats, so this is the whole list, the
  // highest limit that the enumeration accepts.
  request_.enumLimit = static_cast<int16_t>(request_.stats[0]);
  if (Run(UD_BEGIN_ENUM) != 0) return false;
  // The enumeration ends on every way out, or the list would refuse every later command.
  const bool written = WriteWords(stream);
  const bool ended = Run(UD_END_ENUM) == 0;
  return written && stream.AscendTo(-2, false) && ended;
}

// A budget that the list cannot open with still gives a section; the list's valid() then answers
// false.
CSpellerSection::CSpellerSection(int32_t byteBudget)
    : CSection(kSectionUserWords, 0), list_(std::make_unique<CUserWordList>(byteBudget)) {}

bool CSpellerSection::Read(CRiffStream& stream, uint32_t listType) {
  return list_->Read(stream, listType);
}

bool CSpellerSection::Write(CRiffStream& stream) { return list_->Write(stream); }

}  // namespace crv
