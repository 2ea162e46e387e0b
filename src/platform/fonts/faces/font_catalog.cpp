/*
 * Lists the outline faces Fontconfig knows, groups them into families and picks a face for a
 * logical font. The constructor runs ListFaces and then GroupFamilies, which relies on the sorted
 * order the first leaves behind. The families hold plain pointers to the faces, so both lists must
 * stay unchanged afterwards. Choose tries the name, then a generic Fontconfig match, then the
 * first family listed, while FaceWithCharacter searches every face. When Fontconfig gives nothing,
 * both lists stay empty and the lookups answer null.
 */
#include "platform/fonts/faces/font_catalog.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <tuple>

#include "crvrendr/fonts.h"
#include "platform/boundary.h"

namespace crv::platform::fonts {
namespace {

// Drawings name the classic faces; these are the free faces that keep their metrics.
struct StandIn {
  std::string_view classicName;
  // In order of preference; empty strings fill the unused places and are skipped.
  std::array<std::string_view, 3> families;
};
constexpr std::array kStandIns = {
    StandIn{"Arial", {"Liberation Sans", "Arimo", "Nimbus Sans"}},
    StandIn{"Times New Roman", {"Liberation Serif", "Tinos", "Nimbus Roman"}},
    StandIn{"Courier New", {"Liberation Mono", "Cousine", "Nimbus Mono PS"}},
    StandIn{"Symbol", {"Standard Symbols PS", "", ""}},
};

// The sizes must agree first: strncasecmp over the five letters of "Arial" alone would also accept
// "Arial Black".
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct DestroyPattern {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct DestroyFontSet {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct DestroyObjectSet {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, DestroyPattern>;

// Takes the first value only; a missing property gives an empty string, which FaceOf uses to
// reject a face. The text is copied, as Fontconfig's own belongs to the pattern.
std::string StringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

int IntegerOf(FcPattern* pattern, const char* object, int fallback) {
  int value = fallback;
  return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

// Gives nothing for a face without a path or family, or in a format other than the three named.
// Other missing properties fall back to an upright, proportional face of regular weight.
std::optional<FaceFile> FaceOf(FcPattern* pattern) {
  FaceFile face{.path = StringOf(pattern, FC_FILE), .family = StringOf(pattern, FC_FAMILY)};
  const std::string format = StringOf(pattern, FC_FONTFORMAT);
  if (face.path.empty() || face.family.empty()) return std::nullopt;
  if (format != "TrueType" && format != "CFF" && format != "Type 1") return std::nullopt;
  face.index = IntegerOf(pattern, FC_INDEX, 0);
  face.style = StringOf(pattern, FC_STYLE);
  // Fontconfig has its own weight scale, so its regular becomes 400 here; the clamp then keeps the
  // result within 100 to 900.
  const int weight = FcWeightToOpenType(IntegerOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR));
  face.weight = std::clamp<int>(weight, FW_THIN, FW_HEAVY);
  // Oblique faces count as italic too.
  face.italic = IntegerOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
  face.monospace = IntegerOf(pattern, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO;
  face.type1 = format == "Type 1";
  // The set belongs to the pattern, which goes away with the listing; FcCharSetCopy takes a
  // reference that lets the face keep it.
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters) == FcResultMatch)
    face.characters.reset(FcCharSetCopy(characters), FcCharSetDestroy);
  return face;
}

// Slant outweighs weight: for bold italic (700), a thin italic face of weight 100 scores 600 and
// an upright bold one 1000. The single point for Type 1 only decides between faces that are
// otherwise equal.
int Distance(const FaceFile& face, int weight, bool italic) {
  return std::abs(face.weight - weight) + (face.italic != italic ? 1000 : 0) + (face.type1 ? 1 : 0);
}

// Fontconfig's names for what lfPitchAndFamily asks.
const char* GenericName(const FaceRequest& request) {
  // The character set is asked first, then fixed pitch from the low two bits, and only then the
  // family from the high four bits.
  if (request.charSet == SYMBOL_CHARSET) return "Symbol";
  if ((request.pitchAndFamily & 0x03) == FIXED_PITCH) return "monospace";
  switch (request.pitchAndFamily & 0xF0) {
    case FF_ROMAN: return "serif";
    case FF_MODERN: return "monospace";
    case FF_SCRIPT: return "cursive";
    case FF_DECORATIVE: return "fantasy";
    default: return "sans-serif";
  }
}

// Lets Listed answer without calling Get, which would itself do the listing.
std::atomic<bool> catalogListed{false};

}  // namespace

FontCatalog& FontCatalog::Get() { return Immortal<FontCatalog>(); }

bool FontCatalog::Listed() { return catalogListed.load(std::memory_order_acquire); }

FontCatalog::FontCatalog() {
  ListFaces();
  GroupFamilies();
  // Stored last and with release order, so a thread that reads true through Listed also sees both
  // lists finished.
  catalogListed.store(true, std::memory_order_release);
}

void FontCatalog::ListFaces() {
  if (!FcInit()) return;
  const Pattern everything(FcPatternBuild(nullptr, FC_OUTLINE, FcTypeBool, FcTrue, nullptr));
  // These must cover each property FaceOf reads. One left out would look missing there: without
  // FC_FONTFORMAT every face would be rejected.
  const std::unique_ptr<FcObjectSet, DestroyObjectSet> objects(
      FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_SPACING,
                       FC_FONTFORMAT, FC_CHARSET, nullptr));
  if (!everything || !objects) return;
  const std::unique_ptr<FcFontSet, DestroyFontSet> set(
      FcFontList(nullptr, everything.get(), objects.get()));
  if (!set) return;
  for (int i = 0; i < set->nfont; ++i)
    if (auto face = FaceOf(set->fonts[i])) faces_.push_back(std::make_unique<FaceFile>(*face));
  // Listing order is the order of files on disk; a stable order by name keeps results repeatable.
  std::stable_sort(faces_.begin(), faces_.end(), [](const auto& a, const auto& b) {
    // The family leads so that its faces end up side by side, as GroupFamilies needs. The later
    // keys settle which of two equally near faces comes first and is therefore chosen.
    return std::tie(a->family, a->type1, a->weight, a->italic, a->path) <
           std::tie(b->family, b->type1, b->weight, b->italic, b->path);
  });
}

void FontCatalog::GroupFamilies() {
  std::vector<Family> own;
  for (const auto& face : faces_) {
    // Comparing with the last family alone is enough because the faces are sorted by family name.
    if (own.empty() || own.back().name != face->family) own.push_back({face->family, {}});
    own.back().faces.push_back(face.get());
  }
  // The first stand-in that exists takes each classic name, listed just before it.
  std::map<std::string_view, std::string_view> classicNameOf;
  for (const StandIn& standIn : kStandIns)
    for (const std::string_view name : standIn.families)
      if (!name.empty() &&
          std::any_of(own.begin(), own.end(), [&](const Family& f) { return f.name == name; })) {
        // If Liberation Sans is missing and Arimo is there, Arimo takes Arial and Nimbus Sans is
        // not tried. Both strings view the constants of kStandIns, so moving the families below
        // cannot upset the map.
        classicNameOf[name] = standIn.classicName;
        break;
      }
  for (Family& family : own) {
    // The entry under the classic name copies the face pointers, and must do so before the move
    // below empties the family.
    if (const auto classic = classicNameOf.find(family.name); classic != classicNameOf.end())
      families_.push_back({std::string(classic->second), family.faces});
    families_.push_back(std::move(family));
  }
}

const Family* FontCatalog::FindFamily(std::string_view name) const {
  const auto found = std::find_if(families_.begin(), families_.end(), [&](const Family& family) {
    return SameName(family.name, name);
  });
  return found == families_.end() ? nullptr : &*found;
}

const Family* FontCatalog::GenericFamily(const FaceRequest& request) const {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(GenericName(request)));
  if (request.charSet == SHIFTJIS_CHARSET)
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
  // configuration and the defaults.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  // The match may be a family the catalog left out, such as a bitmap one; the result is then null
  // and Choose goes on to its last resort.
  return match ? FindFamily(StringOf(match.get(), FC_FAMILY)) : nullptr;
}

FaceChoice FontCatalog::Choose(const FaceRequest& request) const {
  const Family* family = request.name.empty() ? nullptr : FindFamily(request.name);
  const bool exact = family != nullptr;
  if (!family) family = GenericFamily(request);
  if (!family && !families_.empty()) family = &families_.front();
  if (!family) return {};
  return {NearestFace(*family, request.weight, request.italic), family->name, exact};
}

const FaceFile* FontCatalog::FaceWithCharacter(uint32_t codePoint, const FaceFile& near) const {
  const FaceFile* best = nullptr;
  for (const auto& face : faces_) {
    if (!face->characters || !FcCharSetHasChar(face->characters.get(), codePoint)) continue;
    // The strict comparison keeps the earliest of equally distant faces in sorted order. `near`
    // competes like the others and gets no preference of its own.
    if (!best ||
        Distance(*face, near.weight, near.italic) < Distance(*best, near.weight, near.italic))
      best = face.get();
  }
  return best;
}

// Of equally near faces the first in the family wins; a family without faces gives null.
const FaceFile* NearestFace(const Family& family, int weight, bool italic) {
  const auto nearest = std::min_element(
      family.faces.begin(), family.faces.end(), [&](const FaceFile* a, const FaceFile* b) {
        return Distance(*a, weight, italic) < Distance(*b, weight, italic);
      });
  return nearest == family.faces.end() ? nullptr : *nearest;
}

}  // namespace crv::platform::fonts
