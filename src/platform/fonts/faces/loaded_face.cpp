/*
 * Opens font files through FreeType and gives their measures, glyph numbers, advances and outlines
 * in unscaled design units. OpenFace keeps one entry for each file and face index and hands out
 * pointers that the table still owns. On opening, the constructor picks the character maps first,
 * because ReadDesign may already look up glyphs through them. Glyph lookups change the FreeType
 * face's current map, and advances and outlines are cached on first request, so calls must not
 * overlap.
 */
#include "platform/fonts/faces/loaded_face.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "crvrendr/fonts.h"
#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/memory_shortage.h"

namespace crv::platform::fonts {
namespace {

// Panose digits and the IBM family classes give the family that text metrics report.
uint8_t FamilyOf(const TT_OS2* os2, bool fixedPitch, const std::string& name) {
  // The evidence is taken in order: pitch, Panose digits, the class in the high byte of
  // sFamilyClass, and last the name. A Panose of 2 with a second digit of 11 gives FF_SWISS, while
  // a class word of 0x0800 shifts down to 8 and gives the same. A first digit of 0 decides nothing
  // and passes on to the class.
  if (fixedPitch) return FF_MODERN;
  if (os2 && os2->panose[0] == 2)
    return os2->panose[1] >= 11 && os2->panose[1] <= 13 ? FF_SWISS : FF_ROMAN;
  if (os2 && os2->panose[0] == 3) return FF_SCRIPT;
  if (os2 && (os2->panose[0] == 4 || os2->panose[0] == 5)) return FF_DECORATIVE;
  switch (os2 ? os2->sFamilyClass >> 8 : 0) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7: return FF_ROMAN;
    case 8: return FF_SWISS;
    case 10: return FF_SCRIPT;
    case 9:
    case 12: return FF_DECORATIVE;
    default: break;
  }
  if (name.find("Sans") != std::string::npos) return FF_SWISS;
  if (name.find("Mono") != std::string::npos) return FF_MODERN;
  return FF_ROMAN;
}

DesignPoint PointOf(const FT_Vector& v) {
  return {static_cast<double>(v.x), static_cast<double>(v.y)};
}

DesignPoint Midpoint(DesignPoint a, DesignPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// One contour of FreeType's points, read by their tags so that a TrueType point that lies on the
// curve stays one and an implied one stays implied. Empty when the tags make no sense.
Contour ContourOf(const FT_Outline& outline, int first, int last) {
  // The tag byte carries other flags as well; the macro keeps the two bits that tell on-curve,
  // conic and cubic points apart.
  auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[i]); };
  auto point = [&](int i) { return PointOf(outline.points[i]); };
  struct Step {
    DesignPoint point;
    int tag;
  };
  std::vector<Step> steps;  // Every point after the start, and the start again.
  Contour contour;
  int from = first;
  // A contour may begin off the curve. The last point then serves as the start if it is on the
  // curve, and leaves the walk so that it is not visited twice. If neither is, the start is the
  // implied point halfway between them.
  if (tag(first) == FT_CURVE_TAG_ON) {
    contour.start = point(first);
    from = first + 1;
  } else if (tag(last) == FT_CURVE_TAG_ON) {
    contour.start = point(last);
    --last;
  } else {
    contour.start = Midpoint(point(first), point(last));
  }
  for (int i = from; i <= last; ++i) steps.push_back({point(i), tag(i)});
  // Ending on the start closes the contour and gives any controls still waiting an end point.
  steps.push_back({contour.start, FT_CURVE_TAG_ON});

