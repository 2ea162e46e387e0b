#include "device/postscript/ps_operators.h"

#include <array>
#include <charconv>

#include "device/postscript/ps_stream.h"

namespace crv {
namespace {

constexpr double kByteUnit = 1.0 / 255;
constexpr double kPercent = 0.01;
constexpr double kTenthDegree = 0.1;

int16_t Flag(bool value) { return value ? 1 : 0; }
int32_t Rule(PsFillRule rule) { return static_cast<int32_t>(rule); }

}  // namespace

void EmitClosePath(CPostScriptStream& s) { s.Emit("p "); }

void EmitConcat(CPostScriptStream& s, const CMatrix& m) {
  s.Emit("[%.6f %.6f %.6f %.6f %.3f %.3f ] cc ", m.a, m.b, m.c, m.d, m.tx, m.ty);
}

void EmitCurveTo(CPostScriptStream& s, const LongPoint& c1, const LongPoint& c2,
                 const LongPoint& end) {
  s.Emit("%ld %ld %ld %ld %ld %ld v ", c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void EmitEnd(CPostScriptStream& s) { s.Emit("end "); }
void EmitEoFill(CPostScriptStream& s) { s.Emit("e "); }
void EmitFill(CPostScriptStream& s) { s.Emit("f "); }
void EmitGRestore(CPostScriptStream& s) { s.Emit("gr "); }
void EmitGSave(CPostScriptStream& s) { s.Emit("gs "); }
void EmitLineTo(CPostScriptStream& s, int32_t x, int32_t y) { s.Emit("%ld %ld l ", x, y); }
void EmitMoveTo(CPostScriptStream& s, int32_t x, int32_t y) { s.Emit("%ld %ld m ", x, y); }
void EmitNewPath(CPostScriptStream& s) { s.Emit("n "); }
void EmitRLineTo(CPostScriptStream& s, int32_t dx, int32_t dy) {
  // The commonest operator of all, once a point of every outline: "%ld %ld r " written without
  // the format engine, digit for digit the same.
  std::array<char, 32> text{};
  char* end = std::to_chars(text.data(), text.data() + 11, dx).ptr;
  *end++ = ' ';
  end = std::to_chars(end, end + 11, dy).ptr;
  for (const char c : {' ', 'r', ' '}) *end++ = c;
  s.WriteString({text.data(), size_t(end - text.data())});
}
void EmitScale(CPostScriptStream& s, double sx, double sy) { s.Emit("%.3f %.3f sc ", sx, sy); }

void EmitDash(CPostScriptStream& s, std::span<const int32_t> lengths) {
  s.EmitOnLine("[ ");
  for (const int32_t length : lengths) s.EmitOnLine("%ld ", length);
  s.Emit("] %ld sd ", int32_t{0});
}

void EmitGray(CPostScriptStream& s, uint8_t level) { s.Emit("%.3f g ", level * kByteUnit); }
void EmitLineCap(CPostScriptStream& s, int32_t cap) { s.Emit("%ld lc ", cap); }
void EmitLineJoin(CPostScriptStream& s, int32_t join) { s.Emit("%ld lj ", join); }
void EmitLineWidth(CPostScriptStream& s, int32_t width) { s.Emit("%ld lw ", width); }

void EmitCmyk(CPostScriptStream& s, uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black) {
  s.Emit("%.3f %.3f %.3f %.3f k ", cyan * kPercent, magenta * kPercent, yellow * kPercent,
         black * kPercent);
}

void EmitRgb(CPostScriptStream& s, uint8_t red, uint8_t green, uint8_t blue) {
  s.Emit("%.3f %.3f %.3f c ", red * kByteUnit, green * kByteUnit, blue * kByteUnit);
}

void EmitShowPage(CPostScriptStream& s) { s.Emit("sp "); }
void EmitStroke(CPostScriptStream& s) { s.Emit("s "); }
void EmitTranslate(CPostScriptStream& s, int32_t tx, int32_t ty) { s.Emit("%ld %ld tr ", tx, ty); }

void EmitPatternFill(CPostScriptStream& s, PsFillRule rule, const std::array<uint8_t, 8>& rows) {
  s.Emit("%ld <%02X%02X%02X%02X%02X%02X%02X%02X> bf ", Rule(rule), rows[0], rows[1], rows[2],
         rows[3], rows[4], rows[5], rows[6], rows[7]);
}

void EmitClip(CPostScriptStream& s, PsFillRule rule) { s.Emit("%ld clp ", Rule(rule)); }

void EmitEllipse(CPostScriptStream& s, bool moveFirst, int32_t rx, int32_t ry, int32_t cx,
                 int32_t cy) {
  s.Emit("%d %ld %ld %ld %ld el ", Flag(moveFirst), rx, ry, cx, cy);
}

void EmitArc(CPostScriptStream& s, bool pie, int32_t start, int32_t end, bool clockwise, int32_t rx,
             int32_t ry, int32_t cx, int32_t cy) {
  s.Emit("%d 0 0 1 %.3f %.3f %d %ld %ld %ld %ld ea ", Flag(pie), start * kTenthDegree,
         end * kTenthDegree, Flag(clockwise), rx, ry, cx, cy);
}

void EmitHatchFill(CPostScriptStream& s, PsFillRule rule, int32_t style) {
  s.Emit("%ld %ld hf ", Rule(rule), style);
}

int32_t MonochromeRowBytes(int32_t width) { return (width - 1) / 8 + 1; }

void EmitImage(CPostScriptStream& s, const PsImagePlacement& image, int32_t bitsPerComponent,
               bool binary) {
  const int32_t rowBytes = bitsPerComponent == 8 ? image.width : MonochromeRowBytes(image.width);
  s.EmitOnLine("%ld %ld %ld %d %ld %ld %ld %ld %ld ", image.width, image.height, bitsPerComponent,
               Flag(binary), rowBytes, image.destWidth, image.destHeight, image.x, image.y);
  // What follows the comment up to "%%EndData": "i", its line end, the rows, a line end.
  constexpr int32_t kFraming = 5;
  if (binary) s.WriteBeginData(image.width * image.height + kFraming);
  s.WriteString("i");
}

void EmitColorImage(CPostScriptStream& s, const PsImagePlacement& image, int32_t components,
                    bool binary) {
  const int32_t rowBytes = components * image.width;
  s.EmitOnLine("%ld %ld %ld %d %ld %ld %ld %ld %ld %ld ", image.width, image.height, int32_t{8},
               Flag(binary), components, rowBytes, image.destWidth, image.destHeight, image.x,
               image.y);
  constexpr int32_t kFraming = 6;
  if (binary) s.WriteBeginData(rowBytes * image.height + kFraming);
  s.WriteString("ic");
}

void EmitImageMask(CPostScriptStream& s, const PsImagePlacement& image, bool polarity) {
  s.Emit("%ld %ld %d %ld %ld %ld %ld %ld im ", image.width, image.height, Flag(polarity),
         MonochromeRowBytes(image.width), image.destWidth, image.destHeight, image.x, image.y);
}

void EmitRectangle(CPostScriptStream& s, int32_t height, int32_t width, int32_t x, int32_t y,
                   bool moveFirst) {
  s.Emit("%ld %ld %ld %ld %d rt ", height, width, x, y, Flag(moveFirst));
}

void EmitRoundRect(CPostScriptStream& s, bool moveFirst, int32_t cornerWidth, int32_t cornerHeight,
                   int32_t width, int32_t height, int32_t x, int32_t y) {
  s.Emit("%d %ld %ld %ld %ld %ld %ld rr ", Flag(moveFirst), cornerWidth, cornerHeight, width,
         height, x, y);
}

void EmitSaveCtm(CPostScriptStream& s) { s.Emit("sctm "); }
void EmitRestoreCtm(CPostScriptStream& s) { s.Emit("rctm "); }

void EmitFont(CPostScriptStream& s, const PsFontSelection& font) {
  const std::string name = PsName(font.face);
  if (font.reencode) {
    s.EmitOnLine("/%s/%sWE we ", name, name);
  } else {
    s.EmitOnLine("/%s ", name);
  }
  s.Emit("%d %ld %ld %ld fnt ", font.italic, font.ascent, font.xSize, font.ySize);
}

void EmitOverprint(CPostScriptStream& s, bool overprint) { s.Emit("%d op ", Flag(overprint)); }

void EmitShowText(CPostScriptStream& s, const PsTextRun& run, int32_t x, int32_t y) {
  s.Emit("%s%ld %ld to ", MakeStringLiteral(run.text, run.low, run.high, run.substitute), x, y);
}

void EmitTextPath(CPostScriptStream& s, const PsTextRun& run, int32_t x, int32_t y) {
  s.Emit("%s%ld %ld tp ", MakeStringLiteral(run.text, run.low, run.high, run.substitute), x, y);
}

void EmitUnderline(CPostScriptStream& s, int32_t length, int32_t x, int32_t y, bool stroke,
                   int16_t kind) {
  s.Emit("%ld %ld %ld %d %d ul ", length, x, y, Flag(stroke), kind);
}

void EmitCustomColor(CPostScriptStream& s, uint8_t cyan, uint8_t magenta, uint8_t yellow,
                     uint8_t black, std::string_view name, int32_t tint) {
  if (tint < 0 || tint > 100) tint = 100;
  s.Emit("%.3f %.3f %.3f %.3f (%s) %.3f x ", cyan * kPercent, magenta * kPercent, yellow * kPercent,
         black * kPercent, EscapeStringBody(name), tint * kPercent);
}

void EmitBeginDictionary(CPostScriptStream& s) { s.Emit("TolvanDict begin "); }

}  // namespace crv
