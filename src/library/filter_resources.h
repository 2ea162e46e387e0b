// The two resources through which page-layout hosts find the library as an import filter: its
// file types and the host version it was made for. Hosts read them; the library's code does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace crv {

// Type 1000, id 1000: the filter's header and one entry for KQ8 and one for KQV files.
constexpr uint16_t kFilterResourceType = 1000;
constexpr uint16_t kFilterResourceId = 1000;
constexpr size_t kFilterResourceSize = 224;
std::vector<uint8_t> FilterResource();

// Type "COMPATIBLE_COMPONENTS", id 1.
constexpr size_t kCompatibleComponentsSize = 64;
std::vector<uint8_t> CompatibleComponentsResource();

// Hands both to the platform as the resources of the module CRVRENDR, where hosts find them with
// FindResource. The shared library calls it as it is loaded.
bool CarryFilterResources();

}  // namespace crv
