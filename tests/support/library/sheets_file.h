// Drawings written with the library's own writer: a sheets section behind the version and the
// document's properties, as the program that made the drawings stored them.
#pragma once

#include <string>

#include "model/object_list.h"
#include "model/sheets.h"

namespace crv {

// The sheets as a KQ8 file at `path`, LZW coded.
[[nodiscard]] bool WriteSheetsFile(const std::string& path, CSheetSet& sheets);
// One current sheet of one layer of `objects`.
[[nodiscard]] bool WriteOneLayerFile(const std::string& path, const CObjectList& objects);

}  // namespace crv
