// The item array of a paragraph: editing, inspecting, case and variants, and measuring.
#include <algorithm>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

// Indexes count real items only: the last element of the array is the end item, so `count` is size
// minus one and the array must never be empty. Clamping to `count` keeps the end item out of the
// erased range, and a `to` below `from` erases nothing. With five items, a range of 3 to 99 erases
// items 3 and 4.
void DeleteItems(std::vector<TextItem>& items, int32_t from, int32_t to) {
  const auto count = static_cast<int32_t>(items.size()) - 1;
  from = std::clamp(from, 0, count);
  to = std::clamp(to, from, count);
  items.erase(items.begin() + from, items.begin() + to);
}

// Inserts before the end item at the latest, so that item stays last. `source` must not point into
// `items`, because a vector can't insert a range of its own elements.
void InsertItems(std::vector<TextItem>& items, int32_t& capacity, std::span<const TextItem> source,
                 int32_t at) {
  const auto count = static_cast<int32_t>(items.size()) - 1;
  at = std::clamp(at, 0, count);
  // `capacity` is a number kept beside the vector, whose own storage is grown by the insert. The
  // added 1 counts the end item.
  GrowCapacity(capacity, int64_t{count} + static_cast<int64_t>(source.size()) + 1,
               source.size() == 1 ? 100 : 0);
  items.insert(items.begin() + at, source.begin(), source.end());
}

std::vector<TextItem> CopyItems(const std::vector<TextItem>& source) {
  std::vector<TextItem> copy = source;
  // The copy closes with an end item even when the source is empty or lacks one, since the other
  // functions here take the last element as the end.
  if (copy.empty() || copy.back().code != CODE_END) copy.push_back({});
  return copy;
}

// The clamped range stops before the source's end item, so a new one is added. An empty range
// gives an array that holds the end item alone.
std::vector<TextItem> ExtractItems(const std::vector<TextItem>& items, int32_t from, int32_t to) {
  const auto count = static_cast<int32_t>(items.size()) - 1;
  from = std::clamp(from, 0, count);
  to = std::clamp(to, from, count);
  std::vector<TextItem> result(items.begin() + from, items.begin() + to);
  result.push_back({});
  return result;
}

ItemInfo GetItemInfo(TextEngine& engine, const TextParagraph& paragraph, int32_t index) {
  ItemInfo info;
  // `index` is one-based: 1 reads items[0]. Anything outside 1 to the item count returns the
  // default ItemInfo.
  if (index < 1 || index > paragraph.ItemCount()) return info;
  const TextItem& item = paragraph.items[index - 1];
  info.code = item.code;
  info.format = TEFindRunFormat(paragraph.runs, index - 1);
  info.kind = item.code == CODE_OFFSET ? 1 : 2;
  info.advance = item.value;
  // The stored value of a kerned item includes the pair kerning MeasureItems added, so the
  // character is measured again without it. This changes the engine's current format; if the
  // selection fails, the stored value stands.
  if (item.flags & ITEM_KERNED && info.format && TESelectFormat(engine, info.format) == TE_OK)
    info.advance = CharAdvance(engine, PlainCode(item.code));
  return info;
}

// Looks forward for the first space and takes its width unless it ends a line; in that case, or
// with no space ahead, it takes the nearest earlier space that isn't at a line end. With spaces at
// 3 and 7, the latter at a line end, index 5 returns the value of item 3. No usable space gives 0.
int32_t FindSpaceAdvance(const TextParagraph& paragraph, int32_t index) {
  const auto& items = paragraph.items;
  const int32_t count = paragraph.ItemCount();
  index = std::clamp(index, 0, count);
  for (int32_t i = index; i < count; ++i) {
    if (items[i].code != CODE_SPACE) continue;
    if (!(items[i].flags & ITEM_LINE_END)) return items[i].value;
    break;
  }
  for (int32_t i = index - 1; i >= 0; --i)
    if (items[i].code == CODE_SPACE && !(items[i].flags & ITEM_LINE_END)) return items[i].value;
  return 0;
}

// `index` is a position between items, so the item tested is the one before it. In "ab cd" with
// letter bits, index 4 moves to 3 and stops at the space.
int32_t WordStart(const TextParagraph& paragraph, int32_t index, uint16_t bits) {
  index = std::clamp(index, 0, paragraph.ItemCount());
  while (index > 0 && HasClass(paragraph.items[index - 1].code, bits)) --index;
  return index;
}

// Returns the position after the last matching item, so that WordStart and WordEnd bound a
// half-open range. In "ab cd", index 4 gives 5.
int32_t WordEnd(const TextParagraph& paragraph, int32_t index, uint16_t bits) {
  const int32_t count = paragraph.ItemCount();
  index = std::clamp(index, 0, count);
  while (index < count && HasClass(paragraph.items[index].code, bits)) ++index;
  return index;
}

