// Open paths: collecting rendered elements into figures, and closing the path, which discards
// it, fills and strokes it as one shape, or makes it the clip, through the device or the
// software scan converter.

#include "base/scope_guard.h"
#include "paint/default_attributes.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr int32_t kPathTolerance = 1;

bool IsGeometric(const CLineStyle* style) { return style && style->kind == LS_GEOMETRIC; }

// Without a fill the alternate rule applies, so a clip path can be closed with no fill set.
uint16_t RuleOf(const CFill* fill) { return fill ? fill->fillRule : kFillRuleAlternate; }

// An empty figure clips to (almost) nothing rather than to everything.
constexpr LongPoint kEmptyFigure[] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}};

}  // namespace

// Adds the extent of new elements to the bounds entry on top of the stack, which `StartPath`
// pushed for the path. Elements given in device coordinates are not measured, as the entry is not
// in those units.
void CRenderContext::TrackPathBounds(const CElementList& list) {
  if ((renderFlags & RF_DEVICE_COORDS) || boundsStack.empty()) return;
  LongRect extent = kEmptyLongRect;
  ElementListBounds(extent, list);
  // `pathDepth` is the index of the last transform present when the path began. With three
  // transforms then, it is 2 and `first` is 3; if the stack has since grown to five, entries 3 and
  // 4 are combined. With none it is -1 and `first` is 0.
  const size_t first = size_t(pathDepth + 1);
  if (first < transforms.stack.size() && extent.left <= extent.right) {
    // Transforms pushed after the path began still apply to these elements.
    CTransformStack later;
    later.entries.assign(transforms.stack.entries.begin() + ptrdiff_t(first),
                         transforms.stack.entries.end());
    const CMatrix m = CombineTransformStack(later);
    LongPoint corners[] = {{extent.left, extent.top},
                           {extent.left, extent.bottom},
                           {extent.right, extent.bottom},
                           {extent.right, extent.top}};
    // All four corners are mapped, since under a rotation any of them can become an extreme.
    TransformPoints(corners, m);
    extent = kEmptyLongRect;
    for (const LongPoint& p : corners) UnionLongRect(extent, {p.x, p.y, p.x, p.y}, extent);
  }
  UnionLongRect(boundsStack.back(), extent, boundsStack.back());
}

bool CRenderContext::AddToPath(CElementList& list) {
  if (renderFlags & RF_DEVICE_COORDS) return AddElementsToPath(list, nullptr, *path);
  CMatrix pending;
  MapElementListThroughStack(list, &pending, true, transforms);
  return AddElementsToPath(list, &pending, *path);
}

// With a path open this nests another figure in it, keeping just the interior bit of `mode` and
// ignoring `clip`. Returns the path's depth, or 0 on failure. A new path pushes a bounds entry,
// which `FinishPath` pops again.
uint16_t CRenderContext::StartPath(uint16_t mode, uint16_t clip) {
  if (path) return BeginPathFigure(mode & kPathPaintInterior, *path) ? path->depth : 0;
  if (!PushBounds(kEmptyLongRect)) return 0;
  pathDepth = int16_t(int(transforms.stack.size()) - 1);
  path = std::make_unique<CPathList>(InitPathList(mode, clip));
  return path->depth;
}

bool CRenderContext::FinishPath(bool discard) {
  if (!path) return false;
  if (discard) {
    // The whole path goes, with the bounds entry it pushed.
    path.reset();
    PopBounds();
    pathDepth = -1;
    return true;
  }
  // Figures begun by outer calls are still open, so the path goes on collecting and nothing is
  // painted yet.
  if (EndPathFigure(*path) > 0) return true;
  // Moved out of the member first, so that no path counts as open here while this one is painted
  // or made the clip.
  std::unique_ptr<CPathList> finished = std::move(path);
  bool result = true;
  if (finished->clipWord && device) {
    result = SetClipPath(*finished);
  } else {
    if (renderFlags & RF_BOUNDS) result = FinishPathBounds(*finished);
    if ((renderFlags & RF_DRAW) && device) {
      const uint16_t savedBounds = renderFlags & RF_BOUNDS;
      // The bounds were taken just above; painting must not measure the same figures again.
      renderFlags &= uint16_t(~RF_BOUNDS);
      FillAndStrokePath(*finished);
      renderFlags |= savedBounds;
    }
  }
  finished.reset();
  PopBounds();
  pathDepth = -1;
  return result;
}

