#include "base/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/system/replaced_files.h"
#include "support/test_files.h"

namespace crv {
namespace {

std::string Text(const std::string& path) {
  const Bytes bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

struct stat StatusOf(const std::string& path) {
  struct stat facts {};
  EXPECT_EQ(stat(path.c_str(), &facts), 0) << path;
  return facts;
}

// Writes `text` in the place of `path`, as a writer does.
bool Replace(const std::string& path, std::string_view text) {
  auto replacement = FileReplacement::Start(path);
  if (!replacement) return false;
  if (_lwrite(replacement->file(), text.data(), uint32_t(text.size())) != int32_t(text.size()))
    return false;
  return replacement->Finish();
}

// The superuser may write any file, and any folder, whatever their modes say.
bool ModesBindUs() { return geteuid() != 0; }

// A folder, a pipe, a device and a link that leads nowhere are refused before anything is made,
// with the error that opening them for writing would give.
TEST(FileReplacement, RefusesWhatIsNoPlainFileBeforeMakingAnything) {
  const TemporaryFolder folder;
  const std::string pipe = folder / "pipe", dangling = folder / "dangling";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "nowhere", dangling);
  const std::vector<std::string> standing = Entries(folder.path());
  const struct {
    std::string path;
    int error;
  } cases[] = {{folder.path(), EISDIR}, {pipe, EINVAL}, {"/dev/null", EINVAL}, {dangling, ENOENT}};
  for (const auto& [path, error] : cases) {
    errno = 0;
    EXPECT_FALSE(FileReplacement::Start(path)) << path;
    EXPECT_EQ(errno, error) << path;
    EXPECT_EQ(Entries(folder.path()), standing) << path;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// A file that the caller may not write is refused as opening it for writing would refuse it,
// whoever may write its folder.
TEST(FileReplacement, RefusesAFileTheCallerMayNotWrite) {
  const TemporaryFolder folder;
  const std::string locked = folder / "locked";
  WriteWholeFile(locked, std::string_view("locked"));
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
  EXPECT_TRUE(platform::MayWriteFile(folder.path().c_str()));
  EXPECT_FALSE(platform::MayWriteFile((folder / "absent").c_str()));
  if (!ModesBindUs()) GTEST_SKIP() << "run as the superuser, who may write a read-only file";
  EXPECT_FALSE(platform::MayWriteFile(locked.c_str()));
  errno = 0;
  EXPECT_FALSE(FileReplacement::Start(locked));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_lcreat(locked.c_str(), 0), HFILE_ERROR);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Text(locked), "locked");
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"locked"});
}

// The new file is private while it is written; once in place it has the earlier file's mode, owner
// and group, or a new file's mode under the umask. A link at the name stays a link and the file it
// leads to is replaced.
TEST(FileReplacement, TheNewFileIsTheEarlierFilesHeir) {
  const TemporaryFolder folder;
  const std::string earlier = folder / "earlier", target = folder / "target",
                    link = folder / "link", fresh = folder / "fresh";
  WriteWholeFile(earlier, std::string_view("earlier"));
  ASSERT_EQ(chmod(earlier.c_str(), 0640), 0);
  // The superuser may give the file to anyone; anyone else keeps it, with a group of their own.
  const uid_t owner = ModesBindUs() ? geteuid() : 1000;
  const gid_t group = ModesBindUs() ? getegid() : 1000;
  ASSERT_EQ(chown(earlier.c_str(), owner, group), 0);
  {
    auto replacement = FileReplacement::Start(earlier);
    ASSERT_TRUE(replacement);
    ASSERT_FALSE(replacement->besideName().empty());
    EXPECT_EQ(StatusOf(replacement->besideName()).st_mode & 0777, 0600u);
    ASSERT_TRUE(replacement->Finish());
  }
  EXPECT_EQ(Text(earlier), "");
  const struct stat facts = StatusOf(earlier);
  EXPECT_EQ(facts.st_mode & 0777, 0640u);
  EXPECT_EQ(facts.st_uid, owner);
  EXPECT_EQ(facts.st_gid, group);

  WriteWholeFile(target, std::string_view("target"));
  std::filesystem::create_symlink(target, link);
  EXPECT_TRUE(Replace(link, "through the link"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Text(target), "through the link");

  const mode_t saved = umask(027);
  EXPECT_TRUE(Replace(fresh, "fresh"));
  umask(saved);
  EXPECT_EQ(StatusOf(fresh).st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(folder.path()),
            (std::vector<std::string>{"earlier", "fresh", "link", "target"}));
}

// The new file is written through the handle that made it: a link put at its name meanwhile
// leads nowhere that is written, and is not moved into the earlier file's place.
TEST(FileReplacement, ALinkSwappedInForTheNewFileIsNeitherWrittenNorPutInPlace) {
  const TemporaryFolder folder, elsewhere;
  const std::string earlier = folder / "earlier", victim = elsewhere / "victim";
  WriteWholeFile(earlier, std::string_view("earlier"));
  WriteWholeFile(victim, std::string_view("victim"));
  auto replacement = FileReplacement::Start(earlier);
  ASSERT_TRUE(replacement);
  const std::string beside = replacement->besideName();
  ASSERT_EQ(unlink(beside.c_str()), 0);
  std::filesystem::create_symlink(victim, beside);
  EXPECT_EQ(_lwrite(replacement->file(), "swapped", 7), 7);
  EXPECT_FALSE(replacement->Finish());
  EXPECT_EQ(Text(victim), "victim");
  EXPECT_EQ(Text(earlier), "earlier");
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"earlier"});
}

// Where the folder refuses a new file but the earlier file may be written, that file is rewritten
// in place, as `_lcreat` rewrites it: its links and permissions stay, and a write given up loses
// it.
TEST(FileReplacement, AFolderThatRefusesNewFilesHasItsFileRewrittenInPlace) {
  if (!ModesBindUs()) GTEST_SKIP() << "run as the superuser, whom no folder refuses";
  const TemporaryFolder folder;
  const std::string earlier = folder / "earlier", second = folder / "second";
  WriteWholeFile(earlier, std::string_view("earlier"));
  ASSERT_EQ(link(earlier.c_str(), second.c_str()), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  EXPECT_TRUE(Replace(earlier, "rewritten"));
  EXPECT_EQ(Text(second), "rewritten");
  EXPECT_FALSE(Replace(folder / "absent", "new"));
  EXPECT_EQ(errno, EACCES);
  {
    auto replacement = FileReplacement::Start(earlier);
    ASSERT_TRUE(replacement);
    EXPECT_TRUE(replacement->besideName().empty());
  }
  EXPECT_EQ(Text(earlier), "");
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"earlier", "second"}));
}

}  // namespace
}  // namespace crv
