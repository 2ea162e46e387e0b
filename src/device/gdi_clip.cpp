// The GDI device's clipping to paths, by printer escapes where the device has them and by
// polygon regions elsewhere, and its path output through the escapes.

#include "base/engine_settings.h"
#include "device/gdi_device.h"
#include "device/short_points.h"
#include "paint/default_attributes.h"

namespace crv {
namespace {

// CLIP_TO_PATH inputs.
enum : int16_t { kClipSave = 0, kClipRestore = 1, kClipInclusive = 2 };
// PATHINFO render modes.
enum : int16_t { kPathNoDisplay = 0, kPathOpen = 1, kPathClosed = 2 };
// The flattening tolerance of clip paths, in device pixels.
constexpr int32_t kClipPathTolerance = 1;

// What END_PATH tells the driver about the path it closes.
struct PathInfo {
  int16_t renderMode = kPathNoDisplay;
  uint8_t fillMode = ALTERNATE;
  uint8_t bkMode = OPAQUE;
  LOGPEN pen{};
  LOGBRUSH brush{};
  COLORREF bkColor = 0;
};

bool ClipEscape(HDC dc, int16_t mode, int16_t fillMode) {
  const int16_t input[2] = {mode, fillMode};
  return Escape(dc, CLIP_TO_PATH, sizeof input, input, nullptr) > 0;
}

}  // namespace

bool CGdiDevice::ClipToPath(const CPathList& path) {
  if (!state_) return false;
  if (caps.outputCaps & DCAPS_CLIPPATH) return ClipToPathEscapes(path);
  return ClipToPathRegion(path);
}

bool CGdiDevice::ResetClip() {
  if (!state_) return false;
  if (caps.outputCaps & DCAPS_CLIPPATH) return ClipEscape(dc_, kClipRestore, 0);
  FreeClip(clip_);
  if (!savedClips_.empty()) {
    clip_ = savedClips_.back();
    savedClips_.pop_back();
  }
  // The context holds a copy of the region it was given: left there, it would go on answering
  // GetClipBox for a clip that has ended.
  SelectDcClipRgn(clip_.region, *state_);
  return true;
}

void CGdiDevice::DrawPathEscapes(const CPathList& path, bool render) {
  const bool filled = path.modeWord & kPathCloseFirstFigure;
  SelectGdiState(true, true, filled);
  DcState& state = *state_;
  PathInfo info;
  info.renderMode = !render ? kPathNoDisplay : filled ? kPathClosed : kPathOpen;
  info.fillMode = static_cast<uint8_t>(state.polyFillMode);
  info.bkMode = static_cast<uint8_t>(state.bkMode);
  if (state.pen) info.pen = *state.pen;
  if (state.brush) info.brush = state.brush->logical;
  info.bkColor = state.bkColor;
  if (!lineStyle || lineStyle->kind == LS_NONE) (void)SelectDcPen(kNullPen, state);
  (void)Escape(dc_, BEGIN_PATH, 0, nullptr, nullptr);
  for (const PathFigure& figure : path.figures) {
    if (figure.entries.empty()) continue;
    (void)Escape(dc_, BEGIN_PATH, 0, nullptr, nullptr);
    for (const PathEntry& entry : figure.entries) {
      if (!entry.matrix) {
        (void)DrawElement(entry.element);
        continue;
      }
      PathEntry mapped{};
      CopyElement(entry.element, mapped.element);
      mapped.matrix = entry.matrix;
      ApplyEntryMatrix(mapped);
      (void)DrawElement(mapped.element);
    }
    (void)Escape(dc_, END_PATH, sizeof info, &info, nullptr);
  }
  (void)Escape(dc_, END_PATH, sizeof info, &info, nullptr);
}

bool CGdiDevice::ClipToPathEscapes(const CPathList& path) {
  const bool saved = ClipEscape(dc_, kClipSave, 0);
  // The clip outline is drawn with the engine's plain pen and no fill.
  lineStyle = Defaults().blackPen;
  fill = Defaults().noFill;
  if (!saved) return false;
  DrawPathEscapes(path, false);
  return ClipEscape(dc_, kClipInclusive, static_cast<int16_t>(fillMode));
}

bool CGdiDevice::ClipToPathRegion(const CPathList& path) {
  // Metafiles and raster printers clip in software, as does everyone under ForceXISClipping.
  if (Settings().forceXISClipping || caps.kind == DT_METAFILE || caps.kind == DT_RASPRINTER)
    return false;
  CElementList list;
  HRGN pathRegion = nullptr;
  if (PathToElementList(list, false, true, kClipPathTolerance, path) && list.size() == 1) {
    const size_t count = ClipToShortPoints(list[0].points, true, true);
    if (count > 2)
      pathRegion = CreatePolygonRgn(ShortPoints().data(), static_cast<int>(count), fillMode);
  }
  FreeElementList(list);
  if (!pathRegion) return false;
  if (!clip_.region) {
    clip_ = {pathRegion, false};
    return true;
  }
  HRGN combined = CreateRectRgn(0, 0, 0, 0);
  const bool installed =
      combined && CombineRgn(combined, pathRegion, clip_.region, RGN_AND) != ERROR;
  DeleteObject(pathRegion);
  if (!installed) {
    if (combined) DeleteObject(combined);
    return false;
  }
  savedClips_.push_back(clip_);
  clip_ = {combined, false};
  return true;
}

}  // namespace crv