// Bounds are kept in world units after the object transforms, which is what the path holds until
// its pending view and device matrices are applied: the figures are measured without them.
bool CRenderContext::FinishPathBounds(CPathList& finished) {
  CElementList outline;
  // Only the outermost render starts the bounds afresh; a nested one adds to them.
  if (renderDepth == 0) bounds = kEmptyLongRect;
  // A geometric line has a width that reaches beyond the figures, so its stroke is run with
  // drawing off, for its extent alone.
  if (IsGeometric(lineStyle.get())) {
    const CMatrix savedDevice = transforms.deviceMatrix, savedView = transforms.viewMatrix;
    SetDeviceMatrix(kIdentityMatrix);
    SetViewMatrix(kIdentityMatrix);
    const CLineStyle* resolved = lineStyle.get();
    std::unique_ptr<CLineStyle> substitute;
    ResolveLineWidth(resolved, substitute, true);
    bool stroked = false;
    // Tested again because resolving the width may have put another style in place of the one set.
    if (IsGeometric(resolved)) {
      const uint16_t savedFlags = renderFlags;
      renderFlags = uint16_t((renderFlags & ~RF_DRAW) | RF_DEVICE_COORDS);
      {
        const ScopedAttributes wide(
            *this, substitute ? AttributeOverride{.lineStyle = resolved} : AttributeOverride{});
        if (PathToElementList(outline, true, false, kPathTolerance, finished))
          (void)resolved->Stroke(*this, outline);
      }
      // Puts back just the two flags changed here; changes that stroking made to others stay.
      renderFlags = uint16_t((renderFlags & ~(RF_DRAW | RF_DEVICE_COORDS)) |
                             (savedFlags & (RF_DRAW | RF_DEVICE_COORDS)));
      stroked = true;
    }
    // Restored before the early return, as both outcomes of the stroke pass through here.
    SetDeviceMatrix(savedDevice);
    SetViewMatrix(savedView);
    if (stroked) return true;
  }
  // If the figures cannot be had as outlines, whatever was collected is freed and they are taken
  // in the other form.
  if (!PathToElementList(outline, true, false, kPathTolerance, finished)) {
    FreeElementList(outline);
    (void)PathToElementList(outline, false, false, kPathTolerance, finished);
  }
  ElementListBounds(bounds, outline);
  return true;
}

// Paints a path in one of three ways. The device draws it whole when it can do both fill and line
// and no software clip is in force. If it can do one of them, fill and stroke are separate passes.
// Otherwise the figures are rendered as an element list.
void CRenderContext::FillAndStrokePath(CPathList& finished) {
  RenderJob job;
  job.list = &job.ownList;
  SelectRenderAttributes(nullptr, job);
  ApplyPathMatrices(finished);
  const bool paintInterior = finished.modeWord & kPathPaintInterior;
  if (!scanConverter && job.selected == (kDeviceDrawsFill | kDeviceDrawsLine)) {
    DrawPathWithDevice(finished, job, paintInterior ? job.fill : Defaults().noFill, job.lineStyle);
    return;
  }
  if (!PathToElementList(job.ownList, false, false, kPathTolerance, finished)) return;
  if (!scanConverter && job.selected != 0) {
    // Two reasons to stroke first cancel out: painting front to back with a line that goes before
    // its fill, the fill comes first again. The second pass is skipped when the first fails.
    bool strokeFirst = renderFlags & RF_FRONT_TO_BACK;
    if (IsGeometric(job.lineStyle) && (job.lineStyle->Describe().flags & kLineStrokeBeforeFill))
      strokeFirst = !strokeFirst;
    (void)(strokeFirst ? StrokePath(finished, job) && FillPath(finished, job)
                       : FillPath(finished, job) && StrokePath(finished, job));
    return;
  }
  // The scan converter, or the attribute objects, paint the figures as a list in device pixels.
  const CLineStyle* pen = job.lineStyle ? job.lineStyle : Defaults().blackPen;
  const CFill* interior = paintInterior ? job.fill : Defaults().noFill;
  if (!interior) interior = Defaults().blackFill;
  const ScopedAttributes figures(*this, {.lineStyle = pen, .fill = interior});
  // `ApplyPathMatrices` has already brought the points to device pixels; without the flag they
  // would be transformed once more.
  const ScopedValue flags(renderFlags, uint16_t(renderFlags | RF_DEVICE_COORDS));
  (void)RenderElements(job.ownList);
}

void CRenderContext::DrawPathWithDevice(CPathList& finished, RenderJob& job, const CFill* with,
                                        const CLineStyle* withLine) {
  PrepareDevice(job, with, withLine);
  device->DrawPath(finished);
}

