/*
 * Opens a drawing file and walks its top-level LISTs, turning each wanted one into a section
 * appended to the document. LoadDrawingSections opens the stream; LoadSections reads the
 * document's properties, then passes each LIST to LoadSection, asking SelectSectionToLoad first
 * when there are requests. Factories come from the current task's registry, and a kind without one
 * there is kept as a raw section. The request states double as progress marks during the walk.
 */
#include "model/section_loader.h"

#include <algorithm>
#include <new>

#include "model/riff/riff_stream.h"
#include "model/service_registry.h"

namespace crv {
namespace {

// LoadAll and LoadOthers never count as met, so a request list holding either is walked to the end
// of the file.
bool IsMet(const SectionRequest& request) {
  return request.state == RequestState::LoadedFirst ||
         request.state == RequestState::LoadedWithChunk;
}

bool AllMet(std::span<const SectionRequest> requests) {
  return std::all_of(requests.begin(), requests.end(), IsMet);
}

// Without this a second load with the same requests would find them used up and pass over those
// kinds.
void ResetRequests(std::span<SectionRequest> requests) {
  for (SectionRequest& request : requests) {
    if (request.state == RequestState::LoadedFirst) request.state = RequestState::LoadFirst;
    if (request.state == RequestState::LoadedWithChunk) request.state = RequestState::LoadWithChunk;
  }
}

// Whether the LIST just entered begins with a plain chunk of `id`; the stream is put back at
// the start of the LIST's chunks.
bool FirstChunkIs(CRiffStream& stream, uint32_t id) {
  uint32_t offset = 0;
  uint32_t size = 0;
  if (!stream.GetChunkInfo(offset, size)) return false;
  bool isList = false;
  uint32_t found = 0;
  const bool matches =
      stream.NextChunk(isList, found) == ChunkResult::Entered && !isList && found == id;
  // The LIST's data begins with its four-byte type, so its chunks begin at offset + 4: 204 for an
  // offset of 200. Without the seek the section's reader would start after the chunk tested here.
  stream.AscendTo(-1, false);
  (void)stream.SeekPlain(offset + 4);
  return matches;
}

// The document's properties are the bag that the chunk after "itpd" begins with, if it does.
// That chunk is passed over whatever it is; a LIST holds chunks, not blocks, and is not read.
bool ReadDocumentProperties(CDrawingDocument& document, CRiffStream& stream) {
  bool isList = false;
  uint32_t id = 0;
  if (stream.NextChunk(isList, id) == ChunkResult::Entered && !isList) {
    if (stream.ReadTag() == kTagPropertyBag) (void)ReadPropertyBag(stream, document.properties());
  }
  return stream.AscendTo(0, false);
}

std::unique_ptr<CSection> MakeRawSection(CRiffStream& stream) {
  try {
    return std::make_unique<CSection>(kSectionRaw, 0);
  } catch (const std::bad_alloc&) {
    stream.SetError(kStatusNoMemory);
    return nullptr;
  }
}

// Appends the section that the LIST just entered makes; a section that fails to read is dropped.
void LoadSection(CDrawingDocument& document, CRiffStream& stream, uint32_t listType) {
  const SectionKind kind = SectionKindOfList(listType);
  // Kind 10 looks up 0x000A0001 here and 0x000A0002 below. A section that is made but fails to
  // read ends the attempt; only a missing factory or a null result goes on to the next way.
  if (auto* factory = LookupService<SectionFactory>(SectionFactoryId(kind))) {
    if (auto section = factory(stream, listType)) {
      if (section->Read(stream, listType)) document.sections().push_back(std::move(section));
      return;
    }
  }
  if (auto* factory = LookupService<SectionFactory>(SelfReadingSectionFactoryId(kind))) {
    if (auto section = factory(stream, listType)) {
      document.sections().push_back(std::move(section));
      return;
    }
  }
  uint32_t offset = 0;
  uint32_t size = 0;
  if (!stream.GetChunkInfo(offset, size)) return;
  auto section = MakeRawSection(stream);
  if (!section) return;
  section->SetKept(offset, size);
  if (section->Read(stream, listType)) document.sections().push_back(std::move(section));
}

// Tries the older format when the file is no KQ8 drawing. A drawing of a later version is one,
// and is not handed on.
bool ImportLegacyDrawing(CDrawingDocument& document, CRiffStream& stream) {
  if (stream.GetStatusClass() == kStatusClassFatal) return false;
  auto* importer = LookupService<LegacyImporter>(SVC_KQV_IMPORT);
  if (!importer) return false;
  stream.SetError(kStatusNotKq8);
  return importer(document, document.fileName().c_str(), 0);
}

bool LoadSections(CDrawingDocument& document, CRiffStream& stream,
                  std::span<SectionRequest> requests) {
  document.properties().SetValue(kPropertyFormatVersion, static_cast<int16_t>(stream.version()));
  if (!stream.AscendTo(0, false)) return false;
  bool result = ReadDocumentProperties(document, stream);
  bool done = false;
  ChunkResult last = ChunkResult::Entered;
  while (result && !done) {
    stream.ResetObjectTable();
    bool isList = false;
    uint32_t listType = 0;
    last = stream.NextChunk(isList, listType);
    if (last == ChunkResult::Entered && isList) {
      const SectionKind kind = SectionKindOfList(listType);
      if (requests.empty() || SelectSectionToLoad(document, done, requests, kind, stream))
        LoadSection(document, stream, listType);
    }
    // A dropped section does not stop the load by itself; a stream status of error class or worse
    // does. Ascending to the top also leaves a LIST that was passed over or only partly read.
    result = stream.GetStatusClass() < kStatusClassError && stream.AscendTo(0, false);
    if (last != ChunkResult::Entered) break;
  }
  // Running out of chunks and stopping early on done both succeed; only Failed does not.
  return result && last != ChunkResult::Failed;
}

}  // namespace

// With LoadFirst for kinds 10 and 16, the first LIST of kind 10 is loaded and leaves done false, a
// second is refused, and the first of kind 16 sets done. Only the first entry for a kind is
// consulted.
bool SelectSectionToLoad(CDrawingDocument&, bool& done, std::span<SectionRequest> requests,
                         SectionKind kind, CRiffStream& stream) {
  const auto entry =
      std::find_if(requests.begin(), requests.end(),
                   [&](const SectionRequest& request) { return request.kind == kind; });
  if (entry == requests.end()) {
    return std::any_of(requests.begin(), requests.end(), [](const SectionRequest& request) {
      return request.state == RequestState::LoadOthers;
    });
  }
  switch (entry->state) {
    case RequestState::LoadAll: return true;
    case RequestState::LoadFirst:
      entry->state = RequestState::LoadedFirst;
      done = AllMet(requests);
      return true;
    case RequestState::LoadWithChunk:
      if (!FirstChunkIs(stream, entry->chunkId)) return false;
      entry->state = RequestState::LoadedWithChunk;
      done = AllMet(requests);
      return true;
    default: return false;
  }
}

bool LoadDrawingSections(CDrawingDocument& document, std::span<SectionRequest> requests,
                         uint32_t clientValue1, uint32_t clientValue2) {
  CRiffStream stream(kWriteLzw12, 0, clientValue1, clientValue2, 0);
  if (!stream.AllocateBuffers()) {
    stream.SetError(kStatusNoMemory);
    return false;
  }
  // The importer takes no requests, so a selective load fails here instead of importing.
  if (!stream.OpenForRead(document.fileName()))
    return requests.empty() && ImportLegacyDrawing(document, stream);
  bool result = LoadSections(document, stream, requests);
  ResetRequests(requests);
  // The stream is closed after a failed load too, and a failed close fails the load.
  const bool closed = stream.Close(true, nullptr);
  return result && closed;
}

}  // namespace crv
