// The PostScript device's text: the font chosen and measured for the context's font record, its
// program sent once per document, its selection with "fnt", and the text shown with "to" or
// taken as outlines with "tp", with underline and strike-out.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "device/dc_state.h"
#include "device/gdi_device.h"
#include "device/postscript/ps_device.h"
#include "device/postscript/ps_operators.h"
#include "device/postscript/ps_stream.h"
#include "paint/fill.h"
#include "paint/line_style.h"

namespace crv {
namespace {

// Bits of FontRecord's style. Only italic affects the choice of font; the other two are drawn as
// separate lines by TextOut.
constexpr uint8_t kStyleItalic = 0x01;
constexpr uint8_t kStyleUnderline = 0x02;
constexpr uint8_t kStyleStrikeOut = 0x04;
// A face listed only upright is slanted by 12 degrees for italic.
constexpr int16_t kFakeItalicAngle = 120;
constexpr uint8_t kShiftJisCharSet = 128;
// The value of Windows' FF_DECORATIVE before its shift by four bits.
constexpr uint8_t kDecorativeFamily = 5;
constexpr int16_t kUnderlineKind = 1;
constexpr int16_t kStrikeOutKind = 0;

// Bytes 0xA0 to 0xDF stand alone, since Shift JIS keeps half-width katakana there.
bool IsShiftJisLead(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0; }

std::string FaceOf(const FontRecord& record) {
  // The face array may be full and have no terminator, so the length is bounded by its size.
  return std::string(record.face.data(), strnlen(record.face.data(), record.face.size()));
}

bool Bold(const FontRecord& record) { return record.weight >= FW_BOLD; }
bool Italic(const FontRecord& record) { return record.style & kStyleItalic; }

// Selects the record's font on the context of `state` and reads its metrics; the em, scaled
// like the widths when a width was asked for.
int32_t MeasureFont(DcState& state, const FontRecord& record, FontMetrics& metrics) {
  LOGFONT logical;
  FontRecordToLogFont(record, logical);
  // A character height whatever the sign of the record's, never wrapping.
  logical.lfHeight = int32_t(-std::min<int64_t>(std::abs(int64_t(logical.lfHeight)), INT32_MAX));
  const int64_t width = std::abs(int64_t(logical.lfWidth));
  // Width 0 lets the font keep its natural proportions; the width asked for is applied by
  // arithmetic below. The font stays selected on the context, and ReadCharWidths depends on that.
  logical.lfWidth = 0;
  (void)SelectDcFont(logical, state);
  TEXTMETRIC metric{};
  // A result of 0 leaves metrics untouched, and TextOut draws nothing with an em of 0.
  if (!::GetTextMetrics(state.dc, &metric)) return 0;
  int64_t em = int64_t(metric.tmHeight) - metric.tmInternalLeading;
  const int64_t average = metric.tmAveCharWidth;
  if (width != 0 && average != 0) {
    metric.tmAveCharWidth = int32_t(width);
    metric.tmMaxCharWidth = int32_t((metric.tmMaxCharWidth * width + average / 2) / average);
    // Adding half the divisor rounds to the nearest unit. With an em of 16, an average width of 8
    // and a wanted width of 6, the em becomes (96 + 4) / 8 = 12.
    em = (em * width + average / 2) / average;
  }
  TextMetricToFontMetrics(metric, logical, metrics);
  return int32_t(std::clamp<int64_t>(em, INT32_MIN, INT32_MAX));
}

// The widths of the font on the context, scaled from its own em to `em`.
void ReadCharWidths(HDC dc, const FontMetrics& metrics, int32_t em,
                    std::array<int16_t, kPsWidthCount + 1>& widths) {
  widths.fill(0);
  std::vector<int32_t> read(kPsWidthCount, 0);
  // A last character below the first would make the unsigned difference in the loop wrap to a huge
  // value.
  const unsigned first = metrics.firstChar, last = std::max(metrics.firstChar, metrics.lastChar);
  (void)GetCharWidth(dc, first, last, read.data());
  TEXTMETRIC metric{};
  (void)::GetTextMetrics(dc, &metric);
  // The context is asked again because metrics may already hold scaled widths, while the character
  // widths just read are unscaled.
  const int64_t own = int64_t(metric.tmHeight) - metric.tmInternalLeading;
  const auto scale = [&](int64_t w) {
    // A font with its own em of 16 and a target of 12 turns a width of 8 into (8 + 96) / 16 = 6.
    if (own > 0 && own != em) w = (own / 2 + em * w) / own;
    return int16_t(std::clamp<int64_t>(w, INT16_MIN, INT16_MAX));
  };
  for (size_t i = 0; i <= last - first && i < kPsWidthCount; ++i) widths[i] = scale(read[i]);
  // The extra slot past the characters holds the maximum width, which CharacterWidth gives for
  // codes outside the font.
  widths[kPsWidthCount] = scale(metric.tmMaxCharWidth);
}

// The face the screen realises for the record, which may stand in for the one asked for.
std::string ScreenFace(DcState& screen, const FontRecord& record) {
  LOGFONT logical;
  FontRecordToLogFont(record, logical);
  logical.lfHeight = -logical.lfHeight;
  (void)SelectDcFont(logical, screen);
  std::array<char, LF_FACESIZE> face{};
  const int length = ::GetTextFace(screen.dc, int(face.size()), face.data());
  return std::string(face.data(), size_t(std::clamp(length, 0, int(face.size()))));
}

// The PostScript name of a face that no program names, with the style the font was asked for,
// so that an interpreter that substitutes for it picks the bold or italic member of a family.
std::string StyledPsName(std::string_view face, bool bold, bool italic) {
  // "Times New Roman" in bold and italic becomes "TimesNewRoman-BoldItalic".
  const char* suffix = bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "";
  return PsName(face) + suffix;
}

}  // namespace

void SelectPsFont(CPostScriptDevice& d) {
  // This function measures and names the font but writes nothing to the stream, so the query
  // methods may call it at any time. EmitFontSelection does the writing when text is drawn.
  if (!d.font) return;
  const FontRecord& record = *d.font;
  // An unchanged record keeps the measures already taken, which spares the font selections and
  // width reads below.
  if (d.fontRecord_ && *d.fontRecord_ == record) return;
  PsFontEntry* entry = d.fontList().Find(FaceOf(record), Bold(record), Italic(record));
  DcState* screen = MemoryDcState();
  // A file has no printer to name an unlisted face: the face the screen measures in its place is
  // the one named and sent, so that what is measured is what shows.
  if (!entry && d.fileMode_ && screen)
    entry = d.fontList().Find(ScreenFace(*screen, record), Bold(record), Italic(record));
  d.psFont_ = entry;
  if (entry && screen) {
    d.emSize_ = MeasureFont(*screen, record, d.metrics_);
    if (entry->kind == PsFontKind::Type1) {
      if (entry->metricsFile) {
        (void)ReadPfm(*entry->metricsFile, true, &d.metrics_, *entry);
        // Closing the metrics file after its first reading makes later selections use the widths
        // kept in the entry.
        entry->metricsFile.reset();
      }
      const int64_t em = d.emSize_;
      const size_t count =
          std::min<size_t>({size_t(std::max(0, d.metrics_.lastChar - d.metrics_.firstChar + 1)),
                            kPsWidthCount, entry->widths.size()});
      // Clears what the previous font left in slots that the new one does not fill.
      d.widths_.fill(0);
      // Type 1 widths are in thousandths of the em: with an em of 50, a width of 556 gives (27800
      // + 500) / 1000 = 28.
      for (size_t i = 0; i < count; ++i)
        d.widths_[i] = int16_t((em * entry->widths[i] + 500) / 1000);
      d.widths_[kPsWidthCount] = int16_t((em * d.metrics_.maximumWidth + 500) / 1000);
    } else {
      ReadCharWidths(screen->dc, d.metrics_, d.emSize_, d.widths_);
    }
  } else if (d.inner_ && !d.fileMode_ && d.inner_->state()) {
    // The printer's own font, named by its driver.
    DcState& printer = *d.inner_->state();
    d.emSize_ = MeasureFont(printer, record, d.metrics_);
    // Has to follow MeasureFont on the same context, since it reads the widths of whatever font is
    // selected there.
    ReadCharWidths(printer.dc, d.metrics_, d.emSize_, d.widths_);
    LOGFONT logical;
    FontRecordToLogFont(record, logical);
    std::array<char, 128> name{};
    // When the driver gives no name, the face from the record has to serve.
    if (Escape(printer.dc, GETFACENAME, sizeof logical, &logical, name.data()) > 0)
      d.faceName_ = PsName(std::string_view(name.data(), strnlen(name.data(), name.size())));
    else
      d.faceName_ = PsName(FaceOf(record));
  } else if (screen) {
    // Nothing lists the face the screen measures: the interpreter substitutes for it by name.
    d.emSize_ = MeasureFont(*screen, record, d.metrics_);
    ReadCharWidths(screen->dc, d.metrics_, d.emSize_, d.widths_);
    // ScreenFace selects a font again, so it must come after the widths are read. Italic is passed
    // as false because EmitFontSelection slants a face that no entry lists; an italic name as well
    // would slant it twice.
    if (d.fileMode_) d.faceName_ = StyledPsName(ScreenFace(*screen, record), Bold(record), false);
  }
  d.fontRecord_ = record;
}

void CPostScriptDevice::EmitFontSelection() {
  // Needs a current font and stream, and SelectPsFont must have run for this record, because the
  // sizes and psFont_ come from there.
  const FontRecord& record = *font;
  bool converted = false;
  std::string name;
  if (psFont_) {
    converted = DownloadFont(*psFont_, record, *stream_, name);
    // Without a name from the download, one is built from the listed face and the style of that
    // entry, not the style asked for. A missing italic is made up by the slant below.
    faceName_ = name.empty() ? StyledPsName(psFont_->face, psFont_->bold(), psFont_->italic())
                             : PsName(name);
  }
  // Reached when neither a list entry nor a driver or screen gave a name that survives PsName.
  if (faceName_.empty()) faceName_ = "Courier";
  const bool fakeItalic = Italic(record) && !(psFont_ && psFont_->italic());
  // Converted fonts, Shift JIS fonts and decorative faces keep their own encoding; putting another
  // on them would change which glyph a code shows.
  const bool reencode =
      !converted && record.charSet != kShiftJisCharSet && metrics_.family != kDecorativeFamily;
  // The two sizes differ when the record asks for a width: an em narrowed to 12 on a height of 16
  // gives condensed characters.
  EmitFont(*stream_, {.face = faceName_,
                      .reencode = reencode,
                      .italic = int16_t(fakeItalic ? kFakeItalicAngle : 0),
                      .ascent = metrics_.ascent,
                      .xSize = emSize_,
                      .ySize = metrics_.height - metrics_.internalLeading});
  // Records which font the output now has selected; TextOut compares against it to avoid selecting
  // it again.
  state_.font = record;
}

size_t CPostScriptDevice::CharacterLength(std::span<const uint8_t> text) const {
  // A lead byte at the very end counts as a single character, so the loops that step by this
  // length never run past the text.
  if (text.size() >= 2 && font && font->charSet == kShiftJisCharSet && IsShiftJisLead(text[0]))
    return 2;
  return 1;
}

int32_t CPostScriptDevice::CharacterWidth(uint8_t code) const {
  if (code < metrics_.firstChar || code > metrics_.lastChar) return widths_[kPsWidthCount];
  return widths_[size_t(code - metrics_.firstChar)];
}

int32_t CPostScriptDevice::TextWidth(std::span<const uint8_t> text, const int32_t* advances) const {
  int64_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharacterLength(text.subspan(i));
    // Advances are given per byte, so both entries of a two-byte character count. Without them
    // such a character takes the maximum width, as widths_ has no slot for it.
    if (advances)
      for (size_t k = 0; k < length; ++k) width += advances[i + k];
    else
      width += length == 2 ? widths_[kPsWidthCount] : CharacterWidth(text[i]);
    i += length;
  }
  // The sum is kept in 64 bits and limited here, so a long text or large advances cannot wrap to a
  // wrong sign.
  return int32_t(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

void CPostScriptDevice::DrawTextLine(int32_t length, const LongPoint& origin, int16_t kind,
                                     bool showMode, const FillDescription* f,
                                     const LineDescription* stroke) {
  // Here f must not be null; TextOut sets showMode only for a solid fill. Otherwise the line
  // becomes a path, and RenderPath paints it with the same fill and stroke as the outlined
  // characters.
  if (showMode) {
    SetColor(f->color);
    EmitUnderline(*stream_, length, origin.x, origin.y, true, kind);
    return;
  }
  EmitUnderline(*stream_, length, origin.x, origin.y, false, kind);
  RenderPath(f, stroke);
}

void CPostScriptDevice::ShowText(const LongPoint& origin, std::span<const uint8_t> text,
                                 const int32_t* advances, const FillDescription& f) {
  // A background drawn just before leaves its own colour current.
  SetColor(f.color);
  const auto run = [this](std::span<const uint8_t> bytes) {
    return PsTextRun{std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     metrics_.firstChar, metrics_.lastChar, metrics_.defaultChar};
  };
  // Without advances the whole text goes out in one run, and the interpreter spaces it by the
  // font's own widths.
  if (!advances) {
    EmitShowText(*stream_, run(text), origin.x, origin.y);
    return;
  }
  int64_t x = origin.x;
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharacterLength(text.subspan(i));
    // Each character is placed by itself: from origin 100 with advances 10, 12 and 9, three
    // single-byte characters stand at 100, 110 and 122.
    EmitShowText(*stream_, run(text.subspan(i, length)), int32_t(x), origin.y);
    for (size_t k = 0; k < length; ++k) x += advances[i + k];
    i += length;
  }
}

void CPostScriptDevice::OutlineText(const LongPoint& origin, std::span<const uint8_t> text,
                                    const int32_t* advances, const CMatrix& textMatrix,
                                    const FillDescription* f, const LineDescription* stroke) {
  int64_t x = origin.x;
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharacterLength(text.subspan(i));
    const std::span<const uint8_t> character = text.subspan(i, length);
    // Set anew for each character, so that none depends on the matrix in force after RenderPath
    // painted the one before.
    SetMatrix(&textMatrix);
    EmitTextPath(*stream_,
                 {std::string_view(reinterpret_cast<const char*>(character.data()), length),
                  metrics_.firstChar, metrics_.lastChar, metrics_.defaultChar},
                 int32_t(x), origin.y);
    RenderPath(f, stroke);
    // Passing the advances from this character on lets TextWidth sum just its bytes; a null
    // pointer falls back on the font's widths.
    x += TextWidth(character, advances ? advances + i : nullptr);
    i += length;
  }
}

