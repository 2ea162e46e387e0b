// Text blocks (types 25 and 29): entries of items (fonts, colours, paragraph breaks, text runs,
// embedded objects) walked into one text body. A block of one entry and one plain run becomes a
// plain body; the others become engine text.
#include <algorithm>
#include <string>

#include "base/arithmetic.h"
#include "crvrendr/system.h"
#include "import/convert/convert_record.h"
#include "import/convert/convert_text.h"
#include "import/convert/legacy_font.h"
#include "import/kqv/legacy_reader.h"
#include "model/attribute_block.h"
#include "model/objects/group.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/service_registry.h"
#include "paint/default_attributes.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "text/objects/editing/edit_controller.h"
#include "text/objects/editing/format_changes.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {
namespace {

constexpr size_t kBlockFlags = 42;
constexpr uint16_t kOwnExtents = 0x10;
constexpr uint16_t kEngineAtOnce = 0x20;
constexpr uint8_t kPaintBackground = 0x80;
constexpr uint8_t kTypeThroughEditor = 0x01;
// Sits above the 24 colour bits of a background colour and says that it is not painted. A
// background item replaces the whole value, and with it this bit.
constexpr uint32_t kNoBackground = 0x01000000;
constexpr size_t kPathPoints = 46;
constexpr uint8_t kShiftJisCharSet = 128;
constexpr char kParagraphBreak = 18;
constexpr uint16_t kGraphicPlacementDefault = 34;
constexpr int32_t kGraphicAttached = 15;
constexpr int16_t kPlaceAtTop = 2;
constexpr int32_t kLeadingStep = 176;

// An item is one type byte, a 16-bit length and that many bytes of body. A type not listed here is
// skipped and is not an error.
enum ItemType : uint8_t {
  IT_FONT = 1,
  IT_PARAGRAPH = 3,
  IT_TEXT = 4,
  IT_COLOR = 6,
  IT_BACKGROUND = 7,
  IT_DEFAULT_FONT = 8,
  IT_BLOCK_COLOR = 9,
  IT_BLOCK_BACKGROUND = 10,
  IT_EMBEDDED = 12,
  IT_OFFSETS = 16,
  IT_DEFAULT_OFFSETS = 17,
};

// Little-endian and signed: 2C 01 gives 300, FF FF gives -1. A word that runs past the end reads
// as 0.
int16_t WordAt(std::span<const uint8_t> bytes, size_t at) {
  return at + 2 <= bytes.size() ? static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8) : 0;
}
// The low word goes through uint16_t so that its sign can't spread into the upper half: FF FF 01
// 00 gives 0x0001FFFF.
uint32_t LongAt(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(WordAt(bytes, at)) |
         uint32_t{static_cast<uint16_t>(WordAt(bytes, at + 2))} << 16;
}

int16_t AlignmentCode(uint8_t entryByte) {
  switch (entryByte & 3) {
    case 0: return 5;
    case 2: return 4;
    default: return 0;
  }
}

struct RunFont {
  uint8_t number = 0;
  uint8_t style = 0;
  int16_t width = 0;
  int16_t height = 0;
};

// One block being converted.
struct TextBlockState {
  LegacyRecord& record;
  LegacyTextBlock& block;
  CLegacyReader& reader;
  bool ownExtents = false;
  bool engineAtOnce = false;
  int16_t escapement = 0;
  RunFont defaultFont;
  int16_t defaultOffsets[2] = {0, 0};
  RunFont font;
  bool fontSet = false;
  // The run font in world units.
  int32_t runHeight = 0;
  int32_t runWidth = 0;
  int16_t offsets[2] = {0, 0};
  uint32_t textColor = 0;
  // The colour behind the next run, with kNoBackground set while nothing is to be painted;
  // plainBackColor is the record's colour without that bit added and serves the body as a whole.
  uint32_t backColor = 0;
  uint32_t plainBackColor = 0;
  LongRect bounds{};
  const LegacyTextBlock::Entry* entry = nullptr;
  // Set at the start of each entry and cleared by its first inserted run, which is the one that
  // carries the paragraph format. Still set after the walk, it tells that the entry inserted
  // nothing.
  bool newParagraph = false;
  bool simple = false;
  bool trial = false;
  int trialRuns = 0;
  std::string trialText;
  // Declared ahead of the editor, which gets a raw pointer to it: members are destroyed in reverse
  // order, so the editor goes first.
  RefPtr<CTextBody> body;
  // With the editing-controller insertion, the editor typing each run into the body.
  bool typeThroughEditor = false;
  std::unique_ptr<CTextEditController> editor;
  // Waits here for the next paragraph format, which takes a clone and clears it. A second embedded
  // object arriving before that replaces the first.
  RefPtr<CGroupObject> embedded;
  uint16_t placement = 0;
  bool suspended = false;
};

