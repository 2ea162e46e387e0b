#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "crvrendr/gdi.h"
#include "crvrendr/mmio.h"
#include "crvrendr/system.h"
#include "platform/live_handles.h"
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

// A pipe that nobody writes, a device that never ends and a folder: none opens for reading, and
// none keeps the caller waiting.
TEST(Files, OnlyPlainFilesOpenForReadingAndNoneWaits) {
  const TemporaryFolder folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const platform::LiveHandles before = platform::CountLiveHandles();
  const Deadline deadline(10, "opening what is not a plain file");
  for (const std::string& path : {pipe, std::string("/dev/zero"), folder.path()}) {
    EXPECT_EQ(_lopen(path.c_str(), OF_READ), HFILE_ERROR) << path;
    OFSTRUCT info{};
    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_READ), HFILE_ERROR) << path;
    EXPECT_NE(info.nErrCode, 0) << path;
    EXPECT_EQ(mmioOpen(path.c_str(), nullptr, MMIO_READ), nullptr) << path;
  }
  // Nobody reads the pipe: opening it to write fails at once instead of waiting for a reader.
  EXPECT_EQ(mmioOpen(pipe.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE), nullptr);
  EXPECT_EQ(platform::CountLiveHandles(), before);
}

// A pipe is refused without being opened, so that a program writing it keeps its reader and no
// call waits: not to be read; nor to be created or rewritten in place, which opens it to be read
// and written, so that it never lacks a reader and its writes wait for ever once it is full; nor
// as a printer's port while nobody reads it.
TEST(Files, APipeIsRefusedWithoutBeingOpened) {
  const TemporaryFolder folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  OpenWatch watch(pipe);
  const platform::LiveHandles before = platform::CountLiveHandles();
  const Deadline deadline(10, "refusing a pipe");
  const char* name = pipe.c_str();
  EXPECT_EQ(_lopen(name, OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen(name, OF_READWRITE), HFILE_ERROR);
  EXPECT_EQ(_lcreat(name, 0), HFILE_ERROR);
  EXPECT_EQ(mmioOpen(name, nullptr, MMIO_READ), nullptr);
  EXPECT_EQ(mmioOpen(name, nullptr, MMIO_READWRITE), nullptr);
  EXPECT_EQ(mmioOpen(name, nullptr, MMIO_READWRITE | MMIO_CREATE), nullptr);
  EXPECT_EQ(CreateMetaFile(name), nullptr);
  EXPECT_EQ(watch.Opens(), 0);
  EXPECT_EQ(platform::CountLiveHandles(), before);

  // Opening it to write alone does not wait for a reader: it fails at once.
  const HDC printer = CreateDC("PSCRIPT", "PostScript", name, nullptr);
  ASSERT_NE(printer, nullptr);
  const DOCINFO job{.cbSize = int16_t(sizeof(DOCINFO)), .lpszDocName = "job"};
  EXPECT_LE(StartDoc(printer, &job), 0);
  DeleteDC(printer);
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// A name that exists as written is that file for every call, though it holds a drive's colon or
// backslashes; a name that does not is read in the old way, a drive and backslashes.
TEST(Files, ANameThatExistsAsWrittenIsThatFile) {
  const TemporaryFolder folder;
  std::filesystem::create_directory(folder / "a");
  WriteWholeFile(folder / "a\\b.kq8", std::string_view("as written"));
  WriteWholeFile(folder / "a/b.kq8", std::string_view("the other"));
  WriteWholeFile(folder / "a/c.kq8", std::string_view("old form"));
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  WriteWholeFile("c:picture.kqv", std::string_view("as written"));
  WriteWholeFile("picture.kqv", std::string_view("the other"));
  const struct {
    std::string name;
    std::string_view text;
  } cases[] = {{folder / "a\\b.kq8", "as written"},
               {"c:picture.kqv", "as written"},
               {folder / "a\\c.kq8", "old form"},
               {"C:" + folder.path() + "\\a\\c.kq8", "old form"}};
  for (const auto& [name, text] : cases) {
    char buffer[16] = {};
    const HFILE file = _lopen(name.c_str(), OF_READ);
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), int32_t(text.size())) << name;
    EXPECT_EQ(buffer, text) << name;
    _lclose(file);
    std::memset(buffer, 0, sizeof buffer);
    HMMIO mmio = mmioOpen(name.c_str(), nullptr, MMIO_READ);
    EXPECT_EQ(mmioRead(mmio, buffer, sizeof buffer), int32_t(text.size())) << name;
    EXPECT_EQ(buffer, text) << name;
    mmioClose(mmio, 0);
    FileStatus status{};
    EXPECT_TRUE(GetFileStatus(name.c_str(), &status));
    EXPECT_EQ(status.size, text.size()) << name;
  }
  // Replacing or deleting a name that exists as written touches that file alone.
  const HFILE made = CreateNewFile("made");
  EXPECT_EQ(_lclose(made), 0);
  EXPECT_TRUE(ReplaceFile("c:picture.kqv", "made"));
  EXPECT_TRUE(DeleteFile((folder / "a\\b.kq8").c_str()));
  EXPECT_EQ(std::filesystem::file_size("c:picture.kqv"), 0u);
  EXPECT_EQ(std::filesystem::file_size("picture.kqv"), 9u);
  EXPECT_EQ(std::filesystem::file_size(folder / "a/b.kq8"), 9u);
  std::filesystem::current_path(previous);
}

