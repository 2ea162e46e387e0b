// The keeper of records that no class here reads: the sequence of their tags, values and data
// blocks, with the drawing objects and path primitives nested inside read as real objects. The
// list writes the record back, and because what it nests is live, back-references inside and
// around it are numbered afresh by the stream that writes it.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "model/ref_object.h"
#include "model/riff/item_tags.h"

namespace crv {

class CDrawingObject;
class CNestedTokenList;
class CPathPrimitive;
class CRiffStream;

enum class RawTokenKind : uint8_t {
  Open = 0,           // a group-opening tag
  Close = 1,          // a group-closing tag
  Index = 2,          // a frame's index, 0 or positive as read
  BackReference = 3,  // an object read earlier that the record names
  Tag = 4,            // a plain item's tag
  Data = 5,           // a plain item's data, written after its length
  Primitive = 6,      // a nested path primitive
  Object = 7,         // a nested drawing object
  Nested = 8,         // a nested record of its own
  Value = 9,          // the 32-bit value that belongs to the preceding tag
  FixedData = 10,     // data whose length the record implies, written alone
};

// What a back-reference names, by the family that decides how it is written.
using RawTokenTarget = std::variant<RefPtr<CNestedTokenList>, RefPtr<CDrawingObject>,
                                    RefPtr<CPathPrimitive>, RefPtr<CRefObject>>;
using RawTokenValue =
    std::variant<uint32_t, std::vector<uint8_t>, RefPtr<CPathPrimitive>, RefPtr<CDrawingObject>,
                 RefPtr<CNestedTokenList>, RawTokenTarget>;

struct RawToken {
  RawTokenKind kind;
  RawTokenValue value;
};

class CRawTokenList {
 public:
  // The record that begins with `frameTag`; nothing read yet.
  explicit CRawTokenList(ItemTag frameTag) : frameTag_(frameTag) {}
  // Copies every token; nested records are copied, nested objects shared.
  CRawTokenList(const CRawTokenList& other);
  CRawTokenList& operator=(const CRawTokenList&) = delete;
  virtual ~CRawTokenList() = default;

  void SetFrameTag(ItemTag tag) {
    tokens_.clear();
    frameTag_ = tag;
  }
  void AppendToken(RawTokenKind kind, RawTokenValue value) {
    tokens_.push_back({kind, std::move(value)});
  }

  ItemTag frameTag() const { return frameTag_; }
  const std::vector<RawToken>& tokens() const { return tokens_; }
  // How deep objects nest inside the record, as read: 0 when it holds none.
  size_t nestingHeight() const;

 private:
  ItemTag frameTag_;
  std::vector<RawToken> tokens_;
};

// A record nested in another one; it can be shared, and back-references can name it.
class CNestedTokenList final : public CRefObject, public CRawTokenList {
 public:
  explicit CNestedTokenList(ItemTag frameTag) : CRawTokenList(frameTag) {}
  CNestedTokenList(const CNestedTokenList&) = default;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CNestedTokenList>(*this); }
};

// Read right after the list's frame tag; a positive frame index registers `owner`. False when
// the stream fails, a nested object fails to read, or nesting goes beyond its bound.
[[nodiscard]] bool ReadRawTokens(CRiffStream& stream, CRefObject& owner, CRawTokenList& list);
// The same for records kept in token form by embedded objects, whose items need their own
// rules.
[[nodiscard]] bool ReadTokenForm(CRiffStream& stream, CRefObject& owner, CRawTokenList& list);
// Writes the tokens in order; stops at the first failed write.
[[nodiscard]] bool WriteRawTokens(CRiffStream& stream, CRefObject& owner,
                                  const CRawTokenList& list);

}  // namespace crv