// Drops the top byte, so kNoBackground can't get into the colour.
std::optional<AttributeRecord> SolidRecord(uint32_t colorRef) {
  const CSolidFill fill(ColorFromColorRef(colorRef & 0x00FFFFFF));
  return AttributeRecordOf<CFill>(&fill, kAttributeCodeFill);
}

std::optional<AttributeRecord> NoFillRecord() {
  const CNoFill none;
  return AttributeRecordOf(Defaults().noFill ? Defaults().noFill : &none, kAttributeCodeFill);
}

std::optional<AttributeRecord> NoLineRecord() {
  const CNullLineStyle none(1);
  return AttributeRecordOf(Defaults().noLine ? Defaults().noLine : &none, kAttributeCodeLineStyle);
}

// Points into the optional, so the optional must be a named local that lives through the call.
const AttributeRecord* Ptr(const std::optional<AttributeRecord>& record) {
  return record ? &*record : nullptr;
}

// Uses the world sizes that SetRunFont works out. The font number is passed as signed, so a byte
// of 0xFF arrives as -1.
std::optional<FontRecord> RunFontRecord(TextBlockState& c) {
  return MakeLegacyFontRecord(static_cast<int8_t>(c.font.number), c.runHeight, c.runWidth,
                              c.font.style, c.escapement, c.reader);
}

void SetRunFont(TextBlockState& c, std::optional<std::span<const uint8_t>> item) {
  if (item && item->size() >= 6) {
    c.font = {(*item)[0], (*item)[1], WordAt(*item, 2), WordAt(*item, 4)};
  } else {
    c.font = c.defaultFont;
  }
  // The sign of the height is dropped. The width keeps its ratio to the height: height 240 and
  // width 120 with a world height of 4000 give a world width of 2000.
  const int32_t height = std::abs(int32_t{c.font.height});
  c.runHeight = ToWorld(height, c.reader);
  // A zero height would divide by zero: the width follows the height.
  c.runWidth = height ? Saturate<int32_t>(int64_t{c.font.width} * c.runHeight / height) : 0;
  c.fontSet = true;
  // A font change puts the offsets back to the block's defaults, so an offsets item counts until
  // the next font item at most.
  c.offsets[0] = c.defaultOffsets[0];
  c.offsets[1] = c.defaultOffsets[1];
}

// Control bytes become dots one for one, so 41 09 42 gives "A.B"; a paragraph break is kept only
// on request. In double-byte text a lead byte and its follower are copied together, the follower
// untested. A lead byte at the very end is treated as a single byte.
std::string FilterRun(std::span<const uint8_t> text, bool keepBreaks, bool doubleByte) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = text[i];
    if (doubleByte && IsDBCSLeadByte(byte) && i + 1 < text.size()) {
      out.push_back(char(byte));
      out.push_back(char(text[++i]));
    } else if (byte >= 32 || (keepBreaks && byte == kParagraphBreak)) {
      out.push_back(char(byte));
    } else {
      out.push_back('.');
    }
  }
  return out;
}

