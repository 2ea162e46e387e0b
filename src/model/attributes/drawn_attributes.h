// What the attribute classes that draw drawing objects (symbol line ends, object patterns)
// share: their objects kept centred on the origin, compared by their children, and drawn with
// the draw-progress service withdrawn and, where they place objects in world units, with the
// transform stack set aside.
#pragma once

#include "base/ref_ptr.h"
#include "geometry/transforms/transform_stack.h"
#include "model/drawing_object.h"
#include "model/service_registry.h"

namespace crv {

class CRenderContext;

// A clone of `object` whose drawn bounds are centred on the origin; null for null.
RefPtr<CDrawingObject> CloneCentredOnOrigin(CDrawingObject* object);
// A clone, or null for null.
RefPtr<CDrawingObject> CloneOrNull(const RefPtr<CDrawingObject>& object);
// Both null, or groups holding the same children (by identity) in the same order; any other
// pair is the same only when it is one object.
bool SameGroupChildren(const RefPtr<CDrawingObject>& a, const RefPtr<CDrawingObject>& b);

// The draw-progress service, withdrawn for the scope.
class [[nodiscard]] NoProgressScope {
 public:
  NoProgressScope();
  NoProgressScope(const NoProgressScope&) = delete;
  NoProgressScope& operator=(const NoProgressScope&) = delete;
  ~NoProgressScope();

 private:
  CServiceRegistry* registry_;
  ServiceFunction saved_ = nullptr;
};

// The context's transform stack, emptied for the scope, so that objects are placed in world
// units.
class [[nodiscard]] WorldUnitsScope {
 public:
  explicit WorldUnitsScope(CRenderContext& context);
  WorldUnitsScope(const WorldUnitsScope&) = delete;
  WorldUnitsScope& operator=(const WorldUnitsScope&) = delete;
  ~WorldUnitsScope();

 private:
  CRenderContext& context_;
  CTransformStack saved_;
};

}  // namespace crv
