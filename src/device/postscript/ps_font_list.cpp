/*
 * Builds the list of fonts a PostScript document can use and writes their programs into it. The
 * constructor adds TrueType styles through two nested enumeration callbacks, then the Type 1 fonts
 * of atm.ini, and both routes end in Add, which refuses a face and style already held.
 * DownloadFont takes an entry and copies an outline file, runs the converter, or falls back to
 * atm.ini. The entry's flags carry state between calls: once kPsFontSent is set, DownloadFont
 * writes nothing more for it until ForgetSentFonts clears the bit for a new document.
 */
#include "device/postscript/ps_font_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "base/profile.h"
#include "device/postscript/ps_stream.h"
#include "device/type_manager.h"
#include "platform/system/plain_files.h"

namespace crv {
namespace {

constexpr char kAtmProfile[] = "atm.ini";
constexpr char kAtmFontsSection[] = "Fonts";
// The GDI module's TrueType enumerator, and the converter's entry point.
constexpr char kTrueTypeEnumerator[] = "Ordinal300";
constexpr char kConverterModule[] = "OUTLPS.DLL";
constexpr char kConverterEntry[] = "Ordinal2";
// The converter's logical font: outline precision, variable pitch.
constexpr uint8_t kOutlinePrecision = 7;
constexpr uint8_t kConverterPitchAndFamily = 4;
// Printer font metrics: the offsets of the extent table and of the driver information (whose
// first field is the PostScript name), and the character range.
constexpr size_t kPfmFirstCharOffset = 95;
constexpr size_t kPfmLastCharOffset = 96;
constexpr size_t kPfmExtentTableOffset = 123;
constexpr size_t kPfmDriverInfoOffset = 139;
// Room for 256 widths of two bytes, asked for even when the character range is shorter.
constexpr size_t kPfmMinWidthBytes = 512;
// Type 1 outline files: segments of a 6-byte header, sent in pieces.
constexpr size_t kPfbSegmentHeader = 6;
constexpr uint8_t kPfbText = 1;
constexpr uint8_t kPfbBinary = 2;
constexpr size_t kType1Piece = 4000;
constexpr size_t kMaxAtmValue = 256;

// The largest printer font metrics file read; real ones are a few kilobytes, and every field read
// lies within the first 64 KiB and a width table.
constexpr off_t kLargestPfm = 1 << 20;

// The bytes of a plain file of at most kLargestPfm bytes: a pipe or a device that atm.ini names
// would block or never end.
std::optional<std::string> ReadPfmFile(const std::string& path) {
  return platform::ReadPlainFile(path.c_str(), kLargestPfm);
}

// Little-endian: the bytes 0x34 0x12 give 0x1234. Nothing is checked here, so the caller must know
// that at + 1 lies inside the bytes.
uint16_t Word(const std::string& bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

bool AtmBound() { return AtmEntries().entries[kAtmFontAvailable] != nullptr; }

// "Face,STYLE" split into the face and its style bits.
std::pair<std::string, uint8_t> SplitAtmKey(const std::string& key) {
  const size_t comma = key.find(',');
  if (comma == std::string::npos) return {key, 0};
  const std::string suffix = key.substr(comma + 1);
  // The match is exact and case-sensitive: "Times,BOLDITALIC" gives both bits, 3, while an unknown
  // suffix gives 0, a regular face.
  uint8_t flags = 0;
  if (suffix == "BOLD") flags = kPsFontBold;
  if (suffix == "ITALIC") flags = kPsFontItalic;
  if (suffix == "BOLDITALIC") flags = kPsFontBold | kPsFontItalic;
  return {key.substr(0, comma), flags};
}

// The metrics and outline paths of an atm.ini value; nothing without a comma.
std::optional<std::pair<std::string, std::string>> SplitAtmValue(const std::string& value) {
  const size_t comma = value.find(',');
  if (comma == std::string::npos) return std::nullopt;
  return std::pair{value.substr(0, comma), value.substr(comma + 1)};
}

}  // namespace

PsFontList::PsFontList() {
  // TrueType goes first, so for a face and style that both sources offer, Add keeps the TrueType
  // entry and refuses the Type 1 one.
  AddTrueTypeFonts();
  if (AtmBound()) AddAtmFonts();
}

void PsFontList::AddTrueTypeFonts() {
  const auto enumerate = reinterpret_cast<TRUETYPEENUMPROC>(
      GetProcAddress(GetModuleHandle("GDI"), kTrueTypeEnumerator));
  // A null face asks for the families. The list travels as the data argument through both
  // callbacks; without the enumerator it simply gets no TrueType entries.
  if (enumerate) (void)enumerate(nullptr, &TTFONTCALLBACK1, reinterpret_cast<intptr_t>(this));
}

int TTFONTCALLBACK1(const ENUMLOGFONT* font, const NEWTEXTMETRIC*, int, intptr_t data) {
  const auto enumerate = reinterpret_cast<TRUETYPEENUMPROC>(
      GetProcAddress(GetModuleHandle("GDI"), kTrueTypeEnumerator));
  if (!font || !enumerate) return 1;
  // lfFaceName may fill all LF_FACESIZE characters without a terminator; the extra zeroed byte
  // then ends the string.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, font->elfLogFont.lfFaceName, LF_FACESIZE);
  (void)enumerate(face, &TTFONTCALLBACK2, data);
  // A nonzero result tells the enumerator to go on to the next family.
  return 1;
}

int TTFONTCALLBACK2(const ENUMLOGFONT* font, const NEWTEXTMETRIC*, int, intptr_t data) {
  if (!font) return 1;
  auto entry = std::make_unique<PsFontEntry>();
  entry->kind = PsFontKind::TrueType;
  const LOGFONT& logical = font->elfLogFont;
  entry->face.assign(logical.lfFaceName, strnlen(logical.lfFaceName, LF_FACESIZE));
  // Weights from FW_BOLD (700) upwards count as bold: 900 does, 600 does not.
  if (logical.lfWeight >= FW_BOLD) entry->flags |= kPsFontBold;
  if (logical.lfItalic) entry->flags |= kPsFontItalic;
  reinterpret_cast<PsFontList*>(data)->Add(std::move(entry));
  return 1;
}

void PsFontList::AddAtmFonts() {
  for (const std::string& key : ProfileKeys(kAtmProfile, kAtmFontsSection)) {
    std::string value = ProfileString(kAtmProfile, kAtmFontsSection, key.c_str());
    if (value.size() > kMaxAtmValue) value.resize(kMaxAtmValue);
    const auto paths = SplitAtmValue(value);
    if (!paths) continue;
    const auto [face, flags] = SplitAtmKey(key);
    // Made from the key alone, to ask IsAtmFace about this face and style before an entry is
    // created.
    LOGFONT logical{};
    CopyFaceName(face.c_str(), LF_FACESIZE,
                 *reinterpret_cast<std::array<char, LF_FACESIZE>*>(logical.lfFaceName));
    logical.lfWeight = int16_t(flags & kPsFontBold ? FW_BOLD : FW_NORMAL);
    logical.lfItalic = flags & kPsFontItalic ? 1 : 0;
    if (!IsAtmFace(logical)) continue;
    auto entry = std::make_unique<PsFontEntry>();
    entry->kind = PsFontKind::Type1;
    entry->face = face;
    entry->flags = flags;
    // The entry's psName stays empty here; ReadPfm takes it from this metrics file.
    entry->metricsFile = paths->first;
    entry->outlineFile = paths->second;
    Add(std::move(entry));
  }
}

bool PsFontList::Add(std::unique_ptr<PsFontEntry> entry) {
  if (!entry) return false;
  // A new face gets its index list here. The list is never left empty, because a refusal needs an
  // entry already in it.
  std::vector<size_t>& same = byFace_[entry->face];
  // The other flags and the font kind play no part in the comparison.
  const uint8_t style = entry->flags & (kPsFontBold | kPsFontItalic);
  for (const size_t i : same)
    if ((entries_[i]->flags & (kPsFontBold | kPsFontItalic)) == style) return false;
  // Taken before the entry is appended, size() is the index it will have. Stored indexes stay
  // right because entries are never removed or reordered.
  same.push_back(entries_.size());
  entries_.push_back(std::move(entry));
  return true;
}

// The list keeps ownership. The pointer survives later calls of Add, since a growing vector moves
// the unique_ptrs and not the entries.
PsFontEntry* PsFontList::Find(std::string_view face, bool bold, bool italic) const {
  const auto found = byFace_.find(std::string(face));
  if (found == byFace_.end()) return nullptr;
  PsFontEntry* best = nullptr;
  int bestScore = -1;
  for (const size_t i : found->second) {
    PsFontEntry* entry = entries_[i].get();
    // Slant outweighs weight: when bold italic is asked for, regular scores 0, bold 1 and italic
    // 2, so italic wins over bold.
    const int score = (entry->italic() == italic ? 2 : 0) + (entry->bold() == bold ? 1 : 0);
    if (score == 3) return entry;
    if (score > bestScore) {
      best = entry;
      bestScore = score;
    }
  }
  return best;
}

void PsFontList::ForgetSentFonts() {
  for (const auto& entry : entries_) {
    entry->flags &= uint8_t(~kPsFontSent);
    // With the program gone, the next DownloadFont runs the converter again instead of keeping the
    // text in memory between documents.
    entry->program.clear();
    entry->program.shrink_to_fit();
  }
}

std::string_view AtmStyleSuffix(bool bold, bool italic) {
  if (bold && italic) return "BOLDITALIC";
  if (bold) return "BOLD";
  if (italic) return "ITALIC";
  return "";
}

bool ReadPfm(const std::string& path, bool wantWidths, FontMetrics*, PsFontEntry& entry) {
  const std::optional<std::string> file = ReadPfmFile(path);
  // At least 141 bytes, so both bytes of the word at 139 exist, and with them the fields at lower
  // offsets.
  if (!file || file->size() < kPfmDriverInfoOffset + 2) return false;
  const size_t nameAt = Word(*file, kPfmDriverInfoOffset);
  if (nameAt >= file->size()) return false;
  // A name without a closing zero runs to the end of the file.
  const size_t nameEnd = file->find('\0', nameAt);
  std::string name =
      file->substr(nameAt, nameEnd == std::string::npos ? nameEnd : nameEnd - nameAt);
  std::vector<int16_t> widths;
  if (wantWidths) {
    const size_t first = uint8_t((*file)[kPfmFirstCharOffset]);
    const size_t last = uint8_t((*file)[kPfmLastCharOffset]);
    // Characters 32 to 255 make 224 widths or 448 bytes, so the minimum of 512 applies below. A
    // reversed range counts as 0.
    const size_t count = last >= first ? last - first + 1 : 0;
    const size_t widthsAt = Word(*file, kPfmExtentTableOffset);
    // The table as far as the file holds it, never past its end.
    const size_t wanted = std::max(kPfmMinWidthBytes, count * 2);
    const size_t held = widthsAt < file->size() ? std::min(wanted, file->size() - widthsAt) : 0;
    // Word reads two bytes, so a lone last byte is left out.
    for (size_t i = 0; i + 1 < held && widths.size() < kPsWidthCount; i += 2)
      widths.push_back(int16_t(Word(*file, widthsAt + i)));
  }
  // The entry is touched only after the checks above, so a failed read leaves it as it was.
  entry.psName = std::move(name);
  if (wantWidths) entry.widths = std::move(widths);
  return true;
}

bool SendType1File(const std::string& path, CPostScriptStream& stream, PsFontEntry& entry) {
  // A pipe or a device would block or never end.
  struct stat facts {};
  if (!platform::IsPlainFile(path.c_str(), &facts)) return false;
  std::ifstream in(path, std::ios::binary);
  // Both refusals come before WriteBeginResource, so they leave the document untouched.
  if (!in) return false;
  const uint64_t fileSize = uint64_t(facts.st_size);
  stream.WriteBeginResource("font", PsName(entry.psName));
  std::array<char, kPfbSegmentHeader> header{};
  std::vector<uint8_t> piece(kType1Piece);
  uint64_t position = 0;
  // Fewer than six bytes left end the loop, as with the two-byte end marker of a PFB file.
  while (in.read(header.data(), header.size())) {
    position += header.size();
    const uint8_t type = uint8_t(header[1]);
    uint64_t length = 0;
    // Little-endian: 10 27 00 00 is 10000, sent below in pieces of 4000, 4000 and 2000 bytes.
    for (int i = 0; i < 4; ++i) length |= uint64_t(uint8_t(header[2 + size_t(i)])) << (8 * i);
    // A segment never reaches past the file.
    length = std::min(length, fileSize - std::min(fileSize, position));
    position += length;
    while (length > 0) {
      const size_t taken = size_t(std::min<uint64_t>(length, kType1Piece));
      if (!in.read(reinterpret_cast<char*>(piece.data()), std::streamsize(taken))) break;
      length -= taken;
      const std::span<const uint8_t> bytes(piece.data(), taken);
      if (type == kPfbText) stream.WriteRaw(bytes);
      // Segments of other types are read but not written, which keeps the file at the next header.
      if (type == kPfbBinary) stream.WriteHex(bytes);
    }
    // A failed read leaves length above zero. Leaving the loop still reaches WriteEndResource, so
    // the opened resource is closed.
    if (length > 0) break;
  }
  stream.WriteEndResource();
  entry.flags |= kPsFontSent;
  return true;
}

HMODULE LoadOutsideLibrary(const char* fileName) {
  const std::string folder = ProfileString(kEngineProfile, "Corvane", "Libraries");
  // The platform names the module's file itself, so only loading it shows whether it is there.
  if (!folder.empty()) {
    const std::string path = folder + "\\" + fileName;
    // A failed load falls through to the search by name. The caller releases the module with
    // FreeLibrary.
    if (HMODULE module = LoadLibrary(path.c_str())) return module;
  }
  // By name the platform looks where modules may live, never in the current directory.
  return LoadLibrary(fileName);
}

namespace {

// The converter's program for the record, or nothing.
std::optional<std::string> ConvertTrueType(const FontRecord& record, const std::string& name) {
  HMODULE module = LoadOutsideLibrary(kConverterModule);
  if (!module) return std::nullopt;
  const auto convert = reinterpret_cast<OUTLINEFONTPROC>(GetProcAddress(module, kConverterEntry));
  std::optional<std::string> program;
  if (convert) {
    LOGFONT logical;
    FontRecordToLogFont(record, logical);
    // Set after FontRecordToLogFont, which fills the same structure.
    logical.lfOutPrecision = kOutlinePrecision;
    logical.lfPitchAndFamily = kConverterPitchAndFamily;
    uint16_t work = 0;
    if (HGLOBAL block = convert(&logical, name.c_str(), 0, 0, 0, &work)) {
      const auto* bytes = static_cast<const char*>(GlobalLock(block));
      // A failed lock gives an empty text and so no program, but the block is still freed.
      const size_t size = bytes ? GlobalSize(block) : 0;
      std::string text(bytes ? bytes : "", size);
      // The program ends after its last byte that is not zero.
      const size_t end = text.find_last_not_of('\0');
      text.resize(end == std::string::npos ? 0 : end + 1);
      if (bytes) GlobalUnlock(block);
      GlobalFree(block);
      if (!text.empty()) program = std::move(text);
    }
  }
  // The program is a copy of its own by now; the convert pointer must not be used after this.
  FreeLibrary(module);
  return program;
}

}  // namespace

bool DownloadFont(PsFontEntry& entry, const FontRecord& record, CPostScriptStream& stream,
                  std::string& nameOut) {
  bool converted = false;
  if (!(entry.flags & kPsFontSent)) {
    if (entry.kind == PsFontKind::Type1) {
      if (!entry.outlineFile.empty()) (void)SendType1File(entry.outlineFile, stream, entry);
    } else if (entry.program.empty()) {
      // The converter gets this name and the resource is opened under it, so both must stay the
      // same string.
      const std::string name =
          PsName(entry.face) + (entry.bold() ? "BOLD" : "") + (entry.italic() ? "ITALIC" : "");
      if (std::optional<std::string> program = ConvertTrueType(record, name)) {
        entry.program = std::move(*program);
        entry.psName = name;
        converted = true;
      } else {
        const std::string key =
            entry.face + "," + std::string(AtmStyleSuffix(entry.bold(), entry.italic()));
        const std::string value = ProfileString(kAtmProfile, kAtmFontsSection, key.c_str());
        if (const auto paths = SplitAtmValue(value)) {
          // ReadPfm comes first because SendType1File names the resource from entry.psName;
          // without the metrics no outline is sent.
          if (ReadPfm(paths->first, false, nullptr, entry))
            (void)SendType1File(paths->second, stream, entry);
        }
        // Set whether or not the outline went out, so that later calls can tell this entry from a
        // converted one.
        entry.flags |= kPsFontFromAtm;
      }
    }
    if (!entry.program.empty()) {
      stream.WriteBeginResource("font", entry.psName);
      stream.WriteRaw(
          std::span(reinterpret_cast<const uint8_t*>(entry.program.data()), entry.program.size()));
      stream.WriteEndResource();
      entry.flags |= kPsFontSent;
    }
  } else {
    // A repeated call writes nothing, so the answer is worked out from the kind and the flag.
    converted = entry.kind == PsFontKind::TrueType && !(entry.flags & kPsFontFromAtm);
  }
  nameOut = entry.psName;
  return converted;
}

}  // namespace crv
