#include "model/objects/clip_scope.h"

#include "render/context/render_context.h"

namespace crv {

// Clip paths are the one kind of path that StartPath gets clip word 1 for.
std::optional<ClipScope> ClipScope::Open(CRenderContext& context, const LongRect& clip) {
  if (!context.StartPath(3, 1)) return std::nullopt;
  const bool drawn = context.DrawRectangle(clip);
  if (!context.FinishPath(!drawn) || !drawn) return std::nullopt;
  return ClipScope(context);
}

ClipScope::~ClipScope() {
  if (context_) context_->ResetClip();
}

}  // namespace crv
