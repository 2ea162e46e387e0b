#include "text/objects/styled_string.h"

#include <algorithm>

#include "text/engine/text_engine.h"
#include "text/objects/frame_reference.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_settings.h"

namespace crv {

// CStyledString.

CStyledString::CStyledString(const CStyledString& other) : chars_(other.chars_) {
  CopyRunsFrom(other, other.runCount_);
}

CStyledString::CStyledString(std::string_view chars) : chars_(chars) {}

CStyledString::CStyledString(char c, size_t count) : chars_(count, c) {}

CStyledString::CStyledString(const char* chars, size_t length, size_t runCapacity)
    : chars_(chars, length) {
  ReserveRuns(runCapacity);
}

CStyledString::CStyledString(const CStyledString& other, size_t runCapacity)
    : chars_(other.chars_) {
  CopyRunsFrom(other, std::max(runCapacity, other.runCount_));
}

CStyledString& CStyledString::operator=(const CStyledString& other) {
  if (this == &other) return *this;
  chars_ = other.chars_;
  ReserveRuns(other.runCount_);
  std::copy_n(other.RunData(), other.runCount_, RunData());
  runCount_ = other.runCount_;
  return *this;
}

CStyledString& CStyledString::operator=(std::string_view chars) {
  chars_ = chars;
  TrimRuns();
  return *this;
}

void CStyledString::CopyRunsFrom(const CStyledString& other, size_t capacity) {
  ReserveRuns(capacity);
  std::copy_n(other.RunData(), other.runCount_, RunData());
  runCount_ = other.runCount_;
}

void CStyledString::ReserveRuns(size_t count) {
  if (runCapacity_ >= count) return;
  if (heapRuns_.empty()) {
    heapRuns_.assign(count, StyledRun{});
    std::copy_n(inlineRuns_.data(), runCount_, heapRuns_.data());
  } else {
    heapRuns_.resize(count);
  }
  runCapacity_ = count;
}

void CStyledString::TrimRuns() {
  if (chars_.empty()) {
    runCount_ = 0;
    return;
  }
  const StyledRun* runs = RunData();
  for (size_t i = 1; i < runCount_; ++i) {
    if (runs[i].start >= 0 && static_cast<size_t>(runs[i].start) >= chars_.size()) {
      runCount_ = i;
      return;
    }
  }
}

void CStyledString::AddRun(StyledRun run) {
  if (runCount_ == runCapacity_) ReserveRuns(std::max<size_t>(runCapacity_ * 2, kInlineRuns + 1));
  RunData()[runCount_++] = run;
}

FormatHandle CStyledString::RunFormat(size_t index) const {
  return index < runCount_ ? RunData()[index].format : 0;
}

int32_t CStyledString::RunStart(size_t index) const {
  return index < runCount_ ? RunData()[index].start : kNoRunStart;
}

CStyledString& CStyledString::operator+=(const CStyledString& other) {
  if (chars_.empty()) runCount_ = 0;
  const auto oldLength = static_cast<int32_t>(chars_.size());
  const size_t oldCount = runCount_;
  // Copied first: `other` may be this string.
  const std::vector<StyledRun> appended(other.RunData(), other.RunData() + other.runCount_);
  chars_ += other.chars_;
  ReserveRuns(oldCount + appended.size());
  size_t from = 0;
  if (oldCount > 0 && !appended.empty() && appended[0].format == RunData()[oldCount - 1].format)
    from = 1;
  for (size_t i = from; i < appended.size(); ++i) {
    StyledRun run = appended[i];
    if (!(oldCount == 0 && i == from)) run.start += oldLength;
    RunData()[runCount_++] = run;
  }
  return *this;
}

void CStyledString::AppendChars(const char* chars) { chars_ += chars; }
void CStyledString::AppendChar(char c) { chars_ += c; }
void CStyledString::AppendString(std::string_view chars) { chars_ += chars; }

size_t CStyledString::RunAt(size_t first) const {
  size_t found = 0;
  for (size_t i = 1; i < runCount_; ++i) {
    if (RunData()[i].start >= 0 && static_cast<size_t>(RunData()[i].start) <= first) found = i;
  }
  return found;
}

CStyledString CStyledString::Mid(size_t first, size_t count) const {
  const size_t length = chars_.size();
  const size_t taken = first >= length ? 0 : std::min(count, length - first);
  CStyledString result(first < length ? chars_.data() + first : "", taken, runCount_);
  if (runCount_ > 0) {
    const size_t from = RunAt(first);
    for (size_t i = from; i < runCount_; ++i) {
      StyledRun run = RunData()[i];
      run.start = i == from ? 0 : run.start - static_cast<int32_t>(first);
      result.RunData()[result.runCount_++] = run;
    }
  }
  result.TrimRuns();
  return result;
}

CStyledString CStyledString::Left(size_t count) const {
  CStyledString result(*this);
  result.chars_.resize(std::min(count, chars_.size()));
  result.TrimRuns();
  return result;
}

CStyledString CStyledString::Right(size_t count) const {
  const size_t n = std::min(count, chars_.size());
  return Mid(chars_.size() - n, n);
}

// CStyledItemString.

CStyledItemString::CStyledItemString(const CStyledString& string, size_t count)
    : CStyledString(string), itemValues_(count, 0) {}

CStyledItemString& CStyledItemString::operator+=(const CStyledItemString& other) {
  const std::vector<int32_t> values(other.itemValues_.begin(), other.itemValues_.end());
  CStyledString::operator+=(other);
  itemValues_.insert(itemValues_.end(), values.begin(), values.end());
  itemValues_.resize(length(), 0);
  return *this;
}

void CStyledItemString::AppendChar(char c, int32_t value) {
  CStyledString::AppendChar(c);
  itemValues_.push_back(value);
}

CStyledItemString CStyledItemString::Mid(size_t first, size_t count) const {
  CStyledItemString result(CStyledString::Mid(first, count), 0);
  const auto begin = itemValues_.begin() + static_cast<ptrdiff_t>(std::min(first, length()));
  result.itemValues_.assign(begin, begin + static_cast<ptrdiff_t>(result.length()));
  return result;
}

CStyledItemString CStyledItemString::Left(size_t count) const {
  return Mid(0, std::min(count, length()));
}

CStyledItemString CStyledItemString::Right(size_t count) const {
  const size_t n = std::min(count, length());
  return Mid(length() - n, n);
}

// Conversions.

namespace {

bool IsSpacingCode(uint16_t code) { return code == CODE_FIXED_SPACE || code == CODE_OFFSET; }

// The format of the last run that starts at or before `item`.
int32_t FontHeightAt(const TextParagraph& paragraph, int32_t item) {
  FormatHandle handle = 0;
  for (int32_t r = 0; r < paragraph.RunCount(); ++r) {
    const TextRun& run = paragraph.runs[static_cast<size_t>(r)];
    if (run.start > item) break;
    handle = run.format;
  }
  return handle ? CTextFormat::FromHandle(handle)->RunFont().height : 0;
}

// One paragraph's characters and values, and where each item's characters begin.
CStyledItemString ExportParagraph(const TextParagraph& paragraph, bool last) {
  CStyledItemString result;
  const int32_t count = paragraph.ItemCount();
  std::vector<int32_t> charAt(static_cast<size_t>(count) + 1, 0);
  int32_t spacing = 0;
  bool hasChar = false;
  for (int32_t i = 0; i < count; ++i) {
    const TextItem& item = paragraph.items[static_cast<size_t>(i)];
    charAt[static_cast<size_t>(i)] = static_cast<int32_t>(result.length());
    if (IsSpacingCode(item.code)) {
      const int64_t h = FontHeightAt(paragraph, i);
      spacing = static_cast<int32_t>(static_cast<uint32_t>(spacing) +
                                     static_cast<uint32_t>(h * item.value / 1000));
      continue;
    }
    if (spacing != 0 && hasChar) {
      int32_t& previous = result.itemValues().back();
      previous =
          static_cast<int32_t>(static_cast<uint32_t>(previous) + static_cast<uint32_t>(spacing));
    }
    spacing = 0;
    if (item.code < 256) {
      result.AppendChar(static_cast<char>(item.code & 0xFF), item.value);
    } else {
      result.AppendChar(static_cast<char>(item.code & 0xFF), 0);
      result.AppendChar(static_cast<char>(item.code >> 8), item.value);
    }
    hasChar = true;
  }
  charAt[static_cast<size_t>(count)] = static_cast<int32_t>(result.length());
  if (!last) result.AppendChar(kParagraphEndChar, 0);
  // The runs name items; their starts move with the characters.
  for (int32_t r = 0; r < paragraph.RunCount(); ++r) {
    const TextRun& run = paragraph.runs[static_cast<size_t>(r)];
    const int32_t item = std::clamp(run.start, 0, count);
    result.AddRun({charAt[static_cast<size_t>(item)], run.format});
  }
  result.TrimRuns();
  return result;
}

// Removes every character 16 with its value; runs that started at one start at what follows.
void RemoveParagraphStarts(CStyledItemString& string) {
  const std::string& chars = string.str();
  if (chars.find(kParagraphStartChar) == std::string::npos) return;
  std::vector<int32_t> removedBefore(chars.size() + 1, 0);
  CStyledItemString kept;
  for (size_t i = 0; i < chars.size(); ++i) {
    removedBefore[i + 1] = removedBefore[i] + (chars[i] == kParagraphStartChar ? 1 : 0);
    if (chars[i] != kParagraphStartChar) kept.AppendChar(chars[i], string.itemValues()[i]);
  }
  for (const StyledRun& run : string.runs()) {
    const size_t at = std::min(static_cast<size_t>(std::max(run.start, 0)), chars.size());
    StyledRun moved{run.start - removedBefore[at], run.format};
    const auto runs = kept.runs();
    if (!runs.empty() && runs.back().start == moved.start) {
      kept.ClearRuns();
      for (size_t i = 0; i + 1 < runs.size(); ++i) kept.AddRun(runs[i]);
    }
    if (kept.runs().empty() || kept.runs().back().format != moved.format) kept.AddRun(moved);
  }
  kept.TrimRuns();
  string = kept;
}

}  // namespace

void MarkParagraphStarts(CStyledString& string) {
  if (string.empty()) return;
  const std::string& chars = string.str();
  std::string marked;
  marked.reserve(chars.size() + 8);
  std::vector<int32_t> insertedBefore(chars.size() + 1, 0);
  marked += kParagraphStartChar;
  int32_t inserted = 1;
  for (size_t i = 0; i < chars.size(); ++i) {
    insertedBefore[i] = inserted;
    marked += chars[i];
    if (chars[i] == kParagraphEndChar) {
      marked += kParagraphStartChar;
      ++inserted;
    }
  }
  insertedBefore[chars.size()] = inserted;
  std::vector<StyledRun> runs(string.runs().begin(), string.runs().end());
  for (size_t i = 1; i < runs.size(); ++i) {
    const size_t at = std::min(static_cast<size_t>(std::max(runs[i].start, 0)), chars.size());
    runs[i].start += insertedBefore[at];
  }
  string = std::string_view(marked);
  string.ClearRuns();
  for (const StyledRun& run : runs) string.AddRun(run);
}

void StyledStringFromParagraphs(const TextParagraph* first, CStyledItemString& result) {
  result = CStyledItemString();
  // An empty paragraph holds no item, yet it is a paragraph: it exports as its end alone.
  for (const TextParagraph* p = first; p; p = p->Next())
    result += ExportParagraph(*p, p->Next() == nullptr);
  RemoveParagraphStarts(result);
}

bool ReplaceEngineText(CTextBlock& holder, TextParagraph* text, const CStyledString& string,
                       CTextSettings& /*settings*/) {
  if (!holder.hasEngine()) return false;
  CStyledString marked(string);
  MarkParagraphStarts(marked);
  // A paragraph's run takes the paragraph's mark along.
  for (StyledRun& run : marked.runs()) {
    if (run.start > 0 && marked.str()[static_cast<size_t>(run.start) - 1] == kParagraphStartChar)
      --run.start;
  }
  TextSource source;
  source.characters.assign(marked.str().begin(), marked.str().end());
  for (const StyledRun& run : marked.runs()) source.runs.push_back({run.start, run.format});
  if (TESetDefaultFormat(holder.engine(), marked.RunFormat(0)) != TE_OK) return false;
  const FrameUpdate* updates = nullptr;
  return TEReplaceText(holder.engine(), text, source, &updates) == TE_OK;
}

bool SetStyledText(CTextBlock& holder, const CStyledString& string, CTextSettings& settings) {
  if (string.runCount() == 0) return SetText(holder, string.str(), settings);
  if (settings.frameRef && settings.frameRef->frame() && holder.hasEngine()) {
    TextParagraph* text = nullptr;
    if (TEGetFrameText(holder.engine(), settings.frameRef->frame(), &text) != TE_OK) return false;
    return ReplaceEngineText(holder, text, string, settings);
  }
  settings.text = string.str();
  return true;
}

bool SetText(CTextBlock& holder, std::string_view text, CTextSettings& settings) {
  if (settings.plainForm || !settings.formats || settings.formats->empty()) {
    settings.text = text;
    return true;
  }
  CStyledString styled(text);
  styled.AddRun({0, settings.formats->front()->handle()});
  return SetStyledText(holder, styled, settings);
}

}  // namespace crv
