/*
 * Checks the DOS-style path functions in two ways: as pure text operations on literal paths, and
 * against real files in temporary folders whose host paths DosPath rewrites into drive form. Drive
 * C stands for the host's root, and the other drives tried are expected to hold nothing. The
 * current directory belongs to the whole process, so tests that depend on it enter a new folder
 * through ScopedCurrentFolder and leave it again at the end of their scope. The MatchingFiles
 * fixture lays down a small tree for the deletion and scan tests to match patterns against.
 */
#include "base/file_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <vector>

#include "crvrendr/system.h"
#include "support/test_files.h"

namespace crv {
namespace {

// The path as the file services write it: "C:" and backslashes.
std::string DosPath(std::string path) {
  // Only an absolute path comes out right: "/tmp/x" gives "C:\tmp\x", but "sub/x" would give
  // "C:sub\x", which is relative to the drive's current directory.
  std::replace(path.begin(), path.end(), '/', '\\');
  return "C:" + path;
}

// Makes a new folder the current directory until the scope ends.
class ScopedCurrentFolder {
 public:
  // Members are initialised in the order they are declared, so the folder is made and the old
  // directory noted before the body changes directory.
  ScopedCurrentFolder() : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.path());
  }
  // The destructor's body runs before the members go, so the process has left the folder by the
  // time folder_ is destroyed.
  ~ScopedCurrentFolder() { std::filesystem::current_path(saved_); }

  const TemporaryFolder& folder() const { return folder_; }

 private:
  TemporaryFolder folder_;
  std::filesystem::path saved_;
};

TEST(FileNames, TheExtensionIsThatOfTheLastName) {
  // From the first period of the name after the last backslash or colon: a period in a directory
  // name starts nothing.
  const struct {
    const char* path;
    const char* extension;
    const char* stripped;
    // The last name cut to 8 characters and its extension to 4 with the period: LONGFILENAME.TEXT
    // gives LONGFILE.TEX, and .tar.gz gives .tar. Folder names stay whole.
    const char* dos;
  } rows[] = {
      {"C:\\dir.x\\name.tar.gz", ".tar.gz", "C:\\dir.x\\name", "C:\\dir.x\\name.tar"},
      {"C:\\A.B\\NAME.TXT", ".TXT", "C:\\A.B\\NAME", "C:\\A.B\\NAME.TXT"},
      {"C:\\A.B\\NAME", "", "C:\\A.B\\NAME", "C:\\A.B\\NAME"},
      {"A.B\\LONGFILENAME.TEXT", ".TEXT", "A.B\\LONGFILENAME", "A.B\\LONGFILE.TEX"},
      {"C:NAME.TXT", ".TXT", "C:NAME", "C:NAME.TXT"},
      {"DIR\\NAME.TXT", ".TXT", "DIR\\NAME", "DIR\\NAME.TXT"},
      {"NAME", "", "NAME", "NAME"},
      {"C:\\DIR.EXT\\", "", "C:\\DIR.EXT\\", "C:\\DIR.EXT\\"},
  };
  for (const auto& [path, extension, stripped, dos] : rows) {
    EXPECT_EQ(FindExtension(path), extension) << path;
    EXPECT_EQ(StripExtension(path), stripped) << path;
    EXPECT_EQ(ShortenToDosName(path), dos) << path;
  }
}