// Builds the format from the current entry's fixed bytes and the run font, so c.entry and the run
// height must be set. A waiting embedded object is handed over here, so a second call would give a
// format without it.
ParagraphFormat MakeParagraphFormat(TextBlockState& c, const FontRecord& font) {
  const auto& e = c.entry->bytes;
  ParagraphFormat format;
  if (c.ownExtents || c.typeThroughEditor) {
    InitParagraphFormat(format);
  } else {
    InitParagraphFormatWith(format, kGraphicPlacementDefault, 0, 0, c.bounds.left, 0,
                            c.bounds.right, 0, 0, 0, 5, 1, nullptr, 0, {});
  }
  format.alignment = AlignmentCode(e[6]);
  format.spaceAfter = ToWorld(WordAt(e, 27), c.reader);
  format.spaceBefore = ToWorld(WordAt(e, 33), c.reader);
  const double product = c.reader.fontAdjustment * c.runHeight;
  const int16_t extra = WordAt(e, 7);
  // The line height is set here only when the entry asks for extra spacing or the reader adjusts
  // fonts. Without an adjustment the leading is a fifth of the font height, rounded to the nearest
  // multiple of 176: a height of 4000 gives 800, then (800 + 88) / 176 = 5 steps, or 880.
  if (extra || product != 0.0) {
    const int32_t leading =
        product != 0.0 ? Saturate<int32_t>(product)
                       : (font.height / 5 + kLeadingStep / 2) / kLeadingStep * kLeadingStep;
    format.lineHeight = Saturate<int32_t>(extra * c.reader.scale() + font.height) + leading;
  }
  if (c.embedded) {
    if (c.typeThroughEditor) {
      const LongRect drawn = c.embedded->GetDrawnBounds();
      const int32_t h = drawn.bottom - drawn.top;
      TEXTMETRIC metrics{};
      const int32_t line = LegacyFontLineHeight(font, &metrics);
      if (h > line) {
        format.spaceAfter += h / 2 + metrics.tmHeight - line;
        format.spaceBefore += h / 2 - metrics.tmHeight;
      }
    }
    format.firstLinesIndent = 0;
    format.graphic = c.embedded->CloneObject();
    format.graphicKind = kGraphicAttached;
    format.graphicOffset = 0;
    format.graphicPlacement = c.placement;
    c.embedded = nullptr;
  } else {
    // Without own extents the stored indent is measured from the same zero as the entry's left
    // edge, so the edge is taken off: 150 with an edge at 100 leaves 50.
    const int32_t first = c.ownExtents ? WordAt(e, 4) : int32_t{WordAt(e, 4)} - WordAt(e, 0);
    format.firstLinesIndent = ToWorld(first, c.reader);
  }
  return format;
}

// The formats later appended text takes: the body's own, its text left as it is.
void ApplyBodyFormats(CTextBody& body, const ParagraphFormat* paragraph, const FontRecord* font,
                      const CharFormat* characters) {
  CTextBlock* holder = body.holder();
  if (!holder) return;
  CTextSettings& settings = body.settings();
  if (paragraph) (void)ApplyParagraphFormat(*holder, settings, *paragraph, nullptr, false, true);
  if (font) (void)ApplyFontChanges(*holder, settings, *font, nullptr, false, true);
  if (characters) (void)ApplyCharFormat(*holder, settings, *characters, nullptr, false, true);
}

