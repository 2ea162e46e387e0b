#include "device/postscript/procedure_set.h"

#include <string_view>

#include "device/postscript/ps_stream.h"

namespace crv {
namespace {

constexpr std::string_view kProcedureSetText =
#include "device/postscript/procedure_set.inc"
    ;

// Blocks are separated by empty lines in the file; the stream wraps each at its own blanks, so
// the file's line ends become blanks.
std::array<std::string, kProcedureSetBlocks> SplitBlocks(std::string_view text) {
  std::array<std::string, kProcedureSetBlocks> blocks;
  size_t block = 0;
  bool lineStart = true;
  for (const char c : text) {
    if (c == '\n') {
      if (lineStart && !blocks[block].empty() && block + 1 < kProcedureSetBlocks) ++block;
      if (!lineStart) blocks[block] += ' ';
      lineStart = true;
    } else if (c != '\r') {
      if (!(lineStart && c == ' ') || !blocks[block].ends_with(' ')) blocks[block] += c;
      lineStart = false;
    }
  }
  for (std::string& b : blocks)
    if (!b.ends_with(' ')) b += ' ';
  return blocks;
}

}  // namespace

const std::array<std::string, kProcedureSetBlocks>& ProcedureSetBlocks() {
  static const auto blocks = SplitBlocks(kProcedureSetText);
  return blocks;
}

void WriteProcedureSet(CPostScriptStream& stream) {
  stream.WriteBeginResource("procset", kProcedureSetName);
  for (const std::string& block : ProcedureSetBlocks()) stream.WriteString(block);
  stream.WriteEndResource();
}

}  // namespace crv
