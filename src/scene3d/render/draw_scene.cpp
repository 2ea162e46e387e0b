/*
 * Renders a 3D scene either into a rendering context or face by face through a callback. Both
 * entry points answer true at once for a scene without a root, fit the camera's depth range, then
 * wrap the root in a pass that owns the render state. Where faces are gathered, the nodes fill the
 * pass's list, which is then sorted if the scene asks for it, prepared and put out, in that order.
 * Drawn faces stay in the scene's cache until the view or the list changes or the cache is
 * emptied; the other renderings use a list of their own or none.
 */
#include "scene3d/render/draw_scene.h"

#include <algorithm>
#include <array>
#include <new>

#include "base/arithmetic.h"
#include "geometry/elements/element_list.h"
#include "geometry/transforms/transform_state.h"
#include "render/context/render_context.h"
#include "scene3d/graph/scene3d.h"
#include "scene3d/render/depth_sort.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/render/scanline.h"

namespace crv {

namespace {

constexpr int16_t kMinQuality = 1;
constexpr int16_t kMaxQuality = 3;
constexpr uint16_t kReverseOrder = 1;

// The device pixels a rendering may touch: the context's clip, and of that what the device shows.
// A page whose content spans the plane leaves the context's clip nearly the whole plane, and a
// shaded image walks every row and column of its clip.
LongRect SceneDeviceClip(CRenderContext& context) {
  LongRect clip;
  context.GetDeviceClipRect(clip);
  if (COutputDevice* device = context.device.get())
    static_cast<void>(IntersectLongRect(clip, device->GetClipBox(), clip));
  return clip;
}

// A pass over the scene's root, for one rendering; frees its state when it goes.
class ScenePass {
 public:
  // The scene must have a root, which is dereferenced here. The pass keeps pointers to the
  // context, the face list and parts of the scene, so these must outlive it. A null context leaves
  // `deviceClip` at its default.
  ScenePass(CScene3D& scene, CRenderContext* context, CFaceList3D* faces, int16_t mode) {
    pass_.faceList = faces;
    pass_.context = context;
    pass_.camera = &scene.camera();
    pass_.lights = &scene.list();
    pass_.renderMode = mode;
    pass_.sx = scene.halfWidth();
    pass_.sy = scene.halfHeight();
    if (context) pass_.deviceClip = SceneDeviceClip(*context);
    InitRenderState(*scene.GetRoot(), pass_.state);
  }
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;
  ~ScenePass() { FreeRenderState(pass_.state); }
  RenderPass3D& operator*() { return pass_; }

