#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "crvrendr/system.h"
#include "support/test_files.h"

namespace crv {
namespace {

TEST(Files, HandlesReadWriteSeekAndGoStale) {
  const TemporaryFolder folder;
  const std::string path = "C:" + folder.path() + "\\data.bin";
  const HFILE file = _lcreat(path.c_str(), 0);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_lwrite(file, "abcdef", 6), 6);
  EXPECT_EQ(_llseek(file, 2, 0), 2);
  char buffer[8] = {};
  EXPECT_EQ(_lread(file, buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "cdef");
  EXPECT_EQ(_llseek(file, -1, 2), 5);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(_lclose(file), HFILE_ERROR);
  EXPECT_EQ(_lread(file, buffer, 1), -1);
  EXPECT_EQ(_lread(0, buffer, 1), -1) << "descriptors the calls did not open are foreign";

  OFSTRUCT info{};
  EXPECT_GT(OpenFile(path.c_str(), &info, OF_EXIST), 0);
  EXPECT_EQ(info.nErrCode, 0);
  const HFILE reopened = _lopen((folder.path() + "/data.bin").c_str(), OF_READ);
  EXPECT_EQ(_lwrite(reopened, "x", 1), -1) << "opened for reading only";
  _lclose(reopened);
  EXPECT_EQ(OpenFile(path.c_str(), &info, OF_DELETE), 1);
  EXPECT_EQ(OpenFile(path.c_str(), &info, OF_EXIST), HFILE_ERROR);
  EXPECT_NE(info.nErrCode, 0);
  EXPECT_EQ(OpenFile(("D:" + folder.path() + "\\data.bin").c_str(), nullptr, OF_CREATE),
            HFILE_ERROR);
}

// A place beyond what the 32-bit answer can say is refused, and the file stays where it was.
TEST(Files, ASeekPastTwoGigabytesFailsWhereItStands) {
  const TemporaryFolder folder;
  const HFILE file = _lcreat((folder.path() + "/far.bin").c_str(), 0);
  ASSERT_NE(file, HFILE_ERROR);
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(_llseek(file, kLast, 0), kLast);
  EXPECT_EQ(_llseek(file, 10, 1), -1);
  EXPECT_EQ(_llseek(file, 0, 1), kLast);
  EXPECT_EQ(_llseek(file, 5, 0), 5);
  EXPECT_EQ(_llseek(file, kLast, 1), -1);
  EXPECT_EQ(_llseek(file, -6, 1), -1) << "before the start";
  EXPECT_EQ(_llseek(file, 0, 1), 5);
  EXPECT_EQ(_lclose(file), 0);
}

TEST(Folders, OneDriveWhoseDirectoriesAreThoseOfTheFileSystem) {
  EXPECT_EQ(GetCurrentDrive(), CRV_ONE_DRIVE);
  EXPECT_TRUE(SetCurrentDrive(3));
  EXPECT_FALSE(SetCurrentDrive(4));
  char directory[4096];
  ASSERT_TRUE(GetDriveDirectory(0, directory, sizeof directory));
  std::string expected = "C:" + std::filesystem::current_path().string();
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(directory, expected);
  EXPECT_FALSE(GetDriveDirectory(1, directory, sizeof directory));
  EXPECT_FALSE(GetDriveDirectory(0, directory, 3));
  EXPECT_STREQ(directory, "");
}

TEST(Folders, SearchesMatchWithoutCaseInNameOrder) {
  const TemporaryFolder folder;
  for (const char* name : {"frm2.tmp", "FRM1.TMP", "frm10.tmp", "other", "frm3"})
    WriteWholeFile(folder / name, std::string_view("12345"));
  std::filesystem::create_directory(folder / "frm4.tmp");

  const auto search = [&](const std::string& pattern, uint8_t attributes) {
    std::vector<std::string> names;
    FindData found{};
    for (bool more = FindFirstFile((folder / pattern).c_str(), attributes, &found); more;
         more = FindNextFile(&found)) {
      names.push_back(found.name);
      if (names.back() == "frm2.tmp") std::filesystem::remove(folder / "frm2.tmp");
    }
    return names;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(search("FRM?.TMP", FA_NORMAL), (Names{"FRM1.TMP", "frm2.tmp"}));
  EXPECT_EQ(search("frm*.*", FA_DIRECTORY), (Names{"FRM1.TMP", "frm10.tmp", "frm3", "frm4.tmp"}));
  EXPECT_EQ(search("*", FA_LABEL), Names{}) << "there are no volume labels";

  FindData found{};
  ASSERT_TRUE(FindFirstFile((folder / "other").c_str(), FA_NORMAL, &found));
  EXPECT_EQ(found.size, 5u);
  EXPECT_EQ(found.attributes, FA_NORMAL);
  EXPECT_FALSE(FindNextFile(&found));
}

}  // namespace
}  // namespace crv
