// The two plain records that say how text is set: a paragraph format (indents, spacing,
// alignment, tab stops, an optional paragraph graphic) and a character format (effects, spacing,
// baseline shift, an optional font of its own), with their defaults, copies, comparisons and their
// groups in the drawing stream.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/ref_ptr.h"
#include "device/font_record.h"
#include "model/riff/item_tags.h"
#include "text/engine/text_host.h"

namespace crv {

class CDrawingObject;
class CRiffStream;

constexpr ItemTag kTagParagraphFormat = 0x80000080;
constexpr ItemTag kTagParagraphFormatEnd = 0x80000081;
constexpr ItemTag kTagTabStop = 0x80000082;
constexpr ItemTag kTagTabStopEnd = 0x80000083;
constexpr ItemTag kTagCharFormat = 0x80000086;
constexpr ItemTag kTagCharFormatEnd = 0x80000087;
constexpr uint32_t kItemParagraphFields = 130;
constexpr uint32_t kItemTabStopFields = 131;
constexpr uint32_t kItemCharFields = 133;
constexpr uint32_t kItemParagraphAuxValue = 139;
constexpr uint32_t kParagraphFieldsSize = 40;
constexpr uint32_t kTabStopSize = 8;
constexpr uint32_t kCharFieldsSize = 19;

// `ParagraphFormat::graphicPlacement`: a horizontal mode in bits 0-2, a vertical one in bits 4-6.
constexpr uint16_t kPlacementHorizontalMask = 0x07;
constexpr uint16_t kPlacementVerticalMask = 0x70;
constexpr uint16_t kPlacementTop = 16;
constexpr uint16_t kPlacementMiddle = 32;
constexpr uint16_t kPlacementBottom = 64;
constexpr uint16_t kDefaultGraphicPlacement = 34;
// `ParagraphFormat::graphicKind`: how the graphic stands in the text.
constexpr int32_t kGraphicBeforeParagraph = 15;
constexpr int32_t kGraphicInline = 14;
// The alignment code of a new paragraph format.
constexpr int16_t kDefaultAlignment = 5;
// What the editor clamps indents to.
constexpr int32_t kMaxIndent = 250'000'000;

// `CharFormat::effects`.
enum CharEffect : uint8_t {
  kEffectSuperscript = 0x01,
  kEffectSubscript = 0x02,
  kEffectSmallCaps = 0x04,
};

// Also its 8-byte stream form.
struct TabStop {
  int32_t position = 0;
  // Kind and second byte are handed to the engine unchanged.
  uint8_t tabKind = 0;
  uint8_t tabByte = 0;
  uint16_t leader = 32;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

struct ParagraphFormat {
  ParagraphFormat() = default;
  // A copy holds a clone of the graphic.
  ParagraphFormat(const ParagraphFormat& other);
  ParagraphFormat& operator=(const ParagraphFormat& other);
  ParagraphFormat(ParagraphFormat&&) noexcept = default;
  ParagraphFormat& operator=(ParagraphFormat&&) noexcept = default;
  ~ParagraphFormat();

  uint16_t graphicPlacement = kDefaultGraphicPlacement;
  int32_t graphicOffset = 0;  // added to the graphic's horizontal position
  int32_t graphicKind = 0;    // kGraphicBeforeParagraph or kGraphicInline; 0 with a graphic = 15
  // World units.
  int32_t leftIndent = 0;
  int32_t lineHeight = 0;  // 0 = the font's ascent plus descent
  int32_t rightIndent = 0;
  int32_t spaceBefore = 0;
  int32_t spaceAfter = 0;  // 0 = the format's line height
  int32_t firstLinesIndent = 0;
  int16_t alignment = kDefaultAlignment;  // 0-6
  int16_t firstLinesCount = 0;
  // A group drawing object (kind 5), owned.
  RefPtr<CDrawingObject> graphic;
  int32_t auxValue = 0;  // carried into every format object, stored as item 139
  std::vector<TabStop> tabStops;
};

struct CharFormat {
  CharFormat() = default;
  // A copy holds a copy of the font.
  CharFormat(const CharFormat& other);
  CharFormat& operator=(const CharFormat& other);
  CharFormat(CharFormat&&) noexcept = default;
  CharFormat& operator=(CharFormat&&) noexcept = default;
  ~CharFormat();

