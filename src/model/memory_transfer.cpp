/*
 * Moves an object list through a global memory block by running the ordinary RIFF stream over
 * memory instead of a disk file. Writing puts the list into a single chunk and passes the block to
 * the caller only once the stream has closed well and the size is accepted. Reading expects that
 * same chunk, and turns to the older format's importer only when the stream cannot open the block.
 */
#include "model/memory_transfer.h"

#include <memory>

#include "base/profile.h"
#include "crvrendr/system.h"
#include "model/document.h"
#include "model/drawing_object.h"
#include "model/riff/riff_stream.h"
#include "model/section_loader.h"
#include "model/sheets.h"

namespace crv {
namespace {

constexpr FOURCC kTransferChunk = mmioFOURCC('d', 'r', 'w', 'l');
// The largest block handed over unless the profile allows more.
constexpr size_t kTransferSizeLimit = 65536;

bool ReadTransferChunk(CRiffStream& stream, CObjectList& list) {
  bool isList = false;
  uint32_t id = 0;
  if (!stream.AscendTo(0, true) || stream.NextChunk(isList, id) != ChunkResult::Entered || isList ||
      id != kTransferChunk)
    return false;
  const auto tag = stream.ReadTag();
  return tag && *tag == kTagObjectList && ReadObjectList(stream, list);
}

// The older format marks its images with these bytes at offset 9.
bool IsLegacyImage(HGLOBAL block) {
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  // The size test comes before the indexing, so a shorter block is never read past its end.
  const bool legacy = bytes && GlobalSize(block) >= 12 && bytes[9] == 0x01 && bytes[10] == 0xFF &&
                      bytes[11] == 0x02;
  if (bytes) GlobalUnlock(block);
  return legacy;
}

bool ImportLegacyImage(HGLOBAL block, CObjectList& list) {
  auto* import = LookupService<LegacyImporter>(SVC_KQV_IMPORT);
  CDrawingDocument document;
  if (!import || !import(document, nullptr, block)) return false;
  // A document without sections, or whose first section is no sheet set, counts as success and
  // adds nothing.
  if (document.sections().empty()) return true;
  const auto* sheets = dynamic_cast<CSheetSet*>(document.sections().front().get());
  if (!sheets) return true;
  for (const auto& sheet : sheets->sheets()) {
    if (!sheet) continue;
    for (const auto& layer : sheet->layers()) {
      if (!layer) continue;
      // The list takes its references before the layer lets go, so the objects outlive the local
      // document.
      for (const auto& object : layer->objects()) list.AddTail(object);
      layer->objects().RemoveAll();
    }
  }
  return true;
}

}  // namespace

bool ReadObjectsFromMemory(HGLOBAL block, CObjectList& list) {
  CRiffStream stream(kWriteLzw12, kStreamMemoryFile, 0, 0, 0);
  if (!stream.AllocateBuffers()) return false;
  if (stream.OpenForRead({}, block)) {
    const bool read = ReadTransferChunk(stream, list);
    stream.Close(read, nullptr);
    return read;
  }
  // A block that opens but lacks a good chunk has already failed above and is not tried here.
  return IsLegacyImage(block) && ImportLegacyImage(block, list);
}

bool WriteObjectsToMemory(HGLOBAL& out, uint16_t writeMethod, uint16_t mode, uint16_t flags,
                          const CObjectList& list) {
  out = 0;
  CRiffStream stream(writeMethod, mode | kStreamMemoryFile, 0, 0, 0);
  if (!stream.AllocateBuffers()) return false;
  if (!stream.OpenForWrite({})) return false;
  bool isList = false;
  uint32_t id = kTransferChunk;
  const bool written =
      stream.NextChunk(isList, id) == ChunkResult::Entered && WriteObjectList(stream, list);
  HGLOBAL block = 0;
  // Close runs first even after a failed write; a block it still hands back is freed here, as
  // `out` stays 0.
  if (!stream.Close(written, &block) || !written) {
    if (block) GlobalFree(block);
    return false;
  }
  // The limit itself is refused: 65535 bytes pass, 65536 do not, unless the profile setting is
  // nonzero.
  if ((flags & kTransferLimitSize) && GlobalSize(block) >= kTransferSizeLimit &&
      !ProfileInt(kEngineProfile, "corvane", "AllowLargeClipboardObjects", 0)) {
    GlobalFree(block);
    if (flags & kTransferReportLimit) stream.SetError(kStatusTooLarge);
    return false;
  }
  out = block;
  return true;
}

}  // namespace crv
