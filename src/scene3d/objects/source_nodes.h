// The 3D classes tied to the 2D drawing model around a scene: a light whose colour is a drawing
// colour at an intensity and whose position follows the scene size, and two shape nodes that
// make their solid from the outline of a drawing object they hold: one extrudes it, one revolves
// it.
#pragma once

#include <array>
#include <cstdint>

#include "color/color_record.h"
#include "model/drawing_object.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/objects/scene_holder.h"
#include "scene3d/solids/outline_solids.h"

namespace crv {

inline constexpr uint32_t kExtrudedObjectTypeId = 0x1120;
inline constexpr uint32_t kRevolvedObjectTypeId = 0x1130;
// The tolerance of the solids made from drawing objects, in world units.
inline constexpr int32_t kSourceSolidTolerance = 1200;
// Outlines narrower than this are widened to two units about their centre.
inline constexpr int32_t kMinSourceExtent = 3;

class CSceneLight3D final : public CPointLight3D, public CPlacedLight3D {
 public:
  explicit CSceneLight3D(int16_t value = 1) : lightValue(value) {}
  CSceneLight3D(const CSceneLight3D& source) = default;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CSceneLight3D>(*this); }
  uint32_t TypeId() const override { return kSceneLightTypeId; }
  // A record whose stated size does not fit the colour it holds is refused.
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t BodySize() const { return BodySizeFor(drawColour); }
  static uint32_t BodySizeFor(const ColorRecord& colour);
  // The light's colour bytes from the drawing colour at the intensity.
  void ApplyColour();
  // The position: the direction words times the scene's size times 0.08.
  void PlaceBySceneSize(int32_t sceneSize) override;

  int16_t lightValue;
  ColorRecord drawColour;
  uint8_t intensity = 100;
  std::array<int16_t, 3> direction{0, 0, 50};
};

class CExtrudedObject3D final : public CExtrudedShape3D {
 public:
  CExtrudedObject3D() = default;
  CExtrudedObject3D(const CExtrudedObject3D& source) = default;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CExtrudedObject3D>(*this); }
  uint32_t TypeId() const override { return kExtrudedObjectTypeId; }
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  // The solid is made from the drawing object at the first need; a failed build is tried again.
  [[nodiscard]] bool Render(RenderPass3D& pass) override;
  [[nodiscard]] bool GetBounds(Box3D& box, int32_t argument) override;
  static constexpr uint32_t kBodySize = 40;

  RefPtr<CDrawingObject> sourceObject;
  bool built = false;
  int32_t extrudeDepth = 1;
  double farScaleX = 1;
  double farScaleY = 1;
  double extrudeDx = 0;
  double extrudeDy = 0;

 private:
  [[nodiscard]] bool BuildFromSource();
};

class CRevolvedObject3D final : public CRevolvedShape3D {
 public:
  CRevolvedObject3D() = default;
  CRevolvedObject3D(const CRevolvedObject3D& source) = default;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CRevolvedObject3D>(*this); }
  uint32_t TypeId() const override { return kRevolvedObjectTypeId; }
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  [[nodiscard]] bool Render(RenderPass3D& pass) override;
  [[nodiscard]] bool GetBounds(Box3D& box, int32_t argument) override;
  static constexpr uint32_t kBodySize = 12;

  RefPtr<CDrawingObject> sourceObject;
  bool built = false;
  // Where the axis of revolution lies: 1 the outline's left edge, 2 its right edge mirrored, 3
  // and 0 the same after a quarter turn.
  int16_t axisMode = 1;
  int16_t spareWord = 0;
  int32_t axisOffset = 0;
  // Carried; the solid always sweeps a full turn.
  int16_t sweepWord = 360;

 private:
  [[nodiscard]] bool BuildFromSource();
};

// The solid of a node from its drawing object: a path shape's outline extruded or revolved, a
// text object's glyph outlines extruded. False when it cannot be made; the node tries again.
[[nodiscard]] bool BuildExtrudedFromPath(CExtrudedObject3D& node);
[[nodiscard]] bool BuildExtrudedFromText(CExtrudedObject3D& node);
[[nodiscard]] bool BuildRevolvedFromPath(CRevolvedObject3D& node);

// The three classes, in the library's 3D class registry, once.
void RegisterSourceClasses3D();

}  // namespace crv
