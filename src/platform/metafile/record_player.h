// Plays single records on a device context through the layer's own calls, so that a record lands
// wherever a call would: on pixels, or in another metafile. Every record is checked against the
// bytes it really has; a record that is short, names a slot without a fitting object or holds a
// damaged object plays nothing and answers false.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "crvrendr/gdi.h"
#include "platform/metafile/metafile_format.h"
#include "platform/metafile/record_bitmap.h"

namespace crv::platform {

// What a playback of a whole metafile protects in the context it plays on.
class PlaybackLimits {
 public:
  virtual ~PlaybackLimits() = default;
  // Whether RestoreDC(level) stays within the states saved during the playback.
  virtual bool MayRestore(int level) const = 0;
  // Brings the clip back within the clip that the context had when the playback began.
  virtual void ClipChanged() = 0;
};

// Plays `record` with the metafile's object table `objects`. `limits` may be null.
bool PlayRecord(HDC dc, std::span<HGDIOBJ> objects, const RecordView& record,
                PlaybackLimits* limits);

// The records that create objects, which fill the first empty slot of the table.
bool IsObjectRecord(uint16_t function);
bool PlayObjectRecord(HDC dc, std::span<HGDIOBJ> objects, const RecordView& record);
// FLOODFILL and EXTFLOODFILL.
bool IsFloodFillRecord(uint16_t function);
bool PlayFloodFill(HDC dc, const RecordView& record);
// Blits and DIBs.
bool PlayBitmapRecord(HDC dc, const RecordView& record);

// A packed DIB of a record, checked against the bytes present and copied so that its header is
// aligned. `rows` is the number of rows the bits must hold, or -1 for the header's height.
struct RecordDib {
  std::vector<uint32_t> storage;
  const BITMAPINFO* info = nullptr;
  const void* bits = nullptr;
  int32_t height = 0;  // rows of the picture
  size_t size = 0;     // bytes of the header, colours and rows
};
std::optional<RecordDib> ReadRecordDib(std::span<const uint8_t> bytes, int colorUse,
                                       int32_t rows = -1);

}  // namespace crv::platform
