/*
 * Gets a PostScript program for a font from the outline font module, has Ghostscript draw a page
 * with it, and recognises the words in the picture. Fonts that cannot have such a program must
 * give a null block instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "crvrendr/fonts.h"
#include "crvrendr/system.h"
#include "support/platform/logical_font.h"
#include "support/test_files.h"

namespace crv {
namespace {

using test::Logical;

// Takes over the block: it copies all the bytes GlobalSize reports and then frees it, so the
// handle is dead afterwards.
std::string Program(HGLOBAL block) {
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  std::string program(bytes, GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  return program;
}

TEST(OutlineFontModule, MakesAType3FontThatGhostscriptDraws) {
  const HMODULE module = LoadLibrary("OUTLPS.DLL");
  ASSERT_NE(module, nullptr);
  const auto makeFont = reinterpret_cast<OUTLINEFONTPROC>(GetProcAddress(module, "Ordinal2"));
  ASSERT_NE(makeFont, nullptr);
  // A name from a drawing cannot break out of the program.
  const char* name = "Odd) show (Name";
  // Starts at a value other than 0, so that the 0 expected below must have been written by the
  // call.
  uint16_t work = 7;
  const LOGFONT font = Logical({.face = "Times New Roman", .height = 5000, .weight = FW_BOLD});
  const std::string program = Program(makeFont(&font, name, 0, 0, 0, &work));
  FreeLibrary(module);
  EXPECT_EQ(work, 0);
  EXPECT_TRUE(program.starts_with("%!FontType3"));
  EXPECT_NE(program.find("(Odd\\) show \\(Name) cvn"), std::string::npos);

  std::filesystem::create_directories(BuildPath("test-output"));
  const std::string page = BuildPath("test-output/fonts-type3.ps");
  const std::string picture = BuildPath("test-output/fonts-type3.png");
  // The page finds the font under the same escaped name, which works only if the program before it
  // defined the font so.
  WriteWholeFile(page, program + "(Odd\\) show \\(Name) cvn findfont 60 scalefont setfont\n" +
                           "30 60 moveto (Heavy Text) show showpage\n");
  // At 72 dpi a point is a pixel, so the page is 440 by 160 points.
  const CommandResult run = RunCommand(
      "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pnggray -r72 "
      "-g440x160 -sOutputFile='" +
      picture + "' '" + page + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(RecogniseText(picture).find("Heavy Text"), std::string::npos);
}

TEST(OutlineFontModule, HasNoProgramForDoubleByteFonts) {
  const LOGFONT font = Logical({.charSet = SHIFTJIS_CHARSET});
  EXPECT_EQ(OutlineFontToPostScript(&font, "Name", 0, 0, 0, nullptr), 0);
  EXPECT_EQ(OutlineFontToPostScript(nullptr, "Name", 0, 0, 0, nullptr), 0);
}

}  // namespace
}  // namespace crv
