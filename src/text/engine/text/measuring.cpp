// The current format of an instance with its measures and width cache.
#include <cmath>
#include <numbers>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

constexpr size_t kWidthCacheSize = 256;

// Half away from zero, as every measure but ScaleBySize and CharAdvance.
int32_t RoundMeasure(double value) { return SaturateRound<int32_t>(value); }

}  // namespace

// Until this has run, CharAdvanceWhole finds a cache of the wrong size and measures each character
// anew.
int16_t InitWidthCache(TextEngine& engine) {
  engine.widthCache.assign(kWidthCacheSize, kNotMeasured);
  return TE_OK;
}

// Leaves the cache empty, which CharAdvanceWhole detects by its size, so characters can still be
// measured.
void FreeWidthCache(TextEngine& engine) { engine.widthCache = {}; }

FormatMeasures MeasuresOf(TextEngine& engine, FormatHandle format) {
  // The test for zero comes first because ForgetFormat leaves 0 as the current handle beside the
  // old measures. Asking for another format doesn't change the current one or the width cache.
  if (format && format == engine.measuring.format) return engine.measuring.measures;
  FormatMeasures measures;
  if (format && engine.host) (void)engine.host->MeasureFormat(format, measures);
  return measures;
}

// A zero `spaceAfter` means the line height is used: 0 with a line height of 12000 gives 12000.
int32_t SpacingAfter(const FormatMeasures& measures) {
  return measures.spaceAfter ? measures.spaceAfter : measures.lineHeight;
}

int16_t TESelectFormat(TextEngine& engine, FormatHandle format) {
  if (!format) return TE_ERR_BAD_ARG;
  MeasuringState& m = engine.measuring;
  // Selecting the current format again does no work, so after a change to that format in the host,
  // ForgetFormat must come first or the old measures stay.
  if (m.format == format) return TE_OK;
  // Measured into a local, so a failing host leaves the previous format and its measures in force.
  FormatMeasures measures;
  if (!engine.host || !engine.host->MeasureFormat(format, measures)) return TE_ERR_BAD_ARG;
  TextHost& host = *engine.host;
  m.format = format;
  m.size = measures.fontSize;
  // Rounds to a whole number of thousands: 12400 gives 12 and 12500 gives 13. The 64-bit sum keeps
  // the added 500 from overflowing.
  m.thousandths = static_cast<double>((int64_t{m.size} + 500) / 1000);
  m.horizontalScale = 1000;
  m.extentScale = 1.0;
  m.kerning = measures.kerning;
  m.hyphenChar = CODE_HYPHEN;
  m.hyphenation = measures.hasSpeller;
  m.minWordLength = 4;
  m.minBefore = 2;
  m.minAfter = 2;
  m.lowerCaseRule = m.capitalRule = true;
  m.spaceAdvance = measures.spaceAdvance;
  m.spaceMin = m.spaceNormal = m.spaceMax = measures.spaceAdvance;
  m.letterSpacing = SaturateAdd(measures.letterSpacing,
                                host.BaselineShift(m.size, host.CheckKind(measures.trackingKind)));
  m.letterLower = m.letterUpper = measures.letterSpacing;
  m.alignment = host.MapKind(measures.alignmentCode);
  // `measures` is moved from here, so the lines below read `m.measures`.
  m.measures = std::move(measures);
  // The cached widths belong to the former format and must go before a character is measured with
  // the new one.
  std::fill(engine.widthCache.begin(), engine.widthCache.end(), kNotMeasured);
  m.hyphenAdvance = RoundMeasure(host.CharExtent(format, CODE_HYPHEN) * m.extentScale);
  // The em values are multiplied by the whole size: an ascent of 750 at size 12000 gives 9000.
  m.ascent = RoundMeasure(m.measures.emAscent * m.thousandths);
  m.descent = RoundMeasure(m.measures.emDescent * m.thousandths);
  m.leftOverhang = RoundMeasure(m.measures.emLeft * m.thousandths);
  m.rightOverhang = RoundMeasure(m.measures.emRight * m.thousandths);
  if (m.slant != 0) {
    // The slant is in hundredths of a degree, hence 18000 for half a turn. A slant of 1200 at size
    // 10000 gives 2126. A negative slant gives a negative overhang, which goes to the left side.
    const int32_t overhang = RoundMeasure(m.size * std::tan(m.slant * std::numbers::pi / 18000.0));
    if (m.slant < 0)
      m.leftOverhang = SaturateAdd(m.leftOverhang, overhang);
    else
      m.rightOverhang = SaturateAdd(m.rightOverhang, overhang);
  }
  return TE_OK;
}

