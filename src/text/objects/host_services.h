// What the text engine reaches its host for, beyond the TextHost operations of the holder: the
// stream procedures over the holder's engine stream image, the format-run group that saving a
// text writes into the drawing stream, and the measures of a run with its character effects.
#pragma once

#include <cstdint>

#include "device/font_record.h"
#include "model/riff/item_tags.h"
#include "text/engine/text_host.h"

namespace crv {

class CRenderContext;
class CTextBlock;
class CRiffStream;
class CTextFormat;

constexpr ItemTag kTagFormatRun = 0x8000008A;
constexpr ItemTag kTagFormatRunEnd = 0x8000008B;
// The handle kind of the engine's stored formats.
constexpr uint8_t kFormatHandleKind = 5;

// The holder's host services to the engine. Hyphenation: 1 with the array left as it is for a
// text that is not hyphenated, 0 without a speller session.
int16_t HostHyphenate(CTextBlock& holder, const uint16_t* word, int16_t* results);
bool HostHasSpeller(const CTextBlock& holder);
// The stored key of a format, written with its format-run group into the holder's stream; the
// format stored under a key, or 0.
uint32_t HostWriteFormat(CTextBlock& holder, uint8_t kind, FormatHandle format);
FormatHandle HostReadFormat(CTextBlock& holder, uint8_t kind, uint32_t key);
// The frame origin the engine draws relative to: the first rectangle of the frame's geometry.
uintptr_t HostFrameData(uintptr_t hostData);

// The stream procedures handed to TESaveFrame and TELoadFrame, with the holder as their host.
// Writing appends to the holder's image; reading copies what the image still holds, so that a
// short image fails the engine's read.
uint16_t WriteEngineStream(TextHost* holder, uintptr_t ignored, uint8_t* source, uint16_t count);
uint16_t ReadEngineStream(TextHost* holder, uintptr_t ignored, uint8_t* destination,
                          uint16_t count);

// The group 0x8000008A ... 0x8000008B of one format under `key`.
[[nodiscard]] bool WriteFormatRunGroup(CRiffStream& stream, uint32_t key,
                                       const CTextFormat& format);

// A character's advance in world units in a run's format, with its character effects: the
// reduced size of super- and subscripts and the capitals of small capitals.
int32_t GetCachedCharExtent(const CTextFormat& format, uint16_t code, CRenderContext* context);

// The baseline shift of a shift kind, from the font height.
int32_t HostBaselineShift(const FontRecord& font, int16_t kind);
// The engine never kerns a pair, and never stops a frame drawing early.
inline int32_t HostPairKerning() { return 0; }
inline bool HostShouldAbort() { return false; }
// 1 when the handle's font is a double-byte one.
int16_t HostIsDoubleByteFont(FormatHandle format);

}  // namespace crv
