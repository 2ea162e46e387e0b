/*
 * Checks how shapes, image transfers and clips pass through the device clip converter and come out
 * as device calls. Fake devices record the rectangles and points they receive, and the tests
 * compare these with numbers worked out by hand. A test sets up the device first, gives the
 * converter a clip root built from a polygon, and then draws. The later tests use shapes far
 * larger than the device to show that the scan is held to what the context or the device can show.
 */
#include "render/clip/device_scan_converter.h"

#include <gtest/gtest.h>

#include "base/engine_settings.h"

namespace crv {
namespace {

using Points = std::vector<LongPoint>;
using Spans = std::vector<std::span<const LongPoint>>;

// A failed expectation inside an override marks the running test as failed without stopping it, so
// the call is still recorded after a mismatch.
class RecordingDevice final : public COutputDevice {
 public:
  std::vector<LongRect> blits, patterns, rects;
  // Parallel to blits: sources[i] is the origin that came with blits[i], or {0, 0} when the call
  // gave none.
  std::vector<LongPoint> sources;
  std::vector<std::pair<Points, bool>> polylines;

  bool DrawPolyline(std::span<const LongPoint> points, bool closed) override {
    // The span only borrows its points, so they are copied to stay readable after the call.
    polylines.emplace_back(Points(points.begin(), points.end()), closed);
    return false;
  }
  bool BitBlt(const LongRect& destination, uint32_t, const COutputDevice*,
              const LongPoint* origin) override {
    blits.push_back(destination);
    sources.push_back(origin ? *origin : LongPoint{});
    return true;
  }
  bool PatBlt(const LongRect& destination, uint32_t rop) override {
    EXPECT_EQ(rop, 0x00CC0020u);
    patterns.push_back(destination);
    return true;
  }
  bool DrawPolyPolygon(CElementList& list) override {
    EXPECT_EQ(list.size(), 1u);
    // The size check above does not leave the function, so an empty list has to be kept away from
    // list[0].
    if (!list.empty()) rects.push_back(list[0].rect);
    return true;
  }
};

Points Box(const LongRect& r) {
  return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

TEST(DeviceClipConverter, PiecesReachTheDevice) {
  RecordingDevice device;
  device.caps.kind = 1;
  CDeviceClipConverter converter(device);
  const Points clip = Box({5, 0, 100, 100});
  (void)converter.SetClipRoot(converter.AddClipPolyPolygon(Spans{clip}, 1));
  // A transfer from another device, cut at the clip's left edge.
  RecordingDevice source;
  ASSERT_TRUE(converter.Transfer(0, 0, 10, 4, {100, 200}, 0x00CC0020, false,
                                 [&](const LongRect& piece, LongPoint from) {
                                   return device.BitBlt(piece, 0x00CC0020, &source, &from);
                                 }));
  // The 10 by 4 transfer covers columns 0 to 9 and rows 0 to 3, ends included. The clip starts at
  // column 5, so five columns fall away and the source point moves by the same five, from 100 to
  // 105.
  EXPECT_EQ(device.blits, (std::vector<LongRect>{{5, 0, 9, 3}}));
  EXPECT_EQ(device.sources, (std::vector<LongPoint>{{105, 200}}));
  // Rectangles as one rectangle element, right and bottom exclusive; pattern pieces inclusive.
  EXPECT_TRUE(converter.OutputFillRect({1, 2, 3, 4}));
  EXPECT_EQ(device.rects, (std::vector<LongRect>{{1, 2, 3, 4}}));
  EXPECT_TRUE(converter.OutputPatternRect(1, 2, 9, 4));
  EXPECT_EQ(device.patterns, (std::vector<LongRect>{{1, 2, 10, 6}}));
  // Polylines go through whatever the device answers; image pieces outside a transfer fail.
  EXPECT_TRUE(converter.OutputPolyline(clip, true));
  EXPECT_EQ(device.polylines.size(), 1u);
  EXPECT_FALSE(converter.OutputImageRect(0, 0, 1, 1, 0, 0, 0));
  EXPECT_FALSE(converter.OutputStretchRect(0, 0, 1, 1, 0, 0, 0));
}

class TestLine final : public CLineStyle {
 public:
  TestLine() : CLineStyle(0) {}
  std::unique_ptr<CLineStyle> Clone() const override { return std::make_unique<TestLine>(*this); }
};

TEST(DeviceClipConverter, TheEngineScansTallShapesByColumnsWhenTheSettingAllowsIt) {
  // The outline of a tall box traced through a clip: the first piece runs along the first line
  // of the scan, a row or a column.
  const struct {
    int32_t allow;
    LongPoint firstPieceEnd;
  } cases[] = {{0, {2, 0}}, {1, {0, 20}}};
  const TestLine line;
  for (const auto& [allow, end] : cases) {
    const int32_t kept = std::exchange(Settings().allowVerticalScans, allow);
    RecordingDevice device;
    device.caps.kind = 1;
    const std::unique_ptr<ScanConverter> converter = MakeDeviceClipConverter(device);
    (void)converter->SetClipRoot(
        converter->AddClipPolyPolygon(CPolyPolygon{{Box({-10, -10, 50, 50})}}, 1));
    ASSERT_TRUE(
        converter->FillPolyPolygon(false, &line, nullptr, CPolyPolygon{{Box({0, 0, 2, 20})}}));
    ASSERT_FALSE(device.polylines.empty()) << allow;
    // Both scans start at the corner (0, 0). By rows the first piece crosses the top edge to (2,
    // 0); by columns it runs down the left side to (0, 20).
    const Points& first = device.polylines[0].first;
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], (LongPoint{0, 0})) << allow;
    EXPECT_EQ(first[1], end) << allow;
    Settings().allowVerticalScans = kept;
  }
}

class Pattern final : public CFill {
 public:
  Pattern() : CFill(FT_PATTERN) {}
  std::unique_ptr<CFill> Clone() const override { return std::make_unique<Pattern>(*this); }
  void DrawSwatch(CRenderContext&, LongRect, const CLineStyle*) const override {}
};

// A context that shows only its device clip.
class ClipHost final : public DeviceHost {
 public:
  explicit ClipHost(const LongRect& clip) : clip_(clip) {}
  LongRect GetDeviceClipRect() const override { return clip_; }
  bool ContinueDrawing() override { return true; }
  // A scan that asked for the full context would end the test program here.
  CRenderContext& Context() override { std::abort(); }

