// The importer of KQV drawings: a file, or a KQV stream in a global memory block, becomes a
// sheets section of the document, with pages, layers, page setup and the converted objects.
#pragma once

#include "crvrendr/types.h"

namespace crv {

class CDrawingDocument;
class CLegacyReader;

// The SVC_KQV_IMPORT service: with a null or empty name the block is read.
[[nodiscard]] bool ImportLegacyFile(CDrawingDocument& document, const char* fileName,
                                    HGLOBAL memory);

// Reads records to the end of the input, handing each to its handler while the result flag is
// set: 1 at the regular end, 0 on an error.
int RunRecordLoop(CLegacyReader& reader);

}  // namespace crv
