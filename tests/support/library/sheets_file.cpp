/*
 * Stores sheets through the library's stream writer: buffers, file, properties chunk, sheets,
 * close, in that order. A bare list of objects is first wrapped in a layer and a sheet.
 */
#include "support/library/sheets_file.h"

#include <memory>

#include "model/riff/riff_stream.h"

namespace crv {

bool WriteSheetsFile(const std::string& path, CSheetSet& sheets) {
  CRiffStream stream(kWriteLzw12, 0, 0, 0, 0x0200);
  if (!stream.AllocateBuffers() || !stream.OpenForWrite(path)) return false;
  // The loader passes over the chunk after the version, which holds the document's properties.
  bool isList = false;
  uint32_t id = mmioFOURCC('p', 'r', 'o', 'p');
  const bool written = stream.NextChunk(isList, id) == ChunkResult::Entered &&
                       stream.AscendTo(0, false) && sheets.Write(stream);
  // Close stands first so that it runs after a failed write too, and it is told how the writing
  // went.
  return stream.Close(written, nullptr) && written;
}

bool WriteOneLayerFile(const std::string& path, const CObjectList& objects) {
  CSheetSet sheets;
  auto sheet = std::make_unique<CSheet>();
  auto layer = std::make_unique<CLayer>();
  layer->objects() = objects;
  sheet->layers().push_back(std::move(layer));
  sheets.sheets().push_back(std::move(sheet));
  sheets.setCurrentSheet(0);
  return WriteSheetsFile(path, sheets);
}

}  // namespace crv
