/*
 * Checks how a render context turns image, pattern and pixel calls into device calls, with
 * coordinates converted and clips applied. A recording device logs each transfer along with the
 * fill, raster mode and owner it holds at that moment, and paints nothing. The first fixture
 * scales and shifts world units, so an unconverted coordinate shows at once. The later one works
 * in device pixels and clips through a scan converter, where one transfer may arrive as several
 * pieces that must stay inside the clip and cover it. The last test repeats the clipping on a
 * device that keeps real pixels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image/image_ref.h"
#include "render/attributes/plain_fills.h"
#include "render/clip/device_scan_converter.h"
#include "render/context/render_context.h"
#include "support/render/fake_attributes.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

constexpr uint32_t kCopy = 0x00CC0020;
constexpr uint32_t kPatCopy = 0x00F00021;

// One call that reached the device: what, where, and what it was handed.
struct Transfer {
  std::string operation;
  LongRect destination;
  uint32_t rop = 0;
  LongRect source{};           // a source point is {x, y, x, y}
  const void* from = nullptr;  // the image or the source device
  // This and the next two are not arguments of the call but the state of the device when it came,
  // which shows what the context had prepared.
  const CFill* fill = nullptr;
  uint16_t rop2 = 0;
  DeviceHost* owner = nullptr;
};

class RecordingDevice final : public COutputDevice {
 public:
  // Both settings are needed for anything to arrive: the context skips pixel transfers on a device
  // that is no raster display or offers no bitmap transfers.
  RecordingDevice() {
    caps.kind = 1;  // a raster display
    caps.outputCaps = DCAPS_BITBLT;
  }
  bool PatBlt(const LongRect& d, uint32_t rop) override { return Log("PatBlt", d, rop, {}, {}); }
  void SetPixel(const LongPoint& p, const ColorRecord&) override {
    (void)Log("SetPixel", {p.x, p.y, p.x, p.y}, 0, {}, {});
  }
  // The colour spells out the position asked for, so a test can read the converted coordinates
  // from the result. Red and green hold a byte each, so this works for positions from 0 to 255.
  ColorRecord GetPixel(const LongPoint& p) override {
    return RgbRecord(uint8_t(p.x), uint8_t(p.y), 0);
  }
  bool BitBlt(const LongRect& d, uint32_t rop, const COutputDevice* from,
              const LongPoint* s) override {
    // The source point is read without a check, so callers of this fake must pass one.
    return Log("BitBlt", d, rop, {s->x, s->y, s->x, s->y}, from);
  }
  bool DrawImage(const LongRect& d, uint32_t rop, const CImageRef& image,
                 const LongPoint& s) override {
    return Log("DrawImage", d, rop, {s.x, s.y, s.x, s.y}, &image);
  }
  bool StretchBlt(const LongRect& d, uint32_t rop, const COutputDevice* from,
                  const LongRect& s) override {
    return Log("StretchBlt", d, rop, s, from);
  }
  bool StretchImage(const LongRect& d, uint32_t rop, const CImageRef& image,
                    const LongRect& s) override {
    return Log("StretchImage", d, rop, s, &image);
  }
  HBITMAP CreateCompatibleBitmap(const COutputDevice* reference, int32_t, int32_t) override {
    // The result is only a mark that is not null, given when the device is its own reference. It
    // is no real bitmap and must not be used or released as one.
    return reference == this ? reinterpret_cast<HBITMAP>(this) : nullptr;
  }

  std::vector<Transfer> calls;

 private:
  bool Log(const char* operation, const LongRect& d, uint32_t rop, const LongRect& s,
           const void* from) {
    // Copies the fill, raster mode and owner now, since the next call may change them.
    calls.push_back({operation, d, rop, s, from, fill, rop2, owner});
    return true;
  }
};

CImageRef Image(int32_t width, int32_t height) {
  const DibHeader header{.width = width, .height = height, .bitsPerPixel = 24};
  // Each row is rounded up to whole 32-bit words. A width of 1 needs 24 bits: (24 + 31) / 32 is 1
  // word, so 4 bytes; a width of 100 takes 300 bytes.
  std::vector<uint8_t> pixels(size_t((24 * width + 31) / 32 * 4 * height));
  CDibImage dib(header, nullptr, pixels);
  return CImageRef(dib, true);
}

// A context on a recording device whose world unit is two device pixels, shifted by (10, 0).
class PixelOutputTest : public ::testing::Test {
 protected:
  PixelOutputTest() {
    EXPECT_TRUE(context.AttachDevice(RefPtr<COutputDevice>(device)));
    EXPECT_TRUE(source.AttachDevice(RefPtr<COutputDevice>(sourceDevice)));
    // A point (x, y) lands on (2x + 10, 2y). The source below is shifted by (100, 200) without
    // scaling, so the two conversions cannot be mistaken for each other.
    context.SetDeviceMatrix({2, 0, 0, 2, 10, 0});
    context.SetViewMatrix({});
    source.SetDeviceMatrix({1, 0, 0, 1, 100, 200});
    source.SetViewMatrix({});
    // Differs from the R2_COPYPEN that the tests put on the device, so it is visible whether a
    // call passed on the raster mode of the context.
    context.rop2 = R2_XORPEN;
  }

  ScopedFakeDefaults defaults;
  // The contexts hold these devices by reference from the constructor on, so the tests may look at
  // them through plain pointers but must not delete them.
  RecordingDevice* device = new RecordingDevice;
  RecordingDevice* sourceDevice = new RecordingDevice;
  CRenderContext context;
  CRenderContext source;
  CImageRef image = Image(100, 50);
};

TEST_F(PixelOutputTest, EachOperationReachesItsDeviceOperationInDevicePixels) {
  const LongPoint at{3, 4};
  const LongRect part{1, 2, 5, 6};
  // The corners are converted as points: 0 becomes 10, 9 becomes 28 and 4 becomes 8. The right and
  // bottom are inclusive, and nothing is added for the width of a pixel.
  const LongRect rect{0, 0, 9, 4};  // device {10, 0, 28, 8}
  const struct {
    std::function<bool()> draw;
    // The last fields tell how much each operation prepares. Blits leave raster mode and owner
    // alone, stretches set both, PatBlt sets only the fill and SetPixel only the raster mode.
    // Source points in another context go through that context's matrix, so (3, 4) becomes (103,
    // 204); without a source context they stay as given.
    Transfer expected;
  } cases[] = {
      {[&] { return context.BlitImage(rect, kCopy, image, &at); },
       {"DrawImage", {10, 0, 28, 8}, kCopy, {3, 4, 3, 4}, &image, nullptr, R2_COPYPEN}},
      {[&] { return context.BlitImage(rect, kCopy, image, nullptr); },
       {"DrawImage", {10, 0, 28, 8}, kCopy, {0, 0, 0, 0}, &image, nullptr, R2_COPYPEN}},
      {[&] { return context.BlitFrom(rect, kCopy, &source, &at); },
       {"BitBlt", {10, 0, 28, 8}, kCopy, {103, 204, 103, 204}, sourceDevice, nullptr, R2_COPYPEN}},
      {[&] { return context.BlitFrom(rect, kCopy, nullptr, &at); },
       {"BitBlt", {10, 0, 28, 8}, kCopy, {3, 4, 3, 4}, nullptr, nullptr, R2_COPYPEN}},
      {[&] { return context.DrawImage(rect, kCopy, image, nullptr); },
       {"StretchImage",
        {10, 0, 28, 8},
        kCopy,
        {0, 0, 100, 50},
        &image,
        nullptr,
        R2_XORPEN,
        &context}},
      {[&] { return context.DrawImage(rect, kCopy, image, &part); },
       {"StretchImage", {10, 0, 28, 8}, kCopy, part, &image, nullptr, R2_XORPEN, &context}},
      {[&] { return context.StretchBlitFrom(rect, kCopy, source, part); },
       {"StretchBlt",
        {10, 0, 28, 8},
        kCopy,
        {101, 202, 105, 206},
        sourceDevice,
        nullptr,
        R2_XORPEN,
        &context}},
      {[&] { return context.PatBlt(rect, kPatCopy); },
       {"PatBlt", {10, 0, 28, 8}, kPatCopy, {}, nullptr, &defaults.noFill, R2_COPYPEN}},
      {[&] { return context.SetPixel(at, kRedColor); },
       {"SetPixel", {16, 8, 16, 8}, 0, {}, nullptr, nullptr, R2_XORPEN}},
  };
  int row = 0;
  for (const auto& [draw, expected] : cases) {
    device->calls.clear();
    // Back to known values before each case, since anything left by the previous call would look
    // as if this one had set it.
    device->fill = nullptr, device->rop2 = R2_COPYPEN, device->owner = nullptr;
    EXPECT_TRUE(draw()) << row;
    ASSERT_EQ(device->calls.size(), 1u) << row;
    const Transfer& call = device->calls.front();
    EXPECT_EQ(call.operation, expected.operation) << row;
    EXPECT_EQ(call.destination, expected.destination) << row;
    EXPECT_EQ(call.rop, expected.rop) << row;
    EXPECT_EQ(call.source, expected.source) << row;
    EXPECT_EQ(call.from, expected.from) << row;
    EXPECT_EQ(call.fill, expected.fill) << row;
    EXPECT_EQ(call.rop2, expected.rop2) << row;
    EXPECT_EQ(call.owner, expected.owner) << row;
    ++row;
  }
}

// Skipping a transfer counts as success, so a caller need not treat a plotter or a context that
// does not draw as an error. Each case takes away just one of the conditions.
TEST_F(PixelOutputTest, NothingIsDrawnWithoutDrawingOrBitmapTransfersYetAllSucceed) {
  const struct {
    const char* name;
    uint16_t flags;
    int16_t kind;
    uint8_t outputCaps;
  } cases[] = {{"no RF_DRAW", 0, 1, DCAPS_BITBLT},
               {"a plotter", RF_DRAW, 0, DCAPS_BITBLT},
               {"no bitmap transfers", RF_DRAW, 1, DCAPS_RASTER}};
  for (const auto& [name, flags, kind, outputCaps] : cases) {
    context.SetRenderFlags(flags);
    device->caps.kind = kind;
    device->caps.outputCaps = outputCaps;
    EXPECT_TRUE(context.DrawImage({0, 0, 1, 1}, kCopy, image, nullptr)) << name;
    EXPECT_TRUE(context.PatBlt({0, 0, 1, 1}, kCopy)) << name;
    EXPECT_TRUE(context.SetPixel({0, 0}, kRedColor)) << name;
    EXPECT_TRUE(device->calls.empty()) << name;
  }
}

TEST_F(PixelOutputTest, BoundsModeReplacesTheBoundsWithTheDestination) {
  // RF_DRAW is absent, so the calls only measure.
  context.SetRenderFlags(RF_BOUNDS);
  context.bounds = {-50, -50, 50, 50};
  EXPECT_TRUE(context.DrawImage({1, 2, 30, 40}, kCopy, image, nullptr));
  // The rectangle stays in world units, although the matrix would double it. The old bounds
  // enclose it, so a union would have left them unchanged.
  EXPECT_EQ(context.bounds, (LongRect{1, 2, 30, 40}));
  EXPECT_TRUE(context.SetPixel({7, 8}, kRedColor));
  EXPECT_EQ(context.bounds, (LongRect{7, 8, 7, 8}));
  EXPECT_TRUE(device->calls.empty());
}

TEST_F(PixelOutputTest, PixelsAreReadInDevicePixelsAndWhiteWithoutADevice) {
  // 3 * 2 + 10 is 16 and 4 * 2 is 8. With RF_DEVICE_COORDS below, the matrix is passed over and
  // the point is used as it is.
  EXPECT_EQ(context.GetPixel({3, 4}), RgbRecord(16, 8, 0));
  context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
  EXPECT_EQ(context.GetPixel({3, 4}), RgbRecord(3, 4, 0));
  EXPECT_EQ(CRenderContext().GetPixel({3, 4}), kWhiteColor);
}

TEST_F(PixelOutputTest, CompatibleBitmapsNeedADeviceAndAReference) {
  // The fake accepts only itself as the reference, so this also shows that the context hands over
  // the device of the reference context.
  EXPECT_NE(context.CreateCompatibleBitmap(&context, 8, 8), nullptr);
  EXPECT_EQ(context.CreateCompatibleBitmap(nullptr, 8, 8), nullptr);
  EXPECT_EQ(CRenderContext().CreateCompatibleBitmap(&context, 8, 8), nullptr);
}

// A piece of a magnified source is cut where the source pixels change (a destination pixel shows
// the source pixel under its centre); a piece of a reduced one takes its share, rounded.
TEST(SplitStretchAxis, PartsStretchWholeSourcePixels) {
  using Spans = std::vector<StretchSpan>;
  const struct {
    // The range low to high shows sourceLow to sourceHigh, and the piece is the part of it to
    // draw; upper ends are exclusive. In the second case destination pixel 1 is the second half of
    // source pixel 10 and becomes a span of its own, while 2 to 6 covers source pixels 11 and 12
    // whole. When reducing, 2 to 5 simply takes 2 * 5 to 5 * 5. A destination of no width yields
    // no spans.
    int64_t low, high, sourceLow, sourceHigh, pieceLow, pieceHigh;
    Spans expected;
  } cases[] = {
      // One source pixel over four: a piece of it shows that pixel.
      {0, 4, 0, 1, 2, 3, {{2, 3, 0, 1}}},
      // Twice as large: source pixel c covers 2 (c - 10) to 2 (c - 10) + 2.
      {0, 8, 10, 14, 1, 6, {{1, 2, 10, 11}, {2, 6, 11, 13}}},
      {0, 8, 10, 14, 2, 5, {{2, 4, 11, 12}, {4, 5, 12, 13}}},
      {0, 8, 10, 14, 0, 8, {{0, 8, 10, 14}}},
      // Five source pixels a destination pixel.
      {0, 10, 0, 50, 2, 5, {{2, 5, 10, 25}}},
      {5, 5, 0, 8, 5, 6, {}},
  };
  for (const auto& [low, high, sourceLow, sourceHigh, pieceLow, pieceHigh, expected] : cases)
    EXPECT_EQ(SplitStretchAxis(low, high, sourceLow, sourceHigh, pieceLow, pieceHigh), expected)
        << low << ' ' << high << ' ' << pieceLow << ' ' << pieceHigh;
}

// A device that cannot clip gets its pixel transfers cut into the visible pieces.
class SoftwareClipTransferTest : public PixelOutputTest {
 protected:
  SoftwareClipTransferTest() {
    SetScanConverterFactory(&MakeDeviceClipConverter);
    // Device coordinates switch off the matrix of the base fixture, so the rectangles in these
    // tests are the pixels the device should see.
    context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
  }
  ~SoftwareClipTransferTest() override { SetScanConverterFactory(nullptr); }
  void ClipTo(const LongRect& rect) {
    ASSERT_NE(context.StartPath(kPathAlwaysSet | kPathPaintInterior, 1), 0);
    ASSERT_TRUE(context.DrawRectangle(rect));
    ASSERT_TRUE(context.FinishPath(false));
    // A converter in place proves that the device refused the clip and that the software path is
    // the one under test.
    ASSERT_NE(context.scanConverter, nullptr);
  }
  // Every destination lies inside `clip`, and together they cover `area` pixels, give or take
  // the clip's edge.
  void ExpectPiecesWithin(const LongRect& clip, int64_t area) {
    int64_t covered = 0;
    for (const Transfer& call : device->calls) {
      const LongRect& d = call.destination;
      EXPECT_GE(d.left, clip.left);
      EXPECT_GE(d.top, clip.top);
      EXPECT_LE(d.right, clip.right);
      EXPECT_LE(d.bottom, clip.bottom);
      // Destinations are inclusive, hence the added ones. Pieces that overlap are counted twice
      // and push the sum up, so the total guards against double painting as well as gaps.
      covered += int64_t(d.right - d.left + 1) * (d.bottom - d.top + 1);
    }
    EXPECT_NEAR(double(covered), double(area),
                2.0 * (clip.right - clip.left + clip.bottom - clip.top));
  }
};

TEST_F(SoftwareClipTransferTest, AWholeVisibleTransferGoesAsOnePiece) {
  ClipTo({0, 0, 50, 50});
  EXPECT_TRUE(context.BlitImage({10, 10, 19, 19}, kCopy, image, nullptr));
  // The rectangle lies wholly inside the clip, so it must not be cut into bands.
  ASSERT_EQ(device->calls.size(), 1u);
  EXPECT_EQ(device->calls[0].operation, "DrawImage");
  EXPECT_EQ(device->calls[0].destination, (LongRect{10, 10, 19, 19}));
  EXPECT_EQ(device->calls[0].from, &image);
}

TEST_F(SoftwareClipTransferTest, PatternsAndPixelsPaintOnlyTheirVisiblePieces) {
  ClipTo({20, 30, 60, 70});
  CSolidFill red(kRedColor);
  ASSERT_TRUE(context.SetFill(false, &red));
  EXPECT_TRUE(context.PatBlt({0, 0, 99, 99}, kPatCopy));
  ASSERT_FALSE(device->calls.empty());
  for (const Transfer& call : device->calls) {
    EXPECT_EQ(call.operation, "PatBlt");
    EXPECT_EQ(call.rop, kPatCopy);
    // Compares addresses: the device must be given the very fill that was set, for each piece.
    EXPECT_EQ(call.fill, &red);
  }
  // Of the 100 by 100 pixels asked for, about 1600 remain. The tolerance is the perimeter of the
  // clip, 2 * (40 + 40) or 160 pixels.
  ExpectPiecesWithin({20, 30, 60, 70}, 40 * 40);

  device->calls.clear();
  // A hidden pixel is skipped but still reported as success.
  EXPECT_TRUE(context.SetPixel({5, 5}, kRedColor));
  EXPECT_TRUE(device->calls.empty());
  EXPECT_TRUE(context.SetPixel({40, 50}, kRedColor));
  ASSERT_EQ(device->calls.size(), 1u);
  EXPECT_EQ(device->calls[0].destination, (LongRect{40, 50, 40, 50}));
}

// The converter finds no area in a one-pixel box; a one-pixel transfer still reaches the device
// when the pixel is visible, with its own source point.
TEST_F(SoftwareClipTransferTest, OnePixelTransfersPaintTheirPixelWhenItIsVisible) {
  ClipTo({20, 30, 60, 70});
  const LongPoint from{7, 8};
  const struct {
    const char* name;
    std::function<bool()> transfer;
    // An empty rectangle stands for no call at all.
    LongRect drawn;
  } cases[] = {
      {"pattern",
       [&] {
         return context.PatBlt({40, 50, 40, 50}, kPatCopy);
       },
       {40, 50, 40, 50}},
      {"pattern outside",
       [&] {
         return context.PatBlt({5, 5, 5, 5}, kPatCopy);
       },
       kEmptyLongRect},
      {"image",
       [&] {
         return context.BlitImage({40, 50, 40, 50}, kCopy, image, &from);
       },
       {40, 50, 40, 50}},
      {"stretched image",
       [&] {
         // The whole image is squeezed into a single pixel, so the source is much larger than the
         // destination.
         const LongRect source{0, 0, 100, 50};
         return context.DrawImage({40, 50, 40, 50}, kCopy, image, &source);
       },
       {40, 50, 40, 50}},
  };
  for (const auto& [name, transfer, drawn] : cases) {
    device->calls.clear();
    EXPECT_TRUE(transfer()) << name;
    if (drawn == kEmptyLongRect) {
      EXPECT_TRUE(device->calls.empty()) << name;
      continue;
    }
    ASSERT_EQ(device->calls.size(), 1u) << name;
    EXPECT_EQ(device->calls[0].destination, drawn) << name;
  }
  device->calls.clear();
  ASSERT_TRUE(context.BlitImage({40, 50, 40, 50}, kCopy, image, &from));
  ASSERT_EQ(device->calls.size(), 1u);
  // The piece begins at the corner of the destination, so nothing is added to the source point.
  EXPECT_EQ(device->calls[0].source, (LongRect{7, 8, 7, 8}));
}

TEST_F(SoftwareClipTransferTest, StretchedPiecesTakeTheirShareOfTheSource) {
  ClipTo({0, 0, 49, 99});
  // 100 by 10 pixels, both ends inclusive, for an image of 100 by 50.
  const LongRect whole{0, 0, 99, 9};
  EXPECT_TRUE(context.DrawImage(whole, kCopy, image, nullptr));
  ASSERT_FALSE(device->calls.empty());
  for (const Transfer& call : device->calls) {
    EXPECT_EQ(call.operation, "StretchImage");
    // Across, one source pixel a destination pixel; down, five.
    const LongRect& d = call.destination;
    // The source is exclusive at the right and bottom while the destination is inclusive, hence
    // the added ones. A piece {0, 0, 49, 9} takes the source {0, 0, 50, 50}.
    EXPECT_EQ(call.source, (LongRect{d.left, 5 * d.top, d.right + 1, 5 * (d.bottom + 1)}));
  }
  ExpectPiecesWithin({0, 0, 49, 9}, 50 * 10);
}

TEST(SoftwareClipPixels, ThePixelDeviceSetsOnlyVisiblePixels) {
  ScopedRealDefaults defaults;
  SetScanConverterFactory(&MakeDeviceClipConverter);
  PixelContext pixels(100, 100);
  pixels.device->clips = false;
  // Without these capabilities the context would skip SetPixel and still report success, and the
  // surface would stay blank.
  pixels.device->caps.kind = 1;
  pixels.device->caps.outputCaps |= DCAPS_BITBLT;
  ASSERT_NE(pixels.context.StartPath(kPathAlwaysSet | kPathPaintInterior, 1), 0);
  ASSERT_TRUE(pixels.context.DrawRectangle({20, 30, 60, 70}));
  ASSERT_TRUE(pixels.context.FinishPath(false));
  for (int32_t x = 0; x < 100; ++x) EXPECT_TRUE(pixels.context.SetPixel({x, 50}, kRedColor));
  const LongRect ink = pixels.device->InkBounds();
  // One pixel of slack on either side, since the converter decides whether a pixel on the clip's
  // edge is visible.
  EXPECT_GE(ink.left, 19);
  EXPECT_LE(ink.right, 61);
  EXPECT_EQ(ink.top, 50);
  EXPECT_EQ(ink.bottom, 50);
  // The row crosses the clip from 20 to 60, which leaves about 40 of the 100 pixels, give or take
  // the two ends.
  EXPECT_NEAR(double(pixels.device->InkCount()), 40.0, 2.0);
  SetScanConverterFactory(nullptr);
}

}  // namespace
}  // namespace crv
