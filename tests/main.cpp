#include <gmock/gmock.h>

#include "support/test_files.h"

// Fontconfig drops pieces of its parsed configuration without freeing them; they are not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  // Whatever the developer or the machine has set must not reach the tests.
  const crv::ScopedSettings defaults({{"crv.ini", ""}, {"win.ini", ""}, {"atm.ini", ""}});
  return RUN_ALL_TESTS();
}
