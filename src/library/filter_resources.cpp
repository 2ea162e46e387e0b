/*
 * Builds two byte blocks, a filter header with one entry per file type and a text block naming a
 * host, and registers both for the module CRVRENDR. Each block is appended field by field to a
 * writer and then zero filled to its fixed size, so the order of the calls is the layout.
 */
#include "library/filter_resources.h"

#include <iterator>
#include <string_view>

#include "crvrendr/system.h"

namespace crv {

namespace {

// The version word that GETFILTERVERSION answers, and the two words it stores last.
constexpr uint16_t kFilterVersion = 0x0100;
constexpr uint16_t kFilterWord = 2;

class ResourceWriter {
 public:
  void Word(uint16_t value) {
    bytes_.push_back(uint8_t(value));
    bytes_.push_back(uint8_t(value >> 8));
  }
  // The text, zero padded to `width` bytes (its terminator included).
  void Text(std::string_view text, size_t width) {
    // A text longer than `width` would be cut to it and lose its terminator.
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.resize(bytes_.size() + width - text.size(), 0);
  }
  void Byte(uint8_t value) { bytes_.push_back(value); }
  std::vector<uint8_t> Take(size_t size) {
    bytes_.resize(size, 0);
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
};

void FileTypeEntry(ResourceWriter& out, std::string_view extension, std::string_view description) {
  // An entry takes 100 bytes, as its first word says: these 16, then 4, 2, 64, 2, 2 and 10. The
  // casts give the braced list a single type, which the loop needs to compile.
  for (const uint16_t word :
       {100, 1, 0, 0, int(kFilterWord), int(kFilterWord), int(kFilterVersion), 0})
    out.Word(word);
  out.Text(extension, 4);
  // Counts itself and the text: 2 + 64.
  out.Word(66);
  out.Text(description, 64);
  out.Word(14);
  out.Word(3);
  out.Text(extension, 10);
}

}  // namespace

std::vector<uint8_t> FilterResource() {
  ResourceWriter out;
  // The header's length in bytes: 6 + 10 + 2. With two entries of 100 that makes 218 of the 224.
  out.Word(18);
  out.Word(kFilterVersion);
  out.Word(2);
  out.Text("CRVRENDR.", 10);
  out.Word(2);
  FileTypeEntry(out, "KQ8", "Corvane Skelda (KQ8)");
  FileTypeEntry(out, "KQV", "Corvane Skelda (KQV)");
  // Six zero bytes end it.
  return out.Take(kFilterResourceSize);
}

std::vector<uint8_t> CompatibleComponentsResource() {
  ResourceWriter out;
  out.Byte(0x41);
  constexpr std::string_view host = "Aldus Pagemaker";
  constexpr std::string_view version = "05.00.00, R1, 5/6/93";
  out.Text(host, host.size() + 1);
  out.Text(version, version.size() + 1);
  return out.Take(kCompatibleComponentsSize);
}

bool CarryFilterResources() {
  // The entries point into these vectors, so both must live until the registration returns.
  const std::vector<uint8_t> filter = FilterResource();
  const std::vector<uint8_t> compatible = CompatibleComponentsResource();
  const ResourceEntry entries[] = {
      {MAKEINTRESOURCE(kFilterResourceType), MAKEINTRESOURCE(kFilterResourceId), filter.data(),
       filter.size()},
      {"COMPATIBLE_COMPONENTS", MAKEINTRESOURCE(1), compatible.data(), compatible.size()},
  };
  return RegisterModuleResources("CRVRENDR", entries, std::size(entries));
}

}  // namespace crv