// Types one run at the end of the text through the editor. The line height a paragraph format
// adds to its spacing is taken back at the next run that comes without one.
void TypeRunText(TextBlockState& c, const ParagraphFormat* paragraph, const FontRecord& font,
                 const std::string& text) {
  CTextEditController& editor = *c.editor;
  // Counting selects all the text (`SelectAll`) and takes the number of its last paragraph.
  const int32_t count = editor.CountParagraphs();
  (void)editor.SelectParagraph(static_cast<uint32_t>(std::max(count - 1, 0)));
  // A run that doesn't begin with a break gets a space and a return, which close its paragraph.
  // The count was taken before the insertion, so selecting again picks the text just typed and not
  // what follows: with 3 paragraphs, index 2 both times.
  const bool startsWithBreak = !text.empty() && text[0] == kParagraphBreak;
  (void)editor.InsertText(startsWithBreak ? text : text + " \r", true);
  (void)editor.SelectParagraph(static_cast<uint32_t>(std::max(count - 1, 0)));
  if (paragraph) {
    ParagraphFormat format = *paragraph;
    // The height is kept on the reader and added to the spacing: 200 with a line height of 1000
    // becomes 1200. The next run that takes it off again also zeroes it, so that it is taken back
    // once.
    c.reader.rememberedHeight = LegacyFontLineHeight(font);
    format.spaceAfter = Saturate<int32_t>(int64_t{format.spaceAfter} + c.reader.rememberedHeight);
    (void)editor.ApplyParagraphFormat(format, nullptr);
  } else if (c.reader.rememberedHeight && !startsWithBreak) {
    ParagraphFormat format;
    if (editor.GetParagraphFormatAt(format, -1)) {
      format.spaceAfter = Saturate<int32_t>(int64_t{format.spaceAfter} - c.reader.rememberedHeight);
      c.reader.rememberedHeight = 0;
      (void)editor.ApplyParagraphFormat(format, nullptr);
    }
  }
}

bool InsertLegacyRun(TextBlockState& c, std::span<const uint8_t> text, bool keepBreaks) {
  const std::optional<FontRecord> font = RunFontRecord(c);
  const bool doubleByte = font && font->charSet == kShiftJisCharSet;
  const std::string filtered = FilterRun(text, keepBreaks, doubleByte);
  if (c.trial) {
    // A simple block has a single run without offsets. A paragraph break counts as a run, so text
    // followed by a break fails the trial.
    if (c.trialRuns || c.offsets[0] || c.offsets[1]) {
      c.trialRuns = 0;
      c.simple = false;
    } else {
      c.trialRuns = 1;
      c.trialText = filtered;
    }
    return true;
  }
  // A run whose font can't be made is dropped without ending the walk. If newParagraph was set it
  // stays set, and the next run starts the paragraph instead.
  if (!font) return true;
  const auto fill = SolidRecord(c.textColor);
  // Painted when the record's flag asks for it or when a background item has replaced the block's
  // own colour and its bit.
  const bool paint = (c.record.flags() & kPaintBackground) || !(c.backColor & kNoBackground);
  const auto fourth = paint ? SolidRecord(c.backColor) : NoFillRecord();
  if (c.newParagraph) {
    c.newParagraph = false;
    ParagraphFormat paragraph = MakeParagraphFormat(c, *font);
    CharFormat characters;
    InitCharFormat(characters, 0, 0, 0, ToWorld(c.offsets[1], c.reader),
                   ToWorld(c.offsets[0], c.reader), 0, nullptr);
    if (!c.body) {
      const auto noLine = NoLineRecord();
      RefPtr<CPathPrimitive> frame;
      if (!c.ownExtents && c.typeThroughEditor)
        frame = MakeRef<CRectPrimitive>(
            LongRect{0, 0, c.bounds.right - c.bounds.left, c.bounds.bottom - c.bounds.top}, 0);
      c.body = MakeRef<CTextBody>(nullptr, &*font, Ptr(fill), Ptr(noLine), nullptr, &paragraph,
                                  &characters, frame);
      if (c.typeThroughEditor) {
        // The editor types into engine text only.
        if (!c.body->holder() || !c.body->holder()->hasEngine()) c.body->BuildEngineText();
        c.editor = std::make_unique<CTextEditController>(GetDesktopWindow(), GetTaskRenderContext(),
                                                         c.body.get(), 0, nullptr, nullptr);
        c.editor->HideSelection(GetTaskRenderContext(), false);
      }
      if (c.engineAtOnce && !c.body->holder()) c.body->BuildEngineText();
      if (c.editor) {
        TypeRunText(c, &paragraph, *font, filtered);
      } else {
        // Font and characters are null here because the body was just constructed with them.
        ApplyBodyFormats(*c.body, &paragraph, nullptr, nullptr);
      }
    } else if (c.editor) {
      TypeRunText(c, &paragraph, *font, filtered);
      (void)c.editor->ApplyFontChanges(*font, nullptr);
      (void)c.editor->ApplyCharFormat(characters, nullptr);
    } else {
      ApplyBodyFormats(*c.body, &paragraph, &*font, &characters);
    }
  } else if (c.editor) {
    // The run is typed as a paragraph of its own, which stays selected: the font goes onto it.
    TypeRunText(c, nullptr, *font, filtered);
    (void)c.editor->ApplyFontChanges(*font, nullptr);
  } else if (c.body->holder()) {
    // Only the text appended from here on takes the run's font; replacing the body's font
    // record would give it to every run of the block so far.
    ApplyBodyFormats(*c.body, nullptr, &*font, nullptr);
  } else {
    c.body->SetFontRecord(&*font);
  }
  if (!c.editor) c.body->AppendText(filtered, Ptr(fill), Ptr(fourth));
  return true;
}

