// Rendering one element list: the bounds pass, the order of effect, interior, outline and line
// ends, and the choice between the device's own brush and pen and the attribute objects.

#include <cstdlib>
#include <utility>
#include <vector>

#include "base/scope_guard.h"
#include "paint/default_attributes.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

bool IsGeometric(const CLineStyle* style) { return style && style->kind == LS_GEOMETRIC; }

bool StrokesBeforeFill(const CLineStyle* style) {
  return IsGeometric(style) && (style->Describe().flags & kLineStrokeBeforeFill);
}

uint16_t RuleOf(const CFill* fill) { return fill ? fill->fillRule : kFillRuleAlternate; }

// Whether painting with these reads the extent of the shape: hatches and patterns laid in the
// shape's own space do, through what effects and line ends draw too. A solid or no fill and a
// cosmetic or no pen do not.
bool ReadsExtent(const CShapeEffect* effect, bool ends, const CFill* fill, const CLineStyle* line) {
  return ends || (effect && effect->kind != FX_NONE) ||
         (fill && fill->type != FT_SOLID && fill->type != FT_NONE) ||
         (line && line->kind != LS_PEN && line->kind != LS_NONE);
}

}  // namespace

bool CRenderContext::RenderElements(CElementList& list) {
  bool result = true;
  const bool scratch = std::exchange(scratchList_, false);
  const bool boundsPass = (renderFlags & RF_BOUNDS) && !path;
  const bool ends = (renderFlags & RF_LINE_ENDS) && lineEnds && lineEnds->kind != LE_NONE;
  EnsureFullMatrix(transforms);
  ++renderDepth;
  const ScopeExit leave([&] {
    if (boundsPass) renderFlags |= RF_BOUNDS;
    renderDepth = int16_t(renderDepth > 0 ? renderDepth - 1 : 0);
  });
  if (ends) GetElementListEnds(lineEndGeometry, list);
  if (boundsPass) {
    if (renderDepth == 1) bounds = kEmptyLongRect;
    // Where nothing draws after the measure, a list that goes afterwards needs no copy.
    if (scratch && (!(renderFlags & RF_DRAW) || !device))
      (void)MeasureElements(list);
    else
      (void)ComputeBounds(list);
    renderFlags &= uint16_t(~RF_BOUNDS);
  }
  if (path) {
    TrackPathBounds(list);
    return AddToPath(list);
  }
  if (!(renderFlags & RF_DRAW) || !device) return true;

  // Fills read the extent of the shape they paint from the top of the bounds stack.
  LongRect extent = kEmptyLongRect;
  if (!(renderFlags & RF_DEVICE_COORDS) &&
      ReadsExtent(effect.get(), ends, fill.get(), lineStyle.get()))
    ElementListBounds(extent, list);
  const bool pushed = PushBounds(extent);
  if (renderFlags & RF_FRONT_TO_BACK) {
    // What lies in front is painted first: occlusion hides what follows.
    result =
        (!ends || RenderLineEnds()) && RenderInteriorAndOutline(list, true) && RenderEffect(list);
  } else {
    result =
        RenderEffect(list) && RenderInteriorAndOutline(list, false) && (!ends || RenderLineEnds());
  }
  if (pushed) PopBounds();
  return result;
}

bool CRenderContext::ComputeBounds(const CElementList& list) {
  CElementList& copy = TakeKeptList();
  const ScopeExit giveBack([&] {
    // A large copy frees its storage rather than hold it for the life of the context.
    constexpr size_t kMostKeptElements = 64, kMostKeptPoints = 4096;
    size_t points = 0;
    for (const CGraphicElement& e : copy.elements) points += e.points.capacity();
    if (copy.elements.size() > kMostKeptElements || points > kMostKeptPoints)
      std::vector<CGraphicElement>().swap(copy.elements);
    GiveBackKeptList();
  });
  // Assigned into the kept list's storage.
  copy.elements = list.elements;
  return MeasureElements(copy);
}

bool CRenderContext::MeasureElements(CElementList& list) {
  const LongRect savedDeviceClip = deviceClip, savedWorldClip = worldClip;
  const uint16_t savedDraw = renderFlags & RF_DRAW;
  const CMatrix savedDevice = transforms.deviceMatrix, savedView = transforms.viewMatrix;
  const CMatrix savedViewDevice = transforms.viewDeviceMatrix;
  renderFlags &= uint16_t(~RF_DRAW);
  // As SetDeviceMatrix then SetViewMatrix set them, without the clips they would work out again:
  // the measure replaces the clips and puts them back itself. The product of two identities is
  // the identity, and the saved product is the product of the saved two.
  const auto setMatrices = [&](const CMatrix& device, const CMatrix& view, const CMatrix& both) {
    transforms.deviceMatrix = device;
    transforms.viewMatrix = view;
    transforms.viewDeviceMatrix = both;
    transforms.staleFlags |= kStaleFullMatrix | kStaleStackViewMatrix;
  };
  setMatrices(kIdentityMatrix, kIdentityMatrix, kIdentityMatrix);
  const auto unbound = [&] {
    deviceClip = kUnboundedDeviceClip;
    worldClip = kUnboundedWorldClip;
  };
  unbound();
  (void)RenderEffect(list);
  (void)RenderInteriorAndOutline(list, false);
  unbound();
  (void)RenderLineEnds();
  setMatrices(savedDevice, savedView, savedViewDevice);
  deviceClip = savedDeviceClip;
  worldClip = savedWorldClip;
  renderFlags |= savedDraw;
  return true;
}

