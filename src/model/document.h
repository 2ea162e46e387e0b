// A loaded drawing: its properties and its sections, one for each LIST of the file, in file order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/property_bag.h"
#include "model/section.h"

namespace crv {

// The document owns its sections.
using SectionList = std::vector<std::unique_ptr<CSection>>;

class CDrawingDocument {
 public:
  CPropertyBag& properties() { return properties_; }
  const CPropertyBag& properties() const { return properties_; }
  SectionList& sections() { return sections_; }
  const SectionList& sections() const { return sections_; }

  void SetFileName(std::string path) { fileName_ = std::move(path); }
  const std::string& fileName() const { return fileName_; }

 private:
  CPropertyBag properties_;
  SectionList sections_;
  std::string fileName_;
};

// Property 133 of the bag, or 0x0200 without one.
uint16_t GetFormatVersion(const CPropertyBag& properties);

// Inserts before `position`, or appends when it is null or not in the list.
void PtrListInsert(SectionList& list, std::unique_ptr<CSection> section, const CSection* position);
// The last section, taken out; null for an empty list.
std::unique_ptr<CSection> PtrListRemoveTail(SectionList& list);

}  // namespace crv
