// kq8host's command line is fixed, because outside checks drive it: its verbs, what they write
// and its exit status (0; 1 with one line on stderr when the library fails; 2 for bad usage).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/test_files.h"

namespace crv {
namespace {

struct HostRun {
  int status = 0;
  std::string errors;  // What the host printed on stderr.
};

HostRun Host(const std::string& arguments) {
  // Only stderr reaches the captured output; the host prints nothing on stdout.
  const CommandResult result =
      RunCommand(std::string(CRV_KQ8HOST) + " " + arguments + " 2>&1 >/dev/null");
  return {result.status, result.output};
}

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

TEST(HostCommandLine, BadUsageAnswersTwo) {
  const TemporaryFolder folder;
  const std::string drawing = DrawingPath("shapes-primitives.kq8");
  const std::string out = folder / "out";
  const std::string cases[] = {"",
                               "draw",
                               "print " + drawing + " " + out + ".png",
                               "draw " + drawing,
                               "draw " + drawing + " " + out + ".jpg",
                               "draw " + drawing + " " + out + ".png extra",
                               "draw " + drawing + " " + out + ".png --size",
                               "draw " + drawing + " " + out + ".png --size 0x5",
                               "draw " + drawing + " " + out + ".png --size 40X30",
                               "draw " + drawing + " " + out + ".png --size 40x30x",
                               "draw " + drawing + " " + out + ".png --size 32768x10",
                               "draw " + drawing + " " + out + ".png --width 40x30",
                               "eps " + drawing + " " + out + ".png",
                               "wmf " + drawing + " " + out + ".emf",
                               "eps " + drawing,
                               "wmf " + drawing + " a.wmf b"};
  for (const std::string& arguments : cases) EXPECT_EQ(Host(arguments).status, 2) << arguments;
}

TEST(HostCommandLine, AFailureOfTheLibraryAnswersOneWithOneLine) {
  const TemporaryFolder folder;
  const std::string damaged = folder / "damaged.kq8";
  WriteWholeFile(damaged, std::string_view("RIFF\x40\0\0\0KQ8 junk", 16));
  const std::string missing = folder / "missing.kq8";
  const std::string drawing = DrawingPath("shapes-primitives.kq8");
  const std::string cases[] = {
      "draw " + missing + " " + folder / "a.png", "draw " + damaged + " " + folder / "a.ppm",
      "draw " + drawing + " " + folder / "no/such/folder.png",
      "eps " + missing + " " + folder / "a.eps", "wmf " + damaged + " " + folder / "a.wmf"};
  for (const std::string& arguments : cases) {
    const HostRun run = Host(arguments);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(Lines(run.errors), 1u) << arguments << "\n" << run.errors;
  }
}

TEST(HostCommandLine, EachVerbWritesItsFile) {
  const TemporaryFolder folder;
  const std::string drawing = DrawingPath("shapes-primitives.kq8");
  ASSERT_EQ(Host("draw " + drawing + " " + folder / "a.ppm --size 40x30").status, 0);
  ASSERT_EQ(Host("draw " + drawing + " " + folder / "a.png --size 40x30").status, 0);
  ASSERT_EQ(Host("draw " + drawing + " " + folder / "b.png").status, 0);
  ASSERT_EQ(Host("eps " + drawing + " " + folder / "a.eps").status, 0);
  ASSERT_EQ(Host("wmf " + drawing + " " + folder / "a.wmf").status, 0);

  // A binary P6 without comments, of the same pixels as the PNG.
  const Bytes ppm = ReadWholeFile(folder / "a.ppm");
  const std::string header = "P6\n40 30\n255\n";
  ASSERT_EQ(ppm.size(), header.size() + 40 * 30 * 3);
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + long(header.size())), header);
  const auto png = ReadPng(folder / "a.png");
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width * png->height, 40 * 30);
  for (size_t i = 0; i < png->pixels.size(); ++i) {
    const uint8_t* rgb = &ppm[header.size() + i * 3];
    ASSERT_EQ(png->pixels[i], uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]) << i;
  }
  const auto whole = ReadPng(folder / "b.png");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width, 800);
  EXPECT_EQ(whole->height, 600);

  const Bytes eps = ReadWholeFile(folder / "a.eps");
  const std::string text(eps.begin(), eps.end());
  EXPECT_TRUE(text.starts_with("%!PS-Adobe-3.0 EPSF-3.0")) << text.substr(0, 40);
  EXPECT_NE(text.find("%%BoundingBox: 0 0 800 600"), std::string::npos);
  // A disk metafile (type 2): its header of nine words, version 3.
  const Bytes wmf = ReadWholeFile(folder / "a.wmf");
  ASSERT_GE(wmf.size(), 18u);
  EXPECT_EQ(wmf[0] | wmf[1] << 8, 2);
  EXPECT_EQ(wmf[2] | wmf[3] << 8, 9);
  EXPECT_EQ(wmf[4] | wmf[5] << 8, 0x0300);
}

// Each verb writes as the library does: a pipe or a folder of the name is refused at once,
// without being opened; a write that fails leaves an earlier file, and the file a link leads to,
// as they were and nothing beside them; a link stays a link, to the whole picture.
TEST(HostCommandLine, EachVerbWritesInThePlaceOfAnEarlierFileOnlyWhenWhole) {
  const TemporaryFolder folder;
  const std::string drawing = DrawingPath("poster.kq8");
  const Deadline deadline(60, "pictures written in the place of others");
  const auto text = [](const std::string& path) {
    const Bytes bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
  };
  for (const std::string verb : {"draw", "eps", "wmf"}) {
    const std::string extension = verb == "draw" ? ".ppm" : verb == "eps" ? ".eps" : ".wmf";
    const std::string pipe = folder / ("pipe" + extension), inner = folder / ("inner" + extension),
                      earlier = folder / ("earlier" + extension),
                      target = folder / ("target" + extension),
                      link = folder / ("link" + extension);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(inner);
    WriteWholeFile(earlier, std::string_view("an earlier picture"));
    WriteWholeFile(target, std::string_view("the link's target"));
    std::filesystem::create_symlink(target, link);
    const std::vector<std::string> standing = Entries(folder.path());
    for (const std::string& place : {pipe, inner}) {
      const HostRun run = Host(verb + " " + drawing + " " + place);
      EXPECT_EQ(run.status, 1) << verb << " " << place << "\n" << run.errors;
    }
    // Files of more than 4 KB may not be written: each picture of the poster passes that.
    for (const std::string& place : {earlier, link}) {
      const std::string limited = "sh -c 'ulimit -f 4; trap \"\" XFSZ; exec " +
                                  std::string(CRV_KQ8HOST) + " " + verb + " " + drawing + " " +
                                  place + "' 2>/dev/null";
      EXPECT_EQ(RunCommand(limited).status, 1) << verb << " " << place;
      EXPECT_EQ(text(earlier), "an earlier picture") << verb;
      EXPECT_EQ(text(target), "the link's target") << verb;
      EXPECT_EQ(Entries(folder.path()), standing) << verb << " " << place;
    }
    ASSERT_EQ(Host(verb + " " + drawing + " " + link).status, 0) << verb;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << verb;
    EXPECT_GT(ReadWholeFile(target).size(), 4096u) << verb;
    EXPECT_EQ(Entries(folder.path()), standing) << verb;
  }
}

}  // namespace
}  // namespace crv
