// The procedure set "TolvanDict": the one- and two-letter vocabulary that every document's
// operators are written in, defined once in the prolog. Its text lives in procedure_set.ps.
#pragma once

#include <array>
#include <string>

namespace crv {

class CPostScriptStream;

inline constexpr char kProcedureSetName[] = "TolvanDict 1 1";
inline constexpr size_t kProcedureSetBlocks = 5;

// The five blocks, each one line of text that ends with a blank: aliases and geometry, clipping
// and fills, images, the text encoding, fonts and text.
const std::array<std::string, kProcedureSetBlocks>& ProcedureSetBlocks();

// The procedure set as a "procset" resource.
void WriteProcedureSet(CPostScriptStream& stream);

}  // namespace crv
