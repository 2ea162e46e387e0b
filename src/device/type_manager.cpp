/*
 * Looks up the type manager's functions and keeps them in one static table, which is replaced only
 * after every lookup succeeded; the face query calls through it.
 */
#include "device/type_manager.h"

#include <cstring>

namespace crv {

AtmEntryPoints& AtmEntries() {
  static AtmEntryPoints entries;
  return entries;
}

bool BindAtmEntryPoints() {
  AtmEntryPoints found;
  HMODULE module = GetModuleHandle(kAtmModule);
  if (!module) return false;
  for (size_t i = 0; i < kAtmEntryNames.size(); ++i) {
    found.entries[i] = GetProcAddress(module, kAtmEntryNames[i]);
    if (!found.entries[i]) return false;
  }
  AtmEntries() = found;
  return true;
}

void ReleaseAtmEntryPoints() { AtmEntries() = {}; }

bool IsAtmFace(const LOGFONT& font) {
  const auto available =
      reinterpret_cast<ATMFONTAVAILABLEPROC>(AtmEntries().entries[kAtmFontAvailable]);
  if (!available) return false;
  // One byte longer than the field, so that a name filling all LF_FACESIZE bytes still ends in a
  // null.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, font.lfFaceName, LF_FACESIZE);
  bool scratch = false;
  return available(face, font.lfWeight, font.lfItalic, font.lfUnderline, font.lfStrikeOut,
                   &scratch) != 0;
}

}  // namespace crv