// Stops just after the nearest space before `index`, or at 0; the space itself stays outside.
int32_t SpaceBefore(const TextParagraph& paragraph, int32_t index) {
  index = std::clamp(index, 0, paragraph.ItemCount());
  while (index > 0 && !HasClass(paragraph.items[index - 1].code, CLASS_SPACE)) --index;
  return index;
}

// Returns the index of the space itself, or the item count when none follows.
int32_t SpaceAfter(const TextParagraph& paragraph, int32_t index) {
  const int32_t count = paragraph.ItemCount();
  index = std::clamp(index, 0, count);
  while (index < count && !HasClass(paragraph.items[index].code, CLASS_SPACE)) ++index;
  return index;
}

// `variant` is the high byte of an item code. The scales are in ten-thousandths: ItemAdvance
// multiplies by 0.0001, so 6500 leaves 65 percent of the width.
VariantPreset VariantOf(uint16_t variant) {
  switch (variant) {
    case 0xFF: return {270, 6500, 6500};
    case 0xFE:
    case 0xFD: return {349, 5000, 5000};
    case 0xFC: return {-230, 5000, 5000};
    case 0xFB: return {0, 7000, 7000};
    case 0xFA: return {160, 7000, 7000};
    case 0xF9: return {-160, 7000, 7000};
    case 0xF8: return {160, 5000, 5000};
    case 0xF7: return {-160, 5000, 5000};
    default: return {};
  }
}

namespace {

uint16_t WithVariant(uint16_t plain, uint16_t variant) {
  // A code of 256 or more already uses both bytes and has no room for a variant. For a single
  // byte, 0x61 with variant 0xFA becomes 0xFA61.
  if (plain >= 256) return plain;
  return static_cast<uint16_t>(variant << 8 | plain);
}

bool IsDigit(uint16_t code) { return code < 256 && (CharClass(code) & CLASS_DIGIT); }

}  // namespace

// Starts from the plain code, so a new variant replaces the old one and a pure case change removes
// it. Only codes change here; the item values must be measured again afterwards.
void ApplyCaseOrVariant(std::vector<TextItem>& items, int32_t from, int32_t to, int operation,
                        uint16_t startingVariant) {
  const auto count = static_cast<int32_t>(items.size()) - 1;
  from = std::clamp(from, 0, count);
  to = std::clamp(to, from, count);
  uint16_t variant = startingVariant;
  for (int32_t i = from; i < to; ++i) {
    TextItem& item = items[i];
    const uint16_t plain = PlainCode(item.code);
    if (plain < 32) {
      item.code = plain;
      continue;
    }
    // Bounded by `count`, not `to`, so digits beyond the changed range still count.
    auto nextIsDigit = [&](int32_t k) { return k < count && IsDigit(PlainCode(items[k].code)); };
    uint16_t code = plain;
    switch (operation) {
      case 1: code = TECharToLower(plain); break;
      case 2: code = TECharToUpper(plain); break;
      case 3: {
        // Also looks at the item before `from`: a range that starts inside a word goes on in lower
        // case. "heLLO wORLD" becomes "Hello World".
        const bool afterLetter = i > 0 && HasClass(PlainCode(items[i - 1].code), CLASS_LETTER);
        code = afterLetter ? TECharToLower(plain) : TECharToUpper(plain);
        break;
      }
      case 4: code = TECharToggleCase(plain); break;
      case 5: code = WithVariant(plain, 0xFF); break;
      case 6:
        // An item followed by two digits keeps its code, old variant included, unless it is a
        // symbol. In "1234" the 1 and 2 stay and the 3 and 4 get 0xFF.
        if (HasClass(plain, CLASS_SYMBOL) || !(nextIsDigit(i + 1) && nextIsDigit(i + 2)))
          code = WithVariant(plain, 0xFF);
        else
          code = item.code;
        break;
      case 7: code = WithVariant(plain, 0xFE); break;
      case 8: code = IsDigit(plain) ? WithVariant(plain, 0xFE) : plain; break;
      case 9: code = WithVariant(plain, 0xFD); break;
      case 10: code = HasClass(plain, CLASS_LETTER) ? WithVariant(plain, 0xFD) : plain; break;
      case 11: code = WithVariant(plain, 0xFC); break;
      case 12: code = IsDigit(plain) ? WithVariant(plain, 0xFC) : plain; break;
      case 13: code = WithVariant(plain, 0xFB); break;
      case 14: {
        const bool raise = HasClass(plain, CLASS_LETTER | CLASS_PUNCTUATION);
        code = WithVariant(raise ? TECharToUpper(plain) : plain, 0xFB);
        break;
      }
      case 15: code = WithVariant(plain, 0xFA); break;
      case 16: code = WithVariant(plain, 0xF9); break;
      case 17:
        // The slash switches the variant for the rest of the range. "1/2" with a starting variant
        // of 0xFA gives 0xFA31, a plain slash and 0xF932.
        if (plain == '/') {
          variant = 0xF9;
          code = plain;
        } else {
          code = WithVariant(plain, variant);
        }
        break;
      default: break;
    }
    item.code = code;
  }
}