  uint8_t effects = 0;  // CharEffect bits
  // Carried and compared; changed only when a whole format is applied.
  int32_t charValue1 = 0;
  int32_t charValue2 = 0;
  int32_t spaceWidth = 0;  // 0 = the font's width of a space
  int32_t letterSpacing = 0;
  int16_t shiftKind = 0;  // baseline shift 0-5; outside 1-5 acts as 0
  // Null = the text's font.
  std::unique_ptr<FontRecord> charFont;
};

// The defaults: placement 34, alignment 5, everything else 0, no graphic, no tab stops.
void InitParagraphFormat(ParagraphFormat& format);
// Every field; the graphic is cloned and the tab stops copied.
void InitParagraphFormatWith(ParagraphFormat& format, uint16_t graphicPlacement,
                             int32_t graphicOffset, int32_t graphicKind, int32_t leftIndent,
                             int32_t lineHeight, int32_t rightIndent, int32_t spaceBefore,
                             int32_t spaceAfter, int32_t firstLinesIndent, int16_t alignment,
                             int16_t firstLinesCount, const CDrawingObject* graphic,
                             int32_t auxValue, std::span<const TabStop> tabStops);
// Into a destination that starts without tab stops: everything, the graphic cloned.
void CopyParagraphFormat(const ParagraphFormat& source, ParagraphFormat& destination);
// Into an existing format: its graphic goes first, and its tab stops are replaced only when the
// source has some.
void CopyParagraphFormatInto(const ParagraphFormat& source, ParagraphFormat& destination);
// Frees the tab stops and drops the graphic.
void FreeParagraphFormat(ParagraphFormat& format);
// Count 0 frees the stops; a new count makes that many new stops before the copy.
void SetParagraphTabStops(ParagraphFormat& format, std::span<const TabStop> stops);
// Compares the indents, the spacing, the line height and the alignment, nothing else.
bool ParagraphFormatMatches(const ParagraphFormat& a, const ParagraphFormat& b);
// Equal positions, kinds with their second bytes, and leaders, stop by stop.
bool TabStopsEqual(std::span<const TabStop> a, std::span<const TabStop> b);
// The engine's tab entries compare their positions, kinds and leaders.
bool TabEntriesEqual(std::span<const TabStopEntry> a, std::span<const TabStopEntry> b);

void InitCharFormat(CharFormat& format, uint8_t effects, int32_t charValue1, int32_t charValue2,
                    int32_t spaceWidth, int32_t letterSpacing, int16_t shiftKind,
                    const FontRecord* font);
void ClearCharFormat(CharFormat& format);
// A new format with a copy of the font.
CharFormat CopyCharFormat(const CharFormat& source);
// Into an existing format, whose own font goes first.
void CopyCharFormatInto(const CharFormat& source, CharFormat& destination);
// A copy of `font`, or none.
void SetCharFormatFont(CharFormat& format, const FontRecord* font);
void FreeCharFormat(CharFormat& format);
// Equal values and the same font object: two formats with fonts of their own never match, two
// without fonts do.
bool CharFormatsEqual(const CharFormat& a, const CharFormat& b);

// The group 0x80000080 ... 0x80000081.
[[nodiscard]] bool WriteParagraphFormat(CRiffStream& stream, const ParagraphFormat& format);
// Called after the opening tag, into an initialised format; what was read before a failure stays.
[[nodiscard]] bool ReadParagraphFormat(CRiffStream& stream, ParagraphFormat& format);
// The group 0x80000086 ... 0x80000087.
[[nodiscard]] bool WriteCharFormat(CRiffStream& stream, const CharFormat& format);
[[nodiscard]] bool ReadCharFormat(CRiffStream& stream, CharFormat& format);

}  // namespace crv
