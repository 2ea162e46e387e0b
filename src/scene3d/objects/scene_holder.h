// The shared holder behind every scene drawing object: it embeds the scene record and adds a
// cache of the projected corners of the scene's box and the structure that stores the scene in
// the drawing stream. The extended holder adds an appearance that follows the object's fill, a
// colour factor, a cached scene size that places the scene's lights, and the last tessellation
// tolerance.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "geometry/point_rect.h"
#include "model/ref_object.h"
#include "model/riff/item_tags.h"
#include "scene3d/graph/material.h"
#include "scene3d/graph/scene3d.h"

namespace crv {

class CFill;
class CLineStyle;
class CObjectList;
class CObjectTransform;
class CRenderContext;
class CRiffStream;
struct ColorRecord;

inline constexpr ItemTag kTagSceneHolder = 0xC0000094;
inline constexpr ItemTag kTagSceneHolderEnd = 0xC0000095;
inline constexpr ItemTag kTagSceneHolderEx = 0xC0000096;
inline constexpr ItemTag kTagSceneHolderExEnd = 0xC0000097;
inline constexpr ItemTag kItemSceneHolderFields = 0x00000093;
inline constexpr ItemTag kTagHolderAppearance = 0x80001140;
inline constexpr ItemTag kTagHolderAppearanceEnd = 0x80001141;
// The scene-list class that the extended holder places by the scene's size.
inline constexpr uint32_t kSceneLightTypeId = 0x1110;

// The scene light made from a drawing (class 0x1110) places itself by the scene's size: its
// direction words times the size times 0.08.
class CPlacedLight3D {
 public:
  virtual ~CPlacedLight3D() = default;
  virtual void PlaceBySceneSize(int32_t sceneSize) = 0;
};

// A colour as the red, green and blue bytes of a 3D colour; the fourth byte is the low byte of
// the record's 16-bit word.
ColourBytes3D ColorToRgbx(const ColorRecord& color);
// The lit material's diffuse (specular) bytes from a drawing colour.
void SetShape3DColor(CMaterial3D& material, const ColorRecord& color);
void SetShape3DSecondColor(CMaterial3D& material, const ColorRecord& color);

enum class HolderKind : int16_t { Plain = 0, Extended = 1 };

class CSceneHolder : public CRefObject {
 public:
  CSceneHolder() : CSceneHolder(HolderKind::Plain) {}
  explicit CSceneHolder(HolderKind kind) : kind_(kind) {}
  CSceneHolder(const CSceneHolder& source) = default;
  CSceneHolder& operator=(const CSceneHolder&) = delete;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CSceneHolder>(*this); }
  // The context's scene drawing: the draw flags' low word, and a render type (see DrawScene3D).
  [[nodiscard]] virtual bool Draw(CRenderContext& context, uint16_t drawFlags, int16_t renderType);
  virtual void OnFillChanged(uint16_t, const CFill*) {}
  // The scene's faces as path shapes with the given attributes, back to front; null when the
  // rendering gave none, or when it ran out of memory.
  [[nodiscard]] virtual std::unique_ptr<CObjectList> RenderToDrawingObjects(
      CRenderContext& context, const CLineStyle* lineStyle, const CFill* fill,
      const CObjectTransform* transform);

  // After the structure's start tag: the shared index, then the body.
  [[nodiscard]] bool Read(CRiffStream& stream);
  [[nodiscard]] virtual bool Write(CRiffStream& stream);
  [[nodiscard]] virtual bool ReadBody(CRiffStream& stream);
  // The start tag only when asked; the scene when asked; the end tag always.
  [[nodiscard]] bool WriteBody(CRiffStream& stream, bool writeStartTag, bool writeScene);

  CScene3D& scene() { return scene_; }
  const CScene3D& scene() const { return scene_; }
  HolderKind kind() const { return kind_; }
  ItemTag startTag() const {
    return kind_ == HolderKind::Plain ? kTagSceneHolder : kTagSceneHolderEx;
  }

