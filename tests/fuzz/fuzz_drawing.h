// What the fuzz targets share: the engine started once for the process, scratch files, the
// well-formed containers that the record targets wrap their input in, and drawing what was
// loaded, to a small surface and through the PostScript device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "model/document.h"
#include "model/drawing_object.h"
#include "model/object_list.h"
#include "support/test_files.h"

namespace crv::fuzz {

// Starts the library on the first call; it stays started until the process ends.
void StartEngine();

// A file of this process's scratch folder, holding `bytes`.
std::string WriteScratch(std::string_view name, std::span<const uint8_t> bytes);

// A KQ8 drawing whose sheets chunk holds `items`, in raw blocks.
Bytes SheetsForm(std::span<const uint8_t> items);
// A memory transfer image whose object chunk holds `items`, in raw blocks.
Bytes TransferForm(std::span<const uint8_t> items);

// Draws the document's current sheet on a surface and through the PostScript device.
void DrawDocument(const CDrawingDocument& document);
// The same for a document of one sheet with one layer that takes the objects.
void DrawObjects(CObjectList& objects);
// Loads the file through the drawing exports, draws it there and through the PostScript device,
// and frees it.
void DrawDrawingFile(const std::string& path);

}  // namespace crv::fuzz
