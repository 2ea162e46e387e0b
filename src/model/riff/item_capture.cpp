/*
 * Copies items of a stream into a byte vector just as they are stored, and can replay them later
 * through a fresh stream. Tags, values, lengths and data are appended in reading order, so the
 * vector can be parsed again as items. A replay wraps the vector in a raw memory file with one
 * chunk and passes on a stream placed at its start. A capture that fails leaves what it had
 * already appended.
 */
#include "model/riff/item_capture.h"

#include "base/byte_order.h"
#include "crvrendr/system.h"
#include "model/riff/riff_stream.h"

namespace crv {
namespace {

void AppendWord(std::vector<uint8_t>& bytes, uint32_t value) {
  uint8_t word[4];
  StoreLittle(word, value);
  bytes.insert(bytes.end(), word, word + 4);
}

bool CaptureWord(CRiffStream& stream, std::vector<uint8_t>& bytes) {
  const auto value = stream.ReadUInt32();
  if (value) AppendWord(bytes, *value);
  return value.has_value();
}

// The data of a plain item grows with what is really read.
bool CapturePlain(CRiffStream& stream, std::vector<uint8_t>& bytes) {
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  AppendWord(bytes, *length);
  auto data = stream.ReadBytes(*length);
  if (!data) return false;
  bytes.insert(bytes.end(), data->begin(), data->end());
  return true;
}

// The chunk that carries captured items.
constexpr FOURCC kCapturedChunk = mmioFOURCC('a', 't', 't', 'r');

// A memory file whose one chunk holds `bytes`; 0 when it cannot be made.
HGLOBAL WriteCapturedFile(std::span<const uint8_t> bytes) {
  CRiffStream stream(kWriteRaw, kStreamMemoryFile, 0, 0, 0);
  if (!stream.AllocateBuffers() || !stream.OpenForWrite({})) return 0;
  bool isList = false;
  uint32_t id = kCapturedChunk;
  const bool written = stream.NextChunk(isList, id) == ChunkResult::Entered &&
                       stream.Write(bytes.data(), bytes.size());
  HGLOBAL block = 0;
  // The last partial block and the chunk sizes are written only while closing, so the handle is
  // asked for here. It is filled only when the close succeeds with `written` true.
  if (!stream.Close(written, &block) || !written) {
    if (block) GlobalFree(block);
    return 0;
  }
  return block;
}

}  // namespace

// Iterative, so that groups nested however deep cost heap, not stack.
bool CaptureItem(CRiffStream& stream, ItemTag tag, std::vector<uint8_t>& bytes) {
  // For 0x80000010, a plain item and 0x80000011, the first tag is pushed, the plain item leaves
  // one group open, and the last tag pops it and ends the loop. A closing tag that matches nothing
  // is kept in `bytes` but pops nothing.
  std::vector<ItemTag> open;
  for (;;) {
    AppendWord(bytes, tag);
    if (!IsGroupTag(tag)) {
      if (!CapturePlain(stream, bytes)) return false;
    } else if (IsOpeningTag(tag)) {
      if (CarriesValue(tag) && !CaptureWord(stream, bytes)) return false;
      open.push_back(tag);
    } else if (!open.empty() && ClosesGroup(open.back(), tag)) {
      open.pop_back();
    }
    if (open.empty()) return true;
    // Continuation tags are followed but not appended, so a group split over several chunks
    // becomes one unbroken run, as the single chunk of a replay needs.
    const auto next = ReadTagAcrossChunks(stream);
    if (!next) return false;
    tag = *next;
  }
}

std::optional<ItemTag> ReadTagAcrossChunks(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag || IsGroupTag(*tag) || !(*tag & kTagContinuation)) return tag;
    // The record goes on in a later chunk; what lies between belongs to another record.
    stream.SkipItem(*tag);
    if (stream.GetStatusClass() >= kStatusClassError) return std::nullopt;
  }
}

bool CaptureItemsUntil(CRiffStream& stream, ItemTag closing, std::vector<uint8_t>& bytes) {
  for (;;) {
    const auto next = ReadTagAcrossChunks(stream);
    if (!next) return false;
    if (*next == closing) return true;
    if (!CaptureItem(stream, *next, bytes)) return false;
  }
}

bool ReadCapturedItems(std::span<const uint8_t> bytes, FunctionRef<bool(CRiffStream&)> read) {
  const HGLOBAL block = WriteCapturedFile(bytes);
  if (!block) return false;
  bool answer = false;
  {
    // The stream reads the block in place and holds it locked, so this scope, and with it the
    // destructor, must end before GlobalFree.
    CRiffStream stream(kWriteRaw, kStreamMemoryFile, 0, 0, 0);
    bool isList = false;
    uint32_t id = 0;
    if (stream.AllocateBuffers() && stream.OpenForRead({}, block)) {
      // Opening stops inside the version chunk; the ascent to depth 0 returns to the form, where
      // the captured chunk can be found.
      answer = stream.AscendTo(0, true) && stream.NextChunk(isList, id) == ChunkResult::Entered &&
               !isList && id == kCapturedChunk && read(stream);
      stream.Close(answer, nullptr);
    }
  }
  GlobalFree(block);
  return answer;
}

}  // namespace crv
