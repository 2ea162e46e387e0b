// The recorder behind a metafile context. Every drawing and state call of the layer hands itself
// to the context's recorder, when it has one, from one place and before it would draw.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "crvrendr/gdi.h"

namespace crv::platform {

class GdiObject;
class PixelRegion;

// What a metafile context does with the calls made on it. Each call of the layer reaches the
// recorder from one place, before it would draw or change state.
class DcRecorder {
 public:
  virtual ~DcRecorder() = default;
  // A record of `function` (META_) whose parameter words are `words`, in the order the record
  // stores them, followed by `bytes` (the string of a text record, the bitmap of a blit).
  virtual bool Record(uint16_t function, std::span<const uint16_t> words,
                      std::span<const uint8_t> bytes = {}) = 0;
  // SelectObject and SelectPalette: the recorder writes the object's creation first when the
  // object is new to the metafile.
  virtual bool RecordSelect(const std::shared_ptr<GdiObject>& object) = 0;
  virtual bool RecordSelectClip(const PixelRegion* region) = 0;
  // A record that names objects (FillRgn names a region and a brush): the recorder writes their
  // creation when they are new, then the record with their slots first and `words` after.
  virtual bool RecordWithObjects(uint16_t function,
                                 std::span<const std::shared_ptr<GdiObject>> objects,
                                 std::span<const uint16_t> words = {}) = 0;
  // An object deleted by the program leaves the metafile's table too.
  virtual void ObjectDeleted(const GdiObject& object) = 0;
};

// A metafile context that hands its calls to `recorder`. CreateMetaFile makes one; the one C++
// entry point for recorders made beside the layer, and for test doubles.
__attribute__((visibility("default"))) HDC CreateRecordingDC(std::unique_ptr<DcRecorder> recorder);

}  // namespace crv::platform
