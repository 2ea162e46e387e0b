// Text as bytes: paragraphs read from and written to byte streams, plain-text import and
// export, and the conversion of paragraphs to and from a TextSource.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

namespace {

inline constexpr uint8_t kSeparator = 13;

void PushItem(TextParagraph& paragraph, uint16_t code, uint8_t flags = 0) {
  // The new item goes in before the end item, which must already be there. Its value is 0 until
  // the paragraph is measured.
  const size_t end = paragraph.items.size() - 1;
  paragraph.items.insert(paragraph.items.begin() + static_cast<ptrdiff_t>(end),
                         TextItem{code, flags, 0, 0});
  GrowCapacity(paragraph.itemCapacity, paragraph.ItemCount() + 1, 100);
}

// The character an item writes as bytes. A variant item's high byte selects the raised, lowered
// or reduced form, not a byte of the character: written out it would read back as a second
// character, so the item writes its plain character.
uint16_t CharacterCode(uint16_t code) { return code & 0x8000 ? PlainCode(code) : code; }

}  // namespace

// Adds items up to a paragraph end, which is consumed but not stored. `ended` is true only when
// the stream ran out, which tells the caller that nothing follows.
void ReadParagraphBytes(TextEngine& engine, ByteReader read, TextParagraph& paragraph,
                        FormatHandle format, bool& ended) {
  const bool doubleByte = format && MeasuresOf(engine, format).doubleByteFont;
  ended = false;
  for (;;) {
    uint8_t byte = 0;
    if (!read(byte)) {
      ended = true;
      break;
    }
    if (byte == CODE_PARAGRAPH_END) break;
    uint16_t code = byte;
    if (doubleByte && engine.host && engine.host->IsDBCSLeadByte(byte)) {
      uint8_t second = 0;
      // If the stream stops between the two bytes of a character, the lone lead byte is dropped.
      if (!read(second)) {
        ended = true;
        break;
      }
      // The lead byte sits in the low half, the order in which WriteParagraphBytes writes the
      // pair: 0x81 followed by 0x40 becomes 0x4081.
      code = static_cast<uint16_t>(second << 8 | byte);
    }
    // Bytes without a character class are skipped; double-byte codes aren't tested.
    if (code <= 255 && CharClass(code) == 0) continue;
    // "--" comes in as one hyphen.
    if (code == CODE_HYPHEN && paragraph.ItemCount() > 0 &&
        paragraph.items[paragraph.items.size() - 2].code == CODE_HYPHEN)
      continue;
    PushItem(paragraph, code);
  }
  // Nothing is measured here. The flag leaves that to later code, such as AppendParagraph.
  paragraph.stateFlags |= STATE_MEASURE | STATE_CHANGED;
}

int16_t WriteParagraphBytes(const TextParagraph& paragraph, ByteWriter write, bool separator) {
  for (int32_t i = 0; i < paragraph.ItemCount(); ++i) {
    const uint16_t code = CharacterCode(paragraph.items[static_cast<size_t>(i)].code);
    // Other codes below 32, such as frame breaks if they lie there, match neither branch and are
    // left out.
    if (code == CODE_TAB || code == CODE_LINE_BREAK || (code >= 32 && code <= 255)) {
      const uint8_t byte = static_cast<uint8_t>(code);
      if (!write({&byte, 1})) return TE_ERR_STREAM;
    } else if (code > 255) {
      const uint8_t pair[2] = {static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)};
      if (!write(pair)) return TE_ERR_STREAM;
    }
  }
  if (separator) {
    // The separator byte is written twice: "ab" gives 97, 98, 13, 13.
    const uint8_t pair[2] = {kSeparator, kSeparator};
    if (!write(pair)) return TE_ERR_STREAM;
  }
  return TE_OK;
}

int16_t ImportPlainText(TextEngine& engine, TextParagraph** text, FormatHandle format,
                        std::string_view string) {
  size_t at = 0;
  auto read = [&](uint8_t& byte) {
    // The length is tested first, so the string needs no closing zero; a zero byte inside it ends
    // the import.
    if (at >= string.size() || string[at] == 0) return false;
    byte = static_cast<uint8_t>(string[at++]);
    return true;
  };
  return BuildChainFromStream(engine, text, format, read);
}

// Replaces the content of `block` and closes it with a zero byte, where ImportPlainText would
// stop. `lastSeparator` decides only for the final paragraph: "a" and "b" without it give 97, 13,
// 13, 98, 0.
int16_t ExportPlainText(TextEngine& /*engine*/, TextParagraph* text, std::vector<uint8_t>& block,
                        bool lastSeparator) {
  block.clear();
  auto write = [&](std::span<const uint8_t> bytes) {
    block.insert(block.end(), bytes.begin(), bytes.end());
    return true;
  };
  for (TextParagraph* p = text; p; p = p->Next())
    if (const int16_t status = WriteParagraphBytes(*p, write, p->next ? true : lastSeparator))
      return status;
  block.push_back(0);
  return TE_OK;
}

