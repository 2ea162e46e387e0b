/*
 * Checks how a render context orders its attributes, nests its paths and clips, and restores its
 * state, by reading text logs and counters instead of pixels. The fakes append a word to RenderLog
 * when they are asked to draw, and the fake converter builds names for its clip nodes, so an
 * intersection can be read as a string. The log and the converter state are shared by the whole
 * program; the fixture resets both and installs the converter factory before each test. Tests that
 * clip or set attributes first clear the log again before the render they measure.
 */
#include <gtest/gtest.h>

#include <map>

#include "render/context/render_context.h"
#include "support/render/fake_attributes.h"

namespace crv {
namespace {

using Log = std::vector<std::string>;

// A scan converter that keeps its clip nodes as names, and can be told to fail.
struct FakeConverterState {
  // Counted over all converters, so a test can tell one converter shared by nested clips from a
  // new one for each clip.
  int made = 0;
  int destroyed = 0;
  bool refuseRegions = false;
  bool refuseCombine = false;
  int16_t root = kNoClipNode;
  int16_t nextNode = 0;
  // Names by node number. They live here and not in a converter, so they can still be read after
  // the converter is gone.
  std::map<int16_t, std::string> nodes;
  CPolyPolygon lastRegion;
};
// The converters are made inside the factory, where a test has no object of its own to configure,
// so their switches and results are kept in this one static.
FakeConverterState& Converters() {
  static FakeConverterState state;
  return state;
}

class FakeConverter final : public ScanConverter {
 public:
  FakeConverter() { ++Converters().made; }
  ~FakeConverter() override { ++Converters().destroyed; }
  uint16_t Mode() const override { return mode_; }
  void SetMode(uint16_t mode) override { mode_ = mode; }
  bool FillPolyPolygon(bool, const CLineStyle*, const CFill* fill, const CPolyPolygon&) override {
    // A fill of another class is logged as "?" instead of failing the cast.
    const auto* fake = dynamic_cast<const FakeFill*>(fill);
    RenderLog().push_back("scan " + (fake ? fake->name : "?") + " through " + Root());
    return true;
  }
  bool DrawPolyline(const CLineStyle*, std::span<const LongPoint>) override {
    RenderLog().push_back("scan line through " + Root());
    return true;
  }
  // The name gives only the number of subpolygons, so squares of 100 and of 50 are both "r1";
  // lastRegion holds the actual shape. A refusal returns before anything is stored, which leaves
  // the previous region in place.
  int16_t AddClipPolyPolygon(const CPolyPolygon& polygons, uint16_t) override {
    if (Converters().refuseRegions) return kNoClipNode;
    Converters().lastRegion = polygons;
    return Add("r" + std::to_string(polygons.size()));
  }
  // Returns the root that was in force, so the caller can put it back when the clip is undone.
  int16_t SetClipRoot(int16_t node) override { return std::exchange(Converters().root, node); }
  // The operands are named in the order given and each result is a new node: combining "r1" with
  // "r1" adds "(r1&r1)" and leaves both operands usable.
  int16_t CombineClipNodes(int16_t first, int16_t second, uint16_t) override {
    if (Converters().refuseCombine) return kNoClipNode;
    return Add("(" + Converters().nodes[first] + "&" + Converters().nodes[second] + ")");
  }
  bool Transfer(int32_t, int32_t, int32_t, int32_t, LongPoint, uint32_t, bool,
                TransferPiece) override {
    return true;
  }
  static std::string Root() {
    return Converters().root == kNoClipNode ? "none" : Converters().nodes[Converters().root];
  }

