// The output device that writes PostScript instead of calling GDI: behind a rendering context
// made for a PostScript printer, or writing an EPS file with an optional DOS EPS header and
// preview. Paths arrive in device pixels; the device turns each element into the procedure set's
// path operators and keeps a mirror of the interpreter's graphics state, so that a colour, line
// or matrix is written only when it changes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/file_replacement.h"
#include "base/ref_ptr.h"
#include "color/color_record.h"
#include "device/font_record.h"
#include "device/output_device.h"
#include "device/postscript/ps_font_list.h"
#include "geometry/matrix.h"
#include "paint/attribute_description.h"

namespace crv {

class CGdiDevice;
class CPostScriptStream;
struct PsImageSource;

// What the document has set, as the interpreter will have it.
struct PsGraphicsState {
  int16_t lineJoin = 2;  // engine join code
  int16_t lineCap = 1;   // engine cap code
  int32_t lineWidth = 1;
  int16_t dashStyle = 0;  // 0 solid
  // The kind of line the dashes were built for: a cosmetic pen's and a geometric line's
  // lengths differ for one index.
  uint16_t dashKind = 2;
  bool matrixSet = false;
  CMatrix matrix;
  ColorRecord color;
  FontRecord font;
};

// `previewKind` of an EPS file.
enum EpsPreview : uint8_t { kEpsNoHeader = 0, kEpsTiffPreview = 2, kEpsMetafilePreview = 3 };

// A custom colour the document used, for the printer's trailer comments.
struct PsCustomColorEntry {
  std::string name;
  CmykColor cmyk;
};

// Path element modes: alone and closing itself, first of a subpath, later in a subpath.
enum class PsElementMode { Alone = 0, First = 1, Later = 2 };

// Its clone is the base device's, as it always was: a copy of the fields that draws nothing. An
// EPS file ends without "showpage", which the page that embeds it gives; a printer job's last
// page is shown by the printer's driver.
class CPostScriptDevice : public COutputDevice {
 public:
  CPostScriptDevice();
  ~CPostScriptDevice() override;

  // Binds an inner GDI device to the printer's context; false when that fails.
  [[nodiscard]] bool AttachPrinterDC(HDC dc);
  // Prepares an EPS file: `box` in units of 1 / `unitsPerInch` inch, left, top, right, bottom.
  // The file is created by StartDoc.
  void OpenEpsFile(const char* fileName, uint8_t reserved, uint8_t previewKind,
                   const char* previewName, int32_t unitsPerInch, const LongRect& box);

