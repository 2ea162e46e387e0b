// The context's record: construction, devices and device contexts, matrices, clip rectangles,
// bounds and the attribute slots.

#include "render/context/render_context.h"

#include <cstdlib>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "crvrendr/gdi.h"
#include "device/device_caps.h"
#include "device/screen_state.h"
#include "geometry/point_kernels.h"
#include "paint/default_attributes.h"

namespace crv {
namespace {

// The function-local static is built on the first call, so registering works even from another
// file's static initialisers.
DeviceMakers& Makers() {
  static DeviceMakers makers;
  return makers;
}

// The four corners of `r` in the order (left, top), (left, bottom), (right, bottom),
// (right, top), mapped and bounded.
template <class Map>
LongRect MappedCornerBounds(const LongRect& r, Map map) {
  // All four corners are needed because a rotation can make any of them the outermost. Turned by
  // 45 degrees, the square 0..10 has its corners (0, 0) and (10, 10) on one vertical line, and
  // only the other two give the width of about 14.
  LongPoint corners[] = {
      {r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
  map(std::span<LongPoint>(corners));
  return PointsBounds(corners);
}

// Selects into one slot: null means the default, not owned; reselecting the slot's own object
// changes nothing; with `copy` an equal object is kept and otherwise a clone is made before the
// old object goes.
template <class T>
bool SelectIntoSlot(AttributeSlot<T>& slot, bool copy, const T* object, const T* fallback) {
  if (!object) {
    object = fallback;
    // A default is borrowed even when the caller asked for a copy.
    copy = false;
  }
  // This comes before the copy test, so a borrowed object selected again with `copy` stays
  // borrowed.
  if (object && object == slot.get()) return true;
  if (copy && slot && object && slot->IsEqual(*object)) return true;
  if (copy && object)
    slot.Own(object->Clone());
  else
    slot.Borrow(object);
  return bool(slot);
}

// Gives the slot its own clone, so that it does not depend on the source's lifetime. An empty
// source slot leaves this one empty; the default is not put in its place.
template <class T>
void CloneIntoSlot(AttributeSlot<T>& slot, const AttributeSlot<T>& source) {
  if (source)
    slot.Own(source->Clone());
  else
    slot.Borrow(nullptr);
}

}  // namespace

// Replaces the whole record: a maker left null in `makers` is no longer registered.
void SetDeviceMakers(const DeviceMakers& makers) { Makers() = makers; }
const DeviceMakers& GetDeviceMakers() { return Makers(); }

CRenderContext::CRenderContext() { Init(0); }

CRenderContext::CRenderContext(HDC dc) {
  // Must come before the attach, because Init drops the device.
  Init(0);
  (void)AttachGdiDevice(dc);
  ownsDC = false;
}

// The result is never null. Failure shows as a context whose `device` is null, which callers have
// to test.
std::unique_ptr<CRenderContext> CRenderContext::CreateForDevice(const char* driver,
                                                                const char* deviceName,
                                                                const char* port,
                                                                const void* initData) {
  auto context = std::make_unique<CRenderContext>();
  HDC dc = CreateDC(driver, deviceName, port, initData);
  if (!dc) return context;
  // The context keeps no DC that no device could take, nor one whose device could not be made.
  ScopeExit release([&] {
    DeleteDC(dc);
    // Clearing both fields keeps the destructor's CloseDC from deleting the same DC a second time.
    context->hdc = nullptr;
    context->ownsDC = false;
  });
  if (Settings().enablePSAdapt && IsPostScriptEligible(dc, driver)) {
    // There is no second try with a GDI device when this fails; the context then goes back without
    // one.
    context->ownsDC = context->AttachPostScriptDevice(dc);
    if (context->ownsDC) context->deviceType = kPostScriptDeviceType;
  } else {
    context->ownsDC = context->AttachGdiDevice(dc);
  }
  // From here on the context owns the DC, and CloseDC deletes it.
  if (context->device) release.Dismiss();
  return context;
}

std::unique_ptr<CRenderContext> CRenderContext::CreateCopy(const CRenderContext& source) {
  auto context = std::make_unique<CRenderContext>();
  context->CopyState(source);
  // CopyState leaves the DC alone, so it is set here. If the source owns the DC, the handle is
  // good only until the source closes it.
  context->hdc = source.hdc;
  context->ownsDC = false;
  return context;
}

CRenderContext::~CRenderContext() {
  CloseDC();
  // The slots, the path, the scan converter, the bounds and transform stacks go with the members.
}

// Leaves `hdc` and `ownsDC` as they are; giving up a DC is the work of CloseDC.
void CRenderContext::Init(uint16_t type) {
  InitTransformState(transforms);
  font = lastFont = DefaultTextFont();
  deviceFont = lastFont;
  fontState = 3;
  fontValid = 0;
  deviceType = type;
  device.reset();
  path.reset();
  scanConverter.reset();
  renderDepth = 0;
  const DefaultAttributes& defaults = Defaults();
  lineStyle.Borrow(defaults.blackPen);
  lineEnds.Borrow(defaults.noLineEnd);
  // A new context fills nothing, whereas SetFill with null selects the black fill.
  fill.Borrow(defaults.noFill);
  effect.Borrow(defaults.noEffect);
  rop2 = R2_COPYPEN;
  renderFlags = RF_DRAW;
  gradientBandWidth = 0;
  abortProc = nullptr;
  bounds = kEmptyLongRect;
  lineEndGeometry = kNoEnds;
  clipMode = CLIP_DEVICE;
  deviceClip = kUnboundedDeviceClip;
  worldClip = kUnboundedWorldClip;
  boundsStack.clear();
  pathDepth = -1;
}

void CRenderContext::CopyState(const CRenderContext& source) {
  InitTransformState(transforms);
  deviceType = source.deviceType;
  CloneIntoSlot(lineStyle, source.lineStyle);
  CloneIntoSlot(lineEnds, source.lineEnds);
  CloneIntoSlot(fill, source.fill);
  CloneIntoSlot(effect, source.effect);
  font = source.font;
  deviceFont = source.deviceFont;
  lastFont = source.lastFont;
  fontState = source.fontState;
  fontValid = source.fontValid;
  rop2 = source.rop2;
  renderFlags = source.renderFlags;
  gradientBandWidth = source.gradientBandWidth;
  abortProc = source.abortProc;
  // A context without a device gives a copy without one.
  DetachDevice();
  if (source.device) {
    device = source.device->Clone();
    if (device) {
      // The clone works for this context, so its owner and font must point here and not into the
      // source, which may go first.
      device->owner = this;
      device->font = &deviceFont;
    }
  }
  path.reset();
  scanConverter.reset();
  renderDepth = 0;
  clipMode = source.clipMode;
  // Both forms are taken as the source has them, although the matrices here are fresh. The next
  // matrix change derives the secondary form again from the one `clipMode` names.
  source.GetDeviceClipRect(deviceClip);
  source.GetClipRect(worldClip);
  boundsStack.clear();
  pathDepth = source.pathDepth;
}

bool CRenderContext::AttachGdiDevice(HDC dc) {
  RefPtr<COutputDevice> made = dc && Makers().gdi ? Makers().gdi(dc) : nullptr;
  // A null DC, a missing maker and a maker that fails all end here. The DC is not deleted, so it
  // remains the caller's to release.
  if (!made) {
    hdc = nullptr;
    return false;
  }
  hdc = dc;
  return AttachDevice(std::move(made));
}

bool CRenderContext::AttachPostScriptDevice(HDC dc) {
  // A device that could not be made or bound is not attached: the caller releases the DC.
  RefPtr<COutputDevice> made = dc && Makers().postScript ? Makers().postScript(dc) : nullptr;
  if (!made) {
    hdc = nullptr;
    return false;
  }
  hdc = dc;
  return AttachDevice(std::move(made));
}

bool CRenderContext::AttachDevice(RefPtr<COutputDevice> attached) {
  if (!attached) return false;
  device = std::move(attached);
  device->owner = this;
  // The device holds the address of a member, so later changes to `deviceFont` reach it without
  // another call.
  device->font = &deviceFont;
  return true;
}

bool CRenderContext::DetachDevice() {
  if (!device) return false;
  // A shared device may have been attached to another context since; its owner is then left alone.
  if (device->owner == this) device->owner = nullptr;
  device.reset();
  return true;
}

// The device is let go before the DC it draws on is deleted. A second call does nothing, as `hdc`
// is null by then.
void CRenderContext::CloseDC() {
  DetachDevice();
  if (ownsDC && hdc) DeleteDC(hdc);
  ownsDC = false;
  hdc = nullptr;
}

// Sets the device matrix so that the given number of world units makes an inch, or a centimetre
// with `metric`. For 600 pixels at 300 per inch and 1000 units, the extent is 2000 units, or 5080
// with `metric`, and the scale is 600 / 2000 = 0.3 pixels per unit.
bool CRenderContext::SetUnitsPerInch(int32_t unitsPerInch, bool metric) {
  if (!device) return false;
  const DeviceCaps& caps = device->caps;
  const int64_t m = metric ? 100 : 1;
  const int64_t f = metric ? 254 : 1;
  // The device extent in world units, rounded, computed wide: a size or resolution of 0 has no
  // scale.
  const auto extent = [&](int64_t pixels, int64_t perInch) -> int64_t {
    const int64_t divisor = perInch * m;
    if (divisor <= 0) return 0;
    return (pixels * f * unitsPerInch + divisor / 2) / divisor;
  };
  const int64_t width = extent(caps.widthPixels, caps.pixelsPerInchX);
  const int64_t height = extent(caps.heightPixels, caps.pixelsPerInchY);
  // An extent can also round down to 0. Leaving here avoids a division by zero below and keeps the
  // old matrices.
  if (width == 0 || height == 0) return false;
  CMatrix matrix = kIdentityMatrix;
  ScaleAbout({0, 0}, double(caps.widthPixels) / double(width),
             double(caps.heightPixels) / double(height), matrix);
  // Subtracted after scaling, so the offset counts in pixels: with an offset of 50, world x = 0
  // lands 50 pixels further left.
  matrix.tx -= caps.printingOffsetX;
  matrix.ty -= caps.printingOffsetY;
  SetDeviceMatrix(matrix);
  return true;
}

void CRenderContext::SetDeviceMatrix(const CMatrix& m) {
  transforms.deviceMatrix = m;
  // The view matrix applies first, then the device matrix. The product must be current before
  // UpdateClip, which maps the clip through it.
  transforms.viewDeviceMatrix = MultiplyMatrix(transforms.viewMatrix, m);
  transforms.staleFlags |= kStaleFullMatrix;
  UpdateClip();
}

void CRenderContext::SetViewMatrix(const CMatrix& m) {
  transforms.viewMatrix = m;
  transforms.viewDeviceMatrix = MultiplyMatrix(m, transforms.deviceMatrix);
  // The product of stack and view depends on this matrix too, so it goes stale here but not in
  // SetDeviceMatrix.
  transforms.staleFlags |= kStaleFullMatrix | kStaleStackViewMatrix;
  UpdateClip();
}

// The primary form is kept exactly and only the other is derived again, so rounding does not build
// up over repeated matrix changes.
void CRenderContext::UpdateClip() {
  if (clipMode == CLIP_DEVICE)
    SetDeviceClipRect(LongRect(deviceClip));
  else
    SetClipRect(LongRect(worldClip));
}

// Also makes the world form primary: later matrix changes move the device clip and leave this
// rectangle as it is.
void CRenderContext::SetClipRect(const LongRect& rect) {
  clipMode = CLIP_WORLD;
  worldClip = rect;
  deviceClip = rect;
  TransformRect(deviceClip, transforms.viewDeviceMatrix);
}

void CRenderContext::SetDeviceClipRect(const LongRect& rect) {
  clipMode = CLIP_DEVICE;
  deviceClip = rect;
  worldClip = rect;
  InvTransformRect(worldClip, transforms.viewDeviceMatrix);
}

bool CRenderContext::PushTransform(const CObjectTransform& t) {
  // The qualifier is needed: a plain PushTransform would find this member, which takes one
  // argument.
  return crv::PushTransform(t, transforms);
}

bool CRenderContext::PopTransform() { return crv::PopTransform(transforms); }

void CRenderContext::SetBounds(const LongRect& rect) {
  bounds = rect;
  // With RF_DEVICE_COORDS the rectangle is stored as given, without passing through the transform
  // stack.
  if (!(renderFlags & RF_DEVICE_COORDS)) MapRectToWorld(bounds, transforms);
}

void CRenderContext::SetBoundsToPoint(const LongPoint& p) { SetBounds({p.x, p.y, p.x, p.y}); }

void CRenderContext::GetDeviceBounds(LongRect& out) const {
  out = MappedCornerBounds(
      bounds, [&](std::span<LongPoint> p) { TransformPoints(p, transforms.viewDeviceMatrix); });
}

void CRenderContext::GetViewBounds(LongRect& out) const {
  out = MappedCornerBounds(
      bounds, [&](std::span<LongPoint> p) { TransformPoints(p, transforms.viewMatrix); });
}

void CRenderContext::GetLocalBounds(LongRect& out) {
  out = MappedCornerBounds(bounds,
                           [&](std::span<LongPoint> p) { UnmapPointsFromWorld(p, transforms); });
}

bool CRenderContext::SetLineStyle(bool copy, const CLineStyle* style) {
  return SelectIntoSlot(lineStyle, copy, style, Defaults().blackPen);
}

bool CRenderContext::SetLineEnds(bool copy, const CLineEnd* ends) {
  return SelectIntoSlot(lineEnds, copy, ends, Defaults().noLineEnd);
}

bool CRenderContext::SetFill(bool copy, const CFill* selected) {
  return SelectIntoSlot(fill, copy, selected, Defaults().blackFill);
}

bool CRenderContext::SetEffect(bool copy, const CShapeEffect* selected) {
  return SelectIntoSlot(effect, copy, selected, Defaults().noEffect);
}

uint16_t CRenderContext::SetRenderFlags(uint16_t flags) {
  return std::exchange(renderFlags, flags);
}

AbortProc CRenderContext::SetAbortProc(AbortProc proc) { return std::exchange(abortProc, proc); }

ScopedAttributes::ScopedAttributes(CRenderContext& context, const AttributeOverride& with)
    : context_(context) {
  const auto replace = [](auto& slot, auto& saved, const auto& object) {
    // An override that was not given leaves both the slot and `saved` untouched, so the destructor
    // skips that slot.
    if (!object) return;
    // Taken out before the borrow, so that an object the slot owns survives the scope.
    saved = slot.Take();
    slot.Borrow(*object);
  };
  replace(context.lineStyle, lineStyle_, with.lineStyle);
  replace(context.lineEnds, lineEnds_, with.lineEnds);
  replace(context.fill, fill_, with.fill);
  replace(context.effect, effect_, with.effect);
}

// The context must outlive this object, and nested overrides must end in reverse order, or an
// outer one's saved object would be replaced by an inner one's.
ScopedAttributes::~ScopedAttributes() {
  const auto restore = [](auto& slot, auto& saved) {
    if (saved) slot.Restore(std::move(*saved));
  };
  restore(context_.lineStyle, lineStyle_);
  restore(context_.lineEnds, lineEnds_);
  restore(context_.fill, fill_);
  restore(context_.effect, effect_);
}

}  // namespace crv
