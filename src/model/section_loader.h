// Loads a drawing file into a document: the version, the document's properties, and one section
// for each LIST, made by the factory that the task's registry holds for its kind. A file that is
// not a KQ8 drawing goes to the older-format importer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "crvrendr/types.h"
#include "model/document.h"

namespace crv {

class CRiffStream;

// The factories of SectionFactoryId(kind) and SelfReadingSectionFactoryId(kind).
using SectionFactory = std::unique_ptr<CSection>(CRiffStream& stream, uint32_t listType);
// SVC_KQV_IMPORT: a file by name, or an image in a global memory block.
using LegacyImporter = bool(CDrawingDocument& document, const char* fileNameOrNull, HGLOBAL memory);

// Which sections to load; none loads them all.
enum class RequestState : uint16_t {
  LoadOthers = 0,       // the kinds that no entry names
  LoadAll = 1,          // every section of the kind
  LoadFirst = 2,        // the first section of the kind
  LoadedFirst = 3,      //   ... done
  LoadWithChunk = 4,    // the section of the kind whose first chunk has the id
  LoadedWithChunk = 5,  //   ... done
};

struct SectionRequest {
  SectionKind kind = 0;
  RequestState state = RequestState::LoadOthers;
  uint32_t chunkId = 0;
};

// Loads the document's file. The requests are put back into their first states afterwards.
[[nodiscard]] bool LoadDrawingSections(CDrawingDocument& document,
                                       std::span<SectionRequest> requests,
                                       uint32_t clientValue1 = 0, uint32_t clientValue2 = 0);

// Whether to load the LIST just entered, of `kind`; `done` is set when the requests are met.
[[nodiscard]] bool SelectSectionToLoad(CDrawingDocument& document, bool& done,
                                       std::span<SectionRequest> requests, SectionKind kind,
                                       CRiffStream& stream);

}  // namespace crv
