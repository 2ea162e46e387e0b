/*
 * Answers questions about spot colours by calling a library that is loaded on first need, and
 * turns its packed 32-bit answers into CMYK, RGB, index or identifier values. One shared library
 * object serves every function; it caches the entry points and counts loads and releases, so that
 * palette names kept here can be recognised as stale. When the library or an entry is missing,
 * calls give empty names, zero counts or a fallback colour. Palette 2 colours are looked up by
 * identifier, the others by index.
 */
#include "color/spot_colors.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "crvrendr/system.h"

namespace crv {
namespace {

// The entry points, in the order of `CSpotColorLibrary::entries_`.
enum Entry : size_t {
  kNumSpotPals,
  kSpotPalName,
  kSpotPalGreId,
  kNumSpotPalColors,
  kSpotPalColor,
  kSpotPalColorName,
};
// Must stay in the order of the enumeration above, since the same number selects the name here and
// the cached pointer in `entries_`.
constexpr const char* kEntryNames[] = {"GetNumSpotPals",  "GetSpotPalName",
                                       "GetSpotPalGREId", "GetNumSpotPalColors",
                                       "GetSpotPalColor", "GetSpotPalColorName"};

using NumSpotPals = int16_t (*)();
using SpotPalName = const char* (*)(int16_t palette);
using SpotPalWord = int16_t (*)(int16_t palette);
using SpotPalColor = int16_t (*)(int16_t palette, int16_t form, uint32_t key, uint32_t* answer);
using SpotPalColorName = const char* (*)(int16_t palette, int16_t form, uint32_t key);

// Lets callers measure and copy a name without testing for null.
const char* NameOrEmpty(const char* name) { return name ? name : ""; }

}  // namespace

// `cached` is a slot of `entries_`, filled on the first success. An entry that the loaded library
// does not export stays null and is asked for again at the next call.
CSpotColorLibrary::Entry CSpotColorLibrary::LookUpEntry(const char* name, Entry& cached) {
  if (cached) return cached;
  if (!tried_) {
    // Tried once: a missing library is not looked for again until it is released.
    tried_ = true;
    module_ = ::LoadLibrary(kModuleName);
    // A new generation makes names cached from an earlier state count as outdated.
    if (module_) ++generation_;
  }
  if (module_) cached = ::GetProcAddress(module_, name);
  return cached;
}

void CSpotColorLibrary::Release() {
  if (module_) {
    ::FreeLibrary(module_);
    module_ = nullptr;
    ++generation_;
  }
  // Allows the next lookup to load the library again.
  tried_ = false;
  // The pointers lead into the unloaded module and must not outlive it.
  entries_ = {};
}

int16_t CSpotColorLibrary::GetNumSpotPals() {
  const auto entry = LookUpEntry(kEntryNames[kNumSpotPals], entries_[kNumSpotPals]);
  return entry ? reinterpret_cast<NumSpotPals>(entry)() : 0;
}

const char* CSpotColorLibrary::GetSpotPalName(int16_t palette) {
  const auto entry = LookUpEntry(kEntryNames[kSpotPalName], entries_[kSpotPalName]);
  return entry ? NameOrEmpty(reinterpret_cast<SpotPalName>(entry)(palette)) : "";
}

int16_t CSpotColorLibrary::GetSpotPalGREId(int16_t palette) {
  const auto entry = LookUpEntry(kEntryNames[kSpotPalGreId], entries_[kSpotPalGreId]);
  return entry ? reinterpret_cast<SpotPalWord>(entry)(palette) : 0;
}

int16_t CSpotColorLibrary::GetNumSpotPalColors(int16_t palette) {
  const auto entry = LookUpEntry(kEntryNames[kNumSpotPalColors], entries_[kNumSpotPalColors]);
  return entry ? reinterpret_cast<SpotPalWord>(entry)(palette) : 0;
}

int16_t CSpotColorLibrary::GetSpotPalColor(int16_t palette, int16_t form, uint32_t key,
                                           uint32_t* answer) {
  const auto entry = LookUpEntry(kEntryNames[kSpotPalColor], entries_[kSpotPalColor]);
  if (entry) return reinterpret_cast<SpotPalColor>(entry)(palette, form, key, answer);
  // The caller still gets a usable colour: black for form 0 and CMYK, and 0, which is also black,
  // for RGB. The returned 0 tells it that nothing was found.
  if (answer) *answer = form == 0 || form == kSpotFormCmyk ? kSpotFallbackBlack : 0;
  return 0;
}

const char* CSpotColorLibrary::GetSpotPalColorName(int16_t palette, int16_t form, uint32_t key) {
  const auto entry = LookUpEntry(kEntryNames[kSpotPalColorName], entries_[kSpotPalColorName]);
  return entry ? NameOrEmpty(reinterpret_cast<SpotPalColorName>(entry)(palette, form, key)) : "";
}

CSpotColorLibrary& SpotColorLibrary() {
  // Destroyed at exit, which releases the library.
  static struct Binding {
    CSpotColorLibrary library;
    ~Binding() { library.Release(); }
  } binding;
  return binding.library;
}

namespace {

// The inks are packed from the lowest byte up, cyan first: 0x64000032 is cyan 50 and black 100.
CmykColor CmykOfAnswer(uint32_t answer) {
  return {uint8_t(answer), uint8_t(answer >> 8), uint8_t(answer >> 16), uint8_t(answer >> 24)};
}
RgbColor RgbOfAnswer(uint32_t answer) {
  return {uint8_t(answer), uint8_t(answer >> 8), uint8_t(answer >> 16)};
}

// The name of palettes 0 and 2 is fetched once and kept while the library stays loaded.
const char* PaletteName(int palette) {
  auto& library = SpotColorLibrary();
  if (palette != 0 && palette != 2) return library.GetSpotPalName(int16_t(palette));
  struct Cached {
    std::string name;
    uint32_t generation = 0;
    bool valid = false;
  };
  static Cached cache[2];
  // Palettes 0 and 2 map to slots 0 and 1.
  Cached& entry = cache[palette / 2];
  if (!entry.valid || entry.generation != library.Generation()) {
    entry.name = library.GetSpotPalName(int16_t(palette));
    // Read after the name is fetched, because that call may load the library and raise the
    // generation. Taken earlier, the number would be outdated at once and force another fetch.
    entry.generation = library.Generation();
    entry.valid = true;
  }
  return entry.name.c_str();
}

// Writes palette name, space and colour name, cutting either name to fit `size` bytes including
// the NUL. With size 10 and a palette name of 5 letters, 3 letters of the colour name fit. A null
// result can still leave the palette name in the buffer; only a size of 0 or less leaves it
// untouched.
char* FullName(int palette, char* buffer, int16_t size, const char* colorName) {
  if (size <= 0) return nullptr;
  const size_t room = size_t(size) - 1;
  const char* paletteName = PaletteName(palette);
  const size_t paletteLength = std::min(std::strlen(paletteName), room);
  std::memcpy(buffer, paletteName, paletteLength);
  buffer[paletteLength] = '\0';
  // There must be room for the space and at least one letter of the colour name.
  if (int32_t(room) - int32_t(paletteLength) <= 1) return nullptr;
  buffer[paletteLength] = ' ';
  const size_t nameRoom = room - paletteLength - 1;
  const size_t nameLength = std::min(std::strlen(colorName), nameRoom);
  std::memcpy(buffer + paletteLength + 1, colorName, nameLength);
  buffer[paletteLength + 1 + nameLength] = '\0';
  return buffer;
}

// The decimal number a name starts with, 0 when it has none.
uint32_t LeadingNumber(const char* name) {
  uint32_t value = 0;
  for (; *name >= '0' && *name <= '9'; ++name) value = value * 10 + uint32_t(*name - '0');
  return value;
}

// Passing through 16 unsigned bits avoids sign extension: -1 becomes 0xFFFF, not 0xFFFFFFFF.
uint32_t IndexKey(const SpotColorData& spot) { return uint32_t(uint16_t(spot.index)); }

}  // namespace

// The index is stored low byte first, with the tint in the third byte; the fourth is not read.
SpotColorData SpotDataOf(const ColorRecord& color) {
  return {int16_t(color.data[0] | color.data[1] << 8), color.data[2]};
}

SpotColorId2 SpotId2Of(const ColorRecord& color) {
  return {uint16_t(color.data[0] | color.data[1] << 8), color.data[2]};
}

SpotColorData GetSpotColorData(int, const ColorRecord& color) {
  // No conversion reaches a spot model, so a record of another model gives its own data bytes.
  return SpotDataOf(color);
}

char* GetSpotColorFullName(int palette, char* buffer, int16_t size, const SpotColorData& spot) {
  return FullName(palette, buffer, size, GetSpotColorName(palette, spot));
}

const char* GetSpotColorName(int palette, const SpotColorData& spot) {
  return SpotColorLibrary().GetSpotPalColorName(int16_t(palette), 1, IndexKey(spot));
}

// The library's return value is ignored on purpose of the fallback: a failed lookup still leaves a
// colour in `answer`, and the tint then applies to that as well.
CmykColor SpotColorToCMYK(int palette, bool tinted, const SpotColorData& spot) {
  uint32_t answer = 0;
  (void)SpotColorLibrary().GetSpotPalColor(int16_t(palette), kSpotFormCmyk, IndexKey(spot),
                                           &answer);
  CmykColor cmyk = CmykOfAnswer(answer);
  if (tinted) {
    // Scales each ink toward none: 80 at tint 50 becomes 40.
    const auto tint = [&](uint8_t ink) { return uint8_t(int16_t(ink * spot.tint / 100)); };
    cmyk = {tint(cmyk.cyan), tint(cmyk.magenta), tint(cmyk.yellow), tint(cmyk.black)};
  }
  return cmyk;
}

RgbColor SpotColorToRGB(int palette, bool tinted, const SpotColorData& spot) {
  uint32_t answer = 0;
  (void)SpotColorLibrary().GetSpotPalColor(int16_t(palette), kSpotFormRgb, IndexKey(spot), &answer);
  RgbColor rgb = RgbOfAnswer(answer);
  if (tinted) {
    // Mixed toward white: a tint of 100 is the full colour.
    const auto tint = [&](uint8_t c) { return uint8_t((255 - c) * (100 - spot.tint) / 100 + c); };
    // Channel 55 at tint 50 becomes 200 * 50 / 100 + 55 = 155, and tint 0 gives 255.
    rgb = {tint(rgb.red), tint(rgb.green), tint(rgb.blue)};
  }
  return rgb;
}

// An index outside the palette leaves `spot` alone. The result says whether `spot` now holds the
// index, which is also true if it already did. Without the library the count is 0 and no index can
// be set.
bool SetSpotColorIndex(int palette, int16_t index, SpotColorData& spot) {
  if (index >= 0 && index < GetSpotColorCount(palette)) spot.index = index;
  return spot.index == index;
}

int16_t GetSpotColorCount(int palette) {
  return SpotColorLibrary().GetNumSpotPalColors(int16_t(palette));
}

// Translates an identifier into an index at full tint. When the library returns 0, `spot` keeps
// its index and tint.
int16_t SpotColorFromId(int palette, uint16_t identifier, SpotColorData& spot) {
  uint32_t answer = 0;
  const int16_t result = SpotColorLibrary().GetSpotPalColor(int16_t(palette), kSpotFormIdentifier,
                                                            identifier, &answer);
  if (result) {
    (void)SetSpotColorIndex(palette, int16_t(answer), spot);
    spot.tint = 100;
  }
  return result;
}

uint32_t GetSpotColorNumber3(const SpotColorData& spot) {
  return LeadingNumber(GetSpotColorName3(spot));
}

bool FindSpotColorNumber3(uint32_t number, SpotColorData& spot) {
  auto& library = SpotColorLibrary();
  uint32_t value = 0;
  const int16_t count = GetSpotColorCount3();
  for (int16_t i = 0; i < count; ++i) {
    value = LeadingNumber(library.GetSpotPalColorName(3, 1, uint32_t(i)));
    // The names ascend, so a larger number means the wanted one is absent. With 10, 20, 30, a
    // search for 25 stops at 30 and returns false.
    if (value > number) break;
    if (value == number) {
      (void)SetSpotColorIndex3(i, spot);
      break;
    }
  }
  return value == number;
}

SpotColorId2 GetSpotColorData2(const ColorRecord& color) { return SpotId2Of(color); }

char* GetSpotColorFullName2(char* buffer, int16_t size, const SpotColorId2& spot) {
  return FullName(2, buffer, size, GetSpotColorName2(spot));
}

// The key is the packed identifier, so the form differs from that of the lookups by index.
const char* GetSpotColorName2(const SpotColorId2& spot) {
  return SpotColorLibrary().GetSpotPalColorName(2, kSpotFormIdentifier, spot.Identifier());
}

// `out` is written only on success, so a caller can preset its own default; ColorToCMYK relies on
// this. Unlike SpotColorToCMYK, the fallback answer is dropped and no tint applies.
int16_t SpotColorToCMYK2(CmykColor& out, const SpotColorId2& spot) {
  uint32_t answer = 0;
  const int16_t result =
      SpotColorLibrary().GetSpotPalColor(2, kSpotFormCmyk, spot.Identifier(), &answer);
  if (result) out = CmykOfAnswer(answer);
  return result;
}

int16_t SpotColorToRGB2(RgbColor& out, const SpotColorId2& spot) {
  uint32_t answer = 0;
  const int16_t result =
      SpotColorLibrary().GetSpotPalColor(2, kSpotFormRgb, spot.Identifier(), &answer);
  if (result) out = RgbOfAnswer(answer);
  return result;
}

int16_t GetSpotColorCount2() { return GetSpotColorCount(2); }

int16_t SpotColorFromId2(uint32_t identifier, SpotColorId2& out) {
  uint32_t answer = 0;
  const int16_t result =
      SpotColorLibrary().GetSpotPalColor(2, kSpotFormIdentifier, identifier, &answer);
  // The low 16 bits are the code and the next 8 the key: 0x00030102 gives code 0x0102 and key 3.
  if (result) out = {uint16_t(answer), uint8_t(answer >> 16)};
  return result;
}

}  // namespace crv
