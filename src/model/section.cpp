/*
 * Maps the type of a section LIST to a section kind, and carries a section's stored bytes from
 * file to file undecoded. Read takes those bytes straight from the file, below the block layer,
 * using the offset and size already held in the section; Write puts them into a new LIST of the
 * same type. Section properties travel separately, as tagged items ended by a closing tag.
 */
#include "model/section.h"

#include <algorithm>
#include <new>

#include "model/riff/riff_stream.h"

namespace crv {
namespace {

constexpr uint32_t kListTypeSize = 4;
// Kept bytes are read in steps of this, so that only what the file holds is allocated.
constexpr size_t kReadStep = 65536;

struct ListKind {
  FOURCC type;
  SectionKind kind;
};

constexpr ListKind kListKinds[] = {
    {mmioFOURCC('d', 'i', 'd', 's'), kSectionSheets},
    {mmioFOURCC('d', 'i', 'd', 'c'), kSectionUserWords},
    {mmioFOURCC('d', 'i', 'd', 'g'), 11},
    {mmioFOURCC('d', 'i', 'f', 'l'), 25},
    {mmioFOURCC('d', 'i', 'l', 't'), 22},
    {mmioFOURCC('d', 'i', 'm', 't'), 28},
    {mmioFOURCC('d', 'i', 'p', 'l'), 2},
    {mmioFOURCC('d', 'i', 's', 't'), 12},
    {mmioFOURCC('d', 'i', 't', 'n'), 20},
    {mmioFOURCC('d', 'i', 'p', 's'), 30},
};

}  // namespace

SectionKind SectionKindOfList(uint32_t listType) {
  const auto found = std::find_if(std::begin(kListKinds), std::end(kListKinds),
                                  [&](const ListKind& entry) { return entry.type == listType; });
  // A type that the table lacks is no error: it gives kSectionRaw.
  return found == std::end(kListKinds) ? kSectionRaw : found->kind;
}

CSection::CSection(SectionKind kind, uint32_t listTypeGiven)
    : kind_(kind), listTypeGiven_(listTypeGiven) {}

CSection::CSection(const CSection& other)
    : kind_(other.kind_),
      listTypeGiven_(other.listTypeGiven_),
      listType_(other.listType_),
      keptSize_(other.keptSize_),
      keptOffset_(other.keptOffset_),
      keptBytes_(other.keptBytes_) {
  CPropertyBag::CopyFrom(other.properties_, properties_);
}

// Running out of memory gives null instead of an exception, so the result needs a test.
std::unique_ptr<CSection> CSection::Clone() const {
  try {
    return std::make_unique<CSection>(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The kept bytes start after the LIST's type, which writing the LIST puts back.
bool CSection::Read(CRiffStream& stream, uint32_t listType) {
  listType_ = listType;
  keptBytes_.clear();
  // The size counts the 4-byte type, and testing it first keeps the unsigned subtraction below
  // from wrapping. A section without data, or with an offset that can't be reached, becomes empty
  // and still succeeds.
  if (keptSize_ <= kListTypeSize || !stream.SeekPlain(keptOffset_ + kListTypeSize)) {
    keptSize_ = 0;
    return true;
  }
  const size_t size = keptSize_ - kListTypeSize;
  try {
    // A keptSize_ of 70004 leaves 70000 bytes, read as 65536 and then 4464. A short read drops all
    // of them.
    while (keptBytes_.size() < size) {
      const size_t have = keptBytes_.size();
      const size_t step = std::min(size - have, kReadStep);
      keptBytes_.resize(have + step);
      if (stream.ReadPlain(keptBytes_.data() + have, static_cast<int32_t>(step)) !=
          static_cast<int32_t>(step)) {
        keptBytes_.clear();
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    keptBytes_.clear();
    return false;
  }
  return true;
}

// The LIST is still open on return, so the caller must ascend from it.
bool CSection::Write(CRiffStream& stream) {
  bool isList = true;
  uint32_t id = listType_;
  if (stream.NextChunk(isList, id) != ChunkResult::Entered) return false;
  return keptBytes_.empty() ||
         stream.WritePlain(keptBytes_.data(), static_cast<int32_t>(keptBytes_.size()));
}

// Expects kTagSectionProperties to have been read already.
bool ReadSectionProperties(CSection& section, CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagSectionPropertiesEnd) return true;
    if (*tag == kTagPropertyBag) {
      if (!ReadPropertyBag(stream, section.properties())) return false;
    } else {
      // A failure here shows only in the stream's status; the loop goes on to the next tag.
      stream.SkipItem(*tag);
    }
  }
}

bool WriteSectionProperties(const CSection& section, CRiffStream& stream) {
  return stream.WriteFields(kTagSectionProperties) &&
         WritePropertyBag(stream, section.properties()) &&
         stream.WriteFields(kTagSectionPropertiesEnd);
}

}  // namespace crv
