// The tags of the item stream and the statuses of a stream.
#pragma once

#include <cstdint>

namespace crv {

// A 32-bit tag: item code in the low word, flags in the high word.
using ItemTag = uint32_t;

// A structural tag: an even code opens a group, the next odd one closes it.
constexpr ItemTag kTagGroup = 0x80000000;
// An opening tag with either of these carries one 32-bit value.
constexpr ItemTag kTagValue = 0x40000000;
constexpr ItemTag kTagRegistered = 0x08000000;
// Without kTagGroup: the record goes on two chunks further.
constexpr ItemTag kTagContinuation = 0x20000000;

constexpr ItemTag kTagObjectFrame = 0xC0000050;
constexpr ItemTag kTagObjectFrameEnd = 0xC0000051;
constexpr ItemTag kTagPrimitiveFrame = 0xC0000070;
constexpr ItemTag kTagPrimitiveFrameEnd = 0xC0000071;
// The class group of a registered class: flags 0x8800, then its ServiceId.
constexpr ItemTag kTagRegisteredClass = 0x88000000;
constexpr ItemTag kTagPropertyBag = 0x80000010;
constexpr ItemTag kTagPropertyBagEnd = 0x80000011;
constexpr ItemTag kTagObjectList = 0x80000046;
constexpr ItemTag kTagObjectListEnd = 0x80000047;
constexpr ItemTag kTagSectionProperties = 0x80000000;
constexpr ItemTag kTagSectionPropertiesEnd = 0x80000001;

// A registered attribute: its ServiceId follows the tag, although the tag's flags do not say so.
constexpr ItemTag kTagRegisteredAttribute = 0x800000C2;

constexpr bool IsGroupTag(ItemTag tag) { return tag & kTagGroup; }
constexpr bool IsOpeningTag(ItemTag tag) { return IsGroupTag(tag) && !(tag & 1); }
constexpr bool CarriesValue(ItemTag tag) {
  return (tag & (kTagValue | kTagRegistered)) || tag == kTagRegisteredAttribute;
}
constexpr ItemTag ClosingTag(ItemTag opening) { return opening | 1; }
// Dimension objects of subtypes 2 and 3 close with the tag of subtype 1, which must be accepted
// as their close, or skipping one would swallow the rest of the chunk.
constexpr ItemTag kTagDimensionClose = 0x800000B7;
constexpr bool ClosesGroup(ItemTag opening, ItemTag tag) {
  if (ClosingTag(opening) == tag) return true;
  return tag == kTagDimensionClose && (opening == 0x800000B8 || opening == 0x800000BA);
}

// The worst problem that a stream met. The class in the high word: 1 warning, 2 error, 0x7FFF
// fatal; only a higher class replaces the status recorded.
enum StreamStatus : uint32_t {
  kStatusNone = 0,
  kStatusNotKq8 = 0x00010001,
  kStatusSkipped = 0x00010002,
  kStatusMinorVersion = 0x00010003,
  kStatusPictureHolder = 0x00010004,
  kStatusBadBlock = 0x00020004,
  kStatusMemoryFile = 0x00020005,
  kStatusFileError = 0x00020006,
  kStatusNoMemory = 0x00020007,
  kStatusTooLarge = 0x00020008,
  kStatusFutureVersion = 0x7FFF0007,
};

constexpr uint32_t kStatusClassWarning = 0x00010000;
constexpr uint32_t kStatusClassError = 0x00020000;
constexpr uint32_t kStatusClassFatal = 0x7FFF0000;
constexpr uint32_t StatusClass(uint32_t status) { return status & 0xFFFF0000; }

}  // namespace crv
