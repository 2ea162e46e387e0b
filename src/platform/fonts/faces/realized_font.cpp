/*
 * Turns a logical font into a shared RealizedFont and answers questions about text from it.
 * Realize looks the request up in a process-wide list of recent fonts and builds one on a miss.
 * The constructor scales first, then fills the metrics, then places the bars, and the later steps
 * read what the earlier ones set. After that, text goes from bytes to character codes, to glyphs
 * that may come from another face, and on to advances, outlines or masks. The fonts share one
 * count of mask bytes, so making a mask in one can empty the caches of others.
 */
#include "platform/fonts/faces/realized_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <numbers>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/fonts/device_units.h"

namespace crv::platform::fonts {
namespace {

// Realised fonts kept for reuse; text of a drawing uses a handful at a time.
constexpr size_t kRecentFonts = 64;
// The slant of an italic that a face lacks, as x per y.
constexpr double kSimulatedSlant = 0.2126;
// The bytes of glyph masks that all fonts together keep.
constexpr size_t kMaskBudget = size_t{64} << 20;
// A cell of 12 points, for a height of 0.
constexpr double kDefaultCellPoints = 12;

// Bytes 0xA0 to 0xDF fall between the two ranges and stay characters of one byte: 0xB1 stands
// alone, while 0x82 opens a pair.
bool IsShiftJisLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Zero, which asks for no particular weight, and negative weights count as normal.
int WeightOf(const LOGFONT& font) { return font.lfWeight > 0 ? font.lfWeight : int{FW_NORMAL}; }

// The request's bytes, the face name's unused tail cleared, and the resolution.
std::string CacheKey(const LOGFONT& font, DeviceResolution resolution) {
  // Keys are compared byte by byte, so leftovers behind the name's terminator would make equal
  // requests miss each other.
  LOGFONT clean = font;
  const std::string face = FaceNameOf(font);
  std::memset(clean.lfFaceName, 0, sizeof clean.lfFaceName);
  std::memcpy(clean.lfFaceName, face.data(), face.size());
  std::string key(reinterpret_cast<const char*>(&clean), sizeof clean);
  key.append(reinterpret_cast<const char*>(&resolution), sizeof resolution);
  return key;
}

// The map points into the list, whose iterators stay valid while other entries come, go or move.
struct RecentFonts {
  std::list<std::pair<std::string, std::shared_ptr<RealizedFont>>> byUse;  // Latest first.
  std::map<std::string, decltype(byUse)::iterator> byKey;
  size_t maskBytes = 0;  // Of every font alive.
};

// The face for the request, or failing that any face of the system that opens.
LoadedFace* OpenChoice(const FaceRequest& request, std::string& reportedName) {
  const FontCatalog& catalog = FontCatalog::Get();
  FaceChoice choice = catalog.Choose(request);
  // A file in the catalog may still fail to open, so a choice alone does not end the search.
  if (choice.file) {
    if (LoadedFace* face = OpenFace(*choice.file)) {
      reportedName = choice.reportedName;
      return face;
    }
  }
  for (const Family& family : catalog.Families())
    for (const FaceFile* file : family.faces)
      if (LoadedFace* face = OpenFace(*file)) {
        // The name must describe the face really opened, not the choice that failed.
        reportedName = family.name;
        return face;
      }
  return nullptr;
}

}  // namespace

std::string FaceNameOf(const LOGFONT& font) {
  // A name may fill the whole array without a terminator, so the search for its end is bounded.
  const size_t length = strnlen(font.lfFaceName, sizeof font.lfFaceName);
  return std::string(font.lfFaceName, length);
}

std::shared_ptr<RealizedFont> RealizedFont::Realize(const LOGFONT& font,
                                                    DeviceResolution resolution) {
  // Done before the key is built, so every unusable resolution shares the 96 dpi entry; Scale also
  // divides by dpiY.
  if (resolution.dpiX <= 0 || resolution.dpiY <= 0) resolution = {};
  RecentFonts& recent = Immortal<RecentFonts>();
  const std::string key = CacheKey(font, resolution);
  if (const auto found = recent.byKey.find(key); found != recent.byKey.end()) {
    // Moves the entry to the front without copying it, so the iterator held in byKey stays right.
    recent.byUse.splice(recent.byUse.begin(), recent.byUse, found->second);
    return found->second->second;
  }
  const FaceRequest request{.name = FaceNameOf(font),
                            .weight = WeightOf(font),
                            .italic = font.lfItalic != 0,
                            .charSet = font.lfCharSet,
                            .pitchAndFamily = font.lfPitchAndFamily};
  std::string faceName;
  LoadedFace* face = OpenChoice(request, faceName);
  // No entry is added on failure, so a later call tries again.
  if (!face) return nullptr;
  std::shared_ptr<RealizedFont> made(new RealizedFont(font, resolution, *face, faceName));
  recent.byUse.emplace_front(key, made);
  recent.byKey[key] = recent.byUse.begin();
  if (recent.byUse.size() > kRecentFonts) {
    // The map entry goes first because its key is read from the list node about to be destroyed. A
    // font still held by a caller lives on outside the list.
    recent.byKey.erase(recent.byUse.back().first);
    recent.byUse.pop_back();
  }
  return made;
}

RealizedFont::RealizedFont(const LOGFONT& font, DeviceResolution resolution, LoadedFace& face,
                           std::string faceName)
    : request_(font), resolution_(resolution), face_(&face), faceName_(std::move(faceName)) {
  const FaceDesign& design = face_->Design();
  const int weight = WeightOf(request_);
  // Strokes are thickened only when the face falls short: a request of 700 on a face of 400 is
  // emboldened, on a face of 600 it is not.
  embolden_ = weight >= FW_SEMIBOLD && design.weight < FW_SEMIBOLD;
  shear_ = request_.lfItalic && !design.italic ? kSimulatedSlant : 0;
  // The escapement is in tenths of a degree: 900 gives pi / 2.
  angle_ = request_.lfEscapement * std::numbers::pi / 1800;
  Scale();
  FillMetrics();
  PlaceBars();
}

// A negative height is the em; a positive one the cell, ascent + descent.
void RealizedFont::Scale() {
  const FaceDesign& design = face_->Design();
  const double cell = design.ascent + design.descent;
  height_ = request_.lfHeight;
  // At 96 dpi this is 12 * 96 / 72 = 16, positive and therefore a cell height.
  if (height_ == 0) height_ = RoundToInt32(kDefaultCellPoints * resolution_.dpiY / 72);
  const double height = height_;
  // With 1000 units per em and a cell of 1200, a height of 12 gives an em of 10, the same as a
  // height of -10.
  em_ = height < 0 ? -height : height * design.unitsPerEm / cell;
  scaleY_ = em_ / design.unitsPerEm;
  const double naturalX = scaleY_ * resolution_.dpiX / resolution_.dpiY;
  const double width = std::abs(static_cast<double>(request_.lfWidth));
  // A width equal to the rounded average changes nothing: callers ask for the width they read.
  const bool stretched =
      width != 0 && design.averageWidth > 0 && width != std::round(design.averageWidth * naturalX);
  // With an average width of 520 and a natural scale of 0.01 the rounded average is 5: asking for
  // 5 keeps 0.01, asking for 10 gives 10 / 520, about 0.019.
  scaleX_ = stretched ? width / design.averageWidth : naturalX;
}

// Depends on the charset FillMetrics settled, not on the one requested.
int RealizedFont::CodePage() const {
  switch (metrics_.tmCharSet) {
    case SHIFTJIS_CHARSET: return CP_JAPANESE;
    case OEM_CHARSET: return CP_OEM;
    default: return CP_WESTERN;
  }
}

void RealizedFont::FillMetrics() {
  const FaceDesign& design = face_->Design();
  TEXTMETRIC& m = metrics_;
  // The descent is what the ascent leaves, so the two add up to the requested height exactly.
  // Rounded separately, 10.5 and 3.5 could make 15 out of 14.
  if (height_ > 0) {
    const double cell = design.ascent + design.descent;
    m.tmAscent = RoundToInt32(height_ * design.ascent / cell);
    m.tmDescent = height_ - m.tmAscent;
  } else {
    m.tmAscent = RoundToInt32(design.ascent * scaleY_);
    m.tmDescent = RoundToInt32(design.descent * scaleY_);
  }
  m.tmHeight = RoundToInt32(static_cast<double>(m.tmAscent) + m.tmDescent);
  // The part of the cell beyond the em: a cell of 12 with an em of 10 leaves 2.
  m.tmInternalLeading = RoundToInt32(m.tmHeight - std::round(em_));
  m.tmExternalLeading = RoundToInt32(design.externalLeading * scaleY_);
  const double strength = embolden_ ? face_->EmboldenStrength() : 0;
  m.tmAveCharWidth = RoundToInt32(design.averageWidth * scaleX_);
  // The strength is in design units, so it is added before scaling.
  m.tmMaxCharWidth = RoundToInt32((design.maxAdvance + strength) * scaleX_);
  m.tmWeight = static_cast<int16_t>(embolden_ ? FW_BOLD : design.weight);
  m.tmItalic = request_.lfItalic || design.italic ? 1 : 0;
  m.tmUnderlined = request_.lfUnderline ? 1 : 0;
  m.tmStruckOut = request_.lfStrikeOut ? 1 : 0;
  m.tmFirstChar = 0x1E;
  m.tmLastChar = 0xFF;
  m.tmDefaultChar = 0x1F;
  m.tmBreakChar = 0x20;
  // Every face is an outline face, and reports TrueType so that callers ask for its outlines.
  m.tmPitchAndFamily = static_cast<uint8_t>(design.family | TMPF_VECTOR | TMPF_TRUETYPE |
                                            (design.fixedPitch ? 0 : TMPF_FIXED_PITCH));
  const uint8_t asked = request_.lfCharSet == DEFAULT_CHARSET && GetACP() == CP_JAPANESE
                            ? uint8_t{SHIFTJIS_CHARSET}
                            : request_.lfCharSet;
  // A symbol face overrides the request, and charsets not listed are reported as ANSI. The result
  // steers both Decode and CodePage, so changing it changes how text bytes are read.
  m.tmCharSet = design.symbol               ? uint8_t{SYMBOL_CHARSET}
                : asked == SHIFTJIS_CHARSET ? uint8_t{SHIFTJIS_CHARSET}
                : asked == OEM_CHARSET      ? uint8_t{OEM_CHARSET}
                                            : uint8_t{ANSI_CHARSET};
  m.tmOverhang = 0;
  m.tmDigitizedAspectX = resolution_.dpiX;
  m.tmDigitizedAspectY = resolution_.dpiY;
}

void RealizedFont::PlaceBars() {
  const FaceDesign& design = face_->Design();
  // At small sizes the thickness would round to 0 and the line would vanish.
  const double underline = std::max(1.0, std::round(design.underlineThickness * scaleY_));
  // The design gives the middle of the line and TextBar wants the top, half a thickness higher: a
  // middle at -1.5 with thickness 1 gives -1.
  underline_ = {std::round(design.underlinePosition * scaleY_ + underline / 2), underline};
  const double strikeout = std::max(1.0, std::round(design.strikeoutThickness * scaleY_));
  strikeout_ = {std::round(design.strikeoutPosition * scaleY_), strikeout};
}

Affine RealizedFont::DesignToDevice(const LoadedFace& face) const {
  // Another face that lends a character keeps this one's em.
  const double k = face_->Design().unitsPerEm / face.Design().unitsPerEm;
  // For a lender of 2048 units beside a face of 1000, k is about 0.488, so both ems come out
  // equally large.
  return {.xx = scaleX_ * k, .xy = shear_ * scaleY_ * k, .yy = scaleY_ * k};
}

std::vector<TextCharacter> RealizedFont::Decode(std::string_view text) const {
  std::vector<TextCharacter> characters;
  characters.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (DoubleByte() && IsShiftJisLeadByte(byte) && i + 1 < text.size()) {
      // Advancing i here consumes the trail byte: 0x82 0xA0 becomes the single code 0x82A0, two
      // bytes long.
      characters.push_back({static_cast<uint16_t>(byte << 8 | static_cast<uint8_t>(text[++i])), 2});
    } else {
      characters.push_back({byte, 1});
    }
  }
  return characters;
}