// Appends to `source`, so the paragraphs of a chain can be added one after another. Run starts
// count bytes, not items: a double-byte item moves them on by two.
void ParagraphToSource(TextSource& source, const TextParagraph& paragraph) {
  auto add = [&](uint8_t byte, FormatHandle format) {
    // A run starts only where the format changes, so one run may go on across paragraph ends.
    if (source.runs.empty() || source.runs.back().format != format)
      source.runs.push_back({static_cast<int32_t>(source.characters.size()), format});
    source.characters.push_back(byte);
  };
  for (int32_t i = 0; i < paragraph.ItemCount(); ++i) {
    const uint16_t code = CharacterCode(paragraph.items[static_cast<size_t>(i)].code);
    const FormatHandle format = TEFindRunFormat(paragraph.runs, i);
    add(static_cast<uint8_t>(code & 0xFF), format);
    if (code >= 256) add(static_cast<uint8_t>(code >> 8), format);
  }
  // The end byte carries the last run's format, which lets an empty paragraph keep its format.
  add(CODE_PARAGRAPH_END, LastRunFormat(paragraph));
}

// Reads characters with their formats until a paragraph end: a format change starts a run, 27
// marks the item before it. `run` is the source run in force at `at`.
void ParagraphFromSource(TextEngine& engine, const TextSource& source, size_t& at, size_t& run,
                         TextParagraph& paragraph) {
  const auto& characters = source.characters;
  // `run` only moves forward, so indexes must not decrease between calls. A negative start counts
  // as 0, since the cast to size_t would turn it into a huge position.
  auto formatAt = [&](size_t index) {
    while (run + 1 < source.runs.size() &&
           static_cast<size_t>(std::max(0, source.runs[run + 1].start)) <= index)
      ++run;
    return source.runs.empty() ? FormatHandle{0} : source.runs[run].format;
  };
  FormatHandle current = paragraph.runs.front().format;
  const bool doubleByte = current && MeasuresOf(engine, current).doubleByteFont;
  for (; at < characters.size(); ++at) {
    const FormatHandle format = formatAt(at);
    uint16_t code = characters[at];
    if (code == CODE_PARAGRAPH_END) {
      // Steps over the end byte so that the next call begins with the following paragraph.
      ++at;
      break;
    }
    if (code == CODE_HYPHEN_POINT) {
      // The last real item is at size minus two, because the end item comes after it. A mark at
      // the start of a paragraph has no item to go to and is dropped.
      if (paragraph.ItemCount() > 0)
        paragraph.items[paragraph.items.size() - 2].flags |= ITEM_HYPHEN_POINT;
      continue;
    }
    if (doubleByte && engine.host && engine.host->IsDBCSLeadByte(characters[at]) &&
        at + 1 < characters.size()) {
      code = static_cast<uint16_t>(characters[at + 1] << 8 | code);
      // Moves to the second byte; the loop then steps past it.
      ++at;
    }
    if (format != current) {
      // A format that differs before the first item replaces the lead format, which avoids two
      // runs starting at 0. Later changes go in before the closing entry.
      if (paragraph.ItemCount() == 0)
        paragraph.runs.front().format = format;
      else
        paragraph.runs.insert(paragraph.runs.end() - 1, {paragraph.ItemCount(), format});
      GrowCapacity(paragraph.runCapacity, static_cast<int64_t>(paragraph.runs.size()), 5);
      current = format;
    }
    PushItem(paragraph, code);
  }
  NormaliseRuns(paragraph.runs, paragraph.ItemCount());
}

int16_t BuildChainFromSource(TextEngine& engine, TextParagraph** first, const TextSource& source) {
  size_t run = 0, at = 0;
  TextParagraph* head = nullptr;
  TextParagraph* tail = nullptr;
  // The body runs at least once, so an empty source still yields one paragraph. A paragraph end as
  // the last byte adds no empty paragraph after it.
  do {
    // Works on a copy of `run` to find the format at `at`; ParagraphFromSource moves the shared
    // one itself.
    size_t probe = run;
    while (probe + 1 < source.runs.size() &&
           static_cast<size_t>(std::max(0, source.runs[probe + 1].start)) <= at)
      ++probe;
    const FormatHandle lead = source.runs.empty() ? 0 : source.runs[probe].format;
    TextParagraph* paragraph = CreateParagraph(engine, lead, tail, tail ? tail->sequence + 1 : 0);
    if (!head) head = paragraph;
    tail = paragraph;
    ParagraphFromSource(engine, source, at, run, *paragraph);
  } while (at < source.characters.size());
  *first = head;
  return TE_OK;
}

}  // namespace crv
