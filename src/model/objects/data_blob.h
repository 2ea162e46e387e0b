// The objects a picture holder embeds in its own chunk: a metafile picture, the stored bytes of
// an object whose class is not available (written back unchanged), or such an object kept as a
// raw token list, so that the drawing objects inside it stay live.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/point_rect.h"
#include "model/drawing_object.h"
#include "model/objects/raw_tokens.h"
#include "model/primitives/path_primitive.h"
#include "model/ref_object.h"
#include "model/service_registry.h"

namespace crv {

class CRenderContext;
class CRiffStream;

class CDataBlob : public CRefObject {
 public:
  CDataBlob(uint16_t kind, uint32_t reserved, ServiceId service)
      : kind_(kind), reserved_(reserved), service_(service) {}
  // Copies the stored bytes.
  CDataBlob(const CDataBlob& other) = default;
  CDataBlob& operator=(const CDataBlob&) = delete;

  RefPtr<CRefObject> Clone() const override { return Copy(); }
  virtual bool NeedsTokenForm() const { return false; }
  virtual void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                             uint32_t flags);
  // Null for an object that cannot be copied.
  virtual RefPtr<CDataBlob> Copy() const { return MakeRef<CDataBlob>(*this); }
  virtual uint32_t GetFlags() const { return kBlobFlags; }
  virtual uint32_t CountObjects() const { return 0; }
  // The stored chunk data, read from the stream's file past the item stream.
  [[nodiscard]] virtual bool Read(CRiffStream& stream);
  // Draws nothing.
  virtual bool DrawContent(CRenderContext& context, uint32_t flags);
  [[nodiscard]] virtual bool Write(CRiffStream& stream);

  // Where the chunk's data lies in the stream's file, as the holder found it.
  void SetStoredPlace(ItemTag marker, uint32_t position, uint32_t size) {
    marker_ = marker;
    dataPosition_ = position;
    dataSize_ = size;
  }
  uint16_t kind() const { return kind_; }
  ServiceId service() const { return service_; }
  ItemTag marker() const { return marker_; }
  const std::vector<uint8_t>& data() const { return data_; }

 protected:
  static constexpr uint32_t kBlobFlags = 0x00011F1F;

 private:
  uint16_t kind_;
  // Kept as the holder gave it, and copied; nothing reads it.
  [[maybe_unused]] uint32_t reserved_;
  ServiceId service_;
  uint32_t dataSize_ = 0;
  ItemTag marker_ = 0;
  uint32_t dataPosition_ = 0;
  std::vector<uint8_t> data_;
};

class CTokenDataBlob final : public CDataBlob, public CRawTokenList {
 public:
  explicit CTokenDataBlob(ServiceId service) : CDataBlob(0, 0, service), CRawTokenList(0) {}
  CTokenDataBlob(const CTokenDataBlob& other) = default;

  bool NeedsTokenForm() const override { return true; }
  RefPtr<CDataBlob> Copy() const override { return MakeRef<CTokenDataBlob>(*this); }
  // The index, the record's frame tag and the record in token form.
  [[nodiscard]] bool Read(CRiffStream& stream) override;
  [[nodiscard]] bool Write(CRiffStream& stream) override;
};

// Factories of embedded objects under their service id: a new object, not yet read.
using EmbeddedObjectFactory = RefPtr<CDataBlob>();

}  // namespace crv