void CPostScriptDevice::TextOut(const LongPoint& textOrigin, std::span<const uint8_t> text,
                                const int32_t* advances, const CFill* background) {
  if (!stream_ || !font || text.empty()) return;
  const std::optional<FillDescription> f = CurrentFill();
  const std::optional<LineDescription> stroke = CurrentStroke();
  if (!f && !stroke) return;
  // Has to come before anything that uses emSize_, metrics_ or widths_, which may still describe
  // an earlier record.
  SelectPsFont(*this);
  // A font that could not be measured would give a singular font matrix.
  if (emSize_ <= 0 || metrics_.height - metrics_.internalLeading <= 0) return;
  const FontRecord& record = *font;
  const FontRecord& shown = state_.font;
  // Only the italic bit of the style is compared, because underline and strike-out need no other
  // font.
  if (record.width != shown.width || record.height != shown.height ||
      Italic(record) != Italic(shown) || record.weight != shown.weight ||
      FaceOf(record) != FaceOf(shown))
    EmitFontSelection();

  LongPoint origin = textOrigin;
  CMatrix textMatrix;
  if (record.escapement != 0) {
    // Escapement is in tenths of a degree and is brought to at most half a turn: 2700 becomes
    // -900, or -90 degrees, and the first four matrix values become 0, 1, -1, 0.
    const int32_t tenths = record.escapement > 1800 ? record.escapement - 3600 : record.escapement;
    const double radians = tenths * std::numbers::pi / 1800;
    textMatrix = {std::cos(radians), -std::sin(radians), std::sin(radians),
                  std::cos(radians), double(origin.x),   double(origin.y)};
    // The position now sits in the matrix; leaving it here too would apply it twice, and rotated.
    origin = {0, 0};
  }
  SetMatrix(&textMatrix);

  const bool solid = f && f->type == FT_SOLID;
  // Showing text paints it in a single colour. It therefore serves only a solid fill with no
  // stroke, or with an undashed pen of the same colour; the rest needs outlines, including a
  // stroke without a fill.
  const bool showMode =
      solid &&
      (!stroke || (stroke->kind == LS_PEN && stroke->dash == 0 && stroke->color == f->color));
  const FillDescription* fillPtr = f ? &*f : nullptr;
  const LineDescription* strokePtr = stroke ? &*stroke : nullptr;
  // Drawn first so that the text lies on top of it, and under the text matrix, so the box turns
  // with the text. A background that is not solid is left out.
  if (background) {
    const FillDescription back = background->Describe();
    if (back.type == FT_SOLID) {
      SetColor(back.color);
      const int32_t height =
          advances ? GetTextExtent(text.first(CharacterLength(text))).height : metrics_.height;
      EmitRectangle(*stream_, height, TextWidth(text, advances), origin.x, origin.y, true);
      EmitFill(*stream_);
    }
  }
  // One length serves both lines. Underline goes beneath the characters and strike-out, drawn
  // after them, over them.
  const int32_t length = TextWidth(text, advances);
  if (record.style & kStyleUnderline)
    DrawTextLine(length, origin, kUnderlineKind, showMode, fillPtr, strokePtr);
  if (showMode)
    ShowText(origin, text, advances, *f);
  else
    OutlineText(origin, text, advances, textMatrix, fillPtr, strokePtr);
  if (record.style & kStyleStrikeOut) {
    // The characters may have been painted through RenderPath since the matrix was set, so it is
    // set again for the line.
    SetMatrix(&textMatrix);
    DrawTextLine(length, origin, kStrikeOutKind, showMode, fillPtr, strokePtr);
  }
  // The rotation must not outlast this call, or later drawing would turn with the text.
  SetMatrix(nullptr);
}