// Returns true when there is no line to draw, so that a fill due after it still runs. `FillPath`
// does likewise.
bool CRenderContext::StrokePath(CPathList& finished, RenderJob& job) {
  if (!job.lineStyle || job.lineStyle->kind == LS_NONE) return true;
  if (job.selected & kDeviceDrawsLine) {
    // The device gets the whole path, so the fill is switched off for this pass.
    DrawPathWithDevice(finished, job, Defaults().noFill, job.lineStyle);
    return true;
  }
  PrepareDevice(job, job.fill, job.lineStyle);
  device->strokeMatrix = nullptr;
  return job.lineStyle->Stroke(*this, job.ownList);
}

bool CRenderContext::FillPath(CPathList& finished, RenderJob& job) {
  if (!job.fill || job.fill->type == FT_NONE || !(finished.modeWord & kPathPaintInterior))
    return true;
  if (job.selected & kDeviceDrawsFill) {
    DrawPathWithDevice(finished, job, job.fill, Defaults().noLine);
    return true;
  }
  PrepareDevice(job, job.fill, job.lineStyle);
  device->strokeMatrix = nullptr;
  return job.fill->Render(*this, job.ownList);
}

// Tries the device first and falls back on the software scan converter, where the new clip is
// intersected with the one in force.
bool CRenderContext::SetClipPath(CPathList& clip) {
  const uint16_t rule = RuleOf(fill.get());
  device->fillMode = rule;
  ApplyPathMatrices(clip);
  // Once a software clip exists the device is not asked: the new clip has to be combined with that
  // one.
  if (!scanConverter && device->ClipToPath(clip)) return true;
  if (clip.modeWord & kPathDeviceClipOnly) return false;

  // A clip that cannot be set leaves the clips in force as they were and fails, so that whoever
  // asked for it paints nothing rather than everything.
  std::unique_ptr<CDeviceScanConverter> created;
  if (!scanConverter) {
    auto converter = MakeScanConverter(*device);
    if (!converter) return false;
    converter->SetMode(kScanClipMode | (converter->Mode() & kScanKeptModeBits));
    // Held locally until every step has succeeded, so an early return destroys it and the context
    // stays without a scan converter.
    created = std::make_unique<CDeviceScanConverter>();
    created->converter = std::move(converter);
    created->device = device.get();
  }
  CDeviceScanConverter& software = created ? *created : *scanConverter;
  ScanConverter& converter = *software.converter;

  CElementList figures;
  if (!PathToElementList(figures, false, false, kPathTolerance, clip)) return false;
  for (CGraphicElement& e : figures.elements)
    if ((e.kind == GraphicElementKind::Polyline || e.kind == GraphicElementKind::Bezier) &&
        e.points.empty())
      if (!SetPolylineElement(e, kEmptyFigure, e.closed)) return false;
  CPolyPolygon polygons;
  const bool flattened = ElementListToPolyPolygon(polygons, figures);
  const int16_t node = flattened ? converter.AddClipPolyPolygon(polygons, rule) : kNoClipNode;
  // Runs whether or not the flattening succeeded, before the result is looked at.
  FreeListPolyPolygon(polygons, figures);
  if (node == kNoClipNode) return false;

  // Takes the current root out while the nodes are combined. It is `kNoClipNode` for the first
  // clip, which then becomes the root uncombined.
  const int16_t outer = converter.SetClipRoot(kNoClipNode);
  int16_t inner = node;
  if (outer != kNoClipNode) inner = converter.CombineClipNodes(outer, node, kClipIntersect);
  // The outer root is saved for `PopSoftwareClip` to return to. If combining or saving fails, it
  // is put back.
  if (inner == kNoClipNode || !software.PushClip(outer)) {
    (void)converter.SetClipRoot(outer);
    return false;
  }
  (void)converter.SetClipRoot(inner);
  ++software.useCount;
  if (created) scanConverter = std::move(created);
  return true;
}

bool CRenderContext::ResetClip() {
  if (!device) return false;
  // Software clips are undone first: while one is in force `SetClipPath` sets none on the device,
  // so those on the device are older.
  if (scanConverter) return PopSoftwareClip();
  return device->ResetClip();
}

// Undoes one software clip. With two set, the count drops from 2 to 1 and the saved outer root
// returns; the next call brings it to 0 and destroys the converter, after which the device clips
// again.
bool CRenderContext::PopSoftwareClip() {
  if (scanConverter->useCount > 0) --scanConverter->useCount;
  if (scanConverter->useCount > 0) {
    (void)scanConverter->converter->SetClipRoot(scanConverter->PopClip());
  } else {
    scanConverter.reset();
  }
  return true;
}

bool CRenderContext::GetPathElements(CElementList& list, bool outline, bool applyMatrices,
                                     int32_t tolerance) {
  // Fails when no path is open, which includes one that `FinishPath` has just closed.
  return path && PathToElementList(list, outline, applyMatrices, tolerance, *path);
}

}  // namespace crv
