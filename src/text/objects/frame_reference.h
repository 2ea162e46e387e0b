// The host side of the one text-engine frame that shows an engine body's text: its geometry
// record, which is also the frame's host data in the engine, and its shape as a span region. Also
// the settings operations that size and place frames: point text at an anchor, the vertical
// alignment, a new frame shape, automatic size.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/point_rect.h"
#include "model/riff/item_tags.h"
#include "text/engine/engine_types.h"

namespace crv {

struct CElementList;
struct CMatrix;
class CPathPrimitive;
class CRiffStream;
class CTextBlock;
class CTextBody;
class CTextSettings;
struct SpanRegion;
struct TextFrame;

constexpr ItemTag kTagFrameReference = 0x80000084;
constexpr ItemTag kTagFrameReferenceEnd = 0x80000085;
constexpr uint32_t kItemFrameReference = 132;
constexpr uint32_t kFrameReferenceSize = 86;
// Every frame region has rows of this height.
constexpr int32_t kFrameRowStep = 1053;

// The frame's host data in the engine: the engine's host services find it by its address.
struct TextFrameGeometry {
  // Carried and stored, read by nothing.
  int32_t extra1 = 0;
  int32_t extra2 = 0;
  TextFrame* frame = nullptr;
  // World units; its left and top are the origin that the engine draws relative to.
  LongRect frameRect{};
  // The composed text in the world: the frame origin plus `textBox`.
  LongRect textRect{};
  Box textBox;
  // The size handed to the engine.
  int32_t width = 0;
  int32_t height = 0;
};

struct TextFrameRef {
  TextFrameRef();
  // A frame in the holder's engine shaped by `elements` (flattened in place) under `matrix`.
  TextFrameRef(CTextBlock& holder, CElementList& elements, const CMatrix& matrix, int16_t* status);
  // A copy of `source`'s geometry with a new engine frame, its region and, with `copyText`, its
  // text.
  TextFrameRef(CTextBlock& holder, const TextFrameRef& source, CTextBlock& sourceHolder,
               const CTextBody* sourceBody, bool copyText, int16_t* status);
  TextFrameRef(const TextFrameRef&) = delete;
  TextFrameRef& operator=(const TextFrameRef&) = delete;
  // The engine frame stays: it goes with the engine or the caller's TEDeleteFrame.
  ~TextFrameRef();

  [[nodiscard]] bool CreateEngineFrame(CTextBlock& holder, const LongRect& rect);
  [[nodiscard]] bool CopyRegionAndText(CTextBlock& holder, const TextFrameRef& source,
                                       CTextBlock& sourceHolder, const CTextBody* sourceBody,
                                       bool copyText, int16_t* status);
  void GetFrameRect(LongRect& destination) const;
  // The engine frame's vertical alignment when it is 1 to 5, else 0.
  int32_t EngineVerticalAlignment() const;
  bool TextOverflows(CTextBlock& holder) const;
  // Called after the group's opening tag.
  [[nodiscard]] bool Read(CRiffStream& stream);
  [[nodiscard]] bool Write(CRiffStream& stream) const;
  // A pair of words per frame that nothing keeps.
  void GetFrameWords(CTextBlock& holder, uint16_t pair[2]) const;
  void SetFrameWords(CTextBlock& holder, const uint16_t pair[2]);
  TextFrame* frame() const { return geometry ? geometry->frame : nullptr; }

  // While non-zero, drawing accumulates what it draws into `bounds`.
  uint16_t measuring = 0;
  uint16_t spareWords[2] = {};
  LongRect bounds{};
  std::unique_ptr<SpanRegion> region;
  std::unique_ptr<TextFrameGeometry> geometry;
};

// The engine's code of a body's vertical alignment code.
int32_t ToEngineVerticalAlignment(int16_t code);

// The frame rectangle of point text `width` by `height` at `point`, set by the paragraph
// alignment and the body's vertical alignment code.
LongRect PointTextRect(LongPoint point, int16_t alignment, int16_t verticalCode, int64_t width,
                       int64_t height);

}  // namespace crv