 private:
  // Numbers start at 0 and run on across converters until the fixture resets the state. The
  // increment comes after the value is taken, so the number returned is the one just named.
  static int16_t Add(std::string name) {
    Converters().nodes[Converters().nextNode] = std::move(name);
    return Converters().nextNode++;
  }
  uint16_t mode_ = 0x40;
};

class PipelineTest : public ::testing::Test {
 protected:
  PipelineTest() {
    // Clears the counts, switches and names left by the test before, since the state is static.
    Converters() = {};
    SetScanConverterFactory([](COutputDevice&) -> std::unique_ptr<ScanConverter> {
      return std::make_unique<FakeConverter>();
    });
    RenderLog().clear();
  }
  // The factory is global and would otherwise still serve tests outside this fixture. The context
  // is destroyed only after this body, so a converter it still holds goes after the factory is
  // removed.
  ~PipelineTest() override { SetScanConverterFactory(nullptr); }

  CElementList Square(int32_t size = 100) {
    CElementList list;
    EXPECT_TRUE(AppendElement(InitRectElement(GraphicElementKind::Rect, {0, 0, size, size}), list));
    return list;
  }
  CElementList OpenLine() {
    const LongPoint points[] = {{0, 0}, {100, 0}};
    CElementList list;
    EXPECT_TRUE(
        AppendElement(InitPointElement(GraphicElementKind::Polyline, points, false, 3, 0), list));
    return list;
  }
  // The log is cleared last, so a test sees only what its own renders write.
  void UseAttributes() {
    context.SetLineStyle(false, &pen);
    context.SetFill(false, &fill);
    context.SetEffect(false, &effect);
    context.SetLineEnds(false, &ends);
    RenderLog().clear();
  }
  // A clip path of one square through the context.
  bool Clip(int32_t size) {
    // Call this only with no path open, since it expects the path to become the first. The square
    // rendered in between is collected by the path, and the result tells whether the clip could be
    // set. In these tests a second argument of 1 opens the paths that end as clips, and 0 the
    // others.
    EXPECT_EQ(context.StartPath(3, 1), 1);
    CElementList square = Square(size);
    EXPECT_TRUE(context.RenderElements(square));
    return context.FinishPath(false);
  }