TEST(FileNames, TextOperationsSplitAtBackslashesAndColons) {
  EXPECT_EQ(FileNamePart("NAME.TXT"), "NAME.TXT");
  EXPECT_EQ(FileNamePart("C:NAME.TXT"), "NAME.TXT");
  EXPECT_EQ(FileNamePart("C:\\DIR\\NAME.TXT"), "NAME.TXT");
  // The separator stays with the folder part, so the results of StripFileName and FileNamePart
  // join up to the whole path again.
  EXPECT_EQ(StripFileName("C:\\DIR\\NAME.TXT"), "C:\\DIR\\");
  EXPECT_EQ(StripFileName("NAME"), "");
  EXPECT_EQ(ShortenToDosName("C:\\DIR\\LONGFILENAME.TEXT"), "C:\\DIR\\LONGFILE.TEX");
  EXPECT_EQ(ShortenToDosName("SHORT.C"), "SHORT.C");
  EXPECT_EQ(EnsureTrailingBackslash(""), "");
  // Line ends are dropped before the text is tested for being empty, so a bare line end gets no
  // backslash, which alone would mean the root.
  EXPECT_EQ(EnsureTrailingBackslash("\r\n"), "");
  EXPECT_EQ(EnsureTrailingBackslash("C:\\DIR\r\n"), "C:\\DIR\\");
  EXPECT_EQ(EnsureTrailingBackslash("C:\\DIR\\"), "C:\\DIR\\");
}

TEST(FileNames, FullPathsStartAtTheDriveAndResolveDots) {
  const ScopedCurrentFolder current;
  const std::string here = DosPath(current.folder().path());
  ASSERT_EQ(GetCurrentDir(), here);
  const struct {
    const char* path;
    // No value means that the dots climb above the root: "C:\A\..\..\B" fails at its second pair,
    // although a name follows. A path that ends in dots keeps the backslash of the folder it
    // reaches, while surplus backslashes at the end are dropped.
    std::optional<std::string> full;
  } cases[] = {
      {"C:", here},
      {"name.tmp", here + "\\name.tmp"},
      {"c:sub\\x", here + "\\sub\\x"},
      {"sub/./x/../y", here + "\\sub\\y"},
      {"C:\\A\\..", "C:\\"},
      {"C:\\..", std::nullopt},
      {"C:\\A\\..\\..\\B", std::nullopt},
      {"C:\\A\\.\\B", "C:\\A\\B"},
      {"C:\\A\\B\\..", "C:\\A\\"},
      {"C:\\A\\B\\\\", "C:\\A\\B"},
      {"C:\\A.\\B..\\C", "C:\\A.\\B..\\C"},
      {"/tmp/frm1.tmp", "C:\\tmp\\frm1.tmp"},
      {"C:\\", "C:\\"},
  };
  for (const auto& [path, full] : cases) EXPECT_EQ(FullPathName(path), full) << path;
}

TEST(FileNames, CurrentDirectoryChangesOnTheOneDrive) {
  const ScopedCurrentFolder current;
  std::filesystem::create_directory(current.folder() / "sub");
  EXPECT_TRUE(SetCurrentDir("sub\\"));
  EXPECT_EQ(GetCurrentDir(), DosPath(current.folder() / "sub"));
  EXPECT_TRUE(SetCurrentDir(DosPath(current.folder().path()) + "\\"));
  EXPECT_EQ(GetCurrentDir(), DosPath(current.folder().path()));
  // Only drive C can be entered, and a folder has to exist to become current.
  EXPECT_FALSE(SetCurrentDir("D:\\"));
  EXPECT_FALSE(SetCurrentDir("missing"));
  EXPECT_TRUE(SetCurrentDir("C:"));
  EXPECT_TRUE(SetCurrentDir("C:\\"));
  EXPECT_EQ(GetCurrentDir(), "C:\\");
}