 private:
  RenderPass3D pass_;
};

// The camera's depth range fitted to the root's world box.
void FitDepth(CScene3D& scene) {
  Box3D box;
  if (scene.GetSceneBox(box, Stage3D::World)) scene.camera().FitDepthToBox(box);
}

// The nodes' answer; `sorted` becomes false when the depth sort failed (stopped by the progress
// callback, or out of memory), which leaves no faces.
bool RenderIntoPass(RenderPass3D& pass, CScene3D& scene, bool* sorted = nullptr) {
  CFaceList3D* faces = pass.faceList;
  // Only modes from 2 up gather faces, and only with a list to hold them; otherwise both the
  // clearing and the sort are skipped.
  const bool collects = pass.renderMode >= kRenderTypeWireFaces && faces;
  if (collects) faces->FreeFaces();
  bool rendered = RenderNode3D(*scene.GetRoot(), pass);
  if (collects && (scene.flags & SCENE_DEPTH_SORTED)) {
    const bool sortedHere = faces->SortFaces(pass, scene.flags & SCENE_SPLIT_OVERLAPS,
                                             scene.flags & SCENE_SORT_CONTOURS);
    // The sort runs even when the nodes answered false; the result is true only if both succeeded.
    rendered = sortedHere && rendered;
    // Without a sort the caller's value stays untouched, so it must start as true.
    if (sorted) *sorted = sortedHere;
  }
  if (faces) faces->TrimFaces();
  return rendered;
}

bool DrawCachedFaces(CRenderContext& context, uint16_t options, int16_t type, CScene3D& scene) {
  CFaceList3D* cache = scene.faceCache();
  ScenePass pass(scene, &context, cache, type);
  if (!cache) return RenderIntoPass(*pass, scene);
  if ((scene.flags & (SCENE_VIEW_CHANGED | SCENE_LIST_CHANGED)) || cache->FaceCount() == 0) {
    // RenderIntoPass reads the split flag from the scene, so a drawing that asks for no split
    // clears it for the length of that call.
    const uint8_t split = scene.flags & SCENE_SPLIT_OVERLAPS;
    if (options & kSceneNoSplit) scene.flags &= static_cast<uint8_t>(~SCENE_SPLIT_OVERLAPS);
    bool sorted = true;
    static_cast<void>(RenderIntoPass(*pass, scene, &sorted));
    // Puts back just the split bit; other flags that changed during the rendering keep their new
    // values.
    scene.flags = static_cast<uint8_t>((scene.flags & ~SCENE_SPLIT_OVERLAPS) | split);
    // Nothing was drawn; the next drawing builds the faces again.
    if (!sorted) return false;
    cache->PrepareFaces(*pass);
    scene.flags &= static_cast<uint8_t>(~kSceneChangeFlags);
  }
  // The low four bits are the order: options 0x11 gives order 1, last to first, with splitting
  // turned off.
  return cache->OutputFaces(static_cast<int16_t>(options & kSceneOrderMask), *pass);
}

// The faces of a rendering handed one by one to a callback, as closed polygons.
class COutputWalkerList3D final : public CDepthSortList3D {
 public:
  explicit COutputWalkerList3D(SceneFaceCallback callback) : callback_(callback) {}

  bool OutputFaces(int16_t order, RenderPass3D&) override { return WalkFaces(order); }