  void SetOverprint(bool on) override;
  uint16_t SelectAttributes(const CFill* fill, const CLineStyle* lineStyle, bool combined) override;
  bool DrawPolyPolygon(CElementList& list) override;
  bool DrawPolyline(std::span<const LongPoint> points, bool closed) override;
  void DrawPath(const CPathList& path) override;
  bool FillRect(const LongRect& rect) override;
  bool ClipToPath(const CPathList& path) override;
  bool ResetClip() override;
  bool PatBlt(const LongRect& destination, uint32_t rop) override;
  void SetPixel(const LongPoint& point, const ColorRecord& color) override;
  // The printer's clip box; for an EPS file its bounding box in device pixels, a pixel wider on
  // every side for the half-pixel of a hairline. Pixels stepped one by one stop at it: beyond it
  // they would be marks no reader shows, some 22 bytes each.
  LongRect GetClipBox() override;
  bool DrawImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                 const LongPoint& sourceOrigin) override;
  bool StretchImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                    const LongRect& sourceRect) override;
  void TextOut(const LongPoint& origin, std::span<const uint8_t> text, const int32_t* advances,
               const CFill* background) override;
  TextExtent GetTextExtent(std::span<const uint8_t> text) override;
  int16_t GetTextFace(std::span<char> buffer) override;
  bool GetTextMetrics(FontMetrics& metrics) override;
  int16_t EnumFonts(const char* face, FontEnumCallback callback, uint32_t data) override;
  bool StartDoc(const char* documentName, const char* outputName) override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDoc() override;
  bool AbortDoc() override;

  // The fill of a bitmap fill: its 8 by 8 pattern over its background colour.
  void DrawBitmapFillPattern(const CImageRef& image);

  // For tests and the text code.
  const PsGraphicsState& state() const { return state_; }
  size_t savedStateCount() const { return stateStack_.size(); }
  const std::vector<PsCustomColorEntry>& customColors() const { return customColors_; }
  // Listed when text first needs it: a page without text never lists the system's faces.
  PsFontList& fontList();
  const PsFontEntry* currentFont() const { return psFont_; }
  const std::string& faceName() const { return faceName_; }
  CPostScriptStream* stream() const { return stream_.get(); }
  bool binaryImages() const { return binaryImages_; }
  bool imageFlag() const { return imageFlag_; }
  CGdiDevice* inner() const { return inner_.get(); }

 private:
  friend void SelectPsFont(CPostScriptDevice& device);
  friend struct PsImageWriter;

  // State changes, each written only when it differs from the mirror.
  void SetMatrix(const CMatrix* matrix);
  void SetColor(const ColorRecord& color);
  void AddCustomColor(std::string_view name, const CmykColor& cmyk);
  void GSave();
  void GRestore();
  void PushState();
  void PopState();
  void ResetState();

  // Path construction.
  void EmitElement(const CGraphicElement& element, PsElementMode mode);
  void EmitPoints(std::span<const LongPoint> points, PsElementMode mode, bool closed);
  void EmitBezier(const CGraphicElement& element, PsElementMode mode);
  void EmitArcElement(const CGraphicElement& element, PsElementMode mode);
  void EmitRectElement(const CGraphicElement& element, PsElementMode mode);
  // Each figure a subpath, closed with `closed`.
  void EmitSubpaths(const CPathList& path, bool closed);
  // Fills, then strokes, the path built; a null attribute is not drawn.
  void RenderPath(const FillDescription* fill, const LineDescription* stroke);
  void RenderFill(const FillDescription& fill, bool keepPath);
  void StrokeCosmetic(const LineDescription& pen);
  void StrokeGeometric(const LineDescription& line);
  void SetCosmeticDash(int16_t dash);
  void SetGeometricDash(int16_t dash, int16_t cap, int32_t width);
  // What the current fill and line style ask: null for none.
  std::optional<FillDescription> CurrentFill() const;
  std::optional<LineDescription> CurrentStroke() const;
  FillDescription StrokeFill(const LineDescription& line) const;
  void PaintBox(const LongRect& box, const ColorRecord& color);

  // Document frame.
  void WriteDocumentStart(const char* documentName);
  [[nodiscard]] bool FinishEpsFile();
  // Closes and deletes the file that an unfinished EPS document was written to.
  void DropRecording();

  // Images.
  bool WriteImage(const PsImageSource& source, uint32_t rop, const CImageRef& image);

  // Text.
  void EmitFontSelection();
  void ShowText(const LongPoint& origin, std::span<const uint8_t> text, const int32_t* advances,
                const FillDescription& fill);
  void OutlineText(const LongPoint& origin, std::span<const uint8_t> text, const int32_t* advances,
                   const CMatrix& textMatrix, const FillDescription* fill,
                   const LineDescription* stroke);
  void DrawTextLine(int32_t length, const LongPoint& origin, int16_t kind, bool showMode,
                    const FillDescription* fill, const LineDescription* stroke);
  int32_t CharacterWidth(uint8_t code) const;
  int32_t TextWidth(std::span<const uint8_t> text, const int32_t* advances) const;
  // Bytes of the character at `text`: 2 for a lead byte of character set 128.
  size_t CharacterLength(std::span<const uint8_t> text) const;

  RefPtr<CGdiDevice> inner_;
  bool fileMode_ = false;
  uint8_t reserved_ = 0;
  uint8_t previewKind_ = kEpsNoHeader;
  std::string fileName_;
  std::optional<std::string> previewName_;
  // What an EPS document is written to in the place of fileName_, and its file.
  std::optional<FileReplacement> recording_;
  HFILE file_ = HFILE_ERROR;
  std::unique_ptr<CPostScriptStream> stream_;
  uint16_t pageCount_ = 0;
  // Points: left, top, right, bottom.
  LongRect box_;
  bool binaryImages_ = false;
  bool imageFlag_ = false;

  PsFontEntry* psFont_ = nullptr;
  std::string faceName_;
  std::optional<FontRecord> fontRecord_;
  FontMetrics metrics_;
  int32_t emSize_ = 0;
  // The widths from the font's first character, then the default width.
  std::array<int16_t, kPsWidthCount + 1> widths_{};

  std::vector<PsCustomColorEntry> customColors_;
  std::unique_ptr<PsFontList> fontList_;  // null until first needed
  PsGraphicsState state_;
  std::vector<PsGraphicsState> stateStack_;
  bool overprint_ = false;
};

// Makes the device's metrics and widths those of its current font record: of the listed font that
// fits it best, measured on the screen; else of the printer's own font, named by its driver; else,
// in an EPS file, of the requested face as the screen realises it. Every text slot calls it first.
void SelectPsFont(CPostScriptDevice& device);

// The PostScript device on a printer's context, or null when it cannot be bound.
RefPtr<COutputDevice> MakePostScriptDevice(HDC dc);

}  // namespace crv
