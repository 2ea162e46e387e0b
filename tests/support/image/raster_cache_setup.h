// Raster images whose rows page through a temporary directory of the test's own.
#pragma once

#include <cstdint>
#include <string>

#include "image/store/raster_image.h"

namespace crv {

// Fixes the free memory so that only the minimum of resident rows fits, and restores the
// library's settings when it goes.
class SmallRasterCache {
 public:
  SmallRasterCache();
  ~SmallRasterCache();
  SmallRasterCache(const SmallRasterCache&) = delete;
  SmallRasterCache& operator=(const SmallRasterCache&) = delete;

  const std::string& directory() const { return directory_; }
  // Files in the directory.
  int CountFiles() const;

 private:
  std::string directory_;
};

}  // namespace crv
