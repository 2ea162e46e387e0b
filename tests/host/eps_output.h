// `kq8host eps`: a drawing's current sheet through the engine's PostScript device into an EPS
// file of 800 x 600 points, a point for each pixel that `kq8host draw` fills.
#pragma once

#include <string>

namespace kq8host {

// Empty on success, else what failed.
std::string WriteEps(const std::string& drawingPath, const std::string& outPath);

}  // namespace kq8host
