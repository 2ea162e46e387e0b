// What the tests' printer doubles share: a job that always succeeds, and the registration of the
// driver under its name the first time a context is asked for.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/printer_driver.h"

namespace crv {

class AcceptingPrinter : public platform::PrinterDriver {
 public:
  int StartDoc(platform::DeviceContext&, const DOCINFO&) override { return 1; }
  int StartPage(platform::DeviceContext&) override { return 1; }
  int EndPage(platform::DeviceContext&, const platform::Bitmap*) override { return 1; }
  int EndDoc(platform::DeviceContext&) override { return 1; }
  int AbortDoc(platform::DeviceContext&) override { return 1; }
};

template <class Driver>
HDC CreateTestPrinterDC(const char* driver, const char* device) {
  static const bool registered = [driver] {
    platform::RegisterPrinterDriver(
        driver,
        [](const std::string&, const std::string&) -> std::unique_ptr<platform::PrinterDriver> {
          return std::make_unique<Driver>();
        });
    return true;
  }();
  (void)registered;
  return CreateDC(driver, device, "LPT1:", nullptr);
}

}  // namespace crv