  // Declared before the context, so the defaults exist when it is built and are still there when
  // it is destroyed.
  ScopedFakeDefaults defaults;
  FakeContext fake;
  CRenderContext& context = fake.context;
  FakeLineStyle pen{LS_PEN, "pen"};
  FakeFill fill{FT_HATCH, "hatch"};
  FakeEffect effect{FX_TRANSFORMED_COPY};
  FakeLineEnd ends{LE_ARROWHEAD};
};

// The device accepts both brush and pen, so fill and outline go out in one call. The log holds
// only "device" because neither attribute had to render itself, and the device is left with the
// context as its owner.
TEST_F(PipelineTest, OneNativeCallWhenTheDeviceTakesBrushAndPen) {
  const FakeFill solid(FT_SOLID, "solid");
  context.SetFill(false, &solid);
  fake.device->selects = kDeviceDrawsFill | kDeviceDrawsLine;
  CElementList square = Square();
  EXPECT_TRUE(context.RenderElements(square));
  EXPECT_EQ(RenderLog(), (Log{"device"}));
  ASSERT_EQ(fake.device->drawn.size(), 1u);
  EXPECT_EQ(fake.device->rop2, R2_COPYPEN);
  EXPECT_EQ(fake.device->owner, &context);
}

TEST_F(PipelineTest, TheOrderOfTheFourAttributes) {
  UseAttributes();
  // Without its copy the effect logs just its own name, which leaves one word for each attribute.
  effect.rendersCopy = false;
  const struct {
    uint16_t flags;
    Log expected;
  } cases[] = {
      {0, {"effect", "fill hatch", "stroke pen", "ends"}},
      {RF_FRONT_TO_BACK, {"ends", "stroke pen", "fill hatch", "effect"}},
  };
  for (const auto& [flags, expected] : cases) {
    // The flags are replaced as a whole, so RF_LINE_ENDS has to be named here for the line ends to
    // be drawn at all.
    context.renderFlags = uint16_t(RF_DRAW | RF_LINE_ENDS | flags);
    RenderLog().clear();
    CElementList square = Square();
    EXPECT_TRUE(context.RenderElements(square));
    EXPECT_EQ(RenderLog(), expected) << flags;
  }
  // The effect draws its copy with the no-effect object in the slot, so only once.
  effect.rendersCopy = true;
  // RF_LINE_ENDS is left out this time, so no "ends" follows. The first fill and stroke after
  // "effect" belong to the copy, the second pair to the shape.
  context.renderFlags = RF_DRAW;
  RenderLog().clear();
  CElementList square = Square();
  EXPECT_TRUE(context.RenderElements(square));
  EXPECT_EQ(RenderLog(), (Log{"effect", "fill hatch", "stroke pen", "fill hatch", "stroke pen"}));
}

TEST_F(PipelineTest, AGeometricStyleCanPutTheOutlineBehindTheInterior) {
  FakeLineStyle wide(LS_GEOMETRIC, "wide");
  wide.widthX = wide.widthY = 10;
  context.SetFill(false, &fill);
  context.SetLineStyle(false, &wide);
  for (const auto& [flags, expected] :
       {std::pair<uint8_t, Log>{0, {"fill hatch", "stroke wide"}},
        std::pair<uint8_t, Log>{kLineStrokeBeforeFill, {"stroke wide", "fill hatch"}}}) {
    // Changed after SetLineStyle, so the test relies on the context reading this very object at
    // render time and not a copy taken earlier.
    wide.flags = flags;
    RenderLog().clear();
    CElementList square = Square();
    EXPECT_TRUE(context.RenderElements(square));
    EXPECT_EQ(RenderLog(), expected);
  }
}

TEST_F(PipelineTest, AHairlineGeometricStyleBecomesACosmeticPenOfItsColour) {
  FakeLineStyle thin(LS_GEOMETRIC, "thin", kRedColor);
  thin.widthX = thin.widthY = 100;
  thin.dash = 7;
  CMatrix small = kIdentityMatrix;
  small.a = small.d = 0.005;  // 100 world units are half a pixel
  context.SetViewMatrix(small);
  const CLineStyle* style = &thin;
  // Receives the replacement style when one is made; the style pointer then refers into it and is
  // valid only as long as this owner keeps it.
  std::unique_ptr<CLineStyle> owned;
  context.ResolveLineWidth(style, owned, true);
  ASSERT_TRUE(owned);
  EXPECT_EQ(style, owned.get());
  EXPECT_EQ(style->kind, LS_PEN);
  EXPECT_EQ(style->GetColor(), kRedColor);
  EXPECT_EQ(style->Describe().dash, 7);

  CMatrix big = kIdentityMatrix;
  big.a = big.d = 0.5;
  context.SetViewMatrix(big);
  // The first call pointed the style at its replacement, so it must be set back, or the thin pen
  // would be resolved instead of the geometric style.
  style = &thin;
  context.ResolveLineWidth(style, owned, false);  // the device draws it as it is
  EXPECT_EQ(style, &thin);
  context.ResolveLineWidth(style, owned, true);
  // 100 world units times 0.5 make 50 pixels, wide enough to stay geometric with its width now in
  // device units.
  EXPECT_EQ(style->Describe().widthX, 50);
}

TEST_F(PipelineTest, BoundsStartEmptyAtTheOutermostRender) {
  // Stale bounds that enclose the square: if the render merged into them instead of starting
  // afresh, they would come out unchanged.
  context.bounds = {-5000, -5000, 5000, 5000};
  context.renderFlags |= RF_BOUNDS;
  CElementList square = Square(100);
  EXPECT_TRUE(context.RenderElements(square));
  EXPECT_EQ(context.bounds, (LongRect{0, 0, 100, 100}));
  EXPECT_EQ(context.renderFlags, RF_DRAW | RF_BOUNDS);
  // A wide geometric line adds its stroke; the effect adds its copy through the context.
  FakeLineStyle wide(LS_GEOMETRIC, "wide");
  wide.widthX = wide.widthY = 20;
  // The stroke is 20 wide, so half of it lies outside the edge: 0 - 10 and 100 + 10 give the
  // expected -10 to 110.
  wide.boundsMargin = 10;
  context.SetLineStyle(false, &wide);
  CElementList again = Square(100);
  EXPECT_TRUE(context.RenderElements(again));
  EXPECT_EQ(context.bounds, (LongRect{-10, -10, 110, 110}));
}

TEST_F(PipelineTest, WithAPathOpenNothingIsDrawnAndNestingKeepsItOpen) {
  UseAttributes();
  EXPECT_EQ(context.StartPath(2, 0), 1);
  // A path opened inside another only deepens the nesting, and the result counts the open paths.
  // The first FinishPath below therefore leaves the path in place, and the second one removes it.
  EXPECT_EQ(context.StartPath(3, 0), 2);
  CElementList square = Square();
  EXPECT_TRUE(context.RenderElements(square));
  EXPECT_TRUE(RenderLog().empty());
  EXPECT_TRUE(context.FinishPath(false));
  EXPECT_TRUE(context.path != nullptr);
  EXPECT_TRUE(context.FinishPath(false));
  EXPECT_EQ(context.path, nullptr);
  // A depth of -1 means that no path is open; finishing once more then fails instead of going
  // lower.
  EXPECT_EQ(context.pathDepth, -1);
  EXPECT_TRUE(context.boundsStack.empty());
  EXPECT_FALSE(context.FinishPath(false));
}

// Opening a path pushes an entry on the bounds stack. Discarding must pop it too, or a later fill
// that reads the top of the stack could find the extent of a path that no longer exists.
TEST_F(PipelineTest, DiscardingAPathTakesItsBoundsEntryWithIt) {
  EXPECT_EQ(context.StartPath(3, 0), 1);
  EXPECT_EQ(context.boundsStack.size(), 1u);
  EXPECT_TRUE(context.FinishPath(true));
  EXPECT_TRUE(context.boundsStack.empty());
  EXPECT_EQ(context.pathDepth, -1);
}

TEST_F(PipelineTest, NestedSoftwareClipsIntersectAndUnwind) {
  // The device refuses the clip, which makes the context fall back to a scan converter.
  fake.device->clips = false;
  const FakeFill solid(FT_SOLID, "solid");
  context.SetFill(false, &solid);
  EXPECT_TRUE(Clip(100));
  EXPECT_TRUE(Clip(50));
  ASSERT_TRUE(context.scanConverter);
  // Both clips share one converter, and the use count records how many clips depend on it.
  EXPECT_EQ(context.scanConverter->useCount, 2);
  EXPECT_EQ(FakeConverter::Root(), "(r1&r1)");
  EXPECT_EQ(Converters().made, 1);

  RenderLog().clear();
  CElementList square = Square();
  EXPECT_TRUE(context.RenderElements(square));
  // The cosmetic outline of a closed shape is a polygon too, painted with no fill.
  EXPECT_EQ(RenderLog(), (Log{"scan solid through (r1&r1)", "scan noFill through (r1&r1)"}));

  // Clips unwind in reverse order: the first reset puts back the root of the outer clip, the
  // second drops the last use and with it the converter.
  EXPECT_TRUE(context.ResetClip());
  EXPECT_EQ(FakeConverter::Root(), "r1");
  EXPECT_TRUE(context.ResetClip());
  EXPECT_EQ(context.scanConverter, nullptr);
  EXPECT_EQ(Converters().destroyed, 1);
}

TEST_F(PipelineTest, AClipThatCannotBeSetKeepsTheClipsInForce) {
  fake.device->clips = false;
  ASSERT_TRUE(Clip(100));
  // Tries a second clip that must fail, then checks that the first is untouched: one use, the old
  // root, and no bounds entry left behind by the failed path.
  const auto keeps = [&](const char* what) {
    EXPECT_FALSE(Clip(50)) << what;
    ASSERT_TRUE(context.scanConverter) << what;
    EXPECT_EQ(context.scanConverter->useCount, 1) << what;
    EXPECT_EQ(FakeConverter::Root(), "r1") << what;
    EXPECT_TRUE(context.boundsStack.empty()) << what;
  };
  Converters().refuseRegions = true;
  keeps("region refused");
  Converters().refuseRegions = false;
  // Here the new region has already been accepted as a node when the intersection fails, so the
  // failure comes a step later and must still leave the old root in force.
  Converters().refuseCombine = true;
  keeps("intersection refused");

  // Without a scan converter to be had, a refused device clip fails and nothing is clipped.
  Converters().refuseCombine = false;
  // The converter of the first clip has to go first, since removing the factory only prevents new
  // ones from being made.
  EXPECT_TRUE(context.ResetClip());
  SetScanConverterFactory(nullptr);
  EXPECT_FALSE(Clip(50));
  EXPECT_EQ(context.scanConverter, nullptr);
}

TEST_F(PipelineTest, AnEmptyFigureClipsToAlmostNothing) {
  fake.device->clips = false;
  ASSERT_EQ(context.StartPath(3, 1), 1);
  // No points at all, yet the path must still yield one polygon with points. It stays within the
  // unit square at the origin, so the clip hides nearly everything instead of being dropped.
  EXPECT_TRUE(context.DrawPolyline({}, true));
  EXPECT_TRUE(context.FinishPath(false));
  ASSERT_EQ(Converters().lastRegion.size(), 1u);
  const SubPolygon& region = Converters().lastRegion.subpolygons[0];
  ASSERT_FALSE(region.empty());
  for (const LongPoint& p : region) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 1);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 1);
  }
}

