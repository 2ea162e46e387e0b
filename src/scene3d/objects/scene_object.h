// The drawing object of kind 6: a 3D scene on a sheet. Its picture comes from a shared scene
// holder; the object keeps the 2D side: its frame (the object transform), the line style of the
// face outlines, a fill and the render mode. 2D turns and mirrors of the object become 3D turns
// of the scene's root, so that the scene keeps looking like a 3D view.
#pragma once

#include <cstdint>

#include "model/drawing_object.h"
#include "scene3d/objects/scene_holder.h"
#include "scene3d/render/draw_scene.h"

namespace crv {

inline constexpr ItemTag kTagSceneClass = 0x88000090;
inline constexpr ItemTag kTagSceneClassEnd = 0x88000091;
inline constexpr ItemTag kItemRenderMode = 0x00000090;

// The render modes the object stores; see RenderTypeForMode.
enum SceneRenderMode : int16_t {
  kSceneModeBoxes = 1,
  kSceneModeWireframe = 2,
  kSceneModeFaces = 3,
  kSceneModeDefault = 4,
  kSceneModeImage = 16,
  kSceneModeSmoothImage = 32,
  kSceneModeSmoothImageToo = 256,
  kSceneModeImageToo = 512,
};

// The flags every scene object answers.
inline constexpr uint32_t kSceneObjectFlags = 0x1A10;

RenderType RenderTypeForMode(int16_t renderMode);

class CSceneObject : public CDrawingObject {
 public:
  CSceneObject();
  explicit CSceneObject(RefPtr<CSceneHolder> holder, int16_t variantWord = 0);
  // Shares the holder.
  CSceneObject(const CSceneObject& other) = default;

  static RefPtr<CDrawingObject> Create();

  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t state) override;
  bool DrawContent(CRenderContext& context, uint32_t state) override;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CSceneObject>(*this); }
  bool Read(CRiffStream& stream) override;
  bool Write(CRiffStream& stream) override;
  uint32_t GetFlags() const override { return kSceneObjectFlags; }
  void Rotate(DoublePoint centre, int32_t angle) override;
  void ScaleAbout(DoublePoint centre, double sx, double sy) override;
  void SetTransform(const CObjectTransform& transform) override;

  // Dashes are dropped: a face outline is always solid.
  void SetLineStyle(const AttributeRecord* style, uint16_t flags) override;
  // A fill that is neither solid nor none switches the render mode to faces.
  void SetFill(const AttributeRecord* fill, uint16_t flags) override;

  virtual void InvalidateSceneCache();
  virtual bool AttachHolder(RefPtr<CSceneHolder> holder);
  // Answers the previous mode; without a holder the mode is not stored.
  virtual int16_t SetRenderMode(int16_t mode, bool force);
  // The faces as path shapes with the attributes the render mode calls for, or null.
  [[nodiscard]] std::unique_ptr<CObjectList> ConvertToDrawingObjects(CRenderContext& context);
  [[nodiscard]] virtual bool ReadBody(CRiffStream& stream);
  [[nodiscard]] virtual bool WriteBody(CRiffStream& stream, bool writeBody);
  // The tag of the class group whose body this class reads; others at that level are skipped.
  virtual ItemTag ClassTag() const;

  const RefPtr<CSceneHolder>& holder() const { return holder_; }
  // The holder, copied first when it is shared.
  CSceneHolder* UnshareScenePtr();
  void ReleaseScenePtr() { holder_ = nullptr; }
  // Holds `holder` in place of the one held.
  void AssignScenePtr(RefPtr<CSceneHolder> holder) { holder_ = std::move(holder); }
  int16_t renderMode() const { return renderMode_; }
  int16_t variantWord() const { return variantWord_; }
  const CLineStyle* GetLineStyle() const;

 private:
  [[nodiscard]] bool ReadHolder(CRiffStream& stream, ItemTag tag);
  // The bounds of the projected scene box, with the outline's width when `width`.
  void SceneBoxBounds(CRenderContext* context, LongRect& bounds, bool width);
  void DrawnCornerBounds(CRenderContext& context, LongRect& bounds);
  // The root turned by `angle` radians about the axis through the scene pivot.
  void TurnRoot(double angle, const Vector3F& axis, DoublePoint added);

  RefPtr<CSceneHolder> holder_;
  int16_t renderMode_ = kSceneModeDefault;
  int16_t variantWord_ = 0;
  // The mode item was read: it is written back even when it holds the default.
  bool modeStored_ = false;
};

}  // namespace crv