bool CRenderContext::RenderInteriorAndOutline(CElementList& list, bool strokeFirst) {
  RenderJob job;
  job.list = &job.ownList;
  SelectRenderAttributes(&list, job);
  if (renderFlags & RF_BOUNDS) {
    if (IsGeometric(job.lineStyle)) return job.lineStyle->Stroke(*this, *job.list);
    ElementListBounds(bounds, *job.list);
    return true;
  }
  if (job.selected == (kDeviceDrawsFill | kDeviceDrawsLine)) return DrawWithDevice(job);
  if (StrokesBeforeFill(job.lineStyle)) strokeFirst = !strokeFirst;
  return strokeFirst ? RenderOutline(job) && RenderInterior(job)
                     : RenderInterior(job) && RenderOutline(job);
}

void CRenderContext::SelectRenderAttributes(CElementList* list, RenderJob& job) {
  if (list) job.list = list;
  job.fill = fill.get();
  job.lineStyle = lineStyle.get();
  const bool boundsMode = renderFlags & RF_BOUNDS;
  if (!(boundsMode && list) && device)
    job.selected = device->SelectAttributes(job.fill, job.lineStyle, false);
  if (renderFlags & RF_DEVICE_COORDS) return;
  const bool geometricPen = !boundsMode && (job.selected & kDeviceDrawsLine) && device &&
                            (device->caps.outputCaps & DCAPS_PATHSIMULATION);
  if (IsGeometric(job.lineStyle)) {
    ResolveLineWidth(job.lineStyle, job.ownedLineStyle, !geometricPen);
    if (IsGeometric(job.lineStyle) && geometricPen) {
      EnsureFullMatrix(transforms);
      job.penMatrixValue = job.lineStyle->Describe().flags & kLineWidthFollowsTransforms
                               ? transforms.fullMatrix
                               : transforms.viewDeviceMatrix;
      job.penMatrix = &job.penMatrixValue;
    }
  }
  if (!(job.selected & kDeviceDrawsLine) && job.ownedLineStyle && (!boundsMode || !list) && device)
    job.selected = device->SelectAttributes(job.fill, job.ownedLineStyle.get(), false);
  if (job.list) MapElementListThroughStack(*job.list, nullptr, false, transforms);
}

void CRenderContext::ResolveLineWidth(const CLineStyle*& style, std::unique_ptr<CLineStyle>& owned,
                                      bool convert) {
  owned.reset();
  if (!IsGeometric(style)) return;
  const LineDescription line = style->Describe();
  LongRect widths{0, 0, line.widthX, line.widthY};
  if (line.flags & kLineWidthFollowsTransforms)
    MapVectorRectToDevice(widths, transforms);
  else
    TransformVectorRect(widths, transforms.viewDeviceMatrix.Linear());
  const int64_t dx = std::llabs(int64_t(widths.right) - widths.left);
  const int64_t dy = std::llabs(int64_t(widths.bottom) - widths.top);
  if (dx > 1 || dy > 1) {
    // A wide line: the device or the stroker draws it, in device widths when converting.
    if (!convert || (dx == line.widthX && dy == line.widthY)) return;
    owned = style->WithWidths(int32_t(std::min<int64_t>(dx, INT32_MAX)),
                              int32_t(std::min<int64_t>(dy, INT32_MAX)));
  } else {
    // A hairline: a cosmetic pen of the style's colour and dashes.
    owned = MakePen(style->GetColor(), line.dash);
  }
  if (owned) style = owned.get();
}

void CRenderContext::PrepareDevice(const RenderJob& job, const CFill* withFill,
                                   const CLineStyle* withLine) {
  device->fill = withFill;
  device->lineStyle = withLine;
  device->strokeMatrix = job.penMatrix;
  device->rop2 = rop2;
  device->fillMode = RuleOf(job.fill);
  device->owner = this;
}

