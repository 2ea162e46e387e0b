// Spot colours: entries of the four named palettes of the maker's outside spot-colour library.
// The library is bound by name on first use and every question has a fixed answer without it,
// so drawings with spot colours load and draw anyway. Palettes 0, 1 and 3 (models 3, 4 and 6)
// hold an index and a tint; palette 2 (model 5) identifies a colour by a code and a key.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "color/color_record.h"

struct CrvModule;

namespace crv {

// The spot data of palettes 0, 1 and 3: three bytes, a 16-bit signed index and a tint.
struct SpotColorData {
  int16_t index = 0;
  uint8_t tint = 0;
};
// Palette 2: the identifier is key * 65536 + code.
struct SpotColorId2 {
  uint16_t code = 0;
  uint8_t key = 0;
  uint32_t Identifier() const { return uint32_t(key) << 16 | code; }
};

// Forms of `GetSpotPalColor`.
inline constexpr int16_t kSpotFormIdentifier = 2;
inline constexpr int16_t kSpotFormCmyk = 3;
inline constexpr int16_t kSpotFormRgb = 4;
// What a missing library answers for forms 0 and 3: CMYK 0, 0, 0, 100.
inline constexpr uint32_t kSpotFallbackBlack = 0x64000000;

// The binding. Entry points are looked up one by one at their first use and kept; the library is
// loaded at most once, and a failed load is not retried until `Release`.
class CSpotColorLibrary {
 public:
  static constexpr char kModuleName[] = "CRVSPOTC.DLL";

  int16_t GetNumSpotPals();
  // Never null; empty without the library. Valid until the next call of the library.
  const char* GetSpotPalName(int16_t palette);
  int16_t GetSpotPalGREId(int16_t palette);
  int16_t GetNumSpotPalColors(int16_t palette);
  // `answer` (4 bytes, may be null) receives the form's data. Without the library the result is
  // 0 and the answer kSpotFallbackBlack for forms 0 and 3, else 0.
  int16_t GetSpotPalColor(int16_t palette, int16_t form, uint32_t key, uint32_t* answer);
  const char* GetSpotPalColorName(int16_t palette, int16_t form, uint32_t key);

  // Unloads the library, forgets the entry points and lets the next call try again.
  void Release();
  bool IsLoaded() const { return module_ != nullptr; }
  // Bumped by every load and release, so that names cached from the library can tell that it
  // went away.
  uint32_t Generation() const { return generation_; }

 private:
  using Entry = void (*)();
  Entry LookUpEntry(const char* name, Entry& cached);

