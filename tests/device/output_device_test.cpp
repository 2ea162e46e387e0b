#include "device/output_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "paint/fill.h"
#include "paint/line_style.h"
#include "support/png_file.h"
#include "support/test_files.h"

namespace crv {
namespace {

// A base device that records what reaches its pixel operation.
class PixelDevice final : public COutputDevice {
 public:
  // Each call appends to both vectors, so equal indices in `pixels` and `colors` belong to the
  // same call, and a point painted twice appears twice.
  void SetPixel(const LongPoint& point, const ColorRecord& color) override {
    pixels.push_back(point);
    colors.push_back(color);
  }
  std::vector<LongPoint> pixels;
  std::vector<ColorRecord> colors;
};

class TestFill final : public CFill {
 public:
  explicit TestFill(uint16_t rule) : CFill(FT_SOLID, rule) {}
  std::unique_ptr<CFill> Clone() const override { return std::make_unique<TestFill>(*this); }
  void DrawSwatch(CRenderContext&, LongRect, const CLineStyle*) const override {}
  const ColorRecord& GetColor() const override { return color; }
  ColorRecord color = RgbRecord(1, 2, 3);
};

class CountingPen final : public CLineStyle {
 public:
  explicit CountingPen(uint16_t kind) : CLineStyle(kind) {}
  std::unique_ptr<CLineStyle> Clone() const override {
    return std::make_unique<CountingPen>(*this);
  }
  // Records the point count of the list's first element only; the list must not be empty, since
  // front() needs an element.
  bool Stroke(CRenderContext&, CElementList& list) const override {
    strokes.push_back(list.elements.front().points.size());
    return true;
  }
  // Mutable because Stroke is const and still has to record its calls.
  mutable std::vector<size_t> strokes;
};

TEST(OutputDevice, AFreshDeviceHasTheDefaults) {
  const COutputDevice device;
  EXPECT_EQ(device.rop2, R2_COPYPEN);
  EXPECT_EQ(device.fillMode, 1);
  EXPECT_EQ(device.referenceCount(), 0u);
  EXPECT_EQ(device.caps, DeviceCaps{});
  EXPECT_EQ(device.fill, nullptr);
  EXPECT_EQ(device.owner, nullptr);
}

TEST(OutputDevice, FillRectSetsEveryPixelOfTheInclusiveRectangle) {
  PixelDevice device;
  EXPECT_FALSE(device.FillRect({5, 5, 5, 5}));  // no fill: nothing
  EXPECT_TRUE(device.pixels.empty());
  const TestFill fill(1);
  device.fill = &fill;
  EXPECT_TRUE(device.FillRect({5, 5, 5, 5}));
  EXPECT_EQ(device.pixels, (std::vector<LongPoint>{{5, 5}}));
  device.pixels.clear();
  // Right edge 4 lies before left edge 5, so even an inclusive rectangle holds no pixel; the call
  // reports false although a fill is set.
  EXPECT_FALSE(device.FillRect({5, 5, 4, 5}));
  EXPECT_TRUE(device.pixels.empty());
  EXPECT_TRUE(device.FillRect({0, 0, 9, 9}));
  EXPECT_EQ(device.pixels.size(), 100u);
  EXPECT_EQ(device.pixels.front(), (LongPoint{0, 0}));
  EXPECT_EQ(device.pixels[1], (LongPoint{1, 0}));  // row by row, left to right
  EXPECT_EQ(device.colors.back(), fill.color);
}

TEST(OutputDevice, PolygonsFillThroughSpansByTheFillRule) {
  // Two squares, the second inside the first: alternate leaves a hole, winding does not.
  const LongPoint outer[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  const LongPoint inner[] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
  // Each rule gets its own device, so the pixels returned come from that rule alone.
  const auto paint = [&](uint16_t rule) {
    PixelDevice device;
    const TestFill fill{rule};
    device.fill = &fill;
    CElementList list;
    EXPECT_TRUE(
        AppendElement(InitPointElement(GraphicElementKind::Polyline, outer, true, 3, 0), list));
    EXPECT_TRUE(
        AppendElement(InitPointElement(GraphicElementKind::Polyline, inner, true, 3, 0), list));
    EXPECT_TRUE(device.DrawPolyPolygon(list));
    return device.pixels;
  };
  const auto covers = [](const std::vector<LongPoint>& pixels, LongPoint p) {
    return std::find(pixels.begin(), pixels.end(), p) != pixels.end();
  };
  const auto alternate = paint(kFillRuleAlternate), winding = paint(kFillRuleWinding);
  EXPECT_FALSE(covers(alternate, {10, 10}));
  EXPECT_TRUE(covers(alternate, {2, 10}));
  EXPECT_TRUE(covers(winding, {10, 10}));
  EXPECT_TRUE(covers(winding, {2, 10}));
  EXPECT_FALSE(covers(winding, {30, 10}));
  // The inner square spans about 10 x 10 = 100 pixels. Asking for a surplus of 50 proves the hole
  // without depending on how its edges are counted. Both squares run the same way round, so the
  // winding count inside is 2; opposite directions would cancel to 0 and leave a hole under either
  // rule.
  EXPECT_GT(winding.size(), alternate.size() + 50);
  PixelDevice bare;
  CElementList list;
  EXPECT_FALSE(bare.DrawPolyPolygon(list));  // no current fill: draws nothing
}

// A base device over a picture: only SetPixel is its own.
class PictureDevice final : public COutputDevice {
 public:
  PictureDevice(int width, int height)
      : width(width), height(height), pixels(size_t(width * height), 0xFFFFFF) {}
  void SetPixel(const LongPoint& p, const ColorRecord& color) override {
    // Points off the picture are dropped, which keeps the index below in range. At() has no such
    // check, so its callers must stay inside.
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return;
    const RgbColor rgb = ColorToRGB(color);
    // Packs as 0xRRGGBB: a fill of (0, 0, 128) is stored as 0x000080.
    pixels[size_t(p.y * width + p.x)] = uint32_t(rgb.red) << 16 | rgb.green << 8 | rgb.blue;
  }
  uint32_t At(int x, int y) const { return pixels[size_t(y * width + x)]; }
  int width, height;
  std::vector<uint32_t> pixels;
};

TEST(OutputDevice, APentagramFillsItsCentreOnlyByTheWindingRule) {
  const LongPoint star[] = {{100, 10}, {153, 173}, {15, 72}, {185, 72}, {47, 173}};
  PictureDevice picture(400, 200);
  for (const auto& [rule, offset] :
       {std::pair{kFillRuleAlternate, 0}, std::pair{kFillRuleWinding, 200}}) {
    TestFill fill{uint16_t(rule)};
    fill.color = RgbRecord(0, 0, 128);
    picture.fill = &fill;
    LongPoint moved[5];
    // The second star moves 200 to the right, its furthest point reaching 185 + 200 = 385, so both
    // fit side by side in the 400-pixel picture.
    for (size_t i = 0; i < 5; ++i) moved[i] = {star[i].x + offset, star[i].y};
    CElementList list;
    ASSERT_TRUE(
        AppendElement(InitPointElement(GraphicElementKind::Polyline, moved, true, 3, 0), list));
    EXPECT_TRUE(picture.DrawPolyPolygon(list));
  }
  ASSERT_TRUE(WritePng(BuildPath("pentagram.png"), picture.pixels, 400, 200));
  EXPECT_EQ(picture.At(100, 100), 0xFFFFFFu);  // alternate: the pentagon in the middle is a hole
  EXPECT_EQ(picture.At(300, 100), 0x000080u);  // winding: filled
  EXPECT_EQ(picture.At(100, 40), 0x000080u);   // a point of the star
  EXPECT_EQ(picture.At(20, 20), 0xFFFFFFu);
}

TEST(OutputDevice, OpenPolylinesStrokeOnlyWithACosmeticPen) {
  struct Host final : DeviceHost {
    LongRect GetDeviceClipRect() const override { return {}; }
    bool ContinueDrawing() override { return true; }
    CRenderContext& Context() override { return *reinterpret_cast<CRenderContext*>(this); }
  } host;
  COutputDevice device;
  device.owner = &host;
  const LongPoint points[] = {{0, 0}, {10, 0}, {10, 10}};
  const CountingPen geometric(LS_GEOMETRIC), pen(LS_PEN);
  device.lineStyle = &geometric;
  EXPECT_FALSE(device.DrawPolyline(points, false));
  EXPECT_TRUE(geometric.strokes.empty());
  device.lineStyle = &pen;
  EXPECT_TRUE(device.DrawPolyline(points, false));
  // One entry of 3: a single Stroke call received the whole polyline, not one call per segment.
  EXPECT_EQ(pen.strokes, (std::vector<size_t>{3}));
}

TEST(OutputDevice, BaseAnswers) {
  COutputDevice device;
  // The left and top edges are one above the 32-bit minimum, so the box is symmetric about zero.
  EXPECT_EQ(device.GetClipBox(), (LongRect{-2147483647, -2147483647, 2147483647, 2147483647}));
  EXPECT_EQ(device.GetPixel({1, 1}), kWhiteColor);
  EXPECT_EQ(device.SelectAttributes(nullptr, nullptr, true), 0);
  EXPECT_FALSE(device.ClipToPath(CPathList{}));
  EXPECT_TRUE(device.BitBlt({}, 0, nullptr, nullptr));
  EXPECT_TRUE(device.StartDoc("doc", nullptr));
  EXPECT_EQ(device.GetTextExtent({}).width, 0);
}

TEST(OutputDevice, ACloneHasOneReferenceAndOutlivesItsOriginal) {
  const TestFill fill(2);
  RefPtr<COutputDevice> original(new COutputDevice);
  original->fill = &fill;
  original->rop2 = R2_NOT;
  original->caps.extra = 7;
  RefPtr<COutputDevice> clone = original->Clone();
  // The count is not copied with the other fields: the clone starts afresh and holds just the
  // reference of its own RefPtr.
  EXPECT_EQ(clone->referenceCount(), 1u);
  EXPECT_EQ(original->referenceCount(), 1u);
  // The clone shares the fill by pointer, so the fill must outlive both devices.
  EXPECT_EQ(clone->fill, &fill);
  EXPECT_EQ(clone->rop2, R2_NOT);
  EXPECT_EQ(clone->caps.extra, 7);
  // Drops the original's only reference; the clone's count must not change.
  original.reset();
  EXPECT_EQ(clone->referenceCount(), 1u);
}

}  // namespace
}  // namespace crv
