#include <gmock/gmock.h>

#include "support/test_files.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  // Whatever the developer or the machine has set must not reach the tests.
  const crv::ScopedSettings defaults({{"crv.ini", ""}, {"win.ini", ""}, {"atm.ini", ""}});
  return RUN_ALL_TESTS();
}
