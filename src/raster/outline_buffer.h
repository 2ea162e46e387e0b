// The double-ended point buffer in which the stroker builds the outline of one figure: side 0
// grows from the start of the buffer, side 1 from its end, and emitting joins them into one
// polygon that runs out along side 0 and back along side 1. A full buffer is emitted as a partial
// polygon, and the outline goes on from the last point of each side, so that the pieces abut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "geometry/point_rect.h"

namespace crv {

enum class OutlineSide : uint8_t { Front = 0, Back = 1 };

class COutlineBuffer {
 public:
  // Points a stroker collects before it emits a partial polygon.
  static constexpr size_t kStrokerCapacity = 512;

  // A capacity of 0 gives no buffer: every point pushed then fails. A buffer that cannot be
  // allocated is the same.
  explicit COutlineBuffer(size_t capacity);
  virtual ~COutlineBuffer() = default;
  COutlineBuffer(const COutlineBuffer&) = delete;
  COutlineBuffer& operator=(const COutlineBuffer&) = delete;

  size_t capacity() const { return capacity_; }
  size_t frontCount() const { return frontCount_; }
  size_t backCount() const { return backCount_; }

 protected:
  // Receives one closed polygon, valid only during the call; false stops the stroke.
  virtual bool EmitPolygon(std::span<const LongPoint> points) = 0;

  // Adds a point to one side, dropping a repeat of that side's last point and replacing the last
  // when it lies on a straight run to the new one. Emits a partial polygon first when full.
  [[nodiscard]] bool PushPoint(OutlineSide side, LongPoint point);
  // Adds points to one side as `PushPoint` adds each in turn; the number added before one
  // failed, which is all of them on success.
  [[nodiscard]] size_t PushPoints(OutlineSide side, std::span<const LongPoint> points);
  // Emits what the buffer holds and keeps the last point of each side to start the next piece.
  [[nodiscard]] bool Flush();
  // Emits the rest of the figure and empties the buffer. `closeRing` (a solid closed figure)
  // appends the figure's first point of each side to side 0: it closes the first ring and
  // bridges to the second.
  [[nodiscard]] bool Finish(bool closeRing);
  // Forgets the figure in hand without emitting it, after a stroke failed.
  void Discard();

 private:
  size_t capacity_;
  size_t frontCount_ = 0;
  size_t backCount_ = 0;
  // Set once the current figure has been emitted in part; the first points are then kept here.
  bool wrapped_ = false;
  std::optional<LongPoint> firstFront_;
  std::optional<LongPoint> firstBack_;
  std::unique_ptr<LongPoint[]> points_;
};

}  // namespace crv