// This device clips for itself, so no converter is made and the depth is counted by the device.
// One clip allows one reset; the second finds nothing to undo.
TEST_F(PipelineTest, DeviceClipsAreTheDevicesToReset) {
  EXPECT_TRUE(Clip(100));
  EXPECT_EQ(fake.device->clipDepth, 1);
  EXPECT_EQ(context.scanConverter, nullptr);
  EXPECT_TRUE(context.ResetClip());
  EXPECT_FALSE(context.ResetClip());
}

TEST_F(PipelineTest, EveryRenderLeavesTheContextAsItWas) {
  UseAttributes();
  context.SetFill(true, &fill);  // an owned fill
  context.renderFlags |= RF_LINE_ENDS;
  fake.device->clips = false;
  ASSERT_TRUE(Clip(500));
  // Taken with a software clip in force, so the comparison at the end also covers the clip that
  // outlives all the renders.
  const ContextSnapshot before(context);
  // Each attribute in turn fails, which ends the render early.
  FakeLineStyle failingPen = pen;
  // The failing attributes are copies, so the originals keep working for the other cases.
  failingPen.result = false;
  FakeEffect failingEffect = effect;
  failingEffect.result = false;
  FakeLineEnd failingEnds = ends;
  failingEnds.result = false;
  const struct {
    const char* name;
    const CLineStyle* line;
    const CShapeEffect* effect;
    const CLineEnd* ends;
    uint16_t flags;
  } cases[] = {
      {"plain", &pen, &effect, &ends, 0},
      {"pen fails", &failingPen, &effect, &ends, 0},
      {"effect fails", &pen, &failingEffect, &ends, 0},
      {"ends fail", &pen, &effect, &failingEnds, RF_FRONT_TO_BACK},
      {"bounds", &pen, &effect, &ends, RF_BOUNDS},
  };
  for (const auto& c : cases) {
    context.SetLineStyle(false, c.line);
    context.SetEffect(false, c.effect);
    context.SetLineEnds(false, c.ends);
    const uint16_t flags = context.renderFlags;
    context.renderFlags |= c.flags;
    // Taken after the attributes and flags of the case are set, so any difference comes from the
    // render alone. Its result is ignored, because some cases are meant to fail and only the state
    // left behind matters.
    const ContextSnapshot start(context);
    CElementList square = Square();
    (void)context.RenderElements(square);
    EXPECT_EQ(ContextSnapshot(context), start) << c.name;
    // Puts back the flags from before the case, so RF_FRONT_TO_BACK or RF_BOUNDS does not carry
    // over into the next one.
    context.renderFlags = flags;
  }
  context.SetLineStyle(false, &pen);
  context.SetEffect(false, &effect);
  context.SetLineEnds(false, &ends);
  EXPECT_EQ(ContextSnapshot(context), before);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST_F(PipelineTest, OcclusionPaintsFrontToBackThroughTheConverter) {
  EXPECT_TRUE(context.BeginOcclusion());
  // Occlusion does not nest: a second begin is refused, and one end is enough to leave it.
  EXPECT_FALSE(context.BeginOcclusion());
  EXPECT_TRUE(context.renderFlags & RF_FRONT_TO_BACK);
  // The mask keeps the low six bits. The fake starts with 0x40, which lies outside them and does
  // not disturb the comparison.
  EXPECT_EQ(context.scanConverter->converter->Mode() & 0x3F, kScanOcclusionMode);
  EXPECT_TRUE(context.EndOcclusion());
  EXPECT_FALSE(context.renderFlags & RF_FRONT_TO_BACK);
  EXPECT_EQ(context.scanConverter, nullptr);
  EXPECT_FALSE(context.EndOcclusion());
}

// A hatch laid in the shape's own space reads the shape's extent from the top of the bounds
// stack: the curve's own bounds, not its control points'.
TEST_F(PipelineTest, AFillThatReadsTheExtentFindsTheShapesBounds) {
  struct ExtentFill final : CFill {
    ExtentFill() : CFill(FT_HATCH) {}
    std::unique_ptr<CFill> Clone() const override { return std::make_unique<ExtentFill>(*this); }
    bool IsEqual(const CFill&) const override { return false; }
    bool Render(CRenderContext& context, CElementList&) const override {
      // Copied during the render, because the entry is on the stack only while the shape is being
      // drawn.
      if (!context.boundsStack.empty()) seen = context.boundsStack.back();
      return true;
    }
    void DrawSwatch(CRenderContext&, LongRect, const CLineStyle*) const override {}
    // Mutable because Render is const but has to leave its finding for the test.
    mutable LongRect seen = kEmptyLongRect;
  } reading;
  context.SetFill(false, &reading);
  // y = 300 t (1 - t) at most 75, at t = 1/2.
  const LongPoint arch[] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  CElementList list;
  ASSERT_TRUE(AppendElement(InitPointElement(GraphicElementKind::Bezier, arch, true, 3, 0), list));
  EXPECT_TRUE(context.RenderElements(list));
  // The control points reach down to 100, so a bottom of 75 shows that the extent was taken from
  // the curve.
  EXPECT_EQ(reading.seen, (LongRect{0, 0, 100, 75}));
}

TEST_F(PipelineTest, TheOpenPathConvertsIntoElements) {
  CElementList out;
  EXPECT_FALSE(context.GetPathElements(out, true, true, 1));
  ASSERT_EQ(context.StartPath(3, 0), 1);
  CElementList square = Square(40);
  EXPECT_TRUE(context.RenderElements(square));
  EXPECT_TRUE(context.GetPathElements(out, false, true, 1));
  ASSERT_FALSE(out.empty());
  LongRect extent = kEmptyLongRect;
  ElementListBounds(extent, out);
  EXPECT_EQ(extent, (LongRect{0, 0, 40, 40}));
  // Converting only reads the path, which is still open here and has to be discarded explicitly.
  EXPECT_TRUE(context.FinishPath(true));
}

}  // namespace
}  // namespace crv
