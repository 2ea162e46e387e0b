// Type 1 fonts that the type manager lists in atm.ini: found by face and style, measured from their
// printer font metrics, and sent into the document from their segmented outline files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "crvrendr/fonts.h"
#include "device/dc_state.h"
#include "device/postscript/ps_device.h"
#include "device/postscript/ps_stream.h"
#include "device/type_manager.h"
#include "paint/fill.h"
#include "support/device/ps_capture.h"
#include "support/test_files.h"

namespace crv {
namespace {

constexpr char kOutlines[] = "/usr/share/fonts/type1/urw-base35/NimbusSans-BoldItalic.t1";
constexpr char kPsName[] = "NimbusSans-BoldItalic";
constexpr uint8_t kFirstChar = 32;
constexpr uint8_t kLastChar = 255;
constexpr int16_t kWidth = 500;  // 1/1000 em, every character

void PutWord(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = uint8_t(value);
  bytes[at + 1] = uint8_t(value >> 8);
}

// The metrics file: the character range, the extent table and the PostScript name, at the
// offsets that the printer font metrics format gives them.
Bytes PrinterFontMetrics() {
  Bytes pfm(200, 0);
  pfm[95] = kFirstChar;
  pfm[96] = kLastChar;
  PutWord(pfm, 139, uint16_t(pfm.size()));
  pfm.insert(pfm.end(), kPsName, kPsName + sizeof kPsName);
  PutWord(pfm, 123, uint16_t(pfm.size()));
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    pfm.push_back(uint8_t(kWidth));
    pfm.push_back(uint8_t(kWidth >> 8));
  }
  return pfm;
}

void AppendSegment(Bytes& out, uint8_t type, std::string_view bytes) {
  const auto length = uint32_t(bytes.size());
  out.insert(out.end(), {0x80, type, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                         uint8_t(length >> 24)});
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The system's outline file as segments: its clear text, lengthened by comment lines to more than
// 9000 bytes, the encrypted part in binary, and the closing zeros.
Bytes SegmentedOutlines(std::string& clearText) {
  const Bytes source = ReadWholeFile(kOutlines);
  const std::string text(source.begin(), source.end());
  const size_t binary = text.find("eexec") + 6;
  const size_t zeros = text.find("0000000000", binary);
  clearText = text.substr(0, binary);
  const size_t firstLine = clearText.find('\n') + 1;
  std::string padding;
  while (padding.size() < 8500) padding += "% a comment that only lengthens the clear text\n";
  clearText.insert(firstLine, padding);
  Bytes pfb;
  AppendSegment(pfb, 1, clearText);
  AppendSegment(pfb, 2, std::string_view(text).substr(binary, zeros - binary));
  AppendSegment(pfb, 1, std::string_view(text).substr(zeros));
  pfb.insert(pfb.end(), {0x80, 0x03});
  return pfb;
}

class SolidFill final : public CFill {
 public:
  SolidFill() : CFill(FT_SOLID) {}
  std::unique_ptr<CFill> Clone() const override { return std::make_unique<SolidFill>(*this); }
  void DrawSwatch(CRenderContext&, LongRect, const CLineStyle*) const override {}
  FillDescription Describe() const override {
    FillDescription d = CFill::Describe();
    d.color = d.backColor = kBlackColor;
    return d;
  }
};

// The face is one that no other font of the system takes, so that the type manager's entry is
// the one listed.
TEST(PsType1, AnAtmFontIsFoundMeasuredAndSentFromItsFiles) {
  TemporaryFolder folder;
  const std::string metrics = folder / "nimbus.pfm", outlines = folder / "nimbus.pfb";
  WriteWholeFile(metrics, PrinterFontMetrics());
  std::string clearText;
  WriteWholeFile(outlines, SegmentedOutlines(clearText));
  ASSERT_GT(clearText.size(), 9000u);
  const ScopedSettings settings(
      {{"atm.ini", "[Fonts]\nKestrel Sans,BOLDITALIC=" + metrics + "," + outlines + "\n"}});
  ASSERT_TRUE(RegisterTypeManager(true));
  ASSERT_TRUE(BindAtmEntryPoints());
  HDC memory = CreateCompatibleDC(nullptr);
  InitMemoryDcState(memory);
  {
    const std::string eps = folder / "type1.eps";
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(eps.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 288, 72});
    ASSERT_TRUE(device->StartDoc("type1", nullptr));
    ASSERT_TRUE(device->StartPage());
    FontRecord record;
    record.height = 400;
    record.weight = 700;
    record.style = 1;  // italic
    CopyFaceName("Kestrel Sans", kFaceNameSize, record.face);
    const SolidFill black;
    device->font = &record;
    device->fill = &black;
    const std::string shown = "Sent whole";
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(shown.data()), shown.size());
    device->TextOut({200, 200}, bytes, nullptr, nullptr);
    const PsFontEntry* entry = device->currentFont();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, PsFontKind::Type1);
    EXPECT_TRUE(entry->bold() && entry->italic());
    EXPECT_EQ(entry->psName, kPsName);
    // Every character is half an em wide.
    FontMetrics measured;
    ASSERT_TRUE(device->GetTextMetrics(measured));
    const int32_t em = measured.height - measured.internalLeading;
    EXPECT_NEAR(device->GetTextExtent(bytes).width, int32_t(shown.size()) * em / 2,
                int32_t(shown.size()));
    ASSERT_TRUE(device->EndPage());
    ASSERT_TRUE(device->EndDoc());
    const Bytes written = ReadWholeFile(eps);
    const std::string document(written.begin(), written.end());
    EXPECT_NE(document.find("%%BeginResource: font NimbusSans-BoldItalic\r\n" + clearText),
              std::string::npos);
    EXPECT_NE(document.find("/NimbusSans-BoldItalic/NimbusSans-BoldItalicWE we 0 "),
              std::string::npos);
    const std::string program = eps + ".ps";
    WriteWholeFile(program, document + "\r\nshowpage\r\n");
    const CommandResult read =
        RunCommand("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- " + program + " 2>&1");
    EXPECT_NE(read.output.find(shown), std::string::npos) << read.output;
  }
  FreeMemoryDcState(memory);
  DeleteDC(memory);
  ReleaseAtmEntryPoints();
  RegisterTypeManager(false);
}

