// The state of one flow through the frames of a chain, shared by the frame flow, the paragraph
// flow and the recomposition driver.
#pragma once

#include <memory>

#include "text/engine/engine_internal.h"

namespace crv {

struct FrameFlowState {
  TextFrame* frame = nullptr;
  std::unique_ptr<SpanRegion> region;
  int32_t savedAscent = 0;
  int32_t previousY = kNoLineYet;
  int32_t lastY = kNoLineYet;
  int32_t nextPieceX = kBeforeAll;
  int32_t rightEdge = kBeforeAll;
};

struct ParagraphFlowState {
  int32_t linesInFrame = 0;
  TextLine* cursor = nullptr;
  LineSlot slot;
  bool advance = false;
  int32_t nextItem = 0;
  int32_t lineNumber = 0;
  int32_t hyphenatedLines = 0;
  int32_t placedSpacing = 0;
  uint8_t previousKind = 6;
  int32_t runIndex = 0;
  FormatHandle format = 0;
};

Box MeasureContent(const TextFrame& frame);
void BeginFrame(TextEngine& engine, TextFrame* frame, FrameFlowState& flow, TextLine* cursor);
void EndFrame(TextEngine& engine, TextFrame* frame, FrameFlowState& flow);
bool NextLineSlot(TextEngine& engine, TextFrame* frame, ParagraphFlowState& state, bool refit,
                  FrameFlowState& flow);

}  // namespace crv
