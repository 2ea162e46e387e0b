/*
 * Drives the platform layer through its Windows-style calls: global memory, settings files,
 * modules with their resources, and text in code pages. Each test makes its own handles, but
 * registered modules and the code page set with SetACP outlast the call that set them, so tests
 * empty the tables or set CP_WESTERN again at the end. Where a wrong read could hang, a Deadline
 * bounds the calls and an OpenWatch counts how often the pipe was opened.
 */
#include "crvrendr/system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "support/test_files.h"

namespace crv {
namespace {

using namespace std::string_literals;

TEST(GlobalMemory, BlocksKeepTheirBytesAndStaleHandlesFail) {
  const HGLOBAL block = GlobalAlloc(3);
  std::memcpy(GlobalLock(block), "abc", 3);
  EXPECT_EQ(GlobalReAlloc(block, 5000), 0) << "a locked block must not move";
  GlobalUnlock(block);
  ASSERT_EQ(GlobalReAlloc(block, 5000), block);
  // Three bytes were copied without a terminator, so the comparison also needs the byte after them
  // to read as zero once the block has grown.
  EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "abc");
  // The lock taken just above is still held: a lock keeps a block from moving, not from being
  // freed.
  EXPECT_TRUE(GlobalFree(block));

  // Allocating again before trying the old handle matters: if a freed handle's value were handed
  // out again at once, the calls below would reach the new block instead of failing.
  const HGLOBAL next = GlobalAlloc(1);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_FALSE(GlobalFree(block));
  EXPECT_TRUE(GlobalFree(next));
  // Any header or rounding added to this size would wrap round to a small one, so the request must
  // fail outright.
  EXPECT_EQ(GlobalAlloc(SIZE_MAX), 0);
}

TEST(Profiles, NamesIgnoreCaseAndMissingThingsGiveTheFallback) {
  // The other section holds the same key with the value 1, so a lookup that ignored sections would
  // show. Mixed line endings and spaces around names must not matter either.
  const ScopedSettings settings(
      {{"CRV.INI",
        "[Other]\nSize=1\n [Main] \r\n;Off=1\r\n size = 42px\r\nFace=\"A B\"\nEmpty=\n"}});
  EXPECT_EQ(GetPrivateProfileInt("MAIN", "Size", 7, "crv.ini"), 42);
  // A key that is present but has no leading digits gives 0; the fallback of 7 is for keys,
  // sections or files that are absent, and a line behind a semicolon counts as absent.
  EXPECT_EQ(GetPrivateProfileInt("Main", "Face", 7, "crv.ini"), 0);
  EXPECT_EQ(GetPrivateProfileInt("Main", "Off", 7, "crv.ini"), 7);
  EXPECT_EQ(GetPrivateProfileInt("Main", "Size", 7, "none.ini"), 7);

  const auto read = [](const char* key, size_t size) {
    char buffer[64];
    // The string is built from the returned count, not up to the first NUL, so embedded NULs in a
    // list of keys survive and a wrong count shows.
    return std::string(buffer, GetPrivateProfileString("Main", key, "-", buffer, size, "crv.ini"));
  };
  EXPECT_EQ(read("face", 64), "A B");
  // Two bytes hold one character and the terminator; the count leaves the terminator out.
  EXPECT_EQ(read("face", 2), "A");
  EXPECT_EQ(read("Empty", 64), "");
  EXPECT_EQ(read("Absent", 64), "-");
  EXPECT_EQ(read(nullptr, 64), "size\0Face\0Empty\0"s);
  // The first name and its NUL take 5 of the 8 bytes, and the next would bring that to 10. It is
  // left out whole, whereas a value that is too long is cut.
  EXPECT_EQ(read(nullptr, 8), "size\0"s);
}

// A settings file that is a pipe nobody writes, a device that never ends, a folder or a file past
// the size limit is passed over at once, as a missing one is.
TEST(Profiles, OnlyPlainFilesOfBoundedSizeAreRead) {
  const ScopedSettings settings({});
  const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/crvrendr/";
  const std::string pipe = folder + "pipe.ini", huge = folder + "huge.ini";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder + "zero.ini");
  std::filesystem::create_symlink("/dev/urandom", folder + "random.ini");
  std::filesystem::create_directory(folder + "folder.ini");
  // More than a mebibyte: a valid section that no old machine's settings file would reach.
  WriteWholeFile(huge, "[Main]\nSize=42\n" + std::string(size_t{1} << 20, ';'));
  OpenWatch pipeWatch(pipe);
  // Opening a pipe for reading normally waits for a writer, and the devices never reach an end, so
  // a reader without the check would hang here rather than fail.
  const Deadline deadline(10, "reading settings that are not a plain file");
  for (const char* name : {"pipe.ini", "zero.ini", "random.ini", "folder.ini", "huge.ini"}) {
    EXPECT_EQ(GetPrivateProfileInt("Main", "Size", 7, name), 7) << name;
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileString("Main", nullptr, "", buffer, sizeof buffer, name), 0u);
  }
  EXPECT_EQ(pipeWatch.Opens(), 0) << "a program writing the pipe keeps its reader";
  // The section and key lines take 7 + 8 = 15 bytes, so 16 keeps them and one semicolon. The same
  // file is now read, which shows that its size alone had ruled it out.
  std::filesystem::resize_file(huge, 16);
  EXPECT_EQ(GetPrivateProfileInt("Main", "Size", 7, "huge.ini"), 42);
}