GlyphRef RealizedFont::Glyph(uint16_t code) {
  if (const auto found = glyphs_.find(code); found != glyphs_.end()) return found->second;
  GlyphRef ref{face_, face_->GlyphOf(code, CodePage())};
  // Codes of a symbol face belong to no code page, so no other face can be searched for them.
  if (ref.glyph == 0 && !face_->Design().symbol) {
    const uint32_t codePoint = CharToUnicode(CodePage(), code);
    const FaceFile* lender =
        codePoint ? FontCatalog::Get().FaceWithCharacter(codePoint, face_->File()) : nullptr;
    if (LoadedFace* other = lender ? OpenFace(*lender) : nullptr)
      if (const unsigned glyph = other->GlyphOfCodePoint(codePoint)) ref = {other, glyph};
  }
  // Failed searches are kept too: a code nobody can lend stays glyph 0 of this face and the
  // catalog is not asked again.
  glyphs_.emplace(code, ref);
  return ref;
}

int32_t RealizedFont::Advance(uint16_t code) {
  if (const auto found = advances_.find(code); found != advances_.end()) return found->second;
  const GlyphRef ref = Glyph(code);
  // The advance is in units of the face that owns the glyph, hence that face's transform. At a
  // scale of 0.016, 556 units make 8.896, rounded to 9.
  const int32_t advance =
      RoundToInt32(ref.face->Advance(ref.glyph, embolden_) * DesignToDevice(*ref.face).xx);
  advances_.emplace(code, advance);
  return advance;
}

