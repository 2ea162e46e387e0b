// A metafile context hands every call to its recorder, with the words in the order that
// metafile records store them, and draws nothing itself.
#include <gtest/gtest.h>

#include <vector>

#include "crvrendr/gdi.h"
#include "platform/gdi/dc_recorder.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

// Equality compares the function, the words and the payload length. The payload's contents are not
// kept, so a wrong pixel in a bitmap of the right size would still compare equal.
struct Call {
  uint16_t function;
  std::vector<uint16_t> words;
  size_t bytes = 0;
  bool operator==(const Call&) const = default;
};

class Recorder final : public platform::DcRecorder {
 public:
  // The log is held by reference because the context takes ownership of the recorder. The vector
  // must therefore outlive the context.
  explicit Recorder(std::vector<Call>& calls) : calls_(calls) {}
  bool Record(uint16_t function, std::span<const uint16_t> words,
              std::span<const uint8_t> bytes) override {
    calls_.push_back({function, {words.begin(), words.end()}, bytes.size()});
    return true;
  }
  bool RecordSelect(const std::shared_ptr<platform::GdiObject>&) override {
    calls_.push_back({META_SELECTOBJECT, {}});
    return true;
  }
  // The word tells a real region (1) from a null one (0).
  bool RecordSelectClip(const platform::PixelRegion* region) override {
    calls_.push_back({META_SELECTCLIPREGION, {region ? uint16_t{1} : uint16_t{0}}});
    return true;
  }
  // Only the number of objects is logged: FillRgn passes a region and a brush, hence the 2
  // expected below.
  bool RecordWithObjects(uint16_t function,
                         std::span<const std::shared_ptr<platform::GdiObject>> objects,
                         std::span<const uint16_t>) override {
    calls_.push_back({function, {static_cast<uint16_t>(objects.size())}});
    return true;
  }
  void ObjectDeleted(const platform::GdiObject&) override {
    calls_.push_back({META_DELETEOBJECT, {}});
  }

 private:
  std::vector<Call>& calls_;
};

TEST(Recording, CallsReachTheRecorderWithTheirWordsLastArgumentFirst) {
  std::vector<Call> calls;
  const HDC dc = platform::CreateRecordingDC(std::make_unique<Recorder>(calls));
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_METAFILE);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0) << "a metafile answers nothing else";
  // A 32-bit value takes two words, low word first: 0x00112233 becomes 0x2233, 0x0011.
  SetBkColor(dc, 0x00112233);
  Rectangle(dc, 1, 2, 3, 4);
  SetPixel(dc, 5, 6, RGB(3, 2, 1));
  const POINT line[] = {{7, 8}, {9, 10}};
  // Points are not reversed: the count comes first, then each x before its y.
  Polyline(dc, line, 2);
  const HPEN pen = CreatePen(PS_SOLID, 1, 0);
  SelectObject(dc, pen);
  DeleteObject(pen);
  const HRGN region = CreateRectRgn(0, 0, 2, 2);
  FillRgn(dc, region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectClipRgn(dc, region);
  PatBlt(dc, 1, 2, 3, 4, PATCOPY);
  Canvas source(2, 2);
  BitBlt(dc, 1, 1, 2, 2, source.dc(), 0, 0, SRCCOPY);
  SaveDC(dc);
  // The argument is stored as a 16-bit word, so -1 is expected as 0xFFFF.
  RestoreDC(dc, -1);
  const std::vector<Call> expected = {
      {META_SETBKCOLOR, {0x2233, 0x0011}},
      {META_RECTANGLE, {4, 3, 2, 1}},
      {META_SETPIXEL, {0x0203, 0x0001, 6, 5}},
      {META_POLYLINE, {2, 7, 8, 9, 10}},
      {META_SELECTOBJECT, {}},
      {META_DELETEOBJECT, {}},
      {META_FILLREGION, {2}},
      {META_SELECTCLIPREGION, {1}},
      {META_PATBLT, {0x0021, 0x00F0, 4, 3, 2, 1}},
      // The source goes with the record as a 24-bit DIB: a header and two rows of 8 bytes.
      {META_DIBBITBLT, {0x0020, 0x00CC, 0, 0, 2, 2, 1, 1}, 40 + 16},
      {META_SAVEDC, {}},
      {META_RESTOREDC, {0xFFFF}},
  };
  EXPECT_EQ(calls.size(), expected.size());
  // Stopping at the shorter list keeps the indexing in range when the counts differ, and still
  // shows which call went astray.
  for (size_t i = 0; i < std::min(calls.size(), expected.size()); ++i)
    EXPECT_EQ(calls[i], expected[i]) << "call " << i << " function " << calls[i].function;
  EXPECT_EQ(GetPixel(dc, 5, 6), CLR_INVALID);
  // Deleted after the comparison, so a notice of it cannot add an entry to the checked list.
  DeleteObject(region);
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
}  // namespace crv