// Moves the embedded record to the item's place and converts it into a new group.
bool InsertEmbeddedObject(TextBlockState& c, std::span<const uint8_t> item,
                          std::span<const uint8_t, 4> entryOffset) {
  // Read as unsigned, so a negative index becomes a large one and fails the range check. Returning
  // false ends the walk of the block.
  const auto index = static_cast<uint16_t>(WordAt(item, 0));
  if (item.size() < 9 || index >= c.block.embedded.size()) return false;
  LegacyRecord& embedded = *c.block.embedded[index].record;
  const Rect16 bounds = embedded.bounds();
  const int16_t x = Wrap<int16_t>(WordAt(item, 5) + WordAt(entryOffset, 0));
  const int16_t y = Wrap<int16_t>(WordAt(item, 7) + WordAt(entryOffset, 2));
  // The record itself is moved, bounds and origin by the same distance: edges at 10 and 60 placed
  // at x 100 shift by 90 and end at 100 and 150. The sums wrap at 16 bits.
  const int16_t dx = Wrap<int16_t>(x - bounds.left);
  const int16_t dy = Wrap<int16_t>(y - bounds.top);
  embedded.SetRect(LO_BOUNDS,
                   {x, y, Wrap<int16_t>(bounds.right + dx), Wrap<int16_t>(bounds.bottom + dy)});
  const Point16 origin = embedded.origin();
  embedded.SetPoint(LO_ORIGIN, {Wrap<int16_t>(origin.x + dx), Wrap<int16_t>(origin.y + dy)});
  auto group = MakeRef<CGroupObject>();
  // Bits 0 and 1 choose the horizontal part, bits 2 and 3 the vertical one: a byte of 6 gives 4 +
  // 32 = 36.
  const uint8_t bits = item[4];
  static constexpr uint16_t kHorizontal[] = {1, 2, 4, 4};
  static constexpr uint16_t kVertical[] = {16, 32, 64, 64};
  c.placement = uint16_t(kHorizontal[bits & 3] + kVertical[(bits >> 2) & 3]);
  (void)ConvertLegacyRecord(&group->children(), embedded, false, c.reader);
  for (const auto& child : group->children()) child->MoveTo(LongPoint{0, 0});
  c.embedded = std::move(group);
  return true;
}

