// The clip rectangle of a clipped group or shape, in the object's own units, for the length of
// its drawing.
#pragma once

#include <optional>

#include "geometry/point_rect.h"

namespace crv {

class CRenderContext;

class ClipScope {
 public:
  // A clip path of the rectangle: nothing when it could not be set.
  static std::optional<ClipScope> Open(CRenderContext& context, const LongRect& clip);
  ClipScope(ClipScope&& other) noexcept : context_(other.context_) { other.context_ = nullptr; }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;
  ~ClipScope();

 private:
  explicit ClipScope(CRenderContext& context) : context_(&context) {}
  CRenderContext* context_;
};

}  // namespace crv
