/*
 * Checks glyph outlines against FreeType's reading of the same font files. ReadNative decodes the
 * engine's GGO_NATIVE bytes and ReadFreeType walks FreeType's outline; both yield a Walked, whose
 * points, controls and enclosed area can then be compared. TrueType outlines must agree point by
 * point, while cubic ones, which the format has to turn into quadratics, are compared by area. The
 * other tests hold the buffer protocol, the metrics, the record structure and the fixed point
 * conversion to their rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/fonts/faces/font_catalog.h"
#include "platform/fonts/faces/realized_font.h"
#include "platform/fonts/glyphs/glyph_outline.h"
#include "platform/fonts/glyphs/native_outline.h"
#include "support/platform/free_type_judge.h"
#include "support/platform/logical_font.h"

namespace crv::platform::fonts {
namespace {

using test::Logical;

struct Point {
  double x, y;
};

// A contour as its points, on and off the curve, with midpoints between controls made explicit.
struct Walked {
  std::vector<std::vector<Point>> onCurve;  // Each contour's points that lie on it.
  std::vector<std::vector<Point>> controls;
  // Holds twice the area while a walk is under way; each reader halves it once at the end. The
  // sign depends on the direction of the contour, so holes count against the shape around them.
  double area = 0;  // Of the polygon through the on-curve points and the curves, finely cut.
};

// One term of the shoelace formula. The four edges of a unit square starting at the origin, taken
// anticlockwise, give 0 + 1 + 1 + 0 = 2, which halves to 1.
void AddArea(Walked& walked, Point from, Point to) { walked.area += from.x * to.y - to.x * from.y; }

// Cuts the curve into 32 chords and adds only their area. The caller records the points and moves
// its own current point on.
void Quadratic(Walked& walked, Point p0, Point c, Point p1) {
  Point previous = p0;
  for (int i = 1; i <= 32; ++i) {
    const double t = i / 32.0, u = 1 - t;
    const Point at{u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
                   u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
    AddArea(walked, previous, at);
    previous = at;
  }
}

// Reads GGO_NATIVE as its format is documented, without the engine's code.
Walked ReadNative(const std::vector<uint8_t>& bytes) {
  Walked walked;
  auto fixed = [](const POINTFX& p) { return Point{FromFixed(p.x), FromFixed(p.y)}; };
  size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= bytes.size()) {
    TTPOLYGONHEADER header;
    // Copied out and not cast, since a byte buffer promises no alignment for the structure.
    std::memcpy(&header, &bytes[at], sizeof header);
    EXPECT_EQ(header.dwType, TT_POLYGON_TYPE);
    // The byte count cb includes the header itself, so end is where the next contour's header
    // begins.
    const size_t end = at + header.cb;
    EXPECT_LE(end, bytes.size());
    Point current = fixed(header.pfxStart);
    const Point start = current;
    walked.onCurve.push_back({current});
    walked.controls.emplace_back();
    for (at += sizeof header; at + 4 <= end;) {
      // Each record opens with two 16-bit words, the kind of curve and the number of points, which
      // are the 4 bytes skipped below.
      uint16_t head[2];
      std::memcpy(head, &bytes[at], sizeof head);
      std::vector<Point> points(head[1]);
      for (size_t i = 0; i < points.size(); ++i) {
        POINTFX p;
        std::memcpy(&p, &bytes[at + 4 + i * sizeof p], sizeof p);
        points[i] = fixed(p);
      }
      at += 4 + points.size() * sizeof(POINTFX);
      if (head[0] == TT_PRIM_LINE) {
        for (const Point p : points) {
          AddArea(walked, current, p);
          walked.onCurve.back().push_back(current = p);
        }
        continue;
      }
      EXPECT_EQ(head[0], TT_PRIM_QSPLINE);
      // All points but the last are controls, and a curve ends halfway between two neighbouring
      // controls. Points a, b, e from current point p thus make two curves: p to (a + b) / 2 by a,
      // then on to e by b.
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        const bool last = i + 2 == points.size();
        const Point end =
            last ? points[i + 1]
                 : Point{(points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2};
        walked.controls.back().push_back(points[i]);
        Quadratic(walked, current, points[i], end);
        walked.onCurve.back().push_back(current = end);
      }
    }
    // The format closes a contour implicitly. The edge back to the start completes the area and
    // adds nothing if the last point is already there.
    AddArea(walked, current, start);
  }
  walked.area /= 2;
  return walked;
}

// The state that FreeType's plain callbacks share. It reaches them through the user pointer, and
// current has to hold the end of the last segment whenever a new one begins.
struct FreeTypeWalk {
  Walked walked;
  Point current{};
  double scale = 1;

  Point Of(const FT_Vector* v) const { return {v->x * scale, v->y * scale}; }
  static FreeTypeWalk& Of(void* user) { return *static_cast<FreeTypeWalk*>(user); }
};

// FreeType's own outline, unscaled, then scaled here.
Walked ReadFreeType(FT_Face face, unsigned glyph, double scale) {
  // Without scaling or hinting the points come out in design units, so scale alone decides the
  // size of the result.
  EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE), 0);
  FT_Outline_Funcs funcs{};
  // Starts a new contour. A callback returns 0 to let the walk go on; another value would stop it
  // and fail the check on FT_Outline_Decompose.
  funcs.move_to = [](const FT_Vector* to, void* user) {
    auto& w = FreeTypeWalk::Of(user);
    w.walked.onCurve.push_back({w.current = w.Of(to)});
    w.walked.controls.emplace_back();
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    auto& w = FreeTypeWalk::Of(user);
    AddArea(w.walked, w.current, w.Of(to));
    w.walked.onCurve.back().push_back(w.current = w.Of(to));
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
    auto& w = FreeTypeWalk::Of(user);
    Quadratic(w.walked, w.current, w.Of(c), w.Of(to));
    w.walked.controls.back().push_back(w.Of(c));
    w.walked.onCurve.back().push_back(w.current = w.Of(to));
    return 0;
  };
  // Cuts cubics finer than quadratics, 256 chords against 32, because this area is the yardstick.
  // The controls are not recorded, as cubic ones have no counterpart in the native format.
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto& w = FreeTypeWalk::Of(user);
    const Point p0 = w.current, a = w.Of(c1), b = w.Of(c2), p1 = w.Of(to);
    Point previous = p0;
    for (int i = 1; i <= 256; ++i) {
      const double t = i / 256.0, u = 1 - t;
      const Point at{
          u * u * u * p0.x + 3 * u * u * t * a.x + 3 * u * t * t * b.x + t * t * t * p1.x,
          u * u * u * p0.y + 3 * u * u * t * a.y + 3 * u * t * t * b.y + t * t * t * p1.y};
      AddArea(w.walked, previous, at);
      previous = at;
    }
    w.walked.onCurve.back().push_back(w.current = p1);
    return 0;
  };
  FreeTypeWalk walk{.scale = scale};
  // FreeType finishes each contour with a segment back to its start, so no closing edge is added
  // here as in ReadNative.
  EXPECT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk), 0);
  walk.walked.area /= 2;
  return walk.walked;
}

// Uses the two-step protocol: a null buffer asks for the size, and a second call with a buffer of
// that size must report the same number. A blank glyph gives an empty vector.
std::vector<uint8_t> Native(RealizedFont& font, uint16_t code) {
  const uint32_t size = GlyphOutline(font, code, GGO_NATIVE, nullptr, 0, nullptr, nullptr);
  EXPECT_NE(size, GDI_ERROR);
  std::vector<uint8_t> bytes(size);
  EXPECT_EQ(GlyphOutline(font, code, GGO_NATIVE, nullptr, size, bytes.data(), nullptr), size);
  return bytes;
}

void ExpectSamePoints(const std::vector<std::vector<Point>>& ours,
                      const std::vector<std::vector<Point>>& theirs, double tolerance) {
  // The sizes are checked first because the loops index both lists by the lengths of ours. A fatal
  // failure leaves only this helper, and the calling test goes on.
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t c = 0; c < ours.size(); ++c) {
    ASSERT_EQ(ours[c].size(), theirs[c].size()) << "contour " << c;
    for (size_t i = 0; i < ours[c].size(); ++i) {
      EXPECT_NEAR(ours[c][i].x, theirs[c][i].x, tolerance) << c << ":" << i;
      EXPECT_NEAR(ours[c][i].y, theirs[c][i].y, tolerance) << c << ":" << i;
    }
  }
}

TEST(GlyphOutlines, TrueTypeOutlinesAreFreeTypesPoints) {
  const test::JudgeFace judge(test::FontFile("Liberation Sans"));
  ASSERT_TRUE(judge);
  // At an em of 2048 a device unit is a design unit; at 1000 the points scale.
  for (const int32_t em : {2048, 1000}) {
    auto font = RealizedFont::Realize(Logical({.face = "Arial", .height = -em}), {});
    for (const char c : std::string("gO@&%ij")) {
      const Walked ours = ReadNative(Native(*font, static_cast<uint8_t>(c)));
      const Walked theirs =
          ReadFreeType(judge.get(), FT_Get_Char_Index(judge.get(), c), em / 2048.0);
      // Controls may differ by one step of the 16.16 format and no more.
      ExpectSamePoints(ours.controls, theirs.controls, 1.0 / 65536);
      // FreeType rounds an implied point to a design unit; the format keeps the true midpoint.
      ExpectSamePoints(ours.onCurve, theirs.onCurve, 0.5 * em / 2048);
    }
  }
}

TEST(GlyphOutlines, CubicOutlinesBecomeQuadraticsThatFollowThem) {
  const test::JudgeFace judge(test::FontFile("Nimbus Sans"));
  ASSERT_TRUE(judge);
  auto font = RealizedFont::Realize(Logical({.face = "Nimbus Sans", .height = -1000}), {});
  for (const char c : std::string("gOSe@&")) {
    const Walked ours = ReadNative(Native(*font, static_cast<uint8_t>(c)));
    // The scale is 1 because this face has 1000 design units to its em, the same as the height
    // asked for.
    const Walked theirs = ReadFreeType(judge.get(), FT_Get_Char_Index(judge.get(), c), 1);
    // One cubic may become several quadratics, so the numbers of points can differ. What must
    // agree is the number of contours, the area to one part in ten thousand, and the starting
    // point.
    ASSERT_EQ(ours.onCurve.size(), theirs.onCurve.size()) << c;
    EXPECT_NEAR(ours.area, theirs.area, std::abs(theirs.area) * 1e-4) << c;
    EXPECT_NEAR(ours.onCurve[0][0].x, theirs.onCurve[0][0].x, 1.0 / 65536) << c;
  }
}

TEST(GlyphOutlines, TheMatrixAndTheBufferProtocol) {
  auto font = RealizedFont::Realize(Logical({.face = "Arial", .height = -100}), {});
  GLYPHMETRICS upright{}, turned{};
  // Asking for the size also fills in the metrics, which the turned glyph is compared with below.
  const uint32_t needed = GlyphOutline(*font, 'L', GGO_NATIVE, &upright, 0, nullptr, nullptr);
  std::vector<uint8_t> small(needed - 1);
  // One byte too few is an error, not a shortened outline.
  EXPECT_EQ(GlyphOutline(*font, 'L', GGO_NATIVE, nullptr, needed - 1, small.data(), nullptr),
            GDI_ERROR);
  EXPECT_EQ(GlyphOutline(*font, 'L', 7, nullptr, 0, nullptr, nullptr), GDI_ERROR);
  // A quarter turn anticlockwise: x' = -y, y' = x.
  const MAT2 quarter{{0, 0}, {0, 1}, {0, -1}, {0, 0}};
  EXPECT_EQ(GlyphOutline(*font, 'L', GGO_METRICS, &turned, 0, nullptr, &quarter), 0u);
  EXPECT_EQ(turned.gmBlackBoxX, upright.gmBlackBoxY);
  EXPECT_EQ(turned.gmBlackBoxY, upright.gmBlackBoxX);
  EXPECT_EQ(upright.gmCellIncX, font->Advance('L'));
  EXPECT_EQ(turned.gmCellIncX, 0);
  EXPECT_EQ(turned.gmCellIncY, font->Advance('L'));
  // The picture's rows are padded to 4 bytes; an L's first column is solid ink.
  const uint32_t bitmapSize = GlyphOutline(*font, 'L', GGO_BITMAP, nullptr, 0, nullptr, nullptr);
  // One bit per pixel, rounded up to whole 32-bit words: a box 40 wide takes (40 + 31) / 32 * 4 =
  // 8 bytes a row.
  const uint32_t pitch = (upright.gmBlackBoxX + 31) / 32 * 4;
  EXPECT_EQ(bitmapSize, pitch * upright.gmBlackBoxY);
  std::vector<uint8_t> bitmap(bitmapSize);
  ASSERT_EQ(GlyphOutline(*font, 'L', GGO_BITMAP, nullptr, bitmapSize, bitmap.data(), nullptr),
            bitmapSize);
  // The leftmost pixel is the highest bit of a row's first byte.
  for (uint32_t row = 0; row < upright.gmBlackBoxY; ++row) EXPECT_TRUE(bitmap[row * pitch] & 0x80);
  // A space has no outline and a box of one pixel.
  GLYPHMETRICS space{};
  EXPECT_EQ(GlyphOutline(*font, ' ', GGO_NATIVE, &space, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(space.gmBlackBoxX, 1u);
  EXPECT_EQ(space.gmCellIncX, font->Advance(' '));
}

bool SameMetrics(const GLYPHMETRICS& a, const GLYPHMETRICS& b) {
  return a.gmBlackBoxX == b.gmBlackBoxX && a.gmBlackBoxY == b.gmBlackBoxY &&
         a.gmptGlyphOrigin.x == b.gmptGlyphOrigin.x && a.gmptGlyphOrigin.y == b.gmptGlyphOrigin.y &&
         a.gmCellIncX == b.gmCellIncX && a.gmCellIncY == b.gmCellIncY;
}

// The outline and the metrics alone measure the glyph as its picture does: the box of the pixels
// the mask lights, blank glyphs included, at every size and turn.
TEST(GlyphOutlines, EveryFormMeasuresAGlyphAsItsPictureDoes) {
  // A fraction of 0x4000 is a quarter, so y' = y + x / 4 while x stays: the point (100, 0) goes to
  // (100, 25).
  const MAT2 slanted{{0, 1}, {0x4000, 0}, {0, 0}, {0, 1}};
  const MAT2 quarter{{0, 0}, {0, 1}, {0, -1}, {0, 0}};
  const MAT2* matrices[] = {nullptr, &slanted, &quarter};
  size_t compared = 0;
  for (const char* face : {"Arial", "Times New Roman", "Courier New", "Nimbus Sans", "Symbol"})
    for (const int16_t height : {-7, -12, -37, -100, -1000}) {
      auto font = RealizedFont::Realize(Logical({.face = face, .height = height}), {});
      ASSERT_TRUE(font) << face;
      for (const MAT2* matrix : matrices)
        for (unsigned code = 0; code < 256; ++code) {
          GLYPHMETRICS picture{}, native{}, metrics{};
          // With no buffer the calls return only a size and the metrics, and 0 is a valid size for
          // a blank glyph, so GDI_ERROR alone counts as failure.
          ASSERT_NE(GlyphOutline(*font, code, GGO_BITMAP, &picture, 0, nullptr, matrix), GDI_ERROR);
          ASSERT_NE(GlyphOutline(*font, code, GGO_NATIVE, &native, 0, nullptr, matrix), GDI_ERROR);
          ASSERT_NE(GlyphOutline(*font, code, GGO_METRICS, &metrics, 0, nullptr, matrix),
                    GDI_ERROR);
          EXPECT_TRUE(SameMetrics(native, picture) && SameMetrics(metrics, picture))
              << face << " " << height << " " << code;
          ++compared;
        }
    }
  // Confirms that all 19200 combinations were compared and that no loop ended early.
  EXPECT_EQ(compared, 5u * 5 * 3 * 256);
}

// Every contour's curves use up its byte count exactly, and every record has points.
void ExpectWellFormed(const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    TTPOLYGONHEADER header;
    // Checked before the copy, so that a cut-off header fails here and is not read past the end.
    ASSERT_LE(at + sizeof header, bytes.size());
    std::memcpy(&header, &bytes[at], sizeof header);
    ASSERT_EQ(header.dwType, TT_POLYGON_TYPE);
    const size_t end = at + header.cb;
    ASSERT_LE(end, bytes.size());
    for (at += sizeof header; at < end;) {
      uint16_t head[2];
      std::memcpy(head, &bytes[at], sizeof head);
      ASSERT_TRUE(head[0] == TT_PRIM_LINE || head[0] == TT_PRIM_QSPLINE);
      // A spline needs at least one control and an end point, a line just an end point.
      ASSERT_GE(head[1], head[0] == TT_PRIM_QSPLINE ? 2 : 1);
      at += 4 + head[1] * sizeof(POINTFX);
    }
    // Landing beyond end would mean that a record's points run into the next contour.
    ASSERT_EQ(at, end);
  }
}

TEST(GlyphOutlines, EveryFaceOfTheSystemGivesWellFormedGlyphs) {
  for (const Family& family : FontCatalog::Get().Families()) {
    for (const FaceFile* face : family.faces) {
      // Weight and italic are copied from the face so that the request describes it and not just
      // its family. The 45 degree turn takes the outlines off the axes.
      LOGFONT asked = Logical({.height = -37,
                               .escapement = 450,
                               .weight = int16_t(face->weight),
                               .italic = face->italic});
      // The bound leaves the array's last byte as Logical set it, and a longer family name is cut.
      std::strncpy(asked.lfFaceName, family.name.c_str(), sizeof asked.lfFaceName - 1);
      auto font = RealizedFont::Realize(asked, {});
      ASSERT_TRUE(font) << family.name;
      for (unsigned code = 0; code < 256; ++code) {
        // Names the face and code in a failure reported inside the helpers, which know neither.
        SCOPED_TRACE(family.name + " " + face->style + " " + std::to_string(code));
        EXPECT_GE(font->Advance(static_cast<uint16_t>(code)), 0);
        const auto mask = font->Mask(static_cast<uint16_t>(code));
        EXPECT_EQ(mask->bits.size(), static_cast<size_t>(mask->pitch) * mask->height);
        ExpectWellFormed(Native(*font, static_cast<uint16_t>(code)));
      }
    }
  }
}

TEST(GlyphOutlines, FixedPointRoundsToTheNearestStep) {
  // The whole part rounds down and the fraction is added to it, also below zero: -1.25 is -2 +
  // 0.75, and 0.75 * 65536 is 0xC000.
  const struct {
    double value;
    uint16_t fract;
    int16_t whole;
  } cases[] = {{1.5, 0x8000, 1}, {-1.5, 0x8000, -2}, {-1.25, 0xC000, -2}, {0.0, 0, 0}};
  for (const auto& [value, fract, whole] : cases) {
    const FIXED fixed = ToFixed(value);
    EXPECT_EQ(fixed.fract, fract) << value;
    EXPECT_EQ(fixed.value, whole) << value;
    // Exact equality is right here because each value is a multiple of 1 / 65536 and loses nothing
    // on the way there and back.
    EXPECT_EQ(FromFixed(fixed), value);
  }
}

}  // namespace
}  // namespace crv::platform::fonts
