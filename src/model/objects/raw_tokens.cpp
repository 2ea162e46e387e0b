/*
 * Reads a record of the object stream into a flat list of tokens without knowing its class, and
 * writes such a list back. ReadTokens handles the frame and its index, then gives each following
 * tag to ReadToken, which appends items and group marks, has known objects read by their own
 * readers, and recurses for groups that carry an index. Records with a positive index are
 * registered with the stream, so that later groups can name them by the negative index. Writing
 * walks the tokens in order but takes new indices from the output stream, and writes a named
 * record out whole where it was only referred to.
 */
#include "model/objects/raw_tokens.h"

#include <algorithm>

#include "base/byte_order.h"
#include "model/drawing_object.h"
#include "model/object_factory.h"
#include "model/primitives/path_primitive.h"
#include "model/riff/item_capture.h"
#include "model/riff/riff_stream.h"

namespace crv {
namespace {

// Tags that records in token form give rules of their own.
constexpr ItemTag kTagTokenHeader = 0xC0001150;
constexpr ItemTag kTagTokenHeaderEnd = 0xC0001151;
// Opens a frame that the same tag closes.
constexpr ItemTag kTagSelfClosing = 0xC0001F01;
// With the mark as its next word, this item carries that word before its length; otherwise it
// reads as a plain item.
constexpr ItemTag kTagTokenValueItem = 0xC000103C;
constexpr uint32_t kTokenValueItemMark = 0x0000103C;
// When the next word is the tag above, this group has no index and that word is its first item.
constexpr ItemTag kTagTokenValueGroup = 0xC0000094;
// In token form one value word follows this opening tag.
constexpr ItemTag kTagTokenValued = 0x8000008A;
// A group by its tag, but in token form it is read as an item with a length and data.
constexpr ItemTag kTagTokenPlainGroup = 0x80000346;
// The header's block, which has no length in the stream.
constexpr size_t kTokenHeaderSize = 104;
// Items whose stored length is known to be short of what they hold.
struct LengthCorrection {
  ItemTag tag;
  uint32_t stored;
  uint32_t held;
};
// An item 0x00001070 with stored length 0 is read with 28 bytes. Writing takes the length from the
// data, so it is stored as 28, which matches no row here and reads back unchanged.
constexpr LengthCorrection kLengthCorrections[] = {{0x00001000, 20, 38}, {0x00001070, 0, 28}};
// The closing tag counts at these depths of groups opened inside the record.
constexpr int kCloseDepthLimit = 2;

// Plain follows the general tag rules alone; Token adds the special tags and length corrections
// above. Nested records are read in the form of the record around them.
enum class Form { Plain, Token };

// Declared ahead because ReadTokens and ReadValuedGroup call each other through ReadToken.
bool ReadTokens(CRiffStream& stream, CRefObject& owner, CRawTokenList& list, Form form);

// Looks at the next word without consuming it, so the caller can still choose how to read it.
std::optional<int32_t> PeekInt32(CRiffStream& stream) {
  const auto ahead = stream.Peek(4);
  if (!ahead) return std::nullopt;
  return LoadLittle<int32_t>(ahead->data());
}

bool AppendValue(CRiffStream& stream, CRawTokenList& list) {
  const auto value = stream.ReadUInt32();
  if (value) list.AppendToken(RawTokenKind::Value, *value);
  return value.has_value();
}

// The data's storage grows with the bytes really read.
bool AppendData(CRiffStream& stream, CRawTokenList& list, RawTokenKind kind, uint32_t length) {
  auto data = stream.ReadBytes(length);
  if (!data) return false;
  list.AppendToken(kind, std::move(*data));
  return true;
}

// The tag is appended before the length is read, so a failure leaves a partial list; a list is
// complete only when its read returned true.
bool AppendPlainItem(CRiffStream& stream, CRawTokenList& list, ItemTag tag, Form form) {
  list.AppendToken(RawTokenKind::Tag, tag);
  auto length = stream.ReadUInt32();
  if (!length) return false;
  if (form == Form::Token) {
    for (const auto& correction : kLengthCorrections)
      if (tag == correction.tag && *length == correction.stored) length = correction.held;
  }
  return AppendData(stream, list, RawTokenKind::Data, *length);
}

size_t TargetHeight(const RawTokenTarget& target) {
  return std::visit(
      [](const auto& object) -> size_t {
        using T = std::decay_t<decltype(object)>;
        if constexpr (std::is_same_v<T, RefPtr<CRefObject>>) {
          // An object of another family adds no depth, since WriteTarget never writes it out
          // whole.
          return 0;
        } else {
          return object->nestingHeight();
        }
      },
      target);
}

// Only a finished object counts, sorted by the family that writes it.
std::optional<RawTokenTarget> ResolveTarget(CRiffStream& stream, int32_t index) {
  const RefPtr<CRefObject> object = stream.GetObject(index);
  if (!object) return std::nullopt;
  RawTokenTarget target = object;
  if (auto list = DynamicRefCast<CNestedTokenList>(object)) {
    target = std::move(list);
  } else if (auto drawing = DynamicRefCast<CDrawingObject>(object)) {
    target = std::move(drawing);
  } else if (auto primitive = DynamicRefCast<CPathPrimitive>(object)) {
    target = std::move(primitive);
  }
  return target;
}

// After the value of a group that names nothing usable: the group is passed over whole.
bool SkipRestOfGroup(CRiffStream& stream, ItemTag closing) {
  for (;;) {
    const auto tag = ReadTagAcrossChunks(stream);
    if (!tag) return false;
    if (*tag == closing) return true;
    stream.SkipItem(*tag);
    // The result of SkipItem is not looked at; the stream's status is what ends the loop after an
    // error.
    if (stream.GetStatusClass() >= kStatusClassError) return false;
  }
}

// A group with a value inside the record, its tag read: a back-reference, or a record of its own.
bool ReadValuedGroup(CRiffStream& stream, CRawTokenList& list, ItemTag tag, Form form) {
  // The index is only peeked at, because ReadTokens reads it itself when the group turns out to be
  // a record of its own.
  const auto index = PeekInt32(stream);
  if (!index) return false;
  if (*index < 0) {
    (void)stream.ReadInt32();
    const auto target = ResolveTarget(stream, *index);
    // Nothing has been appended yet, so a group that names nothing usable leaves no trace in the
    // list and the read goes on.
    if (!target) return SkipRestOfGroup(stream, tag == kTagSelfClosing ? tag : ClosingTag(tag));
    if (!FitsNesting(TargetHeight(*target))) return false;
    list.AppendToken(RawTokenKind::Open, tag);
    // The closing tag stays in the stream for the caller's loop, which appends it as a Close token
    // that WriteRawTokens looks for after the pair.
    list.AppendToken(RawTokenKind::BackReference, *target);
    return true;
  }
  // Bounds the recursion, and must stay alive until the nested ReadTokens returns.
  const NestingLevel level;
  if (!level.entered()) return false;
  auto nested = MakeRef<CNestedTokenList>(tag);
  if (!ReadTokens(stream, *nested, *nested, form)) return false;
  // Finished only after its content is read: a back-reference inside the record to the record
  // itself finds nothing, so a list cannot come to hold itself.
  if (*index > 0) stream.FinishObject(*index);
  list.AppendToken(RawTokenKind::Nested, std::move(nested));
  return true;
}

// A reader may succeed and yet give no object; then nothing is appended and the read goes on.
template <class T, class ReadFrame>
bool AppendNested(CRiffStream& stream, CRawTokenList& list, RawTokenKind kind, ReadFrame read) {
  RefPtr<T> object;
  if (!read(stream, object)) return false;
  if (object) list.AppendToken(kind, std::move(object));
  return true;
}

bool IsTokenValueItem(CRiffStream& stream, ItemTag tag) {
  if (tag != kTagTokenValueItem) return false;
  const auto value = PeekInt32(stream);
  return value && static_cast<uint32_t>(*value) == kTokenValueItemMark;
}

bool IsTokenValueGroup(CRiffStream& stream, ItemTag tag) {
  if (tag != kTagTokenValueGroup) return false;
  const auto value = PeekInt32(stream);
  return value && static_cast<uint32_t>(*value) == kTagTokenValueItem;
}

// One token (or a nested record) that begins with `tag`; `depth` counts the groups open.
bool ReadToken(CRiffStream& stream, CRawTokenList& list, ItemTag tag, int& depth, Form form) {
  const bool token = form == Form::Token;
  if (tag == kTagObjectFrame)
    return AppendNested<CDrawingObject>(stream, list, RawTokenKind::Object, ReadDrawingObject);
  if (tag == kTagPrimitiveFrame)
    return AppendNested<CPathPrimitive>(stream, list, RawTokenKind::Primitive, ReadPathPrimitive);
  // Must come before the test of the low bit: 0xC0001F01 is odd and would otherwise be taken for a
  // closing tag.
  if (token && tag == kTagSelfClosing) return ReadValuedGroup(stream, list, tag, form);
  // Here the word after the tag is the mark and the length comes after it; as a plain item, the
  // mark would be taken for the length.
  if (token && IsTokenValueItem(stream, tag)) {
    list.AppendToken(RawTokenKind::Tag, tag);
    if (!AppendValue(stream, list)) return false;
    const auto length = stream.ReadUInt32();
    return length && AppendData(stream, list, RawTokenKind::Data, *length);
  }
  if (!IsGroupTag(tag) || (token && tag == kTagTokenPlainGroup))
    return AppendPlainItem(stream, list, tag, form);
  if (tag & 1) {
    list.AppendToken(RawTokenKind::Close, tag);
    --depth;
    return true;
  }
  // The word after a token value group is 0xC000103C, which is negative as a signed index. Without
  // this test the group would be taken for a back-reference.
  if (!(tag & kTagValue) || (token && IsTokenValueGroup(stream, tag))) {
    list.AppendToken(RawTokenKind::Open, tag);
    ++depth;
    // A registered class's or attribute's ServiceId follows its tag; it is no tag itself.
    if ((tag & kTagRegistered) || tag == kTagRegisteredAttribute ||
        (token && tag == kTagTokenValued))
      return AppendValue(stream, list);
    return true;
  }
  return ReadValuedGroup(stream, list, tag, form);
}

// The header of a record in token form: its index, a block of fixed size, and its close.
bool ReadTokenHeader(CRiffStream& stream, CRefObject& owner, CRawTokenList& list) {
  list.AppendToken(RawTokenKind::Open, list.frameTag());
  const auto index = stream.ReadInt32();
  if (!index) return false;
  list.AppendToken(RawTokenKind::Index, static_cast<uint32_t>(*index));
  // Index 0 marks an unshared record, which nothing can name, so it is not registered.
  if (*index > 0) stream.AddObject(*index, RefPtr<CRefObject>(&owner));
  if (!AppendData(stream, list, RawTokenKind::FixedData, kTokenHeaderSize)) return false;
  const auto tag = stream.ReadTag();
  if (!tag) return false;
  list.AppendToken(RawTokenKind::Close, *tag);
  return *tag == kTagTokenHeaderEnd;
}

// The frame's tag has already been read from the stream and is taken from the list. True means
// that the record was read up to its closing tag, was a single plain item, or was skipped because
// it names nothing usable; running out of tags first gives false.
bool ReadTokens(CRiffStream& stream, CRefObject& owner, CRawTokenList& list, Form form) {
  const ItemTag frame = list.frameTag();
  const bool token = form == Form::Token;
  const bool selfClosing = token && frame == kTagSelfClosing;
  if (token && frame == kTagTokenHeader) {
    const auto index = PeekInt32(stream);
    if (!index) return false;
    // A header with a negative index has no fixed block and falls through to the general rules.
    if (*index >= 0) return ReadTokenHeader(stream, owner, list);
  }
  const ItemTag closing = selfClosing ? frame : ClosingTag(frame);
  // A group frame without an index is not appended here: the loop starts with the frame's own tag,
  // and ReadToken appends its Open.
  std::optional<ItemTag> tag = frame;
  if ((IsOpeningTag(frame) || selfClosing) && (frame & kTagValue)) {
    const auto index = stream.ReadInt32();
    if (!index) return false;
    if (*index >= 0) {
      list.AppendToken(RawTokenKind::Open, frame);
      list.AppendToken(RawTokenKind::Index, static_cast<uint32_t>(*index));
      if (*index > 0) stream.AddObject(*index, RefPtr<CRefObject>(&owner));
    } else if (const auto target = ResolveTarget(stream, *index)) {
      if (!FitsNesting(TargetHeight(*target))) return false;
      list.AppendToken(RawTokenKind::Open, frame);
      list.AppendToken(RawTokenKind::BackReference, *target);
    } else {
      return SkipRestOfGroup(stream, closing);
    }
    tag = ReadTagAcrossChunks(stream);
  } else if (!IsGroupTag(frame)) {
    return AppendPlainItem(stream, list, frame, form);
  }
  // A frame with an index starts its content at depth 0, one without at depth 1 once its own tag
  // has gone through ReadToken. In the second case an inner group with the same tag raises the
  // depth to 2, so its closing tag does not end the record; it lowers the depth to 1, and the next
  // one does.
  int depth = 0;
  for (; tag; tag = ReadTagAcrossChunks(stream)) {
    if (*tag == closing && depth < kCloseDepthLimit) {
      list.AppendToken(RawTokenKind::Close, *tag);
      return true;
    }
    if (!ReadToken(stream, list, *tag, depth, form)) return false;
  }
  return false;
}

}  // namespace

// Nested records are copied, so that the two lists do not share them. Drawing objects, primitives
// and the targets of back-references stay shared with the other list.
CRawTokenList::CRawTokenList(const CRawTokenList& other) : frameTag_(other.frameTag_) {
  tokens_.reserve(other.tokens_.size());
  for (const RawToken& token : other.tokens_) {
    if (const auto* nested = std::get_if<RefPtr<CNestedTokenList>>(&token.value)) {
      AppendToken(token.kind, MakeRef<CNestedTokenList>(**nested));
    } else {
      tokens_.push_back(token);
    }
  }
}

// A list that holds only data has height 0; a record around it has height 1, and a record around
// that has height 2.
size_t CRawTokenList::nestingHeight() const {
  size_t height = 0;
  for (const RawToken& token : tokens_) {
    // What a token holds nests one level below the record.
    const size_t inner = std::visit(
        [](const auto& value) -> size_t {
          using T = std::decay_t<decltype(value)>;
          // Tested first because a target is itself a variant and has no nestingHeight of its own.
          if constexpr (std::is_same_v<T, RawTokenTarget>) {
            return TargetHeight(value) + 1;
          } else if constexpr (std::is_same_v<T, uint32_t> ||
                               std::is_same_v<T, std::vector<uint8_t>>) {
            return 0;
          } else {
            return value->nestingHeight() + 1;
          }
        },
        token.value);
    height = std::max(height, inner);
  }
  return height;
}

bool ReadRawTokens(CRiffStream& stream, CRefObject& owner, CRawTokenList& list) {
  return ReadTokens(stream, owner, list, Form::Plain);
}

bool ReadTokenForm(CRiffStream& stream, CRefObject& owner, CRawTokenList& list) {
  return ReadTokens(stream, owner, list, Form::Token);
}

namespace {

uint32_t WordOf(const RawToken& token) {
  const auto* word = std::get_if<uint32_t>(&token.value);
  return word ? *word : 0;
}

// A frame's own index: a fresh one for a shared record, 0 for an unshared one. A record already
// written is written whole again, unshared.
int32_t OwnIndex(CRiffStream& stream, CRefObject& owner, uint32_t stored) {
  if (stored == 0) return 0;
  // The stream answers with a negative index for an object it has already written, and the maximum
  // turns that into 0.
  return std::max(stream.FindOrAddObject(owner), 0);
}

// A back-reference writes what it names whole, as that family writes itself, closing tag
// included. An object of another family has no writer of its own: it becomes a back-reference to
// where it was written, or is left out, closing tag and all, when it was not written.
bool WriteTarget(CRiffStream& stream, ItemTag tag, const RawTokenTarget& target, bool& skipClose) {
  skipClose = true;
  if (const auto* list = std::get_if<RefPtr<CNestedTokenList>>(&target))
    return WriteRawTokens(stream, **list, **list);
  if (const auto* object = std::get_if<RefPtr<CDrawingObject>>(&target))
    return (*object)->Write(stream);
  if (const auto* primitive = std::get_if<RefPtr<CPathPrimitive>>(&target))
    return (*primitive)->Write(stream);
  // Only looks the object up: registering it here would give an index to something that is never
  // written.
  const int32_t index = stream.FindObject(*std::get<RefPtr<CRefObject>>(target));
  // With index -5 the tag and -5 are written and the caller keeps the closing tag. An index of 0
  // or more means the object was not written, so the whole group is dropped.
  skipClose = index >= 0;
  return index >= 0 || stream.WriteFields(tag, index);
}

int32_t BackReferenceIndex(CRiffStream& stream, const RawTokenTarget& target) {
  return std::visit([&](const auto& object) { return stream.FindOrAddObject(*object); }, target);
}

bool WriteToken(CRiffStream& stream, CRefObject& owner, const RawToken& token) {
  switch (token.kind) {
    // The index that was read only tells shared from unshared; its number is not written back.
    case RawTokenKind::Index: return stream.WriteFields(OwnIndex(stream, owner, WordOf(token)));
    case RawTokenKind::BackReference:
      return stream.WriteFields(BackReferenceIndex(stream, std::get<RawTokenTarget>(token.value)));
    case RawTokenKind::Data: {
      const auto& data = std::get<std::vector<uint8_t>>(token.value);
      return stream.WriteFields(static_cast<uint32_t>(data.size())) && stream.WriteBytes(data);
    }
    case RawTokenKind::FixedData:
      // No length is written, as the reader takes a block of fixed size.
      return stream.WriteBytes(std::get<std::vector<uint8_t>>(token.value));
    case RawTokenKind::Primitive:
      return std::get<RefPtr<CPathPrimitive>>(token.value)->Write(stream);
    case RawTokenKind::Object: return std::get<RefPtr<CDrawingObject>>(token.value)->Write(stream);
    case RawTokenKind::Nested: {
      const auto& nested = std::get<RefPtr<CNestedTokenList>>(token.value);
      return WriteRawTokens(stream, *nested, *nested);
    }
    default: return stream.WriteFields(WordOf(token));
  }
}

}  // namespace

bool WriteRawTokens(CRiffStream& stream, CRefObject& owner, const CRawTokenList& list) {
  const std::vector<RawToken>& tokens = list.tokens();
  for (size_t i = 0; i < tokens.size(); ++i) {
    const RawToken& token = tokens[i];
    // An Open directly followed by a BackReference is handled as a pair, because the target may
    // replace both tokens and the closing tag after them.
    const bool named = token.kind == RawTokenKind::Open && i + 1 < tokens.size() &&
                       tokens[i + 1].kind == RawTokenKind::BackReference;
    if (!named) {
      if (!WriteToken(stream, owner, token)) return false;
      continue;
    }
    const ItemTag tag = WordOf(token);
    bool skipClose = true;
    if (!WriteTarget(stream, tag, std::get<RawTokenTarget>(tokens[i + 1].value), skipClose))
      return false;
    ++i;
    // For Open, BackReference and Close at 0, 1 and 2, the step above moves to 1 and this one to
    // 2, so the loop goes on at 3. A Close of another group does not match and is written as
    // usual.
    if (skipClose && i + 1 < tokens.size() && tokens[i + 1].kind == RawTokenKind::Close &&
        WordOf(tokens[i + 1]) == ClosingTag(tag))
      ++i;
  }
  return true;
}

}  // namespace crv
