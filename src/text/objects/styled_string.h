// Text as it moves between the engine and the text module: 8-bit characters with format runs
// that say from which character on which format applies, and a form with one 32-bit value per
// character that text on a path is drawn and selected from. Also the export of an engine
// paragraph chain into that form and the replacement of an engine text by a styled string.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/engine/engine_types.h"

namespace crv {

class CTextBlock;
class CTextSettings;
struct TextParagraph;

// Characters with a meaning to styled strings: the end of a paragraph, and the mark the engine
// expects at the start of every paragraph of a text it takes in.
inline constexpr char kParagraphEndChar = 18;
inline constexpr char kParagraphStartChar = 16;
// What `RunStart` answers past the last run.
inline constexpr int32_t kNoRunStart = 0x7FFFFFFF;

struct StyledRun {
  int32_t start = 0;  // character offset
  FormatHandle format = 0;
  friend bool operator==(const StyledRun&, const StyledRun&) = default;
};

class CStyledString {
 public:
  // The room for runs inside the string; a fifth run moves them to the heap.
  static constexpr size_t kInlineRuns = 4;

  CStyledString() = default;
  CStyledString(const CStyledString& other);
  explicit CStyledString(std::string_view chars);
  explicit CStyledString(char c, size_t count = 1);
  CStyledString(const char* chars, size_t length, size_t runCapacity);
  CStyledString(const CStyledString& other, size_t runCapacity);
  CStyledString& operator=(const CStyledString& other);
  // The characters; the runs that still start inside stay.
  CStyledString& operator=(std::string_view chars);
  ~CStyledString() = default;

  // Appends the characters and the runs; a first run in the format of the last one merges.
  CStyledString& operator+=(const CStyledString& other);
  // Characters only: they belong to the last run.
  void AppendChars(const char* chars);
  void AppendChar(char c);
  void AppendString(std::string_view chars);

  CStyledString Mid(size_t first, size_t count) const;
  CStyledString Left(size_t count) const;
  CStyledString Right(size_t count) const;

  FormatHandle RunFormat(size_t index) const;
  int32_t RunStart(size_t index) const;
  void ReserveRuns(size_t count);
  // Drops the runs after run 0 that start at or after the end; an empty string has none.
  void TrimRuns();
  // Appends a run; the caller keeps the starts ascending.
  void AddRun(StyledRun run);
  void ClearRuns() { runCount_ = 0; }

  const std::string& str() const { return chars_; }
  size_t length() const { return chars_.size(); }
  bool empty() const { return chars_.empty(); }
  std::span<const StyledRun> runs() const { return {RunData(), runCount_}; }
  std::span<StyledRun> runs() { return {RunData(), runCount_}; }
  size_t runCount() const { return runCount_; }
  size_t runCapacity() const { return runCapacity_; }
  bool runsOnHeap() const { return !heapRuns_.empty(); }

 protected:
  std::string chars_;

 private:
  StyledRun* RunData() { return heapRuns_.empty() ? inlineRuns_.data() : heapRuns_.data(); }
  const StyledRun* RunData() const {
    return heapRuns_.empty() ? inlineRuns_.data() : heapRuns_.data();
  }
  void CopyRunsFrom(const CStyledString& other, size_t capacity);
  // The run that holds character `first`, searching from run 1; run 0 when none.
  size_t RunAt(size_t first) const;

  std::array<StyledRun, kInlineRuns> inlineRuns_{};
  std::vector<StyledRun> heapRuns_;
  size_t runCount_ = 0;
  size_t runCapacity_ = kInlineRuns;
};

// A styled string with one signed 32-bit value per character, kept in step with the characters.
class CStyledItemString : public CStyledString {
 public:
  CStyledItemString() = default;
  CStyledItemString(const CStyledItemString& other) = default;
  // `count` values for the caller to fill.
  CStyledItemString(const CStyledString& string, size_t count);
  CStyledItemString& operator=(const CStyledItemString& other) = default;
  ~CStyledItemString() = default;

  CStyledItemString& operator+=(const CStyledItemString& other);
  void AppendChar(char c, int32_t value = 0);

  CStyledItemString Mid(size_t first, size_t count) const;
  CStyledItemString Left(size_t count) const;
  CStyledItemString Right(size_t count) const;

  std::span<const int32_t> itemValues() const { return itemValues_; }
  std::span<int32_t> itemValues() { return itemValues_; }

 private:
  std::vector<int32_t> itemValues_;
};

// Character 16 before the first character and after every character 18, runs carried along.
void MarkParagraphStarts(CStyledString& string);
// Exports an engine paragraph chain: its characters, 18 between paragraphs, the values of the
// items, spacing items folded into the character before them, the runs moved with the characters.
void StyledStringFromParagraphs(const TextParagraph* first, CStyledItemString& result);

// The engine text `text` takes the string's characters and runs; the update list is left to the
// caller. False when the engine refuses.
bool ReplaceEngineText(CTextBlock& holder, TextParagraph* text, const CStyledString& string,
                       CTextSettings& settings);
// Without runs the settings' own text setter; with a frame, the frame's engine text replaced;
// otherwise the characters become the settings' text.
bool SetStyledText(CTextBlock& holder, const CStyledString& string, CTextSettings& settings);
// The plain form keeps the text; engine text takes it in one run of the first format.
bool SetText(CTextBlock& holder, std::string_view text, CTextSettings& settings);

}  // namespace crv
