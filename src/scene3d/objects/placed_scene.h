// The second scene drawing object (class code 146): a scene object that sets up its camera from
// the scene's size and a perspective value, chooses the tolerance of curved solids from a quality
// index, and may be pinned by a placement record: while one is present, a change of the object's
// 2D transform is undone, the root transform and the position put back. It only ever holds an
// extended holder.
#pragma once

#include <array>
#include <cstdint>

#include "model/riff/item_tags.h"
#include "scene3d/math/transform3d.h"
#include "scene3d/objects/scene_object.h"

namespace crv {

inline constexpr ItemTag kTagPlacedSceneClass = 0x88000092;
inline constexpr ItemTag kTagPlacedSceneClassEnd = 0x88000093;
inline constexpr ItemTag kItemPlacedSceneSettings = 0x00000091;
inline constexpr ItemTag kTagScenePlacement = 0xC0001150;
inline constexpr ItemTag kTagScenePlacementEnd = 0xC0001151;

// The tolerances of curved solids by quality index: table A for cones, cylinders and extrusions,
// table B for the others.
inline constexpr std::array<int32_t, 4> kToleranceTableA{200, 1000, 2750, 6000};
inline constexpr std::array<int32_t, 4> kToleranceTableB{600, 2000, 3250, 6000};

// Where a placed scene was pinned: its root's transform and its position on the sheet.
class CScenePlacement final : public CRefObject {
 public:
  RefPtr<CRefObject> Clone() const override { return MakeRef<CScenePlacement>(*this); }
  // After the start tag: the shared index, the values, the end tag.
  [[nodiscard]] bool Read(CRiffStream& stream);
  // The whole structure; a record written before carries its negative index and no values.
  [[nodiscard]] bool Write(CRiffStream& stream);

  Transform3D rootTransform;
  LongPoint position;
};

class CSceneObjectVariant final : public CSceneObject {
 public:
  CSceneObjectVariant() : CSceneObjectVariant(nullptr) {}
  explicit CSceneObjectVariant(RefPtr<CSceneHolder> holder);
  // Shares the holder and the placement.
  CSceneObjectVariant(const CSceneObjectVariant& other) = default;

  static RefPtr<CDrawingObject> Create();

  RefPtr<CRefObject> Clone() const override { return MakeRef<CSceneObjectVariant>(*this); }
  bool DrawContent(CRenderContext& context, uint32_t state) override;
  // A plain scene record at the frame's level is not the variant's.
  ItemTag ClassTag() const override;
  // The placement, when present, is put back.
  void ResetTransform() override;
  void InvalidateSceneCache() override;
  // Only an extended holder is taken.
  bool AttachHolder(RefPtr<CSceneHolder> holder) override;
  int16_t SetRenderMode(int16_t mode, bool force) override;
  [[nodiscard]] bool ReadBody(CRiffStream& stream) override;
  [[nodiscard]] bool WriteBody(CRiffStream& stream, bool writeBody) override;

  // Sets up the camera: parallel for 0, otherwise in perspective with the eye nearer the scene
  // the larger the value (100 puts it one scene size in front of the box middle). Answers the
  // previous value.
  int16_t SetPerspective(int16_t value, bool force);
  // The curve tolerance for the root's kind and the quality index, in object units.
  int32_t GetTolerance(CRenderContext& context) const;
  // Whether the object stands where its placement pinned it.
  bool IsUntransformed() const;
  // The placement, copied first when it is shared.
  CScenePlacement* UnshareScenePartPtr();

  int16_t variantSpare = 0;
  int16_t perspective = 0;
  int16_t qualityIndex = 1;
  RefPtr<CScenePlacement> placement;

 private:
  CSceneHolderEx* ExtendedHolder();
  [[nodiscard]] bool ReadPlacement(CRiffStream& stream);
};

}  // namespace crv