  // Only order 1 walks backwards; other values walk forwards. Running out of memory ends the walk
  // with false, the same answer as a callback that stops it.
  bool WalkFaces(int16_t order) {
    try {
      if (order == kReverseOrder) {
        for (auto face = faces.rbegin(); face != faces.rend(); ++face) {
          if (!HandOut(**face)) return false;
        }
      } else {
        for (const auto& face : faces) {
          if (!HandOut(*face)) return false;
        }
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

 private:
  // The polygons and the colour are locals, so the callback may use them only until it returns.
  // Only the face's first colour is passed on, and a face without colours is black.
  bool HandOut(const Face3D& face) {
    float colour[3] = {};
    if (!face.colours.empty()) {
      colour[0] = face.colours.front().x;
      colour[1] = face.colours.front().y;
      colour[2] = face.colours.front().z;
    }
    std::vector<LongPoint> points;
    points.reserve(face.points.size());
    for (const Point2F& point : face.points)
      points.push_back({SaturateRound<int32_t>(point.x), SaturateRound<int32_t>(point.y)});
    CElementList polygons;
    if (face.IsMultiContour() && !face.contourEnds.empty()) {
      size_t start = 0;
      for (size_t contour = 0; contour <= face.contourEnds.size() && start < points.size();
           ++contour) {
        // The ends are positions, not counts, and the final contour runs to the last point. With
        // ends {2} and 6 points the first contour takes points 0 to 2, start becomes 3, and the
        // second takes 3 to 5. The clamp keeps an end between start and the last point, so each
        // span holds at least one point.
        const size_t end =
            contour < face.contourEnds.size()
                ? std::clamp<size_t>(
                      static_cast<size_t>(std::max<int16_t>(face.contourEnds[contour], 0)), start,
                      points.size() - 1)
                : points.size() - 1;
        polygons.elements.push_back(
            InitPointElement(GraphicElementKind::Polyline,
                             std::span(points).subspan(start, end - start + 1), true, 0, 0));
        start = end + 1;
      }
      polygons.elements.front().spare = 1;
    } else {
      polygons.elements.push_back(
          InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0));
    }
    return callback_(polygons, colour);
  }

  SceneFaceCallback callback_;
};

// The shaded image of the scene's projected box, drawn by the scanline renderer.
bool RenderSceneImage(CRenderContext& context, int16_t type, CScene3D& scene) {
  Box3D box;
  if (!scene.GetSceneBox(box, Stage3D::Projected)) return true;
  std::array<LongPoint, 2> corners{
      {{SaturateRound<int32_t>(box.minimum.x), SaturateRound<int32_t>(box.minimum.y)},
       {SaturateRound<int32_t>(box.maximum.x), SaturateRound<int32_t>(box.maximum.y)}}};
  MapPointsToDevice(corners, context.transforms);
  // The mapping may flip an axis, so the corners are put in order again.
  const LongRect area{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                      std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  const LongRect clip = SceneDeviceClip(context);
  if (area.right < clip.left || area.left > clip.right || area.bottom < clip.top ||
      area.top > clip.bottom)
    return true;
  // An emptied cache makes the next cached drawing rebuild its faces.
  if (scene.faceCache()) scene.faceCache()->FreeFaces();
  const DeviceCaps* caps = context.device ? &context.device->caps : nullptr;
  // Corners saturated to the 32-bit limits can lie further apart than an int32_t holds, so the
  // subtraction saturates too.
  CScanlineRenderer3D renderer(SaturateSub(area.right, area.left),
                               SaturateSub(area.bottom, area.top), caps ? caps->pixelsPerInchX : 0,
                               caps ? caps->pixelsPerInchY : 0, area.left, area.top);
  ScenePass pass(scene, &context, &renderer, type);
  static_cast<void>(RenderIntoPass(*pass, scene));
  return renderer.RenderImage(0, *pass);
}

}  // namespace

bool DrawScene3D(CRenderContext& context, uint16_t options, int16_t renderType, CScene3D& scene) {
  if (!scene.GetRoot()) return true;
  FitDepth(scene);
  if (renderType == kRenderModeEstimate || renderType == kRenderModeHook) {
    if (scene.faceCache()) scene.faceCache()->FreeFaces();
    ScenePass pass(scene, &context, nullptr, renderType);
    return RenderNode3D(*scene.GetRoot(), *pass);
  }
  if (renderType == kRenderTypeBoxes || renderType == kRenderTypeLines) {
    ScenePass pass(scene, &context, nullptr, renderType);
    return RenderIntoPass(*pass, scene);
  }
  if (renderType == kRenderTypeImage || renderType == kRenderTypeSmoothImage)
    return RenderSceneImage(context, renderType, scene);
  // Types 2 and 3 end up here, and so does a value not matched above.
  return DrawCachedFaces(context, options, renderType, scene);
}

bool RenderScene3D(CRenderContext* context, uint16_t options, int16_t quality,
                   SceneFaceCallback callback, CScene3D& scene) {
  if (!scene.GetRoot()) return true;
  // Worked out from the flag and the option without touching the scene's flags, unlike the cached
  // drawing.
  const bool resolve = (scene.flags & SCENE_SPLIT_OVERLAPS) && !(options & kSceneNoSplit);
  FitDepth(scene);
  const auto order = static_cast<int16_t>(options & kSceneOrderMask);
  // 0 becomes 1 and 7 becomes 3. At 1 the faces are walked unsorted.
  quality = std::clamp(quality, kMinQuality, kMaxQuality);
  COutputWalkerList3D walker(callback);
  ScenePass pass(scene, context, &walker, quality);
  if (quality > 1 && scene.faceCache()) scene.faceCache()->FreeFaces();
  // A node that hands in nothing answers 0, which stops nothing here; a failed sort leaves no
  // faces to hand out, and says so.
  static_cast<void>(RenderNode3D(*scene.GetRoot(), *pass));
  if ((scene.flags & SCENE_DEPTH_SORTED) && quality > 1 &&
      !walker.SortFaces(*pass, resolve, scene.flags & SCENE_SORT_CONTOURS))
    return false;
  walker.TrimFaces();
  // HandOut reads the projected points and the colours, so the faces are prepared before the walk.
  walker.PrepareFaces(*pass);
  return walker.WalkFaces(order);
}

}  // namespace crv
