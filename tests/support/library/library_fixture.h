// The library started as a loading process starts it, with devices that measure but draw
// nothing, and drawings written to files for LOADDRAWING.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "device/device_caps.h"
#include "device/output_device.h"
#include "library/startup.h"
#include "render/context/render_context.h"
#include "support/model/drawing_builder.h"
#include "support/test_files.h"

namespace crv {

inline RefPtr<COutputDevice> MakeMeasuringDevice(HDC dc) {
  RefPtr<COutputDevice> device(new COutputDevice);
  (void)QueryDeviceCaps(dc, DeviceKind(GetDeviceCaps(dc, TECHNOLOGY)), device->caps, nullptr);
  return device;
}

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDeviceMakers({.gdi = MakeMeasuringDevice});
    StartLibrary();
  }
  void TearDown() override {
    StopLibrary();
    SetDeviceMakers({});
  }

  // The bytes as a file of this test's own.
  std::string File(const Bytes& bytes, const std::string& name = "drawing.kq8") {
    const std::string path = BuildPath(
        "library-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
        "-" + name);
    WriteWholeFile(path, bytes);
    return path;
  }

  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(800) * 600, 0x00FFFFFF);
  HDC surface = CreateSurfaceDC(pixels.data(), 800, 600, 800 * 4);
  ~LibraryTest() override { DeleteDC(surface); }
};

}  // namespace crv