  // The projected corners of the scene's box, in the object's own 2D coordinates.
  const std::array<LongPoint, 8>& corners() const { return corners_; }
  bool cornersValid() const { return cornersValid_; }
  void InvalidateCorners() { cornersValid_ = false; }
  // Computes the corner cache when it is not valid; false without a box.
  [[nodiscard]] bool CacheSceneCorners();

  // The middle of the root's box in world coordinates.
  [[nodiscard]] bool GetScenePivot(Vector3F& pivot);
  // `point` carried from `from` to projected coordinates, truncated.
  [[nodiscard]] bool ProjectPoint(const Vector3F& point, LongPoint& out, Stage3D from);
  // The ends of the three axes of the root's box at the box's middle, projected; with `facing`
  // each axis takes the end that faces the viewer, and `sides` tells which (1 the maximum).
  [[nodiscard]] bool GetAxisHandles(std::array<LongPoint, 3>& handles,
                                    std::array<int16_t, 3>* sides, bool facing);
  // The scene-list member at `index` when it is a scene light, made unique first.
  CObject3D* GetLight(size_t index);
  [[nodiscard]] bool RemoveListMember(size_t index);

 private:
  CScene3D scene_;
  std::array<LongPoint, 8> corners_{};
  HolderKind kind_;
  bool cornersValid_ = false;
};

class CSceneHolderEx final : public CSceneHolder {
 public:
  CSceneHolderEx();
  CSceneHolderEx(const CSceneHolderEx& source);

  RefPtr<CRefObject> Clone() const override { return MakeRef<CSceneHolderEx>(*this); }
  [[nodiscard]] bool Draw(CRenderContext& context, uint16_t drawFlags, int16_t renderType) override;
  void OnFillChanged(uint16_t flags, const CFill* fill) override;
  // Without a fill, the material takes the context's fill first.
  [[nodiscard]] std::unique_ptr<CObjectList> RenderToDrawingObjects(
      CRenderContext& context, const CLineStyle* lineStyle, const CFill* fill,
      const CObjectTransform* transform) override;
  [[nodiscard]] bool Write(CRiffStream& stream) override;
  [[nodiscard]] bool ReadBody(CRiffStream& stream) override;

  // The default view: eye (0, 0, 1000) on the origin, up y; no appearance, no tolerance.
  void ResetCamera();
  // With `on`, the root takes the holder's appearance (made from the default fill when there is
  // none); otherwise the root gets an empty appearance.
  void SetUniformAppearance(bool on, bool force);
  void SetAppearanceColorFromFill(const CFill* fill);
  void ApplyColorFactor();
  void SetColorFactor(double factor);
  // Stores x squared as the specular factor and x as the roughness of a lit material.
  void SetHighlight(double x);
  void SetAppearanceSecondColor(const ColorRecord& color);
  // Makes the scene size current; the world box is copied out when asked.
  void UpdateSceneSize(Box3D* box);
  void InvalidateSceneSize() { sizeValid_ = false; }
  void PlaceLights(bool mark);
  // Negative answers 0; past the end answers the index; otherwise places a scene light.
  size_t PlaceLight(int64_t index);
  bool NeedsNewTolerance(int32_t tolerance) const;
  void SetTolerance(int32_t tolerance);

  const RefPtr<CAppearance3D>& appearance() const { return appearance_; }
  bool uniformAppearance() const { return uniformAppearance_; }
  double colorFactor() const { return colorFactor_; }
  int32_t sceneSize() const { return sceneSize_; }
  int32_t tolerance() const { return tolerance_; }

 private:
  CMaterial3D* Material() const;
  [[nodiscard]] bool ReadAppearanceGroup(CRiffStream& stream);

  int16_t spareWord_ = 0;
  bool sizeValid_ = false;
  bool uniformAppearance_ = false;
  int32_t sceneSize_ = 0;
  int32_t tolerance_ = -1;
  RefPtr<CAppearance3D> appearance_;
  double colorFactor_ = 0.0;
};

}  // namespace crv
