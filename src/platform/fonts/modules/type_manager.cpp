// The type manager module: Type 1 faces that atm.ini lists, their outlines through a caller's
// matrix, and a path filler that draws through the device context's text colour.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/fonts/faces/loaded_face.h"
#include "platform/fonts/glyphs/glyph_mask.h"
#include "platform/fonts/glyphs/native_outline.h"
#include "platform/fonts/text/text_device.h"
#include "platform/system/plain_files.h"

namespace crv::platform::fonts {
namespace {

constexpr uint16_t kTypeManagerVersion = 0x0300;
// GetPrivateProfileString cuts a longer value to fit this buffer, terminator included.
constexpr size_t kValueLength = 256;  // Two paths and a comma.

// The outline file of the face in that style, when atm.ini lists one that FreeType can read.
LoadedFace* TypeManagerFace(const std::string& face, bool bold, bool italic) {
  // An empty name stops here, before it could form a key such as ",BOLD" with no face in front.
  if (face.empty()) return nullptr;
  // Each style has a key of its own, so bold Courier is looked up as "Courier,BOLD". There is no
  // fallback to the plain key: a style that is not listed has no face.
  const char* suffix = bold && italic ? ",BOLDITALIC" : bold ? ",BOLD" : italic ? ",ITALIC" : "";
  char value[kValueLength];
  GetPrivateProfileString("Fonts", (face + suffix).c_str(), "", value, sizeof value, "atm.ini");
  std::string paths(value);
  // A missing key reads as the empty default, which has no comma and so ends here too. Only what
  // follows the first comma is used as the outline's path.
  const size_t comma = paths.find(',');
  if (comma == std::string::npos) return nullptr;
  std::string outline = paths.substr(comma + 1);
  // Slashes must be turned before the test for a full path: "\fonts\a.pfb" passes as
  // "/fonts/a.pfb", while a path with a drive letter still fails it.
  std::replace(outline.begin(), outline.end(), '\\', '/');
  // Files are named in full; nothing is read from wherever the program happens to run.
  if (!outline.starts_with('/')) return nullptr;
  // A pipe or a device of that name would block the font engine or never end.
  if (!IsPlainFile(outline.c_str())) return nullptr;
  return OpenFace({.path = outline,
                   .family = face,
                   .weight = bold ? FW_BOLD : FW_NORMAL,
                   .italic = italic,
                   .type1 = true});
}

// Weights from FW_SEMIBOLD (600) up count as bold, so 550 looks for the plain face. The font's
// height and width play no part, as callers scale the outline themselves.
LoadedFace* SelectedFace(const TextDevice& device) {
  const LOGFONT font = device.SelectedFont();
  return TypeManagerFace(FaceNameOf(font), font.lfWeight >= FW_SEMIBOLD, font.lfItalic != 0);
}

uint16_t GetVersion() { return kTypeManagerVersion; }

int FontAvailable(const char* face, int16_t weight, uint8_t italic, uint8_t, uint8_t,
                  bool* scratch) {
  return OrFailure([&] {
    // Written before the lookup, so the caller's flag is set even when the answer is 0.
    if (scratch) *scratch = false;
    // The name may fill its LF_FACESIZE bytes without a terminator, so the search for its end
    // stops there. A null name becomes an empty one, which finds no face.
    const std::string name = face ? std::string(face, strnlen(face, LF_FACESIZE)) : "";
    return TypeManagerFace(name, weight >= FW_SEMIBOLD, italic != 0) ? 1 : 0;
  });
}

// A count of -1 measures the text to its terminator, as TextOut does.
int XYShowText(HDC dc, int32_t x, int32_t y, const char* text, int count) {
  return TextOut(dc, x, y, text, count) ? 1 : 0;
}

POINTFX Fixed(DesignPoint p) { return {ToFixed(p.x), ToFixed(p.y)}; }

// Plays the outline back through the caller's callbacks, contour by contour, in the order move,
// segments, close. The first callback that answers 0 ends the walk; whatever the earlier ones
// received is not taken back.
bool WalkOutline(const DesignOutline& outline, ATMPOINTPROC moveTo, ATMPOINTPROC lineTo,
                 ATMCURVEPROC curveTo, ATMCLOSEPROC closePath, intptr_t data) {
  for (const Contour& contour : outline.contours) {
    const POINTFX start = Fixed(contour.start);
    if (!moveTo(&start, data)) return false;
    // A segment holds no start point of its own, but a conic needs one to be turned into a cubic.
    // This follows the pen for that purpose, so it has to move on after lines and cubics as well.
    DesignPoint current = contour.start;
    for (const Segment& segment : contour.segments) {
      std::array<DesignPoint, 3> cubic = segment.points;
      if (segment.kind == SegmentKind::Conic)
        cubic = ConicAsCubic(current, segment.points[0], segment.points[1]);
      if (segment.kind == SegmentKind::Line) {
        const POINTFX end = Fixed(segment.points[0]);
        if (!lineTo(&end, data)) return false;
      } else {
        const POINTFX c1 = Fixed(cubic[0]), c2 = Fixed(cubic[1]), end = Fixed(cubic[2]);
        if (!curveTo(&c1, &c2, &end, data)) return false;
      }
      current = segment.End();
    }
    if (!closePath(data)) return false;
  }
  return true;
}

// Needs a live context, a matrix, all four callbacks and a selected font that atm.ini lists;
// otherwise it answers 0 before any callback runs. The same 0 comes back when a callback stops the
// walk.
int GetOutline(HDC dc, unsigned character, const MAT2* matrix, ATMPOINTPROC moveTo,
               ATMPOINTPROC lineTo, ATMCURVEPROC curveTo, ATMCLOSEPROC closePath, intptr_t data) {
  return OrFailure([&] {
    const auto device = FindTextDevice(dc);
    LoadedFace* face = device && matrix ? SelectedFace(*device) : nullptr;
    if (!face || !moveTo || !lineTo || !curveTo || !closePath) return 0;
    // Only the low byte of the character counts, so 0x141 draws the glyph of 0x41.
    const unsigned glyph = face->GlyphOf(static_cast<uint16_t>(character & 0xFF), CP_WESTERN);
    const double em = face->Design().unitsPerEm;
    // The outline is in design units, so dividing by the em makes the matrix scale a whole em.
    // With 12 in eM11 and an em of 1000, a stem at x = 500 lands at 500 * 12 / 1000 = 6.
    const Affine toDevice{.xx = FromFixed(matrix->eM11) / em,
                          .xy = FromFixed(matrix->eM21) / em,
                          .yx = FromFixed(matrix->eM12) / em,
                          .yy = FromFixed(matrix->eM22) / em};
    const DesignOutline outline = Transformed(face->Outline(glyph, false), toDevice);
    return WalkOutline(outline, moveTo, lineTo, curveTo, closePath, data) ? 1 : 0;
  });
}

// The one path being filled; device units, y down.
struct FillPath {
  // Held from FillStart until FillEnd or the next FillStart; null means that no path is open.
  std::shared_ptr<TextDevice> device;
  DesignOutline outline;

