#include "import/kqv/legacy_reader.h"

#include <algorithm>
#include <cstring>

#include "model/attributes/object_pattern.h"
#include "model/service_registry.h"
#include "model/sheets.h"

namespace crv {
namespace {

// Sheet indices are 16-bit.
constexpr int32_t kMaxSheets = 0x7FFF;
constexpr double kCentimetresPerInch = 2.54;
// Font numbers are 16-bit.
constexpr size_t kMaxFontNumber = 0x7FFF;

}  // namespace

std::string_view LegacyFont::FaceName() const {
  if (!logical) return shortName;
  const auto* face = reinterpret_cast<const char*>(logFont.data() + kLogFontFaceOffset);
  // A face without its NUL ends with the record.
  return {face, strnlen(face, kLogFontFaceSize)};
}

CLegacyReader::CLegacyReader()
    : extension_(LookupService<KqvExtensionHook>(SVC_KQV_EXTENSION)),
      tiling_(LookupService<KqvTilingHook>(SVC_KQV_TILING)),
      progress_(LookupService<ReadProgressHook>(SVC_STREAM_PROGRESS)) {}

CLegacyReader::~CLegacyReader() = default;

bool CLegacyReader::OpenInputBuffer() {
  input_ = std::make_unique<KqvInput>(progress_);
  return true;
}

void CLegacyReader::CloseInputBuffer() { input_.reset(); }

bool CLegacyReader::Open(const std::string& fileName, uint16_t, uint16_t highestVersion,
                         HGLOBAL memory) {
  if (!OpenInputBuffer()) return false;
  result = input_->OpenInput(fileName, memory, highestVersion);
  if (!result) CloseInputBuffer();
  return result;
}

int CLegacyReader::Close() {
  if (!input_) return 0;
  const bool closed = input_->Close();
  CloseInputBuffer();
  return closed ? 1 : -1;
}

bool CLegacyReader::SkipRecord() {
  if (!input_) return false;
  const uint32_t serial = input_->recordSerial();
  if (auto* handler = LookupService<KqvHostHandler>(SVC_KQV_HOST_HANDLER);
      handler && handler(this)) {
    result = true;
    // A handler that took the record without reading it must not see it again.
    if (!input_->pending() || input_->recordSerial() != serial) return !input_->dead();
  }
  return input_->SkipRecord();
}

void CLegacyReader::SetTarget(CDrawingDocument* document, CSheetSet* sheets) {
  document_ = document;
  sheets_ = sheets;
  currentSheet_ = nullptr;
}

CLayer* CLegacyReader::SelectLayer(int32_t page) {
  if (!document_ || !sheets_ || page < 0 || page >= kMaxSheets) return nullptr;
  auto& sheets = sheets_->sheets();
  while (sheets.size() <= static_cast<size_t>(page)) sheets.push_back(std::make_unique<CSheet>());
  currentSheet_ = sheets[static_cast<size_t>(page)].get();
  auto& layers = currentSheet_->layers();
  while (layers.size() <= currentLayerNumber) layers.push_back(std::make_unique<CLayer>());
  return layers[currentLayerNumber].get();
}

int16_t CLegacyReader::FindLegacyFont(std::string_view faceName) const {
  const auto found = firstFontOfFace_.find(std::string(faceName));
  return found == firstFontOfFace_.end() ? int16_t{-1} : found->second;
}

void CLegacyReader::IndexFont(size_t number) {
  if (number >= kMaxFontNumber || !fonts_[number].logical) return;
  const auto index = static_cast<int16_t>(number);
  auto [entry, added] = firstFontOfFace_.try_emplace(std::string(fonts_[number].FaceName()), index);
  if (!added && entry->second > index) entry->second = index;
}

// Before the entry changes: the face it held is found at its next entry, if any.
void CLegacyReader::ForgetFont(size_t number) {
  if (number >= fonts_.size() || !fonts_[number].logical) return;
  const std::string face(fonts_[number].FaceName());
  const auto entry = firstFontOfFace_.find(face);
  if (entry == firstFontOfFace_.end() || entry->second != static_cast<int16_t>(number)) return;
  firstFontOfFace_.erase(entry);
  for (size_t i = number + 1; i < fonts_.size() && i < kMaxFontNumber; ++i) {
    if (fonts_[i].logical && fonts_[i].FaceName() == face) {
      firstFontOfFace_.emplace(face, static_cast<int16_t>(i));
      break;
    }
  }
}

bool CLegacyReader::AddLegacyFont(std::span<const uint8_t, kLogFontSize> logFont) {
  // Records name a font by a signed byte and their face is looked up at its first entry, so a
  // face already there adds nothing: a metafile that creates its font anew for every text would
  // otherwise push the first entry of a later face out of the byte's reach.
  const auto* face = reinterpret_cast<const char*>(logFont.data() + kLogFontFaceOffset);
  if (FindLegacyFont({face, strnlen(face, kLogFontFaceSize)}) >= 0) return true;
  LegacyFont& font = fonts_.emplace_back();
  font.logical = true;
  std::copy(logFont.begin(), logFont.end(), font.logFont.begin());
  IndexFont(fonts_.size() - 1);
  return true;
}

void CLegacyReader::SetFont(size_t number, std::span<const uint8_t, kLogFontSize> logFont) {
  if (fonts_.size() <= number) fonts_.resize(number + 1);
  ForgetFont(number);
  LegacyFont& font = fonts_[number];
  font.logical = true;
  font.shortName.clear();
  std::copy(logFont.begin(), logFont.end(), font.logFont.begin());
  IndexFont(number);
}

void CLegacyReader::AddShortFontName(std::string_view name) {
  LegacyFont& font = fonts_.emplace_back();
  font.shortName = std::string(name.substr(0, strnlen(name.data(), name.size())));
  fontsAreLogical_ = false;
}

LegacyLayerInfo& CLegacyReader::CurrentLayerInfo() {
  auto& info = layers_[std::min<size_t>(currentLayerNumber, kLegacyLayerCount - 1)];
  if (!info) info = std::make_unique<LegacyLayerInfo>();
  return *info;
}

const LegacyLayerInfo* CLegacyReader::LayerInfo(size_t number) const {
  return number < kLegacyLayerCount ? layers_[number].get() : nullptr;
}

void CLegacyReader::FreeLayerInfo() {
  for (auto& info : layers_) info.reset();
}

void CLegacyReader::SetUnits(uint16_t unitsPerInch, bool metric) {
  // A zero resolution would divide by zero: the record is ignored.
  if (!unitsPerInch) return;
  unitsPerInch_ = unitsPerInch;
  metric_ = metric;
  scale_ =
      25400.0 / (metric ? unitsPerInch * kCentimetresPerInch : static_cast<double>(unitsPerInch));
}

}  // namespace crv