bool ApplyTextItem(TextBlockState& c, uint8_t type, std::span<const uint8_t> body,
                   std::span<const uint8_t, 4> entryOffset, int16_t ownWidth) {
  switch (type) {
    case IT_FONT:
      if (body.size() < 6) return false;
      SetRunFont(c, body);
      return true;
    case IT_PARAGRAPH: {
      // In a trial, a break is plain only if its leading word is zero and the entry has no width
      // of its own.
      if (body.empty() || body[0] || WordAt(body, 0) || ownWidth) {
        if (c.trial) c.simple = false;
      }
      static constexpr uint8_t kBreak[] = {kParagraphBreak};
      // Sent with keepBreaks set, since the filter would otherwise turn the break into a dot.
      return InsertLegacyRun(c, kBreak, true);
    }
    case IT_TEXT: {
      if (body.size() < 14) return false;
      const auto length = static_cast<uint16_t>(WordAt(body, 12));
      // The size test before it keeps this subtraction from wrapping. A text item has 14 bytes
      // ahead of its characters, with the length in the last two.
      if (length > body.size() - 14) return false;
      if (!c.fontSet) SetRunFont(c, std::nullopt);
      return InsertLegacyRun(c, body.subspan(14, length), false);
    }
    case IT_COLOR:
      if (body.size() < 4) return false;
      c.textColor = LongAt(body, 0);
      return true;
    case IT_BACKGROUND:
      if (body.size() < 4) return false;
      c.backColor = LongAt(body, 0);
      return true;
    case IT_DEFAULT_FONT: SetRunFont(c, std::nullopt); return true;
    case IT_BLOCK_COLOR: c.textColor = c.record.UInt32(LO_OUTLINE_COLOR); return true;
    case IT_BLOCK_BACKGROUND:
      c.backColor = c.record.UInt32(LO_BACK_COLOR) | kNoBackground;
      return true;
    case IT_EMBEDDED:
      if (c.trial) {
        c.simple = false;
        return true;
      }
      return InsertEmbeddedObject(c, body, entryOffset);
    case IT_OFFSETS:
      if (body.size() < 4) return false;
      c.offsets[0] = WordAt(body, 0);
      c.offsets[1] = WordAt(body, 2);
      return true;
    case IT_DEFAULT_OFFSETS:
      c.offsets[0] = c.defaultOffsets[0];
      c.offsets[1] = c.defaultOffsets[1];
      return true;
    default: return true;
  }
}

// False when an item fails, or the trial finds the block not simple.
bool WalkTextEntry(TextBlockState& c, const LegacyTextBlock::Entry& entry) {
  c.entry = &entry;
  const std::span<const uint8_t> data = entry.data;
  const std::span<const uint8_t, 4> offset(entry.bytes.data() + 35, 4);
  const int16_t ownWidth = Wrap<int16_t>(WordAt(entry.bytes, 2) - WordAt(entry.bytes, 0));
  size_t at = 0;
  // An item takes 3 bytes plus its length, so a body of 6 moves on by 9. One or two bytes left at
  // the end are ignored.
  while (at + 3 <= data.size()) {
    const size_t length = static_cast<uint16_t>(WordAt(data, at + 1));
    // A damaged item ends the walk.
    if (length > data.size() - at - 3) return false;
    if (!ApplyTextItem(c, data[at], data.subspan(at + 3, length), offset, ownWidth)) return false;
    if (c.trial && !c.simple) return false;
    at += 3 + length;
  }
  return true;
}

