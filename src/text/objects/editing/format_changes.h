// Format changes of a whole text: a paragraph format, a character format or a font applied to a
// body's defaults and, when asked, to every run of its text. A change is a new record and an
// optional two-byte mask of the fields to take (null: every field). The editor's commands over a
// selection are operations of `CTextEditController`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/function_ref.h"
#include "geometry/point_rect.h"

namespace crv {

class CTextBlock;
class CTextBody;
class CTextFormat;
class CTextSettings;
struct AttributeRecord;
struct CharFormat;
struct FontRecord;
struct ParagraphFormat;
struct TextParagraph;

// No run changes beyond this paragraph; an edit with more formats first drops unused ones.
inline constexpr int32_t kMaxFormatChangeParagraph = 450;
inline constexpr size_t kFormatsBeforeCleanup = 200;

struct FrameUpdate;

// Every run of the holder's position gets a copy of its format that `change` may alter: it
// answers 1 to use the copy, 0 to keep the run as it is, -1 to refuse the whole change. False
// when the change is refused, beyond the paragraph limit or by the engine.
bool ChangeSelectionRuns(CTextBlock& holder, CTextSettings& settings,
                         FunctionRef<int(const CTextFormat&, CTextFormat&)> change,
                         const FrameUpdate** updates);
// Whether the runs of the holder's position may change: false beyond the paragraph limit.
bool PrepareFormatChange(CTextBlock& holder, CTextSettings& settings);

// The defaults, and with `applyToText` every run; point text not told `noGrow` grows to its text.
bool ApplyParagraphFormat(CTextBlock& holder, CTextSettings& settings,
                          const ParagraphFormat& format, const uint8_t* mask, bool applyToText,
                          bool noGrow);
bool ApplyCharFormat(CTextBlock& holder, CTextSettings& settings, const CharFormat& format,
                     const uint8_t* mask, bool applyToText, bool noGrow);
bool ApplyFontChanges(CTextBlock& holder, CTextSettings& settings, const FontRecord& font,
                      const uint8_t* mask, bool applyToText, bool noGrow);
// Every run of the whole text; the position is cleared afterwards.
bool ApplyParagraphFormatToText(CTextBlock& holder, CTextSettings& settings,
                                const ParagraphFormat& format, const uint8_t* mask,
                                const LongRect& oldBounds);
bool ApplyCharFormatToText(CTextBlock& holder, CTextSettings& settings, const CharFormat& format,
                           const uint8_t* mask);
bool ApplyFontChangesToText(CTextBlock& holder, CTextSettings& settings, const FontRecord& font,
                            const uint8_t* mask);
// Places point text again at its anchor with a new alignment, and tells the host's redraw
// procedure of the union of where it was (`oldBounds`, world units) and where it is now.
void PlacePointTextAgain(CTextBlock& holder, CTextBody& body, int16_t alignment,
                         const LongRect& oldBounds);
// The attribute objects of a text that the setters below replace.
enum class TextAttributeSlot { LineStyle, Fill, Effect, FourthAttribute };
// The settings' attribute becomes a copy of `attribute` (null: none). In engine text every run of
// the whole text gets a new format that holds the copy: formats are shared with copies of the
// body and never changed in place. Point text grows to its text.
void SetTextAttribute(CTextBlock* holder, CTextSettings& settings, TextAttributeSlot slot,
                      const AttributeRecord* attribute);
// Text on a path laid out again along its shape after its fonts changed, from the same start.
void LayPathTextAgain(CTextBlock& holder, CTextSettings& settings);
// Tells the holder's procedure of a refused change; false without one.
bool ReportFormat(CTextBlock& holder, CTextSettings& settings);
// Lists every format of every run of the paragraph chain once.
void RegisterTextFormats(const TextParagraph* first, CTextSettings& settings);

// The changes of one run's format, shared by the whole-text and the selection operations.
void ApplyFontMask(FontRecord& target, const FontRecord& font, const uint8_t* mask);
void ApplyCharMask(CharFormat& target, const CharFormat& format, const uint8_t* mask);
void ApplyParagraphMask(ParagraphFormat& target, const ParagraphFormat& format,
                        const uint8_t* mask);
void ClampIndents(ParagraphFormat& format);
// A run's copy of a paragraph change: the masked fields, its tab entries and measures.
void ChangeRunParagraph(CTextFormat& run, const ParagraphFormat& format, const uint8_t* mask);
// False when the run's own font would be taller than the frame of `settings`.
// A space width of 0 measures the font's space and leaves the stored value, unless
// `storeZeroSpace` (the editor's change of every field) stores the 0 as well.
bool ChangeRunChars(CTextFormat& run, const CharFormat& format, const uint8_t* mask,
                    const CTextSettings& settings, bool storeZeroSpace = false);
bool ChangeRunFont(CTextFormat& run, const FontRecord& font, const uint8_t* mask,
                   const CTextSettings& settings);

}  // namespace crv
