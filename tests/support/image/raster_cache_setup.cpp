#include "support/image/raster_cache_setup.h"

#include <stdlib.h>

#include <filesystem>

namespace crv {

SmallRasterCache::SmallRasterCache() {
  char pattern[] = "/tmp/crv-raster-XXXXXX";
  directory_ = mkdtemp(pattern);
  SetRasterCacheOptions(directory_.c_str(), 0, 1);
  // 1 % of this is less than one row of any image the tests page.
  SetFreeGlobalSpaceForTesting(400'000);
}

SmallRasterCache::~SmallRasterCache() {
  SetFreeGlobalSpaceForTesting(std::nullopt);
  SetRasterCacheOptions(nullptr, 100, 256);
  std::error_code error;
  std::filesystem::remove_all(directory_, error);
}

int SmallRasterCache::CountFiles() const {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory_))
    ++count;
  return count;
}

}  // namespace crv