  std::vector<DesignPoint> controls;
  int controlTag = FT_CURVE_TAG_ON;
  for (const Step& step : steps) {
    // Two conic controls in a row imply a curve point midway: controls (0, 0) and (10, 20) end the
    // first curve at (5, 10). The second control then waits for its own end, so at most one conic
    // control is ever held.
    if (step.tag == FT_CURVE_TAG_CONIC && controlTag == FT_CURVE_TAG_CONIC) {
      contour.segments.push_back({SegmentKind::Conic,
                                  {controls[0], Midpoint(controls[0], step.point)},
                                  /*impliedEnd=*/true});
      controls = {step.point};
      continue;
    }
    if (step.tag != FT_CURVE_TAG_ON) {
      // A curve cannot mix conic and cubic controls, and a third cubic control has no meaning, so
      // either makes the whole contour empty.
      if (controlTag != FT_CURVE_TAG_ON && controlTag != step.tag) return {};
      controlTag = step.tag;
      controls.push_back(step.point);
      if (controls.size() > 2) return {};
      continue;
    }
    // An on-curve point finishes what is pending: no control makes a line, one conic control a
    // conic, two cubic controls a cubic. A single cubic control is malformed.
    if (controls.empty()) {
      contour.segments.push_back({SegmentKind::Line, {step.point}});
    } else if (controlTag == FT_CURVE_TAG_CONIC) {
      contour.segments.push_back({SegmentKind::Conic, {controls[0], step.point}});
    } else if (controls.size() == 2) {
      contour.segments.push_back({SegmentKind::Cubic, {controls[0], controls[1], step.point}});
    } else {
      return {};
    }
    controls.clear();
    controlTag = FT_CURVE_TAG_ON;
  }
  return contour;
}

DesignOutline OutlineOf(const FT_Outline& outline) {
  DesignOutline result;
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    // Each entry is the index of a contour's last point, so the next contour starts one after it.
    // Indices that run backwards or past the points make the whole outline empty.
    if (last < first || last >= static_cast<int>(outline.n_points)) return {};
    Contour contour = ContourOf(outline, first, last);
    // Fewer than two segments are dropped: a lone point gives just a line back to itself, and a
    // contour with senseless tags gives none.
    if (contour.segments.size() > 1) result.contours.push_back(std::move(contour));
    first = last + 1;
  }
  return result;
}

}  // namespace

namespace {

// FreeType's memory comes from the allocator of `new`, so that the program's new handler, and
// the watch of a call for a shortage, see FreeType run out as they see the rest of the layer.
void* FreeTypeAllocate(FT_Memory, long size) {
  // FreeType is C code and expects null on failure, so no exception may leave here. A size of at
  // least one keeps the request from being empty.
  return ::operator new(static_cast<size_t>(std::max(size, 1L)), std::nothrow);
}

void FreeTypeFree(FT_Memory, void* block) { ::operator delete(block); }

// Null with the block as it was when the new one cannot be made, as FreeType expects.
void* FreeTypeResize(FT_Memory memory, long size, long newSize, void* block) {
  void* moved = FreeTypeAllocate(memory, newSize);
  if (!moved) return nullptr;
  // Only what fits both blocks is copied: shrinking from 100 bytes to 40 copies 40, growing from
  // 40 to 100 also copies 40.
  if (block) std::memcpy(moved, block, static_cast<size_t>(std::clamp(size, 0L, newSize)));
  ::operator delete(block);
  return moved;
}

// FreeType keeps the pointer to this record and not a copy, so it must live as long as the
// library.
FT_MemoryRec_ freeTypeMemory{nullptr, &FreeTypeAllocate, &FreeTypeFree, &FreeTypeResize};

}  // namespace

FT_Library FreeTypeLibrary() {
  // What FT_Init_FreeType does, on the memory above.
  static FT_Library library = [] {
    FT_Library started = nullptr;
    if (FT_New_Library(&freeTypeMemory, &started) != 0) return FT_Library{nullptr};
    // A library made by FT_New_Library has no font drivers, and no face can be opened until they
    // are added. The properties belong to those modules and so come after them.
    FT_Add_Default_Modules(started);
    FT_Set_Default_Properties(started);
    return started;
  }();
  return library;
}

std::unique_ptr<LoadedFace> LoadedFace::Open(const FaceFile& file) {
  FT_Face face = nullptr;
  if (!FreeTypeLibrary() ||
      FT_New_Face(FreeTypeLibrary(), file.path.c_str(), file.index, &face) != 0)
    return nullptr;
  // Done with here until the loaded face, once made whole, takes it.
  std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> owned(face, &FT_Done_Face);
  // Everything later is measured in design units, which a face of bitmaps only, or one with an em
  // of zero, cannot give.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
  std::unique_ptr<LoadedFace> loaded(new LoadedFace(file, face));
  (void)owned.release();
  return loaded;
}