  bool tried_ = false;
  CrvModule* module_ = nullptr;
  uint32_t generation_ = 0;
  std::array<Entry, 6> entries_{};
};

// The one binding of the library.
CSpotColorLibrary& SpotColorLibrary();

// The operations of palettes 0, 1 and 3, by palette number; each also exists under its own name
// per palette below.
SpotColorData GetSpotColorData(int palette, const ColorRecord& color);
// The palette's name, a space and the colour's name, cut to `size - 1` characters and ended:
// the buffer, or null when `size` is 0 or less (nothing written) or no room is left for the
// colour's name (the palette's name stays).
char* GetSpotColorFullName(int palette, char* buffer, int16_t size, const SpotColorData& spot);
const char* GetSpotColorName(int palette, const SpotColorData& spot);
CmykColor SpotColorToCMYK(int palette, bool tinted, const SpotColorData& spot);
RgbColor SpotColorToRGB(int palette, bool tinted, const SpotColorData& spot);
// Stores the index when 0 <= index < the palette's count; true when the data holds it afterwards.
bool SetSpotColorIndex(int palette, int16_t index, SpotColorData& spot);
int16_t GetSpotColorCount(int palette);
// Looks the identifier up (form 2); on success stores its index and a tint of 100.
int16_t SpotColorFromId(int palette, uint16_t identifier, SpotColorData& spot);

// Palette 0.
inline SpotColorData GetSpotColorData0(const ColorRecord& c) { return GetSpotColorData(0, c); }
inline char* GetSpotColorFullName0(char* buffer, int16_t size, const SpotColorData& s) {
  return GetSpotColorFullName(0, buffer, size, s);
}
inline const char* GetSpotColorName0(const SpotColorData& s) { return GetSpotColorName(0, s); }
inline CmykColor SpotColorToCMYK0(bool tinted, const SpotColorData& s) {
  return SpotColorToCMYK(0, tinted, s);
}
inline RgbColor SpotColorToRGB0(bool tinted, const SpotColorData& s) {
  return SpotColorToRGB(0, tinted, s);
}
inline bool SetSpotColorIndex0(int16_t index, SpotColorData& s) {
  return SetSpotColorIndex(0, index, s);
}
inline int16_t GetSpotColorCount0() { return GetSpotColorCount(0); }
inline int16_t SpotColorFromId0(uint16_t identifier, SpotColorData& s) {
  return SpotColorFromId(0, identifier, s);
}
// Palette 1.
inline SpotColorData GetSpotColorData1(const ColorRecord& c) { return GetSpotColorData(1, c); }
inline char* GetSpotColorFullName1(char* buffer, int16_t size, const SpotColorData& s) {
  return GetSpotColorFullName(1, buffer, size, s);
}
inline const char* GetSpotColorName1(const SpotColorData& s) { return GetSpotColorName(1, s); }
inline CmykColor SpotColorToCMYK1(bool tinted, const SpotColorData& s) {
  return SpotColorToCMYK(1, tinted, s);
}
inline RgbColor SpotColorToRGB1(bool tinted, const SpotColorData& s) {
  return SpotColorToRGB(1, tinted, s);
}
inline bool SetSpotColorIndex1(int16_t index, SpotColorData& s) {
  return SetSpotColorIndex(1, index, s);
}
inline int16_t GetSpotColorCount1() { return GetSpotColorCount(1); }
inline int16_t SpotColorFromId1(uint16_t identifier, SpotColorData& s) {
  return SpotColorFromId(1, identifier, s);
}
// Palette 3.
inline SpotColorData GetSpotColorData3(const ColorRecord& c) { return GetSpotColorData(3, c); }
inline char* GetSpotColorFullName3(char* buffer, int16_t size, const SpotColorData& s) {
  return GetSpotColorFullName(3, buffer, size, s);
}
inline const char* GetSpotColorName3(const SpotColorData& s) { return GetSpotColorName(3, s); }
inline CmykColor SpotColorToCMYK3(bool tinted, const SpotColorData& s) {
  return SpotColorToCMYK(3, tinted, s);
}
inline RgbColor SpotColorToRGB3(bool tinted, const SpotColorData& s) {
  return SpotColorToRGB(3, tinted, s);
}
inline bool SetSpotColorIndex3(int16_t index, SpotColorData& s) {
  return SetSpotColorIndex(3, index, s);
}
inline int16_t GetSpotColorCount3() { return GetSpotColorCount(3); }
inline int16_t SpotColorFromId3(uint16_t identifier, SpotColorData& s) {
  return SpotColorFromId(3, identifier, s);
}

// Palette 3's names are decimal numbers: the leading number of the colour's name (0 without).
uint32_t GetSpotColorNumber3(const SpotColorData& spot);
// Finds the entry whose number is `number` in the ascending list; true when found and stored.
bool FindSpotColorNumber3(uint32_t number, SpotColorData& spot);

// Palette 2 applies no tint and writes its output only when the library succeeds.
SpotColorId2 GetSpotColorData2(const ColorRecord& color);
char* GetSpotColorFullName2(char* buffer, int16_t size, const SpotColorId2& spot);
const char* GetSpotColorName2(const SpotColorId2& spot);
int16_t SpotColorToCMYK2(CmykColor& out, const SpotColorId2& spot);
int16_t SpotColorToRGB2(RgbColor& out, const SpotColorId2& spot);
int16_t GetSpotColorCount2();
int16_t SpotColorFromId2(uint32_t identifier, SpotColorId2& out);

// The spot data of a record in the palette's model; a record of another model gives its first
// three data bytes (the conversion to a spot model does not exist).
SpotColorData SpotDataOf(const ColorRecord& color);
SpotColorId2 SpotId2Of(const ColorRecord& color);

}  // namespace crv
