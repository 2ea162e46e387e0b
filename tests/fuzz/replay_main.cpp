// Feeds every file named, or held by a folder named, to the fuzz target's entry point once: the
// seeds and the finds of a target replayed as a plain test, without the fuzzer's runtime.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "fuzz_target.h"
#include "support/test_files.h"

namespace {

// Keeps an empty folder of finds in the tree.
constexpr const char* kPlaceholder = ".keep";

// A target without seeds of its own has no folder of them.
std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return {};
  if (!std::filesystem::is_directory(path)) return {path};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    if (entry.is_regular_file() && entry.path().filename() != kPlaceholder)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& file : InputsOf(argv[i])) {
      const crv::Bytes bytes = crv::ReadWholeFile(file.string());
      std::fprintf(stderr, "%s\n", file.c_str());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++count;
    }
  }
  std::fprintf(stderr, "%zu inputs replayed\n", count);
  return count ? 0 : 1;
}
