// The engine's three kinds of object: paragraphs, frames and composed lines. They share one
// header with a magic, a kind, the scheduling flags and the links of the chain they are in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/engine/engine_types.h"
#include "text/engine/region/span_region.h"

namespace crv {

struct SpanRegion;

inline constexpr uint16_t kMagicLow = 0xDAEE;
inline constexpr uint16_t kMagicHigh = 0xEEDA;

enum EngineObjectKind : uint16_t {
  TE_KIND_END = 0,
  TE_KIND_LINE = 1,
  TE_KIND_PARAGRAPH = 2,
  TE_KIND_FRAME = 3,
};

// The stored sizes of the objects; they fix the stream records too.
inline constexpr uint16_t kLineSize = 100;
inline constexpr uint16_t kParagraphSize = 74;
inline constexpr uint16_t kFrameSize = 132;

struct EngineObjectHeader {
  EngineObjectHeader() = default;
  EngineObjectHeader(const EngineObjectHeader&) = default;
  EngineObjectHeader& operator=(const EngineObjectHeader&) = default;
  virtual ~EngineObjectHeader() = default;

  uint16_t magic[2] = {kMagicLow, kMagicHigh};
  uint16_t kind = 0;
  uint16_t version = 1;
  uint16_t size = 0;
  uint16_t index = 0;
  uint16_t transient = 0;
  uint16_t stateFlags = 0;
  uint16_t loadFlags = 0;
  EngineObjectHeader* next = nullptr;
  EngineObjectHeader* previous = nullptr;
};

// An item of a paragraph: a character or a layout code and its advance.
struct TextItem {
  uint16_t code = 0;
  uint8_t flags = 0;
  uint8_t reserved = 0;
  int32_t value = 0;
};

// Items from `start` to the next run's start take `format`.
struct TextRun {
  int32_t start = 0;
  FormatHandle format = 0;
};

struct TextLine;

struct TextParagraph : EngineObjectHeader {
  uint32_t reserved0 = 0;
  TextLine* firstLine = nullptr;
  // Always followed by the terminator run {0x7FFFFFFF, 0}.
  std::vector<TextRun> runs;
  int32_t runCapacity = 10;
  // Always followed by the end item (code 0).
  std::vector<TextItem> items;
  int32_t itemCapacity = 30;
  uint32_t reserved1 = 0;
  uint32_t reserved2 = 0;
  uint32_t stamp = 0;
  int32_t sequence = 0;

  int32_t ItemCount() const { return static_cast<int32_t>(items.size()) - 1; }
  int32_t RunCount() const { return static_cast<int32_t>(runs.size()) - 1; }
  TextParagraph* Next() const { return static_cast<TextParagraph*>(next); }
  TextParagraph* Previous() const { return static_cast<TextParagraph*>(previous); }
};

struct TextFrame : EngineObjectHeader {
  TextFrame();
  ~TextFrame() override;

  TextFrame* listLink = nullptr;  // the instance's frame list
  uint16_t direction[2] = {3, 1};
  uint32_t reserved0 = 0;
  int32_t width = 0;
  int32_t height = 0;
  Box textBounds;
  int32_t shapeSize = 0;
  std::unique_ptr<SpanRegion> region;  // shape kind 4
  std::vector<OutlinePoint> outline;   // shape kind 1
  uint16_t mode = 0;
  uint16_t modeCompanion = 0;
  Box removedArea;
  Box changeArea;
  TextParagraph* text = nullptr;
  TextLine* lines = nullptr;
  FormatHandle defaultFormat = 0;
  uintptr_t hostData = 0;
  int32_t sequence = 0;
  uint16_t reserved1 = 0;
  int32_t verticalAlignment = 0;

  uint16_t ShapeKind() const { return mode & MODE_SHAPE_BITS; }
  TextFrame* Next() const { return static_cast<TextFrame*>(next); }
  TextFrame* Previous() const { return static_cast<TextFrame*>(previous); }
};

struct TextLine : EngineObjectHeader {
  FormatHandle tallestFormat = 0;
  TextFrame* frame = nullptr;
  TextParagraph* paragraph = nullptr;
  int16_t lastOfParagraph = 0;
  int32_t y = 0;
  int32_t offset = 0;
  int32_t x = 0;
  int32_t usedWidth = 0;
  int32_t availableWidth = 0;
  Box box;
  int32_t ascentY = 0;
  int32_t descentY = 0;
  int32_t letterSpacing = 0;
  int32_t firstItem = 0;
  int32_t endItem = 0;
  int16_t indexInParagraph = 0;
  int16_t alignment = -1;
  // Where the frame's flow stood after this line (never stored): composing on from the line
  // continues a shaped frame's rows exactly where composing the lines before it left them.
  int32_t flowLastY = kNoLineYet;
  int32_t flowRightEdge = kBeforeAll;

  TextLine* Next() const { return static_cast<TextLine*>(next); }
  TextLine* Previous() const { return static_cast<TextLine*>(previous); }
};

// Header checks.
[[nodiscard]] int16_t InitEngineObject(EngineObjectHeader& object, uint16_t kind, uint16_t size);
bool IsEngineObject(const EngineObjectHeader* object);
bool CheckEngineHeader(EngineObjectHeader& header);
inline uint16_t GetObjectKind(const EngineObjectHeader& object) { return object.kind; }

// Chains. None allocates.
EngineObjectHeader* GetChainHead(EngineObjectHeader* object);
EngineObjectHeader* GetChainTail(EngineObjectHeader* object);
template <class T>
T* ChainHead(T* object) {
  return static_cast<T*>(GetChainHead(object));
}
template <class T>
T* ChainTail(T* object) {
  return static_cast<T*>(GetChainTail(object));
}
int16_t SetNextLink(EngineObjectHeader* object, EngineObjectHeader* value);
int16_t SetPreviousLink(EngineObjectHeader* object, EngineObjectHeader* value);
void InsertAfter(EngineObjectHeader* object, EngineObjectHeader* added);
int16_t AppendChain(EngineObjectHeader* chain, EngineObjectHeader* other);
void SpliceChain(EngineObjectHeader* object, EngineObjectHeader* chain);
void UnlinkObject(EngineObjectHeader* object);
void NumberParagraphs(TextParagraph* paragraph);
void NumberFrames(TextFrame* frame);
EngineObjectHeader* ChainAt(EngineObjectHeader* first, int32_t n);
EngineObjectHeader* EarlierInChain(EngineObjectHeader* a, EngineObjectHeader* b);
bool ChainContains(EngineObjectHeader* first, const EngineObjectHeader* object);
void SetChainFlags(EngineObjectHeader* first, uint16_t stateFlags, uint16_t loadFlags);

// A paragraph's format at item 0, at an index, and before its end mark.
FormatHandle TEGetParagraphFormat(const EngineObjectHeader* paragraph);
FormatHandle TEGetFormatAt(const TextParagraph* paragraph, int32_t index);
FormatHandle LastRunFormat(const TextParagraph& paragraph);
int16_t TEFirstItemIsCode16(uint32_t reserved, const TextParagraph* paragraph);

}  // namespace crv
