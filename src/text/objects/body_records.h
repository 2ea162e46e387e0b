// A text body in the drawing stream: one group of tagged items inside its text object's record.
// A plain body stores its string, anchor and alignments; an engine body its frame, default
// formats, settings, its place in a chain of linked frames, the format runs and the engine's own
// stream image. A body shared by several objects is written once and named by a back-reference
// after; the bodies of a chain share one engine image, loaded once the chain's last body is read.
#pragma once

#include <cstdint>

#include "model/riff/item_tags.h"

namespace crv {

class CRiffStream;
class CTextBody;
class CTextSettings;

constexpr ItemTag kTagTextBody = 0xC0000080;
constexpr ItemTag kTagTextBodyEnd = 0xC0000081;
constexpr ItemTag kTagTextChain = 0xC0000082;
constexpr ItemTag kTagTextChainEnd = 0xC0000083;
constexpr ItemTag kTagTextSettings = 0x80000088;
constexpr ItemTag kTagTextSettingsEnd = 0x80000089;

// Plain items of the body group.
enum TextBodyItem : uint32_t {
  kItemPlainText = 128,
  kItemEngineImage = 129,
  kItemChainLength = 135,
  kItemAnchor = 136,
  kItemAlignments = 137,
  kItemPathIndex = 138,
  kItemSavedTransform = 139,
  kItemPathAdjust = 140,
  kItemPathStart = 141,
  kItemEffectiveShift = 142,
  kItemTextSettings = 134,
};

// The stream status of an engine failure while a text is loaded or placed.
constexpr uint32_t kStatusTextEngine = 0x00020007;

// The whole group, from its opening tag. `detachedCopy` marks a standalone copy of a linked
// body, written to a 0x0100 stream by its text object.
[[nodiscard]] bool WriteTextBody(CRiffStream& stream, CTextBody& body, bool detachedCopy = false);
// After the opening tag, whose shared index the caller has looked at: it is not negative.
// A failed read leaves the body plain and out of any chain, for the caller to delete.
[[nodiscard]] bool ReadTextBody(CRiffStream& stream, CTextBody& body);
// The settings group of an engine body.
[[nodiscard]] bool WriteTextProperties(CRiffStream& stream, const CTextBody& body,
                                       const CTextSettings& settings, bool detachedCopy);

}  // namespace crv