bool CRenderContext::RenderOutline(RenderJob& job) {
  if (!job.lineStyle || job.lineStyle->kind == LS_NONE) return true;
  if (job.selected & kDeviceDrawsLine) {
    const ScopedValue noFill(job.fill, Defaults().noFill);
    return DrawWithDevice(job);
  }
  device->lineStyle = job.lineStyle;
  device->strokeMatrix = nullptr;
  device->owner = this;
  if (scanConverter && job.lineStyle->kind == LS_PEN) {
    const ScopedValue noFill(job.fill, Defaults().noFill);
    device->fill = Defaults().noFill;
    return ScanConvert(job);
  }
  device->fill = job.fill;
  return job.lineStyle->Stroke(*this, *job.list);
}

bool CRenderContext::RenderInterior(RenderJob& job) {
  if (!job.fill || job.fill->type == FT_NONE || !ElementListIsFillable(*job.list)) return true;
  if (job.selected & kDeviceDrawsFill) {
    const ScopedValue noLine(job.lineStyle, Defaults().noLine);
    return DrawWithDevice(job);
  }
  device->fill = job.fill;
  device->strokeMatrix = nullptr;
  device->owner = this;
  if (scanConverter && job.fill->type == FT_SOLID) {
    const ScopedValue noLine(job.lineStyle, Defaults().noLine);
    device->lineStyle = Defaults().noLine;
    return ScanConvert(job);
  }
  device->lineStyle = job.lineStyle;
  return job.fill->Render(*this, *job.list);
}

bool CRenderContext::DrawWithDevice(RenderJob& job) {
  if (!(renderFlags & RF_DRAW) || !device) return true;
  PrepareDevice(job, job.fill, job.lineStyle);
  if (scanConverter) return ScanConvert(job);
  (void)device->DrawPolyPolygon(*job.list);
  return true;
}

bool CRenderContext::ScanConvert(RenderJob& job) {
  ScanConverter& converter = *scanConverter->converter;
  if (ElementListIsFillable(*job.list)) {
    CPolyPolygon polygons;
    const bool flattened = ElementListToPolyPolygon(polygons, *job.list);
    const bool metafile = device->caps.outputCaps & DCAPS_VECTOR;
    const bool painted =
        flattened && converter.FillPolyPolygon(metafile, job.lineStyle, job.fill, polygons);
    FreeListPolyPolygon(polygons, *job.list);
    return painted;
  }
  // An empty list has nothing to draw.
  if (job.list->empty()) return true;
  CGraphicElement first;
  CopyElement(job.list->elements.front(), first);
  if (!FlattenElement(first, false, false)) return false;
  return converter.DrawPolyline(
      job.lineStyle, std::span<const LongPoint>(first.points.data(), first.points.size()));
}

bool CRenderContext::RenderLineEnds() {
  if (!lineEnds || !(renderFlags & RF_LINE_ENDS)) return true;
  // The heads belong to the shape: an effect's copy of the shape brings heads of its own, drawn
  // with it, so the effect must not be cast a second time from the heads themselves.
  const ScopedAttributes plain(*this, {.effect = Defaults().noEffect});
  return lineEnds->Draw(*this, lineEndGeometry, lineStyle.get());
}

bool CRenderContext::RenderEffect(const CElementList& list) {
  const CShapeEffect* active = effect.get();
  if (!active || active->kind == FX_NONE) return true;
  CElementList copy;
  CopyElementList(list, copy);
  bool result;
  {
    // The effect's own drawing must not apply the effect again.
    const ScopedAttributes plain(*this, {.effect = Defaults().noEffect});
    result = active->Render(*this, copy);
  }
  EnsureFullMatrix(transforms);
  return result;
}

CElementList& CRenderContext::TakeKeptList() {
  if (keptListsTaken_ == keptLists_.size()) keptLists_.push_back(std::make_unique<CElementList>());
  return *keptLists_[keptListsTaken_++];
}

void CRenderContext::GiveBackKeptList() {
  if (keptListsTaken_ > 0) --keptListsTaken_;
}

bool CRenderContext::PushBounds(const LongRect& rect) {
  boundsStack.push_back(rect);
  return true;
}

void CRenderContext::PopBounds() {
  if (!boundsStack.empty()) boundsStack.pop_back();
}

bool CRenderContext::BeginOcclusion() {
  if (scanConverter || !device) return false;
  auto converter = MakeScanConverter(*device);
  if (!converter) return false;
  converter->SetMode(kScanOcclusionMode | (converter->Mode() & kScanKeptModeBits));
  scanConverter = std::make_unique<CDeviceScanConverter>();
  scanConverter->converter = std::move(converter);
  scanConverter->device = device.get();
  scanConverter->useCount = 1;
  renderFlags |= RF_FRONT_TO_BACK;
  return true;
}

bool CRenderContext::EndOcclusion() {
  const bool had = scanConverter != nullptr;
  scanConverter.reset();
  renderFlags &= uint16_t(~RF_FRONT_TO_BACK);
  return had;
}

}  // namespace crv
