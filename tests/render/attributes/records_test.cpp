/*
 * Checks the stored form of fills, line styles, line ends and effects by reading byte records into
 * objects and writing those objects back. Hex strings or generated bytes go through ReadRecord,
 * which picks the family's reader and hands the filled slot to Finish; the tests then judge the
 * resulting Read alone. Other tests build objects directly, to pin down what Write emits for
 * absent attributes and which differences IsEqual overlooks. Across both, the size an object
 * states has to agree with the bytes it writes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "render/attributes/arrowhead.h"
#include "render/attributes/bitmap_fill.h"
#include "render/attributes/effects.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/hatch_fill.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "render/attributes/readers.h"
#include "support/render/pixel_device.h"
#include "support/test_files.h"

namespace crv {
namespace {

// The caller has to name the family because kind words overlap between them: 02 00 begins a solid
// fill, a pen, an arrowhead and a shadow alike.
enum class Family { Fill, Line, End, Effect };

// Reads one record with its family's reader; the object, written back, gives `written`.
struct Read {
  bool ok = false;
  // Independent of ok: a read can succeed and still leave the slot empty, which is how an unknown
  // kind word shows. A default Read stands for a failed read.
  bool empty = true;
  // What StreamSize claims, kept apart from the length of the written bytes so that tests can hold
  // one against the other.
  uint32_t size = 0;
  Bytes written;
  size_t left = 0;
};

// Works for any slot type that has StreamSize and Write. The slot is written back whenever it
// holds an object, even if the read failed, so a failing Write is reported in the test that is
// running.
template <class T>
Read Finish(bool ok, const std::unique_ptr<T>& slot, const ByteReader& reader) {
  Read r{.ok = ok, .empty = slot == nullptr, .left = reader.rest().size()};
  if (slot) {
    r.size = slot->StreamSize();
    ByteWriter writer;
    EXPECT_TRUE(slot->Write(writer));
    r.written = writer.bytes();
  }
  return r;
}

Read ReadRecord(Family family, const Bytes& bytes) {
  ByteReader reader(bytes);
  switch (family) {
    case Family::Fill: {
      std::unique_ptr<CFill> slot;
      const bool ok = ReadFill(reader, slot);
      return Finish(ok, slot, reader);
    }
    case Family::Line: {
      std::unique_ptr<CLineStyle> slot;
      const bool ok = ReadLineStyle(reader, slot);
      return Finish(ok, slot, reader);
    }
    case Family::End: {
      std::unique_ptr<CLineEnd> slot;
      const bool ok = ReadLineEnd(reader, slot);
      return Finish(ok, slot, reader);
    }
    case Family::Effect: {
      std::unique_ptr<CShapeEffect> slot;
      const bool ok = ReadEffect(reader, slot);
      return Finish(ok, slot, reader);
    }
  }
  // Each enumerator returns from its own case; a family added without one would end here and count
  // as a failed read.
  return {};
}

// The trailing space lets further hex follow directly, as in the pen below and the doubled colour
// of the hatch record.
constexpr const char* kRgb = "00 00 00 00 11 22 33 ";
const std::string kSolid = std::string("02 00 02 00 ") + kRgb;
const std::string kPen = std::string("02 00 ") + kRgb + "05 00";
const std::string kWidePen = "D0 07 00 00 E8 03 00 00 84 03 01 00 49";

// GoogleTest builds a new fixture for each test, so the defaults are in place before a test's body
// starts and are released after it ends.
class Records : public ::testing::Test {
 protected:
  ScopedRealDefaults defaults;
};

TEST_F(Records, HandWrittenRecordsReadWriteBackAndMatchTheirSize) {
  // The sizes are stated apart from the hex, so a slip in the table stops the test before a reader
  // runs. They add up from the shared pieces: a geometric line with a solid fill is 4 + 11 + 13 =
  // 28 bytes, and without the fill 4 + 13 = 17.
  const struct {
    const char* name;
    Family family;
    std::string hex;
    size_t size;
  } cases[] = {
      {"pen", Family::Line, kPen, 11},
      {"solid", Family::Fill, kSolid, 11},
      {"geometric with solid", Family::Line, "04 00 00 00 " + kSolid + " " + kWidePen, 28},
      {"geometric without fill", Family::Line, "04 00 01 00 " + kWidePen, 17},
      {"arrowhead", Family::End,
       "02 00 02 00 64 00 50 00 0A 00 F6 FF 84 03 01 00 01 00 "
       "0E 00 C8 00 64 00 00 00 0A 00 00 00 02 00 00 00 67 0C 04 00",
       38},
      {"no line end", Family::End, "01 00", 2},
      {"old no fill", Family::Fill, "01 00 02 00", 4},
      {"no fill with reference", Family::Fill, "06 00 02 00 05 00", 6},
      {"old no line", Family::Line, "01 00", 2},
      {"no line with reference", Family::Line, "05 00 07 00", 4},
      {"old no effect", Family::Effect, "01 00", 2},
      {"no effect with reference", Family::Effect, "04 00 07 00", 4},
      {"shadow", Family::Effect,
       "02 00 11 00 30 00 00 00 00 00 00 24 40 00 00 00 00 00 00 34 40 " + kSolid + " " + kPen, 43},
      {"bitmap without image", Family::Fill, "04 00 01 00 01 00 64 00 00 00", 10},
      {"one-set hatch", Family::Fill,
       "03 00 01 00 01 00 06 00 84 03 10 00 00 00 00 00 02 00 00 00 " + std::string(kRgb) + kRgb +
           "03 00 64 00 C8 00 60 01 00 00",
       44},
  };
  // The cuts start at length zero, so the first two of them break the kind word itself; for the
  // 11-byte pen they run from 0 to 10 bytes.
  for (const auto& c : cases) {
    const Bytes bytes = FromHex(c.hex);
    ASSERT_EQ(bytes.size(), c.size) << c.name;
    const Read r = ReadRecord(c.family, bytes);
    EXPECT_TRUE(r.ok) << c.name;
    EXPECT_FALSE(r.empty) << c.name;
    EXPECT_EQ(r.left, 0u) << c.name;
    EXPECT_EQ(r.size, c.size) << c.name;
    EXPECT_EQ(r.written, bytes) << c.name;
    // Every truncation fails.
    for (size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(ReadRecord(c.family, Bytes(bytes.begin(), bytes.begin() + long(n))).ok)
          << c.name << " cut to " << n;
  }
}

TEST_F(Records, DamagedRecordsReadSafelyAndWhatIsReadWritesItsStatedSize) {
  // Kind words of every family first, then noise.
  uint32_t seed = 2024;
  // A linear congruential generator that relies on unsigned wrap-around. It returns the top byte
  // because the low bits of such a sequence repeat after short periods. The fixed seed makes a
  // failing round repeatable.
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return uint8_t(seed >> 24);
  };
  for (int round = 0; round < 4000; ++round) {
    // Between 2 and 65 bytes, so the two bytes of the kind word set below exist in every round.
    Bytes bytes(size_t(2 + next() % 64));
    for (uint8_t& b : bytes) b = next();
    bytes[0] = uint8_t(1 + round % 6);
    bytes[1] = 0;
    // A fill record nested in a line or effect is likelier to be well-formed.
    if (bytes.size() > 4 && round % 3 == 0) {
      bytes[2] = uint8_t(round % 2);
      bytes[3] = 0;
    }
    for (const Family family : {Family::Fill, Family::Line, Family::End, Family::Effect}) {
      const Read r = ReadRecord(family, bytes);
      // A failed read only has to return. A successful one may leave input unread or come back in
      // a newer form, so the stated size is compared with the bytes written, not with the input.
      if (r.ok && !r.empty) {
        EXPECT_EQ(r.size, r.written.size()) << round;
      }
    }
  }
}

// Success alone does not promise an object, so callers have to look at the slot as well. The fill
// case shows where the reader stops: 2 of its 4 bytes remain.
TEST_F(Records, UnknownKindWordsLeaveTheSlotEmptyAndSucceed) {
  const struct {
    Family family;
    const char* hex;
  } cases[] = {{Family::Fill, "00 00 01 00"},
               {Family::Line, "09 00"},
               {Family::End, "00 00"},
               {Family::Effect, "03 00"}};
  for (const auto& c : cases) {
    const Read r = ReadRecord(c.family, FromHex(c.hex));
    EXPECT_TRUE(r.ok) << c.hex;
    EXPECT_TRUE(r.empty) << c.hex;
    // Only the kind word is taken.
    EXPECT_EQ(r.left, FromHex(c.hex).size() - 2) << c.hex;
  }
}

// Comparing the rewritten bytes covers the whole gradient without naming its fields; the two
// colours differ so that mixing them up would show.
TEST_F(Records, GradientFillsComeBackThroughTheFillReader) {
  CGradientFill gradient(kFillRuleWinding);
  gradient.spec.color1 = kRedColor;
  gradient.spec.color2 = kBlueColor;
  ByteWriter writer;
  ASSERT_TRUE(gradient.Write(writer));
  const Read r = ReadRecord(Family::Fill, writer.bytes());
  ASSERT_TRUE(r.ok);
  ASSERT_FALSE(r.empty);
  EXPECT_EQ(r.written, writer.bytes());
  EXPECT_EQ(r.size, writer.bytes().size());
}

// The older form has no word between the kind and the fill. Rewriting adds it, so 2 + 11 + 13 = 26
// bytes become 28.
TEST_F(Records, OlderGeometricRecordsComeBackInTheNewForm) {
  const Read r = ReadRecord(Family::Line, FromHex("03 00 " + kSolid + " " + kWidePen));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.written, FromHex("04 00 00 00 " + kSolid + " " + kWidePen));
}

TEST_F(Records, MissingAttributesAreWrittenAsTheDefaultsTheyRenderAs) {
  // Neither a fill nor a line is set here. The record is 2 + 2 + 1 + 11 + 2 = 18 bytes: the
  // identity matrix takes a single byte and the absent fill a full solid record.
  CTransformedCopyEffect effect;
  ByteWriter writer;
  ASSERT_TRUE(effect.Write(writer));
  // Kind, anchor 2, identity matrix, solid black alternate, the old no-line word.
  EXPECT_EQ(writer.bytes(), FromHex("02 00 02 00 00 02 00 01 00 00 00 00 00 00 00 00 01 00"));
  EXPECT_EQ(effect.StreamSize(), writer.bytes().size());

  CGeometricLineStyle style;
  style.fill = std::make_unique<CSolidFill>(kBlackColor);
  // Only the type tag changes and the object remains a CSolidFill, so Write and StreamSize must
  // both go by the tag. If just one did, the stated size would be 11 bytes off.
  style.fill->type = FT_PATTERN;
  ByteWriter pattern;
  ASSERT_TRUE(style.Write(pattern));
  // A pattern fill is stored apart: the style says it has none.
  EXPECT_EQ(pattern.bytes().size(), 17u);
  EXPECT_EQ(style.StreamSize(), 17u);
}

TEST_F(Records, BitmapFlagWordsAreStoredInverted) {
  // All four two-bit values are covered. Bit 1 of the flags becomes bit 0 of the word unchanged,
  // and bit 0 becomes bit 1 negated: flags 2 give 1 + 2 = 3, flags 1 give 0.
  const struct { uint16_t flags, word; } cases[] = {{3, 1}, {0, 2}, {1, 0}, {2, 3}};
  for (const auto& [flags, word] : cases) {
    EXPECT_EQ(BitmapFlagsToWord(flags), word) << flags;
    EXPECT_EQ(BitmapFlagsFromWord(word), flags) << word;
  }
  // The reader's fill starts from flags 3, and keeps them when the record is cut short.
  CBitmapFill fill(true, 0, true);
  EXPECT_EQ(fill.flags, 3);
  const Bytes cut = FromHex("02 00 02 00 64 00");
  ByteReader reader(cut);
  EXPECT_FALSE(fill.Read(reader));
  EXPECT_EQ(fill.flags, 3);
}

TEST_F(Records, EqualityIgnoresWhatTheFormatSaysItIgnores) {
  CGeometricLineStyle a, b;
  a.widths[0] = b.widths[0] = 100;
  b.flags = kLineStrokeBeforeFill;
  a.fill = std::make_unique<CSolidFill>(kBlackColor);
  // Bit 7 is not compared, and a missing fill on the other side is solid black.
  EXPECT_TRUE(a.IsEqual(b));
  b.flags |= kLineWidthFollowsTransforms;
  EXPECT_FALSE(a.IsEqual(b));
  // Two pens without a fill are equal; one without is not equal to one with.
  CGeometricLineStyle bare, alsoBare;
  EXPECT_TRUE(bare.IsEqual(alsoBare));
  EXPECT_TRUE(bare.IsEqual(bare));
  alsoBare.fill = std::make_unique<CSolidFill>(kBlackColor);
  // The order of the operands matters: a missing fill counts as solid black only in the argument,
  // as with a and b above. Here the object asked is the one without a fill.
  EXPECT_FALSE(bare.IsEqual(alsoBare));

  CArrowHead x(2, 3), y(2, 3);
  // Equal arrowheads may still differ in these two fields, whereas the rotation of the end does
  // count.
  y.cosmeticSize = 1;
  y.sizeFactor = 9;
  EXPECT_TRUE(x.IsEqual(y));
  y.end.rotation = 1;
  EXPECT_FALSE(x.IsEqual(y));

  CTransformedCopyEffect p, q;
  p.anchor = q.anchor = kAnchorCentre;
  // Negative zero equals zero under ==, so the inequality expected here requires the matrix to be
  // compared by its bits.
  q.matrix.b = -0.0;
  EXPECT_FALSE(p.IsEqual(q));
  q.matrix.b = 0.0;
  EXPECT_TRUE(p.IsEqual(q));
  const auto clone = p.Clone();
  EXPECT_TRUE(clone->IsEqual(p));
  EXPECT_EQ(static_cast<CTransformedCopyEffect&>(*clone).anchor, kAnchorCentre);

  // A colour of no known model carries no data and never matches, not even itself.
  ColorRecord odd;
  odd.model = 0x0F;
  const CDashedLineStyle oddPen(odd);
  // A shortcut that returned true when both operands are the same object would break this.
  EXPECT_FALSE(oddPen.IsEqual(oddPen));
  EXPECT_FALSE(CSolidFill(odd).IsEqual(CSolidFill(odd)));
  EXPECT_TRUE(CDashedLineStyle(kRedColor, 3).IsEqual(CDashedLineStyle(kRedColor, 3)));
  EXPECT_FALSE(CDashedLineStyle(kRedColor, 3).IsEqual(CDashedLineStyle(kRedColor, 4)));

  // No-line and no-fill reference flags decide the record, not equality.
  EXPECT_TRUE(CNoFill(5).IsEqual(CNoFill(0)));
  EXPECT_TRUE(CNullLineStyle(5).IsEqual(CNullLineStyle(0)));
}

}  // namespace
}  // namespace crv
