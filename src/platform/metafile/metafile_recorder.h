// What a metafile context records: each call as one record, in the order called, and the objects
// that the calls use, created in the metafile's object table when a call first names them. Slots
// freed by DeleteObject are taken again by the next object, first empty slot first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "crvrendr/system.h"
#include "platform/gdi/dc_recorder.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/metafile/metafile_format.h"

namespace crv::platform {

class MetafileRecorder final : public DcRecorder {
 public:
  // A disk metafile is written to `file` when it is closed; the recorder closes the file.
  explicit MetafileRecorder(MetafileType type, HFILE file = HFILE_ERROR);
  ~MetafileRecorder() override;
  MetafileRecorder(const MetafileRecorder&) = delete;
  MetafileRecorder& operator=(const MetafileRecorder&) = delete;

  bool Record(uint16_t function, std::span<const uint16_t> words,
              std::span<const uint8_t> bytes = {}) override;
  bool RecordSelect(const std::shared_ptr<GdiObject>& object) override;
  bool RecordSelectClip(const PixelRegion* region) override;
  bool RecordWithObjects(uint16_t function, std::span<const std::shared_ptr<GdiObject>> objects,
                         std::span<const uint16_t> words = {}) override;
  void ObjectDeleted(const GdiObject& object) override;

  // The finished metafile: the records, the end record and the header that counts them; on disk
  // too for a disk metafile. Nothing when the file cannot take it.
  std::optional<std::vector<uint8_t>> Finish();

 private:
  // The slot of `object`, its creation recorded first when the table lacks it.
  std::optional<uint16_t> SlotFor(const std::shared_ptr<GdiObject>& object);
  std::optional<uint16_t> TakeSlot(std::shared_ptr<GdiObject> object);
  void FreeSlot(uint16_t slot);
  bool RecordCreation(const GdiObject& object);
  bool RecordBytes(uint16_t function, std::span<const uint8_t> parameters);

  MetafileType type_;
  HFILE file_;
  std::vector<uint8_t> bytes_;
  // The object in each slot of the table, null for an empty one; the slot of each object and the
  // empty slots, so that selecting costs the same however many objects the table holds.
  std::vector<std::shared_ptr<GdiObject>> slots_;
  std::unordered_map<const GdiObject*, uint16_t> slotOf_;
  std::set<uint16_t> emptySlots_;
  uint32_t maxRecordWords_ = 0;
};

}  // namespace crv::platform
