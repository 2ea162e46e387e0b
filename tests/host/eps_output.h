// `kq8host eps`: a drawing's current sheet through the engine's PostScript device into an EPS
// file of 800 x 600 points, a point for each pixel that `kq8host draw` fills.
#pragma once

#include <string>

namespace crv {
class CDrawingDocument;
}

namespace kq8host {

// Empty on success, else what failed.
std::string WriteEps(const std::string& drawingPath, const std::string& outPath);
// The same for a document already loaded, on an engine that the caller has started.
std::string WriteDocumentEps(const crv::CDrawingDocument& document, const std::string& title,
                             const std::string& outPath);

}  // namespace kq8host
