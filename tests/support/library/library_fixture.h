// The library started as a loading process starts it, a white 800 x 600 surface, and
// drawings written to files for LOADDRAWING.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "library/startup.h"
#include "render/context/render_context.h"
#include "support/model/drawing_builder.h"
#include "support/test_files.h"

namespace crv {

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartLibrary()); }
  void TearDown() override { StopLibrary(); }

  // The bytes as a file of this test's own.
  std::string File(const Bytes& bytes, const std::string& name = "drawing.kq8") {
    const std::string path = BuildPath(
        "library-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
        "-" + name);
    WriteWholeFile(path, bytes);
    return path;
  }

  // A drawing of one sheet with one layer of `objects`, as a file.
  std::string OneSheetFile(std::initializer_list<Bytes> objects,
                           const std::string& name = "sheet.kq8") {
    return File(OneSheetDrawing(Concat(objects)), name);
  }

  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(800) * 600, 0x00FFFFFF);
  HDC surface = CreateSurfaceDC(pixels.data(), 800, 600, 800 * 4);
  ~LibraryTest() override { DeleteDC(surface); }
};

}  // namespace crv
