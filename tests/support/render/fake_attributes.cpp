/*
 * The fakes write a short string to one shared log when the pipeline calls them, and line styles
 * and fills also keep a shared count of live objects. ScopedFakeDefaults installs a set of them as
 * the engine's defaults and empties the log, so that what follows is the record of the drawing
 * under test. The result members decide what the calls answer, which lets a chosen stage fail.
 * ContextSnapshot copies a context's state so that two moments can be compared.
 */
#include "support/render/fake_attributes.h"

namespace crv {

std::vector<std::string>& RenderLog() {
  // The static is built on first use and lasts for the whole program, so entries pile up across
  // tests until something clears them.
  static std::vector<std::string> log;
  return log;
}

int& LiveFakes() {
  static int live = 0;
  return live;
}

namespace {

void GrowBounds(CRenderContext& context, const CElementList& list, int32_t margin) {
  LongRect extent = kEmptyLongRect;
  ElementListBounds(extent, list);
  // The extent starts inverted and stays so when the list contributes nothing; the context's
  // bounds are then left alone.
  if (extent.left > extent.right) return;
  // With a margin of 5, an extent of {10, 10, 20, 20} becomes {5, 5, 25, 25}.
  extent = {extent.left - margin, extent.top - margin, extent.right + margin,
            extent.bottom + margin};
  UnionLongRect(context.bounds, extent, context.bounds);
}

}  // namespace

FakeLineStyle::FakeLineStyle(uint16_t kind, std::string name, ColorRecord color)
    : CLineStyle(kind), name(std::move(name)), color(color) {
  ++LiveFakes();
}
// Written out so that copies are counted too; otherwise the destructor would take the count below
// the truth. A new member must be added to this list or clones lose it.
FakeLineStyle::FakeLineStyle(const FakeLineStyle& other)
    : CLineStyle(other),
      name(other.name),
      color(other.color),
      widthX(other.widthX),
      widthY(other.widthY),
      flags(other.flags),
      dash(other.dash),
      result(other.result),
      boundsMargin(other.boundsMargin) {
  ++LiveFakes();
}
FakeLineStyle::~FakeLineStyle() { --LiveFakes(); }

std::unique_ptr<CLineStyle> FakeLineStyle::Clone() const {
  RenderLog().push_back("clone " + name);
  return std::make_unique<FakeLineStyle>(*this);
}

bool FakeLineStyle::IsEqual(const CLineStyle& other) const {
  const auto* fake = dynamic_cast<const FakeLineStyle*>(&other);
  // Only kind, name and widthX take part: fakes that differ just in colour, dash or widthY compare
  // equal.
  return fake && fake->kind == kind && fake->name == name && fake->widthX == widthX;
}

bool FakeLineStyle::Stroke(CRenderContext& context, CElementList& list) const {
  // In bounds mode nothing is logged, so the log holds drawing strokes only.
  if (context.renderFlags & RF_BOUNDS) {
    GrowBounds(context, list, boundsMargin);
    return result;
  }
  RenderLog().push_back("stroke " + name);
  return result;
}

LineDescription FakeLineStyle::Describe() const {
  return {.kind = kind,
          .color = color,
          .dash = dash,
          .widthX = widthX,
          .widthY = widthY,
          .flags = flags};
}

std::unique_ptr<CLineStyle> FakeLineStyle::WithWidths(int32_t dx, int32_t dy) const {
  // Copies directly rather than through Clone, so no "clone" entry appears; the copy of "line"
  // later logs "stroke line wide".
  auto copy = std::make_unique<FakeLineStyle>(*this);
  copy->widthX = dx;
  copy->widthY = dy;
  copy->name = name + " wide";
  return copy;
}

FakeFill::FakeFill(uint16_t type, std::string name, uint16_t rule)
    : CFill(type, rule), name(std::move(name)) {
  ++LiveFakes();
}
FakeFill::FakeFill(const FakeFill& other) : CFill(other), name(other.name), result(other.result) {
  ++LiveFakes();
}
FakeFill::~FakeFill() { --LiveFakes(); }

std::unique_ptr<CFill> FakeFill::Clone() const {
  RenderLog().push_back("clone " + name);
  return std::make_unique<FakeFill>(*this);
}

bool FakeFill::IsEqual(const CFill& other) const {
  const auto* fake = dynamic_cast<const FakeFill*>(&other);
  return CFill::IsEqual(other) && fake && fake->name == name;
}

bool FakeFill::Render(CRenderContext&, CElementList&) const {
  RenderLog().push_back("fill " + name);
  return result;
}

bool FakeLineEnd::Draw(CRenderContext&, const LineEndGeometry&, const CLineStyle*) const {
  RenderLog().push_back("ends");
  return result;
}

bool FakeEffect::Render(CRenderContext& context, CElementList& list) const {
  // The default noEffect must already stand in the context when an effect runs. Any other effect
  // there is logged as "effect twice", since rendering the list again would apply it once more.
  RenderLog().push_back(context.effect.get() == Defaults().noEffect ? "effect" : "effect twice");
  // A false result stops here, before the list goes back into the context.
  return result && (!rendersCopy || context.RenderElements(list));
}

FakeDevice::FakeDevice() {
  caps.kind = 1;
  caps.widthPixels = 1024;
  caps.heightPixels = 768;
  caps.pixelsPerInchX = caps.pixelsPerInchY = 96;
  caps.outputCaps = DCAPS_RASTER;
}

RefPtr<COutputDevice> FakeDevice::Clone() const {
  // Only the caps carry over; the answers and records of the clone start at their defaults.
  RefPtr<COutputDevice> clone(new FakeDevice);
  clone->caps = caps;
  return clone;
}

uint16_t FakeDevice::SelectAttributes(const CFill*, const CLineStyle*, bool) { return selects; }

bool FakeDevice::DrawPolyPolygon(CElementList& list) {
  RenderLog().push_back("device");
  drawn.push_back(list);
  return true;
}

void FakeDevice::DrawPath(const CPathList& path) {
  RenderLog().push_back("device path");
  paths.push_back(path);
}

bool FakeDevice::ClipToPath(const CPathList&) {
  // Only accepted clips are counted, so a ResetClip without a matching clip finds zero and fails.
  if (clips) ++clipDepth;
  return clips;
}

bool FakeDevice::ResetClip() {
  if (clipDepth == 0) return false;
  --clipDepth;
  return true;
}

bool FakeDevice::PlayMetafile(HMETAFILE, const LongRect& destination, const LongRect* source) {
  ++metafilesPlayed;
  metafileDestination = destination;
  // The rectangle is copied, as the caller's pointer may not outlive the call; a null source
  // becomes an empty optional.
  metafileSource = source ? std::optional(*source) : std::nullopt;
  return true;
}

ScopedFakeDefaults::ScopedFakeDefaults() {
  // The defaults point at this object's own members, which are built before this body runs. Six of
  // them, three line styles and three fills, are already in LiveFakes.
  SetDefaults(
      {.noLine = &noLine,
       .noLineEnd = &noLineEnd,
       .noFill = &noFill,
       .noEffect = &noEffect,
       .blackPen = &blackPen,
       .whitePen = &whitePen,
       .blackFill = &blackFill,
       .blackWindingFill = &blackWindingFill,
       .makePen = [](const ColorRecord& color, int16_t dash) -> std::unique_ptr<CLineStyle> {
         auto pen = std::make_unique<FakeLineStyle>(LS_PEN, "hairline", color);
         pen->dash = dash;
         return pen;
       }});
  RenderLog().clear();
}

// The body runs before the members are destroyed, so the defaults are withdrawn while the fakes
// still exist.
ScopedFakeDefaults::~ScopedFakeDefaults() { SetDefaults({}); }

FakeContext::FakeContext() : device(new FakeDevice) { (void)context.AttachDevice(device); }

// Attributes are compared by address, so an equal clone left in place shows up as a change. The
// stacks are compared by depth, not by content.
ContextSnapshot::ContextSnapshot(const CRenderContext& c)
    : lineStyle(c.lineStyle.get()),
      lineEnds(c.lineEnds.get()),
      fill(c.fill.get()),
      effect(c.effect.get()),
      ownsLineStyle(c.lineStyle.owned()),
      ownsLineEnds(c.lineEnds.owned()),
      ownsFill(c.fill.owned()),
      ownsEffect(c.effect.owned()),
      renderFlags(c.renderFlags),
      rop2(c.rop2),
      boundsDepth(c.boundsStack.size()),
      transformDepth(c.transforms.stack.size()),
      renderDepth(c.renderDepth),
      pathDepth(c.pathDepth),
      pathOpen(c.path != nullptr),
      deviceClip(c.deviceClip),
      worldClip(c.worldClip),
      clipMode(c.clipMode),
      view(c.transforms.viewMatrix),
      deviceMatrix(c.transforms.deviceMatrix),
      scanConverter(c.scanConverter.get()),
      clipUses(c.scanConverter ? c.scanConverter->useCount : 0) {}

}  // namespace crv
