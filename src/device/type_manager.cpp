#include "device/type_manager.h"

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

}  // namespace crv