  Contour* Open() { return outline.contours.empty() ? nullptr : &outline.contours.back(); }
};

// Every fill call works on this single object, whichever context it was started for, so two paths
// cannot be built side by side.
FillPath& Path() { return Immortal<FillPath>(); }

DesignPoint PointOf(const POINTFX* p) { return {FromFixed(p->x), FromFixed(p->y)}; }

int FillStart(HDC dc) {
  // The old path is replaced before the result is known, so a failed start also drops a path that
  // was being built.
  Path() = {FindTextDevice(dc), {}};
  return Path().device ? 1 : 0;
}

int FillMoveTo(const POINTFX* point) {
  if (!Path().device || !point) return 0;
  return OrFailure([&] {
    // The contour before this one may still be open; FillEnd closes them all.
    Path().outline.contours.push_back({PointOf(point), {}});
    return 1;
  });
}

int AddSegment(Segment segment) {
  // A segment needs a contour to join, so a line or curve before the first FillMoveTo answers 0.
  Contour* contour = Path().Open();
  if (!contour) return 0;
  return OrFailure([&] {
    contour->segments.push_back(segment);
    return 1;
  });
}

int FillLineTo(const POINTFX* point) {
  return point ? AddSegment({SegmentKind::Line, {PointOf(point)}}) : 0;
}

int FillCurveTo(const POINTFX* c1, const POINTFX* c2, const POINTFX* end) {
  if (!c1 || !c2 || !end) return 0;
  return AddSegment({SegmentKind::Cubic, {PointOf(c1), PointOf(c2), PointOf(end)}});
}

// Closing a contour that ends where it started adds nothing.
void Close(Contour& contour) {
  const DesignPoint end = contour.segments.empty() ? contour.start : contour.segments.back().End();
  // The comparison is exact. A contour from (0,0) through (9,0) to (9,9) gains a line back to
  // (0,0); closing it a second time finds the end at the start and adds nothing, so FillEnd may
  // close contours that FillClosePath already did.
  if (end.x != contour.start.x || end.y != contour.start.y)
    contour.segments.push_back({SegmentKind::Line, {contour.start}});
}

// The contour remains the last one in the path, so a segment added without a new FillMoveTo joins
// it.
int FillClosePath() {
  Contour* contour = Path().Open();
  if (!contour) return 0;
  return OrFailure([&] {
    Close(*contour);
    return 1;
  });
}

// Paints the path as one glyph at the device origin, whose mask counts y up.
int FillEnd() {
  // The shared path is taken and cleared before anything can fail, so each FillEnd, good or bad,
  // leaves no path open and the next fill must begin with FillStart.
  FillPath path = std::move(Path());
  Path() = {};
  if (!path.device) return 0;
  return OrFailure([&] {
    for (Contour& contour : path.outline.contours) Close(contour);
    TextLayout layout;
    // The flip and the origin at 0 cancel out: a point 10 pixels down becomes y = -10, and a mask
    // whose top is -10 is painted from row 0 - (-10) = 10.
    layout.glyphs.push_back({0, 0, 0,
                             std::make_shared<const GlyphMask>(
                                 RasteriseOutline(Transformed(path.outline, {.yy = -1})))});
    return path.device->DrawText(layout, 0, nullptr) ? 1 : 0;
  });
}

}  // namespace
}  // namespace crv::platform::fonts