// A file read through the multimedia calls ends where it ended when it was opened.
TEST(Files, AFileReadEndsAtItsSizeWhenOpened) {
  const TemporaryFolder folder;
  const std::string path = folder / "growing";
  WriteWholeFile(path, std::string_view("abcd"));
  HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
  ASSERT_NE(file, nullptr);
  std::ofstream(path, std::ios::app) << "efgh";
  char buffer[8] = {};
  EXPECT_EQ(mmioRead(file, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string_view(buffer, 4), "abcd");
  EXPECT_EQ(mmioClose(file, 0), 0);
}

// A new file is made only where nothing stood; a replacement takes the place of a plain file or
// of nothing, in one step, and of nothing else.
TEST(Files, NewFilesAndReplacementsTouchOnlyPlainFiles) {
  const TemporaryFolder folder;
  const std::string earlier = folder / "earlier", pipe = folder / "pipe";
  WriteWholeFile(earlier, std::string_view("earlier"));
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(CreateNewFile(earlier.c_str()), HFILE_ERROR);
  EXPECT_EQ(ReadWholeFile(earlier).size(), 7u);
  const auto made = [&](const std::string& path, std::string_view text) {
    const HFILE file = CreateNewFile(path.c_str());
    EXPECT_NE(file, HFILE_ERROR) << path;
    EXPECT_EQ(_lwrite(file, text.data(), uint32_t(text.size())), int32_t(text.size()));
    EXPECT_EQ(_lclose(file), 0);
  };
  made(folder / "new", "new");
  EXPECT_TRUE(ReplaceFile(earlier.c_str(), (folder / "new").c_str()));
  const Bytes replaced = ReadWholeFile(earlier);
  EXPECT_EQ(std::string(replaced.begin(), replaced.end()), "new");
  EXPECT_FALSE(std::filesystem::exists(folder / "new"));
  made(folder / "other", "other");
  EXPECT_TRUE(ReplaceFile((folder / "absent").c_str(), (folder / "other").c_str()));
  made(folder / "third", "third");
  for (const std::string& place : {pipe, folder.path(), std::string("/dev/null")}) {
    EXPECT_FALSE(ReplaceFile(place.c_str(), (folder / "third").c_str())) << place;
    EXPECT_TRUE(std::filesystem::exists(folder / "third"));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A new file is its owner's alone until it is put in place, and a link at either name is never
// followed: not to make the file, nor to give the replacement its permissions.
TEST(Files, NewFilesArePrivateAndMadeThroughNoLink) {
  const TemporaryFolder folder;
  const std::string victim = folder / "victim", link = folder / "link", made = folder / "made";
  WriteWholeFile(victim, std::string_view("victim"));
  ASSERT_EQ(chmod(victim.c_str(), 0644), 0);
  std::filesystem::create_symlink(victim, link);
  EXPECT_EQ(CreateNewFile(link.c_str()), HFILE_ERROR);
  const HFILE file = CreateNewFile(made.c_str());
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_lclose(file), 0);
  struct stat facts {};
  ASSERT_EQ(stat(made.c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
  EXPECT_FALSE(ReplaceFile(made.c_str(), link.c_str()));
  ASSERT_EQ(stat(victim.c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0644u);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  const mode_t saved = umask(022);
  EXPECT_TRUE(ReplaceFile((folder / "new").c_str(), made.c_str()));
  umask(saved);
  ASSERT_EQ(stat((folder / "new").c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0644u);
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