TEST(Modules, ComeFromTheSystemOrTheProgramButNeverFromARelativePath) {
  EXPECT_EQ(GetModuleHandle("SPOT"), nullptr);
  // MessageBeep is only an address to compare with; the test does not call it.
  const ModuleEntry entry{"Ordinal2", MessageBeep};
  ASSERT_TRUE(RegisterModule("SPOT", &entry, 1));
  const HMODULE module = LoadLibrary("spot.DLL");
  EXPECT_EQ(GetProcAddress(module, "Ordinal2"), MessageBeep);
  EXPECT_EQ(GetProcAddress(module, "Other"), nullptr);
  // An empty table withdraws the functions even for a handle obtained earlier, so lookups must
  // follow the current registration.
  ASSERT_TRUE(RegisterModule("SPOT", nullptr, 0));
  EXPECT_EQ(GetProcAddress(module, "Ordinal2"), nullptr);

  EXPECT_EQ(LoadLibrary("./CRVPLATFORM"), nullptr);
  // A module that is a pipe or a folder in the folder named is refused without waiting on it.
  const TemporaryFolder folder;
  ASSERT_EQ(mkfifo((folder / "libother.so").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "libfolder.so");
  OpenWatch watch(folder / "libother.so");
  {
    const Deadline deadline(10, "loading a module that is a pipe");
    // Names are given Windows style: OTHER.DLL after a backslash stands for libother.so, and
    // FOLDER without a suffix for libfolder.so.
    EXPECT_EQ(LoadLibrary((folder.path() + "\\OTHER.DLL").c_str()), nullptr);
    EXPECT_EQ(LoadLibrary((folder.path() + "/FOLDER").c_str()), nullptr);
  }
  EXPECT_EQ(watch.Opens(), 0);
  const HMODULE loaded = LoadLibrary(BuildPath("lib/CRVPLATFORM.DLL").c_str());
  EXPECT_NE(GetProcAddress(loaded, "GetTickCount"), nullptr);
  FreeLibrary(loaded);
  EXPECT_EQ(GetProcAddress(loaded, "GetTickCount"), nullptr);
}

TEST(Modules, CarryTheResourcesTheyRegisterByNumberOrByTextInAnyCase) {
  const ModuleEntry entry{"Ordinal2", MessageBeep};
  ASSERT_TRUE(RegisterModule("HOLDER", &entry, 1));
  const HMODULE module = LoadLibrary("HOLDER");
  const uint8_t first[] = {1, 2, 3};
  const uint8_t second[] = {9};
  // An entry gives its type first, whereas FindResource takes the name first: the second entry is
  // found below as "NAME", "kind".
  const ResourceEntry entries[] = {{MAKEINTRESOURCE(7), MAKEINTRESOURCE(7), first, 3},
                                   {"Kind", "Name", second, 1}};
  ASSERT_TRUE(RegisterModuleResources("holder.dll", entries, 2));
  const HRSRC numbered = FindResource(module, MAKEINTRESOURCE(7), MAKEINTRESOURCE(7));
  ASSERT_NE(numbered, nullptr);
  EXPECT_EQ(SizeofResource(module, numbered), 3u);
  const HGLOBAL loaded = LoadResource(module, numbered);
  ASSERT_NE(LockResource(loaded), nullptr);
  EXPECT_EQ(std::memcmp(LockResource(loaded), first, 3), 0);
  // LockResource ran twice above, and each lock is given back by its own unlock.
  GlobalUnlock(loaded);
  GlobalUnlock(loaded);
  EXPECT_TRUE(FreeResource(loaded));
  EXPECT_NE(FindResource(module, "NAME", "kind"), nullptr);
  const struct {
    const char* id;
    const char* type;
  } absent[] = {{MAKEINTRESOURCE(8), MAKEINTRESOURCE(7)},
                {"Name", MAKEINTRESOURCE(7)},
                {"Other", "Kind"},
                {nullptr, "Kind"}};
  for (const auto& [id, type] : absent) EXPECT_EQ(FindResource(module, id, type), nullptr);
  EXPECT_EQ(FindResource(nullptr, "Name", "Kind"), nullptr);

  ASSERT_TRUE(RegisterModuleResources("HOLDER", entries + 1, 1));
  EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(7), MAKEINTRESOURCE(7)), nullptr)
      << "registering again replaces what the module carried";
  EXPECT_FALSE(RegisterModuleResources("./HOLDER", entries, 2));
  // The tables and their bytes are locals of this test, so both registrations are emptied before
  // those go out of scope.
  ASSERT_TRUE(RegisterModuleResources("HOLDER", nullptr, 0));
  ASSERT_TRUE(RegisterModule("HOLDER", nullptr, 0));
}