void ForgetFormat(TextEngine& engine, FormatHandle format) {
  // Clears only the handle. The other values stay until the next TESelectFormat, which then can't
  // return early and refills everything.
  if (engine.measuring.format == format) engine.measuring.format = 0;
}

// Gives the width in the current format without letter spacing, so the wanted format must be
// selected first. Codes below 256 are answered from the cache after their first use.
int32_t CharAdvanceWhole(TextEngine& engine, uint16_t code) {
  MeasuringState& m = engine.measuring;
  auto measure = [&]() -> int32_t {
    switch (code) {
      case CODE_END: return 0;
      // Goes through the cache entry of '0' as well. That nested call never resizes the vector, so
      // the reference `cached` held by the outer call stays valid.
      case CODE_DIGIT_SPACE: return CharAdvanceWhole(engine, '0');
      // These spaces are fixed parts of 1000 and don't ask the host: with an extent scale of 1.0
      // they give 167, 500 and 1000.
      case CODE_THIN_SPACE: return RoundMeasure(m.extentScale * 167);
      case CODE_HALF_SPACE: return RoundMeasure(m.extentScale * 500);
      case CODE_EM_SPACE: return RoundMeasure(m.extentScale * 1000);
      case CODE_SOFT_HYPHEN:
      case CODE_HYPHEN_POINT: return m.hyphenAdvance;
      default:
        if (!engine.host || !m.format) return 0;
        return RoundMeasure(engine.host->CharExtent(m.format, code) * m.extentScale);
    }
  };
  // The cache is indexed by the low byte: double-byte codes are measured outside it.
  if (code >= kWidthCacheSize || engine.widthCache.size() != kWidthCacheSize) return measure();
  int32_t& cached = engine.widthCache[code];
  if (cached == kNotMeasured) cached = measure();
  return cached;
}

int32_t CharAdvance(TextEngine& engine, uint16_t code) {
  const int32_t advance = CharAdvanceWhole(engine, code);
  // An item without width gets no letter spacing either, so zero stays zero; 500 with a spacing of
  // 20 gives 520.
  return advance == 0 ? 0 : SaturateAdd(advance, engine.measuring.letterSpacing);
}

int32_t CharAdvanceHalf(TextEngine& engine, uint16_t code) {
  // Whole-number division drops the remainder: 501 gives 250.
  return CharAdvanceWhole(engine, code) / 2;
}

int32_t KernPair(TextEngine& engine, uint16_t left, uint16_t right, double scale) {
  if (!engine.host) return 0;
  // Only the low bytes are passed, so a variant item is kerned like its plain character.
  const int32_t amount = engine.host->PairKerning(left & 0xFF, right & 0xFF);
  return amount ? Saturate<int32_t>(amount * scale) : 0;
}

int32_t ScaleBySize(int32_t size, int32_t value) {
  // The size is truncated to thousandths first, as stored texts were composed.
  const auto whole = static_cast<int64_t>(size * 0.001);
  return Saturate<int32_t>(static_cast<double>(whole * value) + 0.5);
}