TextExtent CPostScriptDevice::GetTextExtent(std::span<const uint8_t> text) {
  SelectPsFont(*this);
  return {TextWidth(text, nullptr), metrics_.height};
}

int16_t CPostScriptDevice::GetTextFace(std::span<char> buffer) {
  SelectPsFont(*this);
  if (buffer.empty()) return 0;
  if (psFont_) {
    // The name is cut to leave room for the terminator, which the returned length leaves out: a
    // name of 20 characters in a buffer of 10 gives 9.
    const size_t length = std::min(psFont_->face.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), psFont_->face.data(), length);
    buffer[length] = '\0';
    return int16_t(length);
  }
  if (inner_ && !fileMode_) {
    // The inner device answers for its own current font, so it is first given the one selected
    // here.
    inner_->font = font;
    return inner_->GetTextFace(buffer);
  }
  return 0;
}

bool CPostScriptDevice::GetTextMetrics(FontMetrics& out) {
  SelectPsFont(*this);
  out = metrics_;
  return true;
}

int16_t CPostScriptDevice::EnumFonts(const char* face, FontEnumCallback callback, uint32_t data) {
  // Only a printer has fonts to list; for a file the callback is never called and the result is 0.
  if (inner_ && !fileMode_) return inner_->EnumFonts(face, callback, data);
  return 0;
}

}  // namespace crv