// Unites the entries' rectangles, taking left and right from the words at 0 and 2 with own extents
// and at 15 and 19 without. LoadHeader must have run, because it sets that flag.
void MeasureBlock(TextBlockState& c) {
  LongRect b{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
  int32_t tallest = 0;
  for (const auto& entry : c.block.entries) {
    const auto& e = entry.bytes;
    const int32_t top = WordAt(e, 17), bottom = WordAt(e, 21);
    b.bottom = std::max(b.bottom, bottom);
    b.top = std::min(b.top, top);
    const int32_t left = c.ownExtents ? WordAt(e, 0) : WordAt(e, 15);
    const int32_t right = c.ownExtents ? WordAt(e, 2) : WordAt(e, 19);
    b.left = std::min(b.left, left);
    b.right = std::max(b.right, right);
    tallest = std::max(tallest, bottom - top);
  }
  // Without entries the start values would remain, and they are no rectangle.
  if (c.block.entries.empty()) b = {};
  b.bottom += tallest / 3;
  if (!c.ownExtents) {
    const int32_t shift = int32_t{c.record.origin().x} - c.record.bounds().left;
    b.left += shift;
    b.right += shift;
  }
  c.bounds = {ToWorld(b.left, c.reader), ToWorld(b.top, c.reader), ToWorld(b.right, c.reader),
              ToWorld(b.bottom, c.reader)};
}

void LoadHeader(TextBlockState& c) {
  const auto& h = c.block.header;
  c.escapement = WordAt(h, 4);
  c.defaultFont = {h[6], h[7], WordAt(h, 8), WordAt(h, 10)};
  c.defaultOffsets[0] = WordAt(h, 14);
  c.defaultOffsets[1] = WordAt(h, 16);
  const uint16_t flags = static_cast<uint16_t>(c.record.Int16(kBlockFlags));
  c.ownExtents = flags & kOwnExtents;
  c.engineAtOnce = flags & kEngineAtOnce;
  c.textColor = c.record.UInt32(LO_OUTLINE_COLOR);
  c.backColor = c.record.UInt32(LO_BACK_COLOR) | kNoBackground;
  c.plainBackColor = c.record.UInt32(LO_BACK_COLOR);
  c.typeThroughEditor = c.record.flags() & kTypeThroughEditor;
}

// A block of one plain run, tried first where it may be one.
bool TrySimpleBlock(TextBlockState& c) {
  if (c.block.entries.size() > 1 || c.record.type() != LR_TEXT_BLOCK || c.engineAtOnce ||
      !c.ownExtents || !c.block.embedded.empty())
    return false;
  // The trial changes the font, offsets and colours as a real walk does. They are saved so that
  // WalkAllEntries starts from the header's values if the trial fails.
  const RunFont savedFont = c.font;
  const bool savedFontSet = c.fontSet;
  const int32_t savedHeight = c.runHeight, savedWidth = c.runWidth;
  const int16_t savedOffsets[2] = {c.offsets[0], c.offsets[1]};
  const uint32_t savedText = c.textColor, savedBack = c.backColor;
  c.simple = true;
  c.trial = true;
  c.trialRuns = 0;
  c.newParagraph = true;
  const bool walked = c.block.entries.empty() || WalkTextEntry(c, c.block.entries[0]);
  c.trial = false;
  if (!walked || !c.simple) {
    const std::string discard = std::move(c.trialText);
    c.font = savedFont;
    c.fontSet = savedFontSet;
    c.runHeight = savedHeight;
    c.runWidth = savedWidth;
    c.offsets[0] = savedOffsets[0];
    c.offsets[1] = savedOffsets[1];
    c.textColor = savedText;
    c.backColor = savedBack;
    return false;
  }
  const std::optional<FontRecord> font = RunFontRecord(c);
  // True without a body: ConvertTextBlock then returns null and the entries are not walked a
  // second time.
  if (!font) return true;
  const auto fill = SolidRecord(c.textColor);
  const auto noLine = NoLineRecord();
  c.body = MakeRef<CTextBody>(c.trialRuns ? c.trialText.c_str() : nullptr, &*font, Ptr(fill),
                              Ptr(noLine), nullptr, nullptr, nullptr, nullptr);
  const auto fourth =
      c.record.flags() & kPaintBackground ? SolidRecord(c.plainBackColor) : NoFillRecord();
  c.body->SetFourthAttribute(Ptr(fourth));
  const int16_t code =
      c.block.entries.empty() ? int16_t{5} : AlignmentCode(c.block.entries[0].bytes[6]);
  if (code != 5) c.body->settings().SetAlignment(c.body->holder(), code);
  return true;
}

void WalkAllEntries(TextBlockState& c) {
  for (const auto& entry : c.block.entries) {
    c.newParagraph = true;
    const bool hadBody = static_cast<bool>(c.body);
    const bool walked = WalkTextEntry(c, entry);
    // Updates are held from the end of the entry that created the body, and resumed below only
    // when this call returned true.
    if (!hadBody && c.body && !c.suspended) c.suspended = c.body->SuspendUpdates();
    // A cleared newParagraph means that the entry inserted a run. Its text is flushed before the
    // next entry's formats are applied.
    if (c.body && !c.newParagraph) {
      const auto fourth =
          c.record.flags() & kPaintBackground ? SolidRecord(c.plainBackColor) : NoFillRecord();
      c.body->SetFourthAttribute(Ptr(fourth));
      if (!c.editor) c.body->FlushAppendedText();
    }
    // A failed entry ends the block; what was built up to there is kept.
    if (!walked) break;
  }
  if (!c.body) return;
  if (c.suspended) (void)c.body->ResumeUpdates();
  if (!c.typeThroughEditor && c.record.type() == LR_TEXT_BLOCK) {
    const ParagraphFormat* format = c.body->GetParagraphFormat();
    c.body->PlaceFrame({0, 0}, format ? format->alignment : int16_t{5}, kPlaceAtTop);
  }
}

}  // namespace