// The edges are summed in 64 bits, since x plus width may exceed 32. `result` is written after
// both boxes have been read, so it may be one of them.
bool IntersectTextRect(const Box& a, const Box& b, Box& result) {
  const int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int64_t right = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t bottom = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  // Boxes that only touch don't intersect: 0 to 10 and 10 to 20 give false and an empty result.
  if (right <= left || bottom <= top) {
    result = {};
    return false;
  }
  result = {static_cast<int32_t>(left), static_cast<int32_t>(top),
            static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
  return true;
}

// Both edges count as inside, unlike in IntersectTextRect: a box at 0 with width 10 contains x =
// 10 but not 11.
bool PointInTextRect(const Box& box, int32_t x, int32_t y) {
  return x >= box.x && x <= int64_t{box.x} + box.width && y >= box.y &&
         y <= int64_t{box.y} + box.height;
}

// Takes the first stop strictly beyond `position`, so a tab that stands on a stop goes to the
// next: with stops at 1000 and 2000, position 1000 gives 2000. The stops must be in ascending
// order for this to be the nearest.
TabStopEntry FindTabStop(TextEngine& engine, FormatHandle format, int32_t position) {
  const FormatMeasures measures = MeasuresOf(engine, format);
  for (const TabStopEntry& stop : measures.tabStops)
    if (stop.position > position) return stop;
  // No stop: a left stop where the tab stands, so that the tab takes no width.
  return {position, 0, 0, 32};
}

void FormatTabLeader(TextEngine& engine, FormatHandle format, uint16_t& leader, uint8_t& kind) {
  const FormatMeasures measures = MeasuresOf(engine, format);
  leader = measures.tabStops.empty() ? 32 : measures.leader;
  kind = measures.tabStops.empty() ? 0 : measures.leaderKind;
}

uintptr_t FormatFontRecord(TextEngine& engine, FormatHandle format) {
  return MeasuresOf(engine, format).fontRecord;
}

int32_t FormatFirstIndent(TextEngine& engine, FormatHandle format) {
  return MeasuresOf(engine, format).firstLinesIndent;
}

int32_t FormatIndent(TextEngine& engine, FormatHandle format) {
  return MeasuresOf(engine, format).leftIndent;
}

int32_t FormatFontSize(TextEngine& engine, FormatHandle format) {
  return MeasuresOf(engine, format).fontSize;
}

int32_t FormatLineValue(TextEngine& engine, FormatHandle format) {
  return MeasuresOf(engine, format).lineHeight;
}

int32_t FormatIndentSum(TextEngine& engine, FormatHandle format) {
  const FormatMeasures measures = MeasuresOf(engine, format);
  const int64_t sum = int64_t{measures.spaceBefore} + SpacingAfter(measures);
  // Never returns zero: an empty sum becomes 1. With 2000 before, 0 after and a line height of
  // 12000, the sum is 14000.
  return sum == 0 ? 1 : Saturate<int32_t>(sum);
}

bool MeasureInlineGraphicItem(TextEngine& engine, int32_t x, int32_t y, FormatHandle format,
                              GraphicBox& box) {
  if (!engine.host || !format) return false;
  const FormatMeasures measures = MeasuresOf(engine, format);
  if (!measures.ownFont) return false;
  GraphicBox glyph;
  if (!engine.host->GlyphBox(format, glyph)) return false;
  const double k = static_cast<double>((int64_t{measures.fontSize} + 500) / 1000);
  box.left = x;
  // The left edge is set at `x` wherever the glyph box begins, so only its width counts. At font
  // size 12000, `k` is 12 and a box 800 wide becomes 9600. Top and bottom keep their offsets from
  // `y`.
  box.right = SaturateAdd(x, RoundMeasure((glyph.right - glyph.left) * k));
  box.top = SaturateAdd(y, RoundMeasure(glyph.top * k));
  box.bottom = SaturateAdd(y, RoundMeasure(glyph.bottom * k));
  // A box without width is still filled in but reported as false.
  return box.right != box.left;
}

}  // namespace crv
