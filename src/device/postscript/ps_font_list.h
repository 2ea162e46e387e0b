// The PostScript fonts the device can name or send: every TrueType family that the system's
// TrueType enumerator reports and, when the type manager is bound, every Type 1 font listed in
// atm.ini. Each entry keeps what is needed to send its program into a document once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/system.h"
#include "device/font_record.h"

namespace crv {

class CPostScriptStream;

// Advance widths kept per font: one for each code, then the default width.
inline constexpr size_t kPsWidthCount = 256;

enum class PsFontKind : uint16_t { Type1 = 0, TrueType = 1 };

// `PsFontEntry::flags`.
inline constexpr uint8_t kPsFontBold = 0x01;
inline constexpr uint8_t kPsFontItalic = 0x02;
inline constexpr uint8_t kPsFontFromAtm = 0x04;  // resolved through atm.ini, not the converter
inline constexpr uint8_t kPsFontSent = 0x08;     // sent in the current document

struct PsFontEntry {
  PsFontKind kind = PsFontKind::TrueType;
  std::string face;
  std::string psName;
  // Type 1 only.
  std::string outlineFile;
  std::optional<std::string> metricsFile;  // dropped once read
  std::vector<int16_t> widths;             // 1/1000 em, from the font's first character
  // TrueType only: the program the converter made, trailing zero bytes cut off.
  std::string program;
  uint8_t flags = 0;

  bool bold() const { return flags & kPsFontBold; }
  bool italic() const { return flags & kPsFontItalic; }
};

class PsFontList {
 public:
  // Builds the list from the TrueType enumerator and atm.ini.
  PsFontList();
  // An empty list, for tests.
  struct Empty {};
  explicit PsFontList(Empty) {}

  // Appends unless the face (exact) with the same bold and italic bits is listed; false when
  // refused.
  bool Add(std::unique_ptr<PsFontEntry> entry);
  // The entry of the face matching both style bits, else the best scored (italic 2, bold 1),
  // the first on a tie; null when the face is not listed.
  PsFontEntry* Find(std::string_view face, bool bold, bool italic) const;
  // A new document sends every font again.
  void ForgetSentFonts();

  size_t size() const { return entries_.size(); }
  const PsFontEntry& operator[](size_t i) const { return *entries_[i]; }

 private:
  void AddTrueTypeFonts();
  void AddAtmFonts();

  std::vector<std::unique_ptr<PsFontEntry>> entries_;
  // Face -> indexes of its entries, in list order.
  std::unordered_map<std::string, std::vector<size_t>> byFace_;
};

// The enumeration callbacks: families, then each family's styles. `data` is the list.
int TTFONTCALLBACK1(const ENUMLOGFONT* font, const NEWTEXTMETRIC* metrics, int fontType,
                    intptr_t data);
int TTFONTCALLBACK2(const ENUMLOGFONT* font, const NEWTEXTMETRIC* metrics, int fontType,
                    intptr_t data);

// The suffix of an atm.ini key: "BOLD", "ITALIC" or "BOLDITALIC".
std::string_view AtmStyleSuffix(bool bold, bool italic);

// Reads the Windows printer font metrics file: the PostScript name and, with `wantWidths`, the
// widths into `entry`. False, the entry unchanged, when the file cannot be read or its offsets
// fall outside it.
[[nodiscard]] bool ReadPfm(const std::string& path, bool wantWidths, FontMetrics* metrics,
                           PsFontEntry& entry);
// Sends a segmented Type 1 outline file as a font resource; false when it cannot be opened.
bool SendType1File(const std::string& path, CPostScriptStream& stream, PsFontEntry& entry);
// Sends the entry's program once per document; true for a program the converter made.
bool DownloadFont(PsFontEntry& entry, const FontRecord& record, CPostScriptStream& stream,
                  std::string& nameOut);
// The outside library by its crv.ini [Corvane] Libraries folder, else by name; null when absent.
HMODULE LoadOutsideLibrary(const char* fileName);

}  // namespace crv
