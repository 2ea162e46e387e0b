#include "platform/fonts/modules/type3_font_program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/fonts/device_units.h"

namespace crv::platform::fonts {
namespace {

// The program's design units: an em of 1000, as in every PostScript font.
constexpr int32_t kProgramEm = 1000;

class ProgramText {
 public:
  ProgramText& operator<<(std::string_view text) {
    text_.append(text);
    return *this;
  }
  ProgramText& operator<<(double number) {
    char digits[32];
    const double rounded = std::round(number * 100) / 100;
    std::snprintf(digits, sizeof digits, "%.6g ", rounded == 0 ? 0.0 : rounded);
    text_.append(digits);
    return *this;
  }
  ProgramText& operator<<(DesignPoint p) { return *this << p.x << p.y; }
  // A string literal; bytes that would end or break it are escaped.
  void String(std::string_view bytes) {
    text_.push_back('(');
    for (const char c : bytes) {
      const auto byte = static_cast<uint8_t>(c);
      if (c == '(' || c == ')' || c == '\\') {
        text_.push_back('\\');
        text_.push_back(c);
      } else if (byte < 0x20 || byte >= 0x7F) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", byte);
        text_.append(octal);
      } else {
        text_.push_back(c);
      }
    }
    text_.append(") ");
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// The path of one glyph; quadratic curves become the cubic ones they are.
void WritePath(ProgramText& out, const DesignOutline& outline) {
  for (const Contour& contour : outline.contours) {
    out << contour.start << "m ";
    DesignPoint current = contour.start;
    for (const Segment& segment : contour.segments) {
      switch (segment.kind) {
        case SegmentKind::Line: out << segment.points[0] << "l "; break;
        case SegmentKind::Conic: {
          const auto cubic = ConicAsCubic(current, segment.points[0], segment.points[1]);
          out << cubic[0] << cubic[1] << cubic[2] << "c ";
          break;
        }
        case SegmentKind::Cubic:
          out << segment.points[0] << segment.points[1] << segment.points[2] << "c ";
          break;
      }
      current = segment.End();
    }
    out << "h\n";
  }
}

struct Box {
  double left = std::numeric_limits<double>::max(), bottom = left;
  double right = std::numeric_limits<double>::lowest(), top = right;

  void Add(DesignPoint p) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    bottom = std::min(bottom, p.y), top = std::max(top, p.y);
  }
  void Add(const DesignOutline& outline) {
    for (const Contour& contour : outline.contours) {
      Add(contour.start);
      for (const Segment& segment : contour.segments)
        for (size_t i = 0; i < segment.Count(); ++i) Add(segment.points[i]);
    }
  }
  bool Empty() const { return left > right; }
};

std::string GlyphName(unsigned code) { return "g" + std::to_string(code); }

}  // namespace

std::string Type3FontProgram(RealizedFont& font, std::string_view name) {
  ProgramText procedures;
  Box fontBox;
  std::vector<unsigned> codes;
  for (unsigned code = 0x20; code <= 0xFF; ++code) {
    if (font.Glyph(static_cast<uint16_t>(code)).glyph == 0) continue;
    const DesignOutline outline = font.Outline(static_cast<uint16_t>(code));
    Box box;
    box.Add(outline);
    if (box.Empty()) box = {0, 0, 0, 0};
    fontBox.Add({box.left, box.bottom});
    fontBox.Add({box.right, box.top});
    codes.push_back(code);
    procedures << "/" << GlyphName(code) << " {"
               << static_cast<double>(font.Advance(static_cast<uint16_t>(code))) << "0 " << box.left
               << box.bottom << box.right << box.top << "setcachedevice\n";
    WritePath(procedures, outline);
    procedures << "f} bind def\n";
  }
  if (fontBox.Empty()) fontBox = {0, 0, 0, 0};

  ProgramText program;
  program << "%!FontType3\n20 dict begin\n/FontType 3 def\n/FontName ";
  program.String(name);
  program << "cvn def\n/FontMatrix [0.001 0 0 0.001 0 0] def\n/FontBBox [" << fontBox.left
          << fontBox.bottom << fontBox.right << fontBox.top << "] def\n"
          << "/Encoding 256 array def\n0 1 255 {Encoding exch /.notdef put} for\n";
  for (const unsigned code : codes)
    program << "Encoding " << static_cast<double>(code) << "/" << GlyphName(code) << " put\n";
  program << "/CharProcs " << static_cast<double>(codes.size() + 1) << "dict def\n"
          << "/m {moveto} bind def /l {lineto} bind def /c {curveto} bind def "
          << "/h {closepath} bind def /f {fill} bind def\n"
          << "CharProcs begin\n/.notdef {0 0 0 0 0 0 setcachedevice} def\n"
          << procedures.Take()
          << "end\n"
          // The glyph procedures find their short operators in the font.
          << "/BuildGlyph {exch begin CharProcs exch 2 copy known not {pop /.notdef} if get exec"
          << " end} bind def\n"
          << "/BuildChar {1 index /Encoding get exch get 1 index /BuildGlyph get exec} bind def\n"
          << "currentdict end\n";
  program.String(name);
  program << "cvn exch definefont pop\n";
  return program.Take();
}

}  // namespace crv::platform::fonts

HGLOBAL OutlineFontToPostScript(const LOGFONT* font, const char* postScriptName, uint16_t, uint16_t,
                                uint16_t, uint16_t* work) {
  using namespace crv::platform::fonts;
  return crv::platform::OrFailure([&]() -> HGLOBAL {
    if (work) *work = 0;
    if (!font || !postScriptName || font->lfCharSet == SHIFTJIS_CHARSET) return 0;
    LOGFONT atEm = *font;
    atEm.lfHeight = -kProgramEm;
    atEm.lfWidth = 0;
    atEm.lfEscapement = atEm.lfOrientation = 0;
    const auto realized = RealizedFont::Realize(atEm, {});
    if (!realized) return 0;
    const std::string program = Type3FontProgram(*realized, postScriptName);
    const HGLOBAL block = GlobalAlloc(program.size());
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (!bytes) {
      GlobalFree(block);
      return 0;
    }
    std::memcpy(bytes, program.data(), program.size());
    GlobalUnlock(block);
    return block;
  });
}

namespace {

// The module is part of the layer: it is there whenever the layer is loaded.
const bool kModuleRegistered = [] {
  const ModuleEntry entries[] = {{"Ordinal2", reinterpret_cast<FARPROC>(&OutlineFontToPostScript)}};
  return RegisterModule("OUTLPS", entries, std::size(entries));
}();

}  // namespace