int32_t ItemAdvance(TextEngine& engine, const TextItem& item) {
  switch (item.code) {
    case CODE_TAB:
    case CODE_LINE_BREAK:
    case CODE_FRAME_BREAK:
    case CODE_BREAK_CENTRE:
    case CODE_BREAK_LEFT:
    case CODE_BREAK_RIGHT:
    case CODE_BREAK_JUSTIFY:
    case CODE_GRAPHIC:
    case CODE_MARKER: return 0;
    // These items carry their own width in `value`. Returning it lets MeasureItems write it back
    // instead of losing it.
    case CODE_FIXED_SPACE:
    case CODE_OFFSET:
    case CODE_JUSTIFY_POINT: return item.value;
    case CODE_SPACE: return engine.measuring.spaceAdvance;
    default: break;
  }
  // The top bit marks a variant code. The plain character is measured with its letter spacing,
  // then scaled: 600 under 0xFF gives 390.
  if (item.code & 0x8000) {
    const VariantPreset preset = VariantOf(item.code >> 8);
    return Saturate<int32_t>(static_cast<double>(CharAdvance(engine, item.code & 0xFF)) *
                             preset.xScale * 0.0001);
  }
  return CharAdvance(engine, item.code);
}

// `to` is inclusive, so the item count itself may be passed to take in the end item. Runs must be
// in order of start and finish with a closing entry.
void MeasureItems(TextEngine& engine, TextParagraph& paragraph, int32_t from, int32_t to) {
  auto& items = paragraph.items;
  const int32_t count = paragraph.ItemCount();
  from = std::clamp(from, 0, count);
  to = std::clamp(to, from, count);
  size_t run = FindRun(paragraph.runs, from);
  int32_t nextStart = paragraph.runs.size() > run + 1 ? paragraph.runs[run + 1].start : kRunEnd;
  if (paragraph.runs.size() > 1) (void)TESelectFormat(engine, paragraph.runs[run].format);
  for (int32_t i = from; i <= to; ++i) {
    // Several runs may be passed in one step. The bound keeps `run` off the closing entry: with
    // starts 0, 5 and kRunEnd, item 5 selects the second run and no later item moves on.
    while (i >= nextStart && run + 2 < paragraph.runs.size()) {
      ++run;
      nextStart = paragraph.runs[run + 1].start;
      (void)TESelectFormat(engine, paragraph.runs[run].format);
    }
    TextItem& item = items[i];
    item.flags &= static_cast<uint8_t>(~ITEM_MEASURING_FLAGS);
    item.value = ItemAdvance(engine, item);
    // Kerning belongs to the left item of a pair but is known only once the right one is reached:
    // a left width of 500 with a kern of -20 becomes 480.
    if (engine.measuring.kerning && i > 0) {
      const int32_t kern = KernPair(engine, items[i - 1].code, item.code, 1.0);
      if (kern) {
        items[i - 1].value = SaturateAdd(items[i - 1].value, kern);
        items[i - 1].flags |= ITEM_KERNED;
      }
    }
    if (item.code == CODE_END) break;
  }
}

// Widens the change to whole words. The search for the opening space begins three items before
// `index`, so the preceding word may be included. In "one two six", index 6 measures items 4 to 7,
// and index 5 starts from 0.
void RemeasureAround(TextEngine& engine, TextParagraph& paragraph, int32_t index) {
  const int32_t count = paragraph.ItemCount();
  int32_t from = 0;
  for (int32_t i = std::min(index - 2, count) - 1; i >= 0; --i)
    if (HasClass(paragraph.items[i].code, CLASS_SPACE) && paragraph.items[i].code < 256) {
      from = i + 1;
      break;
    }
  int32_t to = std::clamp(std::min(index + 1, count - 1), 0, count);
  while (to < count &&
         !(paragraph.items[to].code < 256 && HasClass(paragraph.items[to].code, CLASS_SPACE)))
    ++to;
  // An empty paragraph leaves here unmeasured.
  if (to == 0) return;
  MeasureItems(engine, paragraph, from, to);
}

// Measures around the two ends only; items between them that neither call reaches keep their
// values.
void RemeasureChange(TextEngine& engine, TextParagraph& paragraph, int32_t first, int32_t last) {
  if (last != first) RemeasureAround(engine, paragraph, last);
  RemeasureAround(engine, paragraph, first);
}

int32_t StoredItemsSize(const TextParagraph& paragraph) {
  int32_t size = 0;
  for (int32_t i = 0; i < paragraph.ItemCount(); ++i) {
    const uint16_t code = paragraph.items[i].code;
    // Items with their own width take 8, others 4, and the end item isn't counted: a letter, a
    // fixed space and a letter make 16.
    size += code == CODE_FIXED_SPACE || code == CODE_OFFSET ? 8 : 4;
  }
  return size;
}

}  // namespace crv