 private:
  LongRect clip_;
};

TEST(DeviceClipConverter, OnlyTheContextsDeviceClipIsScanned) {
  // A shape and a clip as large as the coordinate range, which would take billions of lines.
  RecordingDevice device;
  device.caps.kind = 2;
  ClipHost host({0, 0, 99, 49});
  device.owner = &host;
  CDeviceClipConverter converter(device);
  (void)converter.SetMode(0x02);
  // Fits in 32 bits, but the distance from -kFar to kFar, 4,000,000,000, does not.
  constexpr int32_t kFar = 2'000'000'000;
  (void)converter.SetClipRoot(
      converter.AddClipPolyPolygon(Spans{Box({-kFar, -kFar, kFar, kFar})}, 1));
  const Points huge = Box({-kFar, -kFar, kFar, kFar});
  const Pattern pattern;
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{huge}, nullptr, &pattern, nullptr));
  // The host's clip includes its last column and row while the recorded rectangle excludes its
  // own: 99 + 1 = 100 and 49 + 1 = 50.
  EXPECT_EQ(device.rects, (std::vector<LongRect>{{0, 0, 100, 50}}));
}

TEST(DeviceClipConverter, OnlyWhatTheDeviceCanShowIsScanned) {
  // A metafile's records hold 16-bit coordinates, whatever the context's clip.
  class SmallDevice final : public COutputDevice {
   public:
    std::vector<LongRect> rects;
    LongRect GetClipBox() override { return {0, 0, 99, 49}; }
    bool DrawPolyPolygon(CElementList& list) override {
      if (!list.empty()) rects.push_back(list[0].rect);
      return true;
    }
  } device;
  device.caps.kind = 2;
  constexpr int32_t kFar = 2'000'000'000;
  // The context's clip is opened wide here, so the small rectangle expected below has to come from
  // the device's GetClipBox.
  ClipHost host({-kFar, -kFar, kFar, kFar});
  device.owner = &host;
  CDeviceClipConverter converter(device);
  (void)converter.SetMode(0x02);
  const Points square = Box({-1000, -1000, 1000, 1000});
  (void)converter.SetClipRoot(converter.AddClipPolyPolygon(Spans{square}, 1));
  const Pattern pattern;
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{square}, nullptr, &pattern, nullptr));
  EXPECT_EQ(device.rects, (std::vector<LongRect>{{0, 0, 100, 50}}));
  // Nothing of a shape beside it.
  device.rects.clear();
  // Columns 200 to 300 lie inside the clip square but past the device's last column, 99. The rows
  // do overlap, so the columns alone rule the shape out, and the fill still reports success.
  const Points beside = Box({200, 0, 300, 40});
  ASSERT_TRUE(converter.FillPolyPolygon(Spans{beside}, nullptr, &pattern, nullptr));
  EXPECT_TRUE(device.rects.empty());
}

}  // namespace
}  // namespace crv