SIZEL RealizedFont::Extent(std::string_view text) {
  int64_t width = 0;
  // Adds advances already rounded, so the extent matches text placed character by character: ten
  // advances of 8.896 make 90, not 89.
  for (const TextCharacter& character : Decode(text)) width += Advance(character.code);
  return {RoundToInt32(static_cast<double>(width)), metrics_.tmHeight};
}

DesignOutline RealizedFont::Outline(uint16_t code) {
  const GlyphRef ref = Glyph(code);
  return Transformed(ref.face->Outline(ref.glyph, embolden_), DesignToDevice(*ref.face));
}

std::shared_ptr<const GlyphMask> RealizedFont::Mask(uint16_t code) {
  if (const auto found = masks_.find(code); found != masks_.end()) return found->second;
  // A positive angle turns anticlockwise with y up: at 90 degrees the point (1, 0) goes to (0, 1).
  const double c = std::cos(angle_), s = std::sin(angle_);
  const Affine turn{.xx = c, .xy = -s, .yx = s, .yy = c};
  auto mask = std::make_shared<const GlyphMask>(RasteriseOutline(Transformed(Outline(code), turn)));
  // Huge text would keep huge masks: past the budget the fonts used longest ago, and then this
  // one, start their caches again. Masks already handed out stay with their holders.
  RecentFonts& recent = Immortal<RecentFonts>();
  // Only the bitmap's bytes are counted.
  const size_t bytes = mask->bits.size();
  for (auto font = recent.byUse.rbegin();
       recent.maskBytes + bytes > kMaskBudget && font != recent.byUse.rend(); ++font)
    font->second->DropMasks();
  if (recent.maskBytes + bytes > kMaskBudget) DropMasks();
  // Both counts grow by the same amount, and only after the clearing above, which may have emptied
  // this very font.
  maskBytes_ += bytes;
  recent.maskBytes += bytes;
  masks_.emplace(code, mask);
  return mask;
}

void RealizedFont::DropMasks() {
  // Gives back this font's share before the share is reset.
  Immortal<RecentFonts>().maskBytes -= maskBytes_;
  maskBytes_ = 0;
  masks_.clear();
}

// Without this, masks of a destroyed font would count for good and push the others out early.
RealizedFont::~RealizedFont() { Immortal<RecentFonts>().maskBytes -= maskBytes_; }

}  // namespace crv::platform::fonts
