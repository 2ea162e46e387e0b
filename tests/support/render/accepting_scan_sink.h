// A scan output that takes every call and answers success; tests override the calls they watch.
#pragma once

#include "render/clip/scan_output.h"

namespace crv {

class AcceptingScanSink : public ScanOutputSink {
 public:
  bool OutputPolyline(std::span<const LongPoint>, bool) override { return true; }
  bool OutputImageRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) override {
    return true;
  }
  bool OutputStretchRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) override {
    return true;
  }
  bool OutputPatternRect(int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool OutputFillRect(const LongRect&) override { return true; }
};

}  // namespace crv
