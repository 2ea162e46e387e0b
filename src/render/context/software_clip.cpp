/*
 * Holds the installed converter factory for the whole process and a last-in, first-out stack of
 * clip roots.
 */
#include "render/context/software_clip.h"

namespace crv {
namespace {

// Setter and maker share this one static; until a factory is set, MakeScanConverter answers null.
ScanConverterFactory& Factory() {
  static ScanConverterFactory factory = nullptr;
  return factory;
}

}  // namespace

void SetScanConverterFactory(ScanConverterFactory factory) { Factory() = factory; }

std::unique_ptr<ScanConverter> MakeScanConverter(COutputDevice& device) {
  return Factory() ? Factory()(device) : nullptr;
}

bool CDeviceScanConverter::PushClip(int16_t node) {
  clipStack.push_back(node);
  return true;
}

int16_t CDeviceScanConverter::PopClip() {
  if (clipStack.empty()) return kNoClipNode;
  const int16_t node = clipStack.back();
  clipStack.pop_back();
  return node;
}

}  // namespace crv
