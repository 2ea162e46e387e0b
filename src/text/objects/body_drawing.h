// Drawing a text body: the plain form with the context's text output, the engine form through
// the engine's frame drawing and the glyph runs, text on a path glyph by glyph. Also what every
// engine change is followed by: applying the engine's frame updates to the frame geometry and
// telling the host which area changed, and the selection hidden and saved around a change.
#pragma once

#include <cstdint>
#include <optional>

#include "crvrendr/window.h"
#include "geometry/point_rect.h"
#include "text/engine/text_engine.h"

namespace crv {

class CRenderContext;
class CTextBlock;
class CTextBody;

// Draws a body through the context: the plain form directly, engine text through the engine's
// frame drawing, text on a path glyph by glyph. `clip` (world units) limits the lines drawn.
bool DrawTextBody(CTextBody& body, CRenderContext& context, uint32_t flags, uint16_t mode,
                  const LongRect* clip);

// Applies a frame update list (ended by an entry without frame) after an engine call.
// With `flag` text on a path counts one more redraw to do.
void ApplyFrameUpdates(CTextBlock& holder, HWND window, const FrameUpdate* updates, CTextBody* body,
                       bool flag);

// The selection highlight of the holder's position, inverted away or back; `highlightOn` keeps
// the state.
void HideSelection(CTextBlock& holder);
void ShowSelection(CTextBlock& holder);

// Both ends of the holder's selection, kept while the engine changes the text.
struct SavedSelection {
  CaretInfo anchor;
  CaretInfo active;
};
// Hides the highlight and keeps both ends; none without a position or a text.
std::optional<SavedSelection> SaveSelection(CTextBlock& holder, TextFrame* frame);
// Rebuilds the position and shows the highlight; the position is null when it cannot be rebuilt.
void RestoreSelection(CTextBlock& holder, const std::optional<SavedSelection>& saved);

class [[nodiscard]] ScopedSelection {
 public:
  ScopedSelection(CTextBlock& holder, TextFrame* frame)
      : holder_(holder), saved_(SaveSelection(holder, frame)) {}
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;
  ~ScopedSelection() { RestoreSelection(holder_, saved_); }

 private:
  CTextBlock& holder_;
  std::optional<SavedSelection> saved_;
};

}  // namespace crv