bool RegisterTypeManager(bool available) {
  using namespace crv::platform::fonts;
  // The casts drop the signatures, so the compiler no longer checks them against what callers
  // expect. A changed parameter list here breaks callers silently.
  const ModuleEntry entries[] = {
      {"ATMGetVersion", reinterpret_cast<FARPROC>(&GetVersion)},
      {"ATMFontAvailable", reinterpret_cast<FARPROC>(&FontAvailable)},
      {"ATMXYShowText", reinterpret_cast<FARPROC>(&XYShowText)},
      {"ATMGetOutline", reinterpret_cast<FARPROC>(&GetOutline)},
      {"ATMFillStart", reinterpret_cast<FARPROC>(&FillStart)},
      {"ATMFillMoveTo", reinterpret_cast<FARPROC>(&FillMoveTo)},
      {"ATMFillLineTo", reinterpret_cast<FARPROC>(&FillLineTo)},
      {"ATMFillCurveTo", reinterpret_cast<FARPROC>(&FillCurveTo)},
      {"ATMFillClosePath", reinterpret_cast<FARPROC>(&FillClosePath)},
      {"ATMFillEnd", reinterpret_cast<FARPROC>(&FillEnd)},
  };
  // When the type manager is not available, the module is still registered by name but with no
  // entries.
  return RegisterModule("ATM", entries, available ? std::size(entries) : 0);
}
