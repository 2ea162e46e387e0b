// The PostScript device's document: its frame of comments, prolog and setup, its pages, and the
// end of a print job or of an EPS file with its DOS EPS header and preview.
#include <array>
#include <cstring>
#include <ctime>

#include "base/file_replacement.h"
#include "device/gdi_device.h"
#include "device/postscript/eps_header.h"
#include "device/postscript/procedure_set.h"
#include "device/postscript/ps_device.h"
#include "device/postscript/ps_operators.h"
#include "device/postscript/ps_stream.h"

namespace crv {
namespace {

// The setup's scale from device pixels of an EPS file (2000 per inch) to points, y down.
constexpr double kEpsPointsPerPixel = 0.036;

}  // namespace

void CPostScriptDevice::WriteDocumentStart(const char* documentName) {
  CPostScriptStream& s = *stream_;
  if (fileMode_) {
    s.WriteHeader(true);
    s.WriteTitle(documentName ? documentName : "");
    s.WriteCreator();
    s.WriteCreationDate(std::time(nullptr));
    s.WriteBoundingBox(PsBoundingBox{box_.left, 0, box_.right, box_.bottom - box_.top});
    s.WritePages(0);
    s.WriteLanguageLevel();
    s.WriteEndComments();
  }
  s.WriteBeginProlog();
  WriteProcedureSet(s);
  s.WriteEndProlog();
  s.WriteBeginSetup();
  EmitBeginDictionary(s);
  if (fileMode_) {
    EmitTranslate(s, 0, box_.bottom - box_.top);
    EmitScale(s, kEpsPointsPerPixel, -kEpsPointsPerPixel);
  }
  EmitSaveCtm(s);
  s.WriteEndSetup();
}

bool CPostScriptDevice::StartDoc(const char* documentName, const char* outputName) {
  if (stream_) return false;
  if (inner_ && !fileMode_) {
    const int16_t ignore = 1;
    (void)Escape(inner_->dc(), POSTSCRIPT_IGNORE, sizeof ignore, &ignore, nullptr);
    if (!inner_->StartDoc(documentName, outputName)) return false;
    if (!inner_->StartPage()) {
      (void)inner_->AbortDoc();
      return false;
    }
    stream_ = std::make_unique<CPostScriptStream>(*inner_);
  } else if (fileMode_) {
    // The file is written beside the one asked for and takes its place only once whole, so that
    // a document that fails or is aborted leaves an earlier file of that name as it was.
    recording_ = FileReplacement::Start(fileName_);
    if (!recording_) return false;
    file_ = recording_->file();
    const std::array<uint8_t, kEpsHeaderSize> room{};
    if (previewKind_ != kEpsNoHeader &&
        _lwrite(file_, room.data(), room.size()) != int32_t(room.size())) {
      DropRecording();
      return false;
    }
    stream_ = std::make_unique<CPostScriptStream>(file_);
  } else {
    return false;
  }
  WriteDocumentStart(documentName);
  ResetState();
  // A new document starts without overprinting, whatever the last one ended with.
  overprint_ = false;
  if (fontList_) fontList_->ForgetSentFonts();
  fontRecord_.reset();
  pageCount_ = 0;
  customColors_.clear();
  return true;
}

bool CPostScriptDevice::StartPage() {
  if (!stream_) return false;
  ++pageCount_;
  CPostScriptStream& s = *stream_;
  if (!fileMode_) {
    // Every page goes to the printer inside the one printer page started with the document.
    if (pageCount_ > 1) {
      EmitGSave(s);
      EmitShowPage(s);
      EmitGRestore(s);
    }
    return true;
  }
  s.WritePage(pageCount_);
  s.WriteBeginPageSetup();
  s.WriteEndPageSetup();
  return true;
}

bool CPostScriptDevice::EndPage() {
  if (!stream_) return false;
  SetMatrix(nullptr);
  if (fileMode_) stream_->WritePageTrailer();
  return true;
}

bool CPostScriptDevice::EndDoc() {
  if (!stream_) return false;
  CPostScriptStream& s = *stream_;
  // What the document still holds open is closed first, so that "end" finds the dictionary.
  SetMatrix(nullptr);
  while (!stateStack_.empty()) GRestore();
  s.WriteTrailer();
  EmitEnd(s);
  if (fileMode_) {
    s.WritePages(pageCount_);
    s.WriteEndOfFile();
  } else {
    for (size_t i = 0; i < customColors_.size(); ++i)
      s.WriteCustomColorName(i, std::string_view(customColors_[i].name));
    for (size_t i = 0; i < customColors_.size(); ++i) {
      const PsCustomColorEntry& c = customColors_[i];
      s.WriteCustomColorValue(i,
                              {c.cmyk.cyan, c.cmyk.magenta, c.cmyk.yellow, c.cmyk.black, c.name});
    }
  }
  customColors_.clear();
  (void)s.Flush();
  bool written = !s.failed();
  stream_.reset();
  if (!fileMode_) {
    if (!inner_) return false;
    const bool pageEnded = inner_->EndPage();
    return inner_->EndDoc() && pageEnded && written;
  }
  if (previewKind_ != kEpsNoHeader) written = FinishEpsFile() && written;
  file_ = HFILE_ERROR;
  written = written && recording_->Finish();
  DropRecording();
  fileMode_ = false;
  return written;
}

void CPostScriptDevice::DropRecording() {
  // The file is the recording's, which closes it.
  file_ = HFILE_ERROR;
  recording_.reset();
}

bool CPostScriptDevice::FinishEpsFile() {
  const int32_t end = _llseek(file_, 0, 2);
  if (end < int32_t(kEpsHeaderSize)) return false;
  EpsHeader header;
  header.postScriptLength = uint32_t(end) - kEpsHeaderSize;
  bool written = true;
  if (previewName_ && (previewKind_ == kEpsTiffPreview || previewKind_ == kEpsMetafilePreview))
    written = AppendEpsPreview(file_, *previewName_, previewKind_ == kEpsMetafilePreview,
                               uint32_t(end), header);
  return WriteEpsHeader(file_, header) && written;
}

bool CPostScriptDevice::AbortDoc() {
  bool result = true;
  if (stream_) {
    // What is still buffered belongs to a document that will not be finished.
    stream_->Discard();
    stream_.reset();
  }
  if (fileMode_) {
    DropRecording();
    fileMode_ = false;
  } else if (inner_) {
    result = inner_->AbortDoc();
  }
  customColors_.clear();
  return result;
}

}  // namespace crv