RefPtr<CTextBody> ConvertTextBlock(LegacyRecord& record, CLegacyReader& reader) {
  if (!record.textBlock) return nullptr;
  TextBlockState c{record, *record.textBlock, reader};
  // The order matters: MeasureBlock needs a flag from LoadHeader, and the walks use what both have
  // set.
  LoadHeader(c);
  MeasureBlock(c);
  if (!TrySimpleBlock(c)) WalkAllEntries(c);
  // The editor points at the body, so it is released before the body gets its path and is
  // returned.
  if (c.editor) {
    (void)c.editor->ShowSelection(GetTaskRenderContext(), false);
    c.editor.reset();
  }
  if (c.body && record.type() == LR_PATH_TEXT) {
    const int16_t count = record.Int16(kPathPoints);
    if (count > 0 && !record.points.empty()) {
      std::vector<LongPoint> points;
      for (const Point16 point : record.points) points.push_back(ToWorld(point, reader));
      auto path = MakeRef<CPolyPrimitive>(kPatternBezier, points, false);
      (void)c.body->SetFrameGeometry(path, 16, 0, 0, CObjectTransform{}, 1, -1);
    }
  }
  return c.body;
}

// Moves the object so that the corner of its drawn bounds meets the entries' rectangle, then adds
// any alignment. The matrix is replaced, so this has to be the first step of the transform.
void PlaceTextBlock(CMatrix& matrix, const LegacyRecord& record, CDrawingObject& object,
                    const CLegacyReader& reader) {
  if (!record.textBlock) return;
  const LegacyTextBlock& block = *record.textBlock;
  int32_t left = 32766, top = 32766, right = -32766, bottom = -32766;
  int horizontal = -1;
  for (const auto& entry : block.entries) {
    const auto& e = entry.bytes;
    left = std::min<int32_t>(left, WordAt(e, 15));
    top = std::min<int32_t>(top, WordAt(e, 17));
    right = std::max<int32_t>(right, WordAt(e, 19));
    bottom = std::max<int32_t>(bottom, WordAt(e, 21));
    const int code = e[6] & 3;
    // Entries that agree keep their code: 1 and 1 stay 1. Any difference gives 4, which no two-bit
    // code equals, so it stays 4 and no horizontal alignment applies.
    horizontal = horizontal == -1 || horizontal == code ? code : 4;
  }
  if (horizontal == -1) horizontal = 0;
  const int vertical = block.header[1] & 0x0C;
  double vx = 0, vy = 0;
  if (horizontal || vertical || record.type() == LR_PATH_TEXT) {
    const LongRect drawn = object.GetDrawnBounds();
    if (drawn.left <= drawn.right && drawn.top <= drawn.bottom) {
      vx = -double(drawn.left);
      vy = -double(drawn.top);
      // The room left over after the drawn size: 5000 wide against 3000 drawn leaves 2000, of
      // which code 1 adds 1000 and code 2 all 2000. It is negative when the drawn text is wider.
      const double dx = ToWorld(right - left, reader) - (double(drawn.right) - drawn.left);
      const double dy = ToWorld(bottom - top, reader) - (double(drawn.bottom) - drawn.top);
      if (horizontal == 1) vx += Saturate<int32_t>(dx) / 2;
      if (horizontal == 2) vx += dx;
      if (vertical == 4) vy += Saturate<int32_t>(dy) / 2;
      if (vertical == 8) vy += dy;
    }
  }
  vx += ToWorld(left, reader);
  vy += ToWorld(top, reader);
  matrix = kIdentityMatrix;
  matrix.tx = vx + ToWorld(record.Int16(38), reader);
  matrix.ty = vy + ToWorld(record.Int16(40), reader);
}

}  // namespace crv
