#include "platform/fonts/modules/font_enumeration.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/fonts/faces/font_catalog.h"

namespace crv::platform::fonts {
namespace {

// Enumeration reads no font file, so the sizes it reports are nominal: an em of 2048 design units
// with the proportions of the classic sans face. GetTextMetrics gives a face's own once selected.
constexpr int32_t kNominalEm = 2048;
constexpr int32_t kNominalAscent = 1854;
constexpr int32_t kNominalDescent = 434;
constexpr int32_t kNominalLineGap = 67;
constexpr int32_t kNominalAverage = 904;
constexpr int32_t kNominalMonospaceAverage = 1229;

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

bool IsSymbolFamily(const std::string& name) {
  return Contains(name, "Symbol") || Contains(name, "Dingbat");
}

uint8_t PitchAndFamilyOf(const std::string& name, const FaceFile& face) {
  if (face.monospace) return int{FIXED_PITCH} | int{FF_MODERN};
  uint8_t family = FF_DONTCARE;
  if (IsSymbolFamily(name))
    family = FF_DECORATIVE;
  else if (Contains(name, "Sans") || Contains(name, "Arial") || Contains(name, "Gothic"))
    family = FF_SWISS;
  else if (Contains(name, "Serif") || Contains(name, "Roman") || Contains(name, "Times"))
    family = FF_ROMAN;
  return static_cast<uint8_t>(VARIABLE_PITCH | family);
}

// Copies what fits with its terminator.
template <size_t N>
void CopyName(char (&to)[N], const std::string& from) {
  const size_t length = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), length);
  std::memset(to + length, 0, N - length);
}

ENUMLOGFONT RecordOf(const std::string& name, const FaceFile& face) {
  ENUMLOGFONT record{};
  LOGFONT& font = record.elfLogFont;
  font.lfHeight = kNominalAscent + kNominalDescent;
  font.lfWidth = face.monospace ? kNominalMonospaceAverage : kNominalAverage;
  font.lfWeight = static_cast<int16_t>(face.weight);
  font.lfItalic = face.italic ? 1 : 0;
  font.lfCharSet =
      IsSymbolFamily(name) || IsSymbolFamily(face.family) ? SYMBOL_CHARSET : ANSI_CHARSET;
  font.lfOutPrecision = OUT_STROKE_PRECIS;
  font.lfClipPrecision = CLIP_STROKE_PRECIS;
  font.lfQuality = DRAFT_QUALITY;
  font.lfPitchAndFamily = PitchAndFamilyOf(name, face);
  CopyName(font.lfFaceName, name);
  const bool regular = face.style.empty() || face.style == "Regular" || face.style == "Roman";
  CopyName(record.elfFullName, regular ? name : name + " " + face.style);
  CopyName(record.elfStyle, face.style);
  return record;
}

NEWTEXTMETRIC MetricsOf(const ENUMLOGFONT& record, DeviceResolution resolution) {
  const LOGFONT& font = record.elfLogFont;
  NEWTEXTMETRIC m{};
  m.tmHeight = font.lfHeight;
  m.tmAscent = kNominalAscent;
  m.tmDescent = kNominalDescent;
  m.tmInternalLeading = font.lfHeight - kNominalEm;
  m.tmExternalLeading = kNominalLineGap;
  m.tmAveCharWidth = font.lfWidth;
  m.tmMaxCharWidth = kNominalEm;
  m.tmWeight = font.lfWeight;
  m.tmItalic = font.lfItalic;
  m.tmFirstChar = 0x1E;
  m.tmLastChar = 0xFF;
  m.tmDefaultChar = 0x1F;
  m.tmBreakChar = 0x20;
  const bool fixed = (font.lfPitchAndFamily & 0x03) == FIXED_PITCH;
  m.tmPitchAndFamily = static_cast<uint8_t>((font.lfPitchAndFamily & 0xF0) | TMPF_VECTOR |
                                            TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
  m.tmCharSet = font.lfCharSet;
  m.tmDigitizedAspectX = resolution.dpiX;
  m.tmDigitizedAspectY = resolution.dpiY;
  m.ntmFlags = (font.lfItalic ? uint32_t{NTM_ITALIC} : 0u) |
               (font.lfWeight >= FW_BOLD ? uint32_t{NTM_BOLD} : 0u);
  if (m.ntmFlags == 0) m.ntmFlags = NTM_REGULAR;
  m.ntmSizeEM = kNominalEm;
  m.ntmCellHeight = static_cast<uint32_t>(font.lfHeight);
  m.ntmAvgWidth = static_cast<uint32_t>(font.lfWidth);
  return m;
}

// A Type 1 file that repeats a face of the same family in another format is not listed twice.
bool Repeats(const Family& family, const FaceFile& face) {
  return face.type1 &&
         std::any_of(family.faces.begin(), family.faces.end(), [&](const FaceFile* f) {
           return !f->type1 && f->weight == face.weight && f->italic == face.italic;
         });
}

}  // namespace

int EnumerateFamilies(const char* family, FONTENUMPROC callback, intptr_t data,
                      DeviceResolution resolution) {
  if (!callback) return 0;
  const FontCatalog& catalog = FontCatalog::Get();
  int result = 0;
  auto report = [&](const std::string& name, const FaceFile& face) {
    // Vertical forms of double-byte faces are named with an at sign; nothing lists them.
    if (name.starts_with('@')) return true;
    const ENUMLOGFONT record = RecordOf(name, face);
    const NEWTEXTMETRIC metrics = MetricsOf(record, resolution);
    result = callback(&record, &metrics, TRUETYPE_FONTTYPE, data);
    return result != 0;
  };
  const std::string name = family ? std::string(family, strnlen(family, LF_FACESIZE)) : "";
  if (name.empty()) {
    for (const Family& listed : catalog.Families())
      if (const FaceFile* face = NearestFace(listed, FW_NORMAL, false))
        if (!report(listed.name, *face)) break;
    return result;
  }
  const Family* listed = catalog.FindFamily(name);
  if (!listed) return 0;
  for (const FaceFile* face : listed->faces)
    if (!Repeats(*listed, *face) && !report(listed->name, *face)) break;
  return result;
}

namespace {

// The GDI module offers the enumerator as its ordinal 300 from the moment the layer is loaded.
const bool kGdiModuleRegistered = [] {
  const ModuleEntry entries[] = {{"Ordinal300", reinterpret_cast<FARPROC>(&EnumTrueTypeFamilies)}};
  return RegisterModule("GDI", entries, std::size(entries));
}();

}  // namespace
}  // namespace crv::platform::fonts

int EnumTrueTypeFamilies(const char* family, FONTENUMPROC callback, intptr_t data) {
  return crv::platform::OrFailure(
      [&] { return crv::platform::fonts::EnumerateFamilies(family, callback, data, {}); });
}