TEST(CodePages, ConvertAndStepByCharacter) {
  EXPECT_EQ(CharToUnicode(CP_WESTERN, 0x93), 0x201Cu);
  EXPECT_EQ(CharToUnicode(CP_WESTERN, 0x81), 0u);
  EXPECT_EQ(CharToUnicode(CP_JAPANESE, 0x82A0), 0x3042u);

  char text[] = "caf\xE9 \x93";
  // Source and target are the same buffer. 0xE9 becomes 0x82 and comes back, but the quote 0x93
  // has no OEM counterpart and turns into an underscore, which the second conversion cannot undo.
  AnsiToOem(text, text);
  EXPECT_STREQ(text, "caf\x82 _");
  OemToAnsi(text, text);
  EXPECT_STREQ(text, "caf\xE9 _");
  EXPECT_EQ(lstrcmpi("CAF\xC9", "caf\xE9"), 0);
  // By byte value "B" (0x42) comes before "a" (0x61), so this holds only for an alphabetical
  // comparison.
  EXPECT_LT(lstrcmp("apple", "Banana"), 0);

  const char* wide = "\x82\xA0\x82";
  EXPECT_EQ(AnsiNext(wide), wide + 1);
  ASSERT_TRUE(SetACP(CP_JAPANESE));
  EXPECT_EQ(AnsiNext(wide), wide + 2);
  // The last 0x82 would start a two-byte character, but stepping by two would jump over the
  // terminator and let a loop run off the string.
  EXPECT_EQ(AnsiNext(wide + 2), wide + 3) << "a lead byte before the terminator";
  SetACP(CP_WESTERN);
}

}  // namespace
}  // namespace crv