TEST(FileNames, FilesExistHaveSizesAndTimes) {
  const TemporaryFolder folder;
  const std::string file = folder / "A.TXT";
  WriteWholeFile(file, std::string_view("twelve bytes"));
  // The epoch of the file clock is left to the library, so the time is converted to the system
  // clock before its seconds since 1970 are counted.
  const auto written = std::filesystem::last_write_time(file);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());

  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(DosPath(file)));
  EXPECT_FALSE(FileExists(folder / "B.TXT"));
  EXPECT_FALSE(FileExists("D:\\A.TXT"));
  EXPECT_TRUE(CanOpenFile(file, OF_READ));
  EXPECT_FALSE(CanOpenFile(folder / "B.TXT", OF_READWRITE));
  EXPECT_EQ(FileSize(file), 12u);
  // A missing file has size 0 and time 0, so a size of 0 does not tell it from an empty file.
  EXPECT_EQ(FileSize(folder / "B.TXT"), 0u);
  EXPECT_EQ(FileModifiedTime(DosPath(file)), static_cast<uint32_t>(seconds.count()));
  EXPECT_EQ(FileModifiedTime(folder / "B.TXT"), 0u);
  EXPECT_EQ(DriveVolumeLabel(DosPath(file)), "");
}

TEST(FileNames, CopiesNeverEmptyTheirSource) {
  const TemporaryFolder folder;
  Bytes bytes(5000);
  // The product is cut to 8 bits, so 37 gives 259, stored as 3. As 7 is odd, 256 different values
  // pass before the pattern repeats.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  WriteWholeFile(folder / "a.bin", bytes);

  ASSERT_TRUE(CopyDiskFile(folder / "a.bin", DosPath(folder / "b.bin")));
  EXPECT_EQ(ReadWholeFile(folder / "b.bin"), bytes);
  // Opening the destination for writing would empty the source before it was read. The second
  // spelling, with "/./", shows that comparing the two names as text is not enough.
  EXPECT_FALSE(CopyDiskFile(folder / "a.bin", folder / "a.bin"));
  EXPECT_FALSE(CopyDiskFile(folder / "a.bin", folder.path() + "/./a.bin"));
  EXPECT_EQ(ReadWholeFile(folder / "a.bin"), bytes);
  // The missing source has to be noticed before the destination is made, or an empty c.bin would
  // stay behind.
  EXPECT_FALSE(CopyDiskFile(folder / "none", folder / "c.bin"));
  EXPECT_FALSE(FileExists(folder / "c.bin"));
  EXPECT_FALSE(CopyDiskFile(folder / "a.bin", folder / "no/c.bin"));
}

TEST(FileNames, UniqueNamesPassOverTakenOnes) {
  const TemporaryFolder folder;
  const std::string prefix = folder / "TMP";
  std::set<std::string> taken;
  const uint32_t now = GetTickCount();
  // Occupies the names for 2000 tick counts from now on, so that a name built from the clock meets
  // taken ones. The remainder keeps to six digits: a count of 1000005 gives TMP000006.TMP.
  for (uint32_t n = now; n < now + 2000; ++n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06u", n % 999999);
    taken.insert(prefix + digits + ".TMP");
    WriteWholeFile(prefix + digits + ".TMP", std::string_view());
  }
  const auto name = MakeUniqueFileName(prefix, ".TMP");
  ASSERT_TRUE(name);
  EXPECT_TRUE(std::regex_match(*name, std::regex(".*/TMP[0-9]{6}\\.TMP"))) << *name;
  EXPECT_FALSE(taken.contains(*name));
  // The function hands back a free name and does not make the file.
  EXPECT_FALSE(FileExists(*name));
}

TEST(FileNames, FreeSpaceSaturatesAndOtherDrivesHaveNone) {
  const TemporaryFolder folder;
  const auto available = std::filesystem::space(folder.path()).available;
  // The result is capped at 2147483647, so a disk with 10 GB free reports just under 2 GB.
  const uint64_t expected = std::min<uint64_t>(available, 0x7FFFFFFF);
  // Other programs may use the disk between the two readings, hence the tolerance of 64 million
  // bytes. The file x.tmp does not exist and need not.
  EXPECT_NEAR(double(GetDiskFreeBytes(folder / "x.tmp")), double(expected), 64e6);
  EXPECT_NEAR(double(GetDiskFreeBytes("C:" + folder.path())), double(expected), 64e6);
  EXPECT_EQ(GetDiskFreeBytes("D:\\"), 0u);
  EXPECT_EQ(GetDiskFreeBytes("1:\\"), 0u);
  EXPECT_GT(GetDiskFreeBytes("x.tmp"), 0u) << "the current drive";
}

