// A section of a drawing: what one LIST of the file holds. The base class is also the raw
// section, which keeps a LIST that nothing here understands as bytes and writes it back as it
// was; the sheets section and the speller's word lists derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/property_bag.h"

namespace crv {

class CRiffStream;

// The kind of a section, as the type of its LIST gives it.
using SectionKind = uint16_t;
constexpr SectionKind kSectionRaw = 9;
constexpr SectionKind kSectionSheets = 10;
constexpr SectionKind kSectionUserWords = 16;

// kSectionRaw for a LIST type without a kind of its own.
SectionKind SectionKindOfList(uint32_t listType);

class CSection {
 public:
  CSection(SectionKind kind, uint32_t listTypeGiven);
  CSection(const CSection& other);
  CSection& operator=(const CSection&) = delete;
  virtual ~CSection() = default;

  // The raw section's reader: copies the LIST's bytes, which SetKept located, from the file.
  [[nodiscard]] virtual bool Read(CRiffStream& stream, uint32_t listType);
  // The raw section's writer: a LIST of the type read, holding the bytes kept. The caller
  // ascends out of it.
  [[nodiscard]] virtual bool Write(CRiffStream& stream);
  // Null when memory runs out.
  virtual std::unique_ptr<CSection> Clone() const;

  // Where the LIST's data lies in the file (its type first) and how long it is.
  void SetKept(uint32_t offset, uint32_t size) {
    keptOffset_ = offset;
    keptSize_ = size;
  }

  CPropertyBag& properties() { return properties_; }
  const CPropertyBag& properties() const { return properties_; }
  SectionKind kind() const { return kind_; }
  uint32_t listTypeGiven() const { return listTypeGiven_; }
  uint32_t listType() const { return listType_; }
  // The LIST's bytes after its type.
  const std::vector<uint8_t>& keptBytes() const { return keptBytes_; }

 protected:
  void setListType(uint32_t listType) { listType_ = listType; }

 private:
  CPropertyBag properties_;
  SectionKind kind_;
  uint32_t listTypeGiven_;
  uint32_t listType_ = 0;
  uint32_t keptSize_ = 0;
  uint32_t keptOffset_ = 0;
  std::vector<uint8_t> keptBytes_;
};

// The block of section properties at the start of a section's chunk: the group 0x80000000 holding
// the section's property bag. The reader is called after the opening tag.
[[nodiscard]] bool ReadSectionProperties(CSection& section, CRiffStream& stream);
[[nodiscard]] bool WriteSectionProperties(const CSection& section, CRiffStream& stream);

}  // namespace crv