LoadedFace::LoadedFace(const FaceFile& file, FT_Face face) : file_(file), face_(face) {
  for (int i = 0; i < face_->num_charmaps; ++i) {
    FT_CharMap map = face_->charmaps[i];
    // The first Unicode map wins. A Microsoft symbol map replaces an Adobe custom one whichever
    // comes first, since the custom map is taken only while no symbol map is set.
    if (map->encoding == FT_ENCODING_UNICODE && !unicode_) unicode_ = map;
    if (map->encoding == FT_ENCODING_MS_SYMBOL) {
      symbolCodes_ = map;
      symbolCodesArePrivateUse_ = true;
    }
    if (map->encoding == FT_ENCODING_ADOBE_CUSTOM && !symbolCodes_) symbolCodes_ = map;
  }
  ReadDesign();
}

LoadedFace::~LoadedFace() { FT_Done_Face(face_); }

void LoadedFace::ReadDesign() {
  // Both tables are null for faces without them, such as Type 1 files, so every use below checks
  // first.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face_, FT_SFNT_POST));
  const bool hasWinValues =
      os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
  FaceDesign& d = design_;
  d.unitsPerEm = face_->units_per_EM;
  d.ascent = hasWinValues ? os2->usWinAscent : face_->ascender;
  // FreeType counts the descender as negative below the baseline, hence the sign change: an
  // ascender of 1900 and a descender of -500 give a cell of 2400. The Win values are both positive
  // already.
  d.descent = hasWinValues ? os2->usWinDescent : -face_->descender;
  // A cell without height falls back to the bounding box of all glyphs, and after that to an
  // ascent of one em.
  if (d.ascent + d.descent <= 0) {
    d.ascent = face_->bbox.yMax;
    d.descent = -face_->bbox.yMin;
  }
  if (d.ascent + d.descent <= 0) d.ascent = d.unitsPerEm;
  // The line gap, less what the cell already holds beyond the typographic ascent and descent.
  d.externalLeading = std::max(0.0, face_->height - (d.ascent + d.descent));
  d.maxAdvance = face_->max_advance_width;
  d.underlinePosition = face_->underline_position;
  d.underlineThickness = face_->underline_thickness;
  // A twentieth of the em, 50 units for an em of 1000; the strikeout below may inherit this value,
  // so it is settled first.
  if (d.underlineThickness <= 0) d.underlineThickness = d.unitsPerEm / 20;
  const bool hasStrikeout = os2 && os2->yStrikeoutSize > 0;
  d.strikeoutPosition = hasStrikeout ? os2->yStrikeoutPosition : d.unitsPerEm / 4;
  d.strikeoutThickness = hasStrikeout ? os2->yStrikeoutSize : d.underlineThickness;
  // Classes below 100 are not on the usual scale, so a value such as 5 gives way to the catalog's
  // weight; 950 is cut to 900.
  d.weight =
      os2 && os2->usWeightClass >= 100 ? std::min<int>(os2->usWeightClass, 900) : file_.weight;
  d.italic = file_.italic || (face_->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  d.fixedPitch = FT_IS_FIXED_WIDTH(face_) || file_.monospace || (post && post->isFixedPitch);
  // The order matters: the family depends on fixedPitch, and the symbol test below on the family.
  d.family = FamilyOf(os2, d.fixedPitch, file_.family);
  d.symbol = symbolCodesArePrivateUse_ || (os2 && os2->panose[0] == 5) ||
             (!os2 && symbolCodes_ && d.family == FF_DECORATIVE) ||
             file_.family.find("Symbol") != std::string::npos ||
             file_.family.find("Dingbat") != std::string::npos;
  d.cellHeight = static_cast<uint32_t>(d.ascent + d.descent);
  d.averageWidth = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : 0;
  if (d.averageWidth == 0) {
    // The mean of the small letters, which is what the OS/2 value once was.
    double sum = 0;
    int count = 0;
    // Letters the face lacks count neither in the sum nor in the divisor. If it has none of them,
    // half the widest advance serves instead.
    for (char c = 'a'; c <= 'z'; ++c)
      if (const unsigned glyph = GlyphOfCodePoint(static_cast<uint32_t>(c))) {
        sum += Advance(glyph, false);
        ++count;
      }
    d.averageWidth = count > 0 ? sum / count : d.maxAdvance / 2;
  }
}

// Zero is FreeType's number for a missing glyph and also the answer here for a missing map. The
// map is selected on every call because lookups switch between the Unicode and symbol maps of the
// same face.
unsigned LoadedFace::GlyphIn(FT_CharMap map, uint32_t code) const {
  if (!map || FT_Set_Charmap(face_, map) != 0) return 0;
  return FT_Get_Char_Index(face_, code);
}

unsigned LoadedFace::GlyphOfCodePoint(uint32_t codePoint) const {
  return GlyphIn(unicode_, codePoint);
}

unsigned LoadedFace::GlyphOf(uint16_t code, int codePage) const {
  // Codes of one byte in a symbol face bypass the code page. Microsoft symbol maps place them from
  // 0xF000 up, so 0x41 is tried as 0xF041, then as 0x41 in the same map, and finally in the
  // Unicode map.
  if (design_.symbol && code < 0x100) {
    if (symbolCodesArePrivateUse_) {
      if (const unsigned glyph = GlyphIn(symbolCodes_, 0xF000u | code)) return glyph;
    }
    if (const unsigned glyph = GlyphIn(symbolCodes_, code)) return glyph;
    return GlyphIn(unicode_, code);
  }
  const uint32_t codePoint = CharToUnicode(codePage, code);
  // A code that the code page maps to 0 has no character and gets the missing glyph.
  return codePoint ? GlyphOfCodePoint(codePoint) : 0;
}

// The plain advance is cached in design units and the bold strength added afterwards, so one entry
// serves both forms. A glyph whose advance cannot be read is remembered as 0 wide.
double LoadedFace::Advance(unsigned glyph, bool embolden) {
  auto found = advances_.find(glyph);
  if (found == advances_.end()) {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    found = advances_.emplace(glyph, static_cast<double>(advance)).first;
  }
  return found->second + (embolden ? EmboldenStrength() : 0);
}

const DesignOutline& LoadedFace::Outline(unsigned glyph, bool embolden) {
  // The lowest bit separates the two forms: glyph 5 is kept under 10 when plain and under 11 when
  // emboldened.
  const uint64_t key = uint64_t{glyph} << 1 | (embolden ? 1 : 0);
  if (const auto found = outlines_.find(key); found != outlines_.end()) return found->second;
  DesignOutline outline;
  // The loaded points live in the face's single glyph slot, which the next load overwrites.
  // Emboldening there and copying out at once leaves the cache with points of its own. A glyph
  // that fails to load or has no outline is cached as empty.
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
      face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline* loaded = &face_->glyph->outline;
    const auto strength = static_cast<FT_Pos>(EmboldenStrength());
    if (embolden) FT_Outline_EmboldenXY(loaded, strength, strength);
    outline = OutlineOf(*loaded);
  }
  return outlines_.emplace(key, std::move(outline)).first->second;
}

namespace {

// A file that cannot be read is remembered as such, so that it is tried once.
using OpenFaces = std::map<std::pair<std::string, int>, std::unique_ptr<LoadedFace>>;

}  // namespace

// Entries for files remembered as unreadable are counted too. Naming the same type as OpenFace is
// what reaches the same table.
size_t CountOpenFaces() { return Immortal<OpenFaces>().size(); }

LoadedFace* OpenFace(const FaceFile& file) {
  OpenFaces& faces = Immortal<OpenFaces>();
  // The index is part of the key because one collection file can hold several faces.
  auto key = std::make_pair(file.path, file.index);
  if (const auto found = faces.find(key); found != faces.end()) return found->second.get();
  // A face that memory ran short for is no unreadable file: the next call tries it again.
  const MemoryShortageWatch watch;
  auto face = LoadedFace::Open(file);
  // Only a failure during which memory ran out goes unrecorded. Any other failure is stored below
  // as null, and later calls find that entry without opening the file again.
  if (!face && watch.ranOut()) return nullptr;
  return faces.emplace(std::move(key), std::move(face)).first->second.get();
}

}  // namespace crv::platform::fonts