// The tree holds four plain files in src, an empty folder out, and the trap src/sub.txt: a
// directory whose name matches *.txt, which must be neither deleted nor counted.
class MatchingFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_ / "src/sub.txt");
    std::filesystem::create_directories(folder_ / "out");
    for (const char* name : {"a.txt", "B.TXT", "c.dat", "d"}) WriteWholeFile(Src(name), name);
  }
  // The slash is part of the joined text, so Src("") names the folder itself with its separator at
  // the end, as the scans need it.
  std::string Src(std::string_view name) const { return folder_ / "src/" + std::string(name); }
  std::string Dos(std::string_view name) const { return DosPath(folder_ / std::string(name)); }

  TemporaryFolder folder_;
};

TEST_F(MatchingFiles, DeletionTakesPlainFilesOnly) {
  // The pattern is in capitals and takes a.txt as well as B.TXT, so case does not matter in a
  // match.
  DeleteMatchingFiles(Dos("src\\"), "*.TXT");
  EXPECT_FALSE(FileExists(Src("a.txt")));
  EXPECT_FALSE(FileExists(Src("B.TXT")));
  EXPECT_TRUE(FileExists(Src("c.dat")));
  EXPECT_TRUE(std::filesystem::is_directory(Src("sub.txt")));
  DeleteMatchingFiles(folder_ / "src/", "*.*");
  EXPECT_FALSE(FileExists(Src("d"))) << "*.* matches a name without a period";
}

TEST_F(MatchingFiles, ScansHandOverEachFileWithItsDestination) {
  std::vector<std::string> seen;
  const auto record = [&](std::string_view from, std::string_view to, size_t index) {
    // The three characters before the last backslash are the letters of "out", which keeps the
    // temporary folder's changing path out of the text. A destination folder with a shorter or
    // longer name would need another offset.
    seen.push_back(std::to_string(index) + " " + std::string(FileNamePart(from)) + " " +
                   std::string(to.substr(to.rfind('\\') - 3)));
    return true;
  };
  // A folder without a pattern yields all its plain files, in byte order, which puts capitals
  // first. As "out" is an existing folder, each file keeps its own name there.
  EXPECT_EQ(ForEachMatchingFile(Src(""), Dos("out"), record), 4u);
  EXPECT_EQ(seen, (std::vector<std::string>{"0 B.TXT out\\B.TXT", "1 a.txt out\\a.txt",
                                            "2 c.dat out\\c.dat", "3 d out\\d"}));
  // Without a visitor the matches are merely counted.
  EXPECT_EQ(ForEachMatchingFile(Src("*.txt"), "", std::nullopt), 2u);
  EXPECT_EQ(ForEachMatchingFile(Src("*.txt"), Src(""), std::nullopt), 0u)
      << "no file goes onto itself";
  EXPECT_EQ(ForEachMatchingFile(Src("*.none"), "", std::nullopt), 0u);
  EXPECT_EQ(ForEachMatchingFile("C:\\..", "", std::nullopt), 0u);

  size_t calls = 0;
  // Returns true for the first file and false for the second, which ends the scan with two files
  // still unvisited. The destination names a file rather than a folder, so every source is given
  // that one name.
  const auto stopAtSecond = [&](std::string_view, std::string_view to, size_t) {
    EXPECT_EQ(FileNamePart(to), "joined.txt");
    return ++calls < 2;
  };
  EXPECT_EQ(ForEachMatchingFile(Src("*.*"), Dos("out\\joined.txt"), stopAtSecond), 2u)
      << "the visitor's stop counts one more";
  EXPECT_EQ(calls, 2u);
}

}  // namespace
}  // namespace crv