// A damaged metrics file yields only what its bytes hold; a cut outline file sends what it has.
TEST(PsType1, DamagedFilesAreReadWithinTheirBytes) {
  const TemporaryFolder folder;
  const auto metricsWith = [](auto change) {
    Bytes pfm = PrinterFontMetrics();
    change(pfm);
    return pfm;
  };
  const size_t tableAt = 200 + sizeof kPsName;
  const struct {
    const char* what;
    Bytes pfm;
    bool read;
    size_t widths;
  } cases[] = {
      {"shorter than its header", Bytes(100, 0), false, 0},
      {"name past the end", metricsWith([](Bytes& b) { PutWord(b, 139, 0xFFFF); }), false, 0},
      {"table past the end", metricsWith([](Bytes& b) { PutWord(b, 123, 0xFFF0); }), true, 0},
      {"table cut short", metricsWith([&](Bytes& b) { b.resize(tableAt + 11); }), true, 5},
      {"every code", metricsWith([](Bytes& b) {
         b[95] = 0;
         b.resize(tableAt + 600, 1);
       }),
       true, kPsWidthCount},
  };
  for (const auto& c : cases) {
    const std::string path = folder / "font.pfm";
    WriteWholeFile(path, c.pfm);
    PsFontEntry entry;
    entry.psName = "Kept";
    EXPECT_EQ(ReadPfm(path, true, nullptr, entry), c.read) << c.what;
    EXPECT_EQ(entry.psName, c.read ? kPsName : "Kept") << c.what;
    EXPECT_EQ(entry.widths.size(), c.widths) << c.what;
  }

  // The segment claims a gigabyte and holds 20 bytes.
  Bytes pfb;
  AppendSegment(pfb, 1, "%!FontType1 cut here");
  PutWord(pfb, 4, 0x4000);
  const std::string path = folder / "font.pfb";
  WriteWholeFile(path, pfb);
  PsCapture capture;
  PsFontEntry entry;
  entry.psName = "Cut";
  EXPECT_TRUE(SendType1File(path, capture.stream(), entry));
  EXPECT_EQ(capture.Text(),
            "%%BeginResource: font Cut\r\n%!FontType1 cut here\r\n%%EndResource\r\n");
}

// Font files that are a pipe nobody writes, a device that never ends, a folder or metrics past
// any real size are not read, and none keeps the caller waiting.
TEST(PsType1, FilesThatAreNoPlainFilesAreNotRead) {
  const TemporaryFolder folder;
  const std::string pipe = folder / "pipe", huge = folder / "huge.pfm";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  Bytes metrics = PrinterFontMetrics();
  metrics.resize(size_t{1} << 21);
  WriteWholeFile(huge, metrics);
  OpenWatch watch(pipe);
  const Deadline deadline(10, "reading font files that are not plain files");
  for (const std::string& path : {pipe, std::string("/dev/zero"), folder.path(), huge}) {
    PsFontEntry entry;
    EXPECT_FALSE(ReadPfm(path, true, nullptr, entry)) << path;
    PsCapture capture;
    if (path != huge) {
      EXPECT_FALSE(SendType1File(path, capture.stream(), entry)) << path;
    }
  }
  EXPECT_EQ(watch.Opens(), 0);
}

}  // namespace
}  // namespace crv
