// Envelopes distort the plane: a source rectangle is cut into a grid of cells, and every point of
// a cell moves to the matching place in a mesh of grid points, through straight (bilinear) cells
// or curved ones (each a bicubic Bezier patch of 4 x 4 grid points, neighbours sharing their
// borders). A list of envelopes applies them in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/byte_stream.h"
#include "geometry/elements/element.h"
#include "geometry/matrix.h"
#include "geometry/point_rect.h"

namespace crv {

// The most grid points an envelope holds: a grid was once limited to one 64 KB segment.
inline constexpr size_t kMaxEnvelopeGridPoints = 8191;
// Positions inside a cell are fractions of 1/1024.
inline constexpr int32_t kCellFractionOne = 1024;

struct CEnvelope {
  // Row by row: the point of column i and row j is grid[j * columns + i]. Empty: the envelope
  // does not distort.
  std::vector<LongPoint> grid;
  uint16_t cellsAcross = 0;
  uint16_t cellsDown = 0;
  // Nonzero: curved cells.
  uint16_t curvedGrid = 0;
  // Kept, copied and stored; nothing reads it.
  uint16_t spare = 0;
  // The source rectangle: right - left and bottom - top, no + 1.
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;
  int32_t top = 0;
  // Grid points across and down, from the cell counts.
  uint16_t columns = 0;
  uint16_t rows = 0;

  bool HasGrid() const { return !grid.empty(); }
  friend bool operator==(const CEnvelope&, const CEnvelope&) = default;
};

// Every field zero: no grid.
inline const CEnvelope kDefaultEnvelope{};

// 3n + 1 when curved, n + 1 otherwise.
uint32_t PointsPerSide(uint16_t cells, bool curved);

// Sets the source rectangle and, when both counts are at least 1, a fresh grid of the counts;
// otherwise the counts and the grid stay as they were. True when the envelope has a grid.
[[nodiscard]] bool InitEnvelope(const LongRect& r, uint16_t cellsAcross, uint16_t cellsDown,
                                bool curved, CEnvelope& e);
// A new source rectangle, and the grid reset to it.
void SetEnvelopeRect(const LongRect& r, CEnvelope& e);
// Every grid point to its undistorted position.
void ResetEnvelopeGrid(CEnvelope& e);
// The undistorted position of grid point (i, j).
LongPoint UndistortedGridPoint(const CEnvelope& e, size_t i, size_t j);
// The curved flag becomes 0 or 1. False, with `destination` zeroed, when the grid cannot be
// copied.
[[nodiscard]] bool CopyEnvelope(const CEnvelope& source, CEnvelope& destination);
bool EnvelopesEqual(const CEnvelope& a, const CEnvelope& b);
// No grid point is off its undistorted position by more than `tolerance` in x or y.
bool IsEnvelopeIdentity(int16_t tolerance, const CEnvelope& e);
// Mirrors the distortion inside the unchanged source rectangle.
void MirrorEnvelope(bool mirrorX, bool mirrorY, CEnvelope& e);
void TransformEnvelopeGrid(const CMatrix& m, CEnvelope& e);

// The steps of the mapping. `CellGridIndex` gives the grid index of the first point of the cell
// that holds `offset` (`step` 4 for curved cells, 2 for straight ones), always a cell of the grid;
// the fractions are 0..1024 and clamp a point outside the source rectangle onto its border.
int32_t CellGridIndex(int32_t cells, int32_t size, int64_t offset, int32_t step);
int32_t CellFraction(int64_t size, int64_t offset);
int32_t CellFractionAcross(int32_t x, int32_t gridIndex, const CEnvelope& e);
int32_t CellFractionDown(int32_t y, int32_t gridIndex, const CEnvelope& e);
// p + ((q - p) t + 512) / 1024 per coordinate, the division truncating toward zero (so that a
// negative difference is biased toward p).
LongPoint LerpPoint(int32_t t, const LongPoint& p, const LongPoint& q);
// Each for its kind of grid; given the other kind, or a grid that does not match its counts, they
// map as `MapPointsThroughEnvelope` does.
void MapPointsStraight(std::span<LongPoint> points, const CMatrix& m, const CEnvelope& e);
void MapPointsCurved(std::span<LongPoint> points, const CMatrix& m, const CEnvelope& e);

// `m` acts on the grid, not on the result: mapping through (m, e) is mapping through e with its
// grid transformed by m. Without a grid the points are only transformed by m.
void MapPointsThroughEnvelope(std::span<LongPoint> points, const CMatrix& m, const CEnvelope& e);
// Only what lies in the element's points moves: rectangles, radii and angles do not. `refit`
// flattens curves first, so that a curved envelope bends their straight pieces.
void MapElementThroughEnvelope(CGraphicElement& element, const CMatrix& m, bool refit,
                               const CEnvelope& e);

// The stream form: the counts, the curved flag, the spare word, width, height, left and top,
// then the grid points row by row.
uint32_t EnvelopeStreamSize(const CEnvelope& e);
// A grid of more than `kMaxEnvelopeGridPoints` points is refused. On failure `e` holds what was
// read before, without a grid.
[[nodiscard]] bool ReadEnvelope(ByteStream& stream, CEnvelope& e);
[[nodiscard]] bool WriteEnvelope(ByteStream& stream, const CEnvelope& e);

// A list of envelopes, applied first to last. An entry without a grid does not distort.
struct EnvelopeList {
  std::vector<CEnvelope> items;

  size_t size() const { return items.size(); }
  friend bool operator==(const EnvelopeList&, const EnvelopeList&) = default;
};

[[nodiscard]] bool CopyEnvelopeList(const EnvelopeList& source, EnvelopeList& destination);
void FreeEnvelopeList(EnvelopeList& list);
// The entry at `index`; past the end, a default envelope is appended and returned. The reference
// lasts until the list next changes.
CEnvelope& GetEnvelope(size_t index, EnvelopeList& list);
// True when no entry has a grid, whatever the count.
bool EnvelopeListIsEmpty(const EnvelopeList& list);
[[nodiscard]] bool AppendEnvelope(const CEnvelope& e, EnvelopeList& list);
// An empty list appends instead.
[[nodiscard]] bool ReplaceLastEnvelope(const CEnvelope& e, EnvelopeList& list);
// False for an empty list.
bool RemoveLastEnvelope(EnvelopeList& list);
// With no entries the points are only transformed by m; otherwise each envelope in turn, each
// with m.
void MapPointsThroughEnvelopes(std::span<LongPoint> points, const CMatrix& m,
                               const EnvelopeList& list);
// `refit` is passed on to the first envelope only.
void MapElementThroughEnvelopes(CGraphicElement& element, const CMatrix& m, bool refit,
                                const EnvelopeList& list);
uint32_t EnvelopeListStreamSize(const EnvelopeList& list);
// On failure the list keeps the envelopes read so far and the one that failed.
[[nodiscard]] bool ReadEnvelopeList(ByteStream& stream, EnvelopeList& list);
[[nodiscard]] bool WriteEnvelopeList(ByteStream& stream, const EnvelopeList& list);

}  // namespace crv
