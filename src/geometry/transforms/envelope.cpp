/*
 * Bends points through a mesh: it finds the cell of the source rectangle that holds a point, turns
 * the place inside that cell into two fractions of 1024, and blends the cell's grid points by
 * them. Columns and rows follow from the counts and the curved flag, so all of these must change
 * together with the grid; the point mapping checks that they agree and otherwise applies the
 * matrix alone. Lists chain envelopes, the output of one being the source position for the next.
 */
#include "geometry/transforms/envelope.h"

#include <algorithm>
#include <array>
#include <new>

#include "base/arithmetic.h"
#include "base/byte_order.h"
#include "geometry/curves/kernels.h"
#include "geometry/point_kernels.h"

namespace crv {
namespace {

constexpr size_t kStoredPointSize = 8;

// The product is taken in 64 bits and the division truncates toward zero. Origin 10, extent 100
// and 3 intervals give 10, 43, 76 and 110, so the last point meets the far edge exactly.
// `intervals` must not be 0.
int32_t DividedAcross(int32_t origin, int32_t extent, size_t i, size_t intervals) {
  return Wrap<int32_t>(origin + int64_t{extent} * int64_t(i) / int64_t(intervals));
}

// The grid's dimensions from its counts and flag.
void SetGridSize(CEnvelope& e) {
  e.columns = e.cellsAcross ? static_cast<uint16_t>(PointsPerSide(e.cellsAcross, e.curvedGrid))
                            : uint16_t{0};
  e.rows =
      e.cellsDown ? static_cast<uint16_t>(PointsPerSide(e.cellsDown, e.curvedGrid)) : uint16_t{0};
}

size_t GridPoints(const CEnvelope& e) { return size_t{e.columns} * e.rows; }

const LongPoint& GridPoint(const CEnvelope& e, int32_t i, int32_t j) {
  return e.grid[size_t(j) * e.columns + size_t(i)];
}

void SetRect(const LongRect& r, CEnvelope& e) {
  e.left = r.left;
  e.top = r.top;
  e.width = WrapSub(r.right, r.left);
  e.height = WrapSub(r.bottom, r.top);
}

// The cell corners or control points, transformed by m when it is not the identity.
template <size_t N>
std::array<LongPoint, N * N> CellPoints(const CEnvelope& e, int32_t gx, int32_t gy,
                                        const CMatrix& m, bool identity) {
  std::array<LongPoint, N * N> cell;
  for (size_t b = 0; b < N; ++b) {
    for (size_t a = 0; a < N; ++a) cell[b * N + a] = GridPoint(e, gx + int32_t(a), gy + int32_t(b));
  }
  if (!identity) TransformPoints(cell, m);
  return cell;
}

// `gx`, `gy` index the cell's first grid point; `tx`, `ty` are the fractions across and down
// inside that cell.
struct CellPosition {
  int32_t gx, gy, tx, ty;
};

CellPosition Locate(const LongPoint& p, const CEnvelope& e, int32_t step) {
  const int32_t gx =
      e.cellsAcross == 1 ? 0 : CellGridIndex(e.cellsAcross, e.width, int64_t{p.x} - e.left, step);
  const int32_t gy =
      e.cellsDown == 1 ? 0 : CellGridIndex(e.cellsDown, e.height, int64_t{p.y} - e.top, step);
  return {gx, gy, CellFractionAcross(p.x, gx, e), CellFractionDown(p.y, gy, e)};
}

// Cell starts use the same truncated division as the undistorted grid. With extent 100 over 3
// straight cells and v 50 past the origin, grid index 1 starts at 33 and a cell is 33 long, so
// offset 17 gives 17424 / 33 = 528. `cells` must be at least 1.
int32_t FractionAlong(int32_t v, int32_t gridIndex, uint16_t cells, uint16_t points, int32_t origin,
                      int32_t extent) {
  if (cells == 1) return CellFraction(extent, int64_t{v} - origin);
  const int64_t start = origin + int64_t{extent} * gridIndex / (points - 1);
  return CellFraction(extent / cells, int64_t{v} - start);
}

bool HasEnvelopes(const EnvelopeList& list) { return !list.items.empty(); }

// Whether the grid has exactly the points its counts call for, so that every cell lies in it.
bool GridIsWhole(const CEnvelope& e) {
  // The comparison uses the full 32-bit point counts, so columns or rows that were cut to 16 bits
  // fail here, which keeps CellPoints inside the grid.
  return e.HasGrid() && e.cellsAcross > 0 && e.cellsDown > 0 &&
         e.columns == PointsPerSide(e.cellsAcross, e.curvedGrid) &&
         e.rows == PointsPerSide(e.cellsDown, e.curvedGrid) && GridPoints(e) == e.grid.size();
}

}  // namespace

// Neighbouring curved cells share a border, so each cell adds three points to the first one: 2
// cells have 7 points per side.
uint32_t PointsPerSide(uint16_t cells, bool curved) {
  return curved ? 3u * cells + 1 : uint32_t{cells} + 1;
}

bool InitEnvelope(const LongRect& r, uint16_t cellsAcross, uint16_t cellsDown, bool curved,
                  CEnvelope& e) {
  SetRect(r, e);
  if (cellsAcross >= 1 && cellsDown >= 1) {
    // The flag changes only with the grid it shapes.
    CEnvelope fresh = e;
    fresh.curvedGrid = curved;
    fresh.cellsAcross = cellsAcross;
    fresh.cellsDown = cellsDown;
    SetGridSize(fresh);
    // 29 x 29 curved cells need 88 x 88 = 7744 points and fit; 30 x 30 need 91 x 91 = 8281 and are
    // refused, which leaves the old grid beside the new rectangle.
    if (GridPoints(fresh) <= kMaxEnvelopeGridPoints) {
      try {
        fresh.grid.assign(GridPoints(fresh), {});
        // Replaced only after the allocation has succeeded, so counts and grid still match when it
        // fails.
        e = std::move(fresh);
        ResetEnvelopeGrid(e);
      } catch (const std::bad_alloc&) {
      }
    }
  }
  return e.HasGrid();
}

void SetEnvelopeRect(const LongRect& r, CEnvelope& e) {
  SetRect(r, e);
  ResetEnvelopeGrid(e);
}

LongPoint UndistortedGridPoint(const CEnvelope& e, size_t i, size_t j) {
  return {DividedAcross(e.left, e.width, i, e.columns - 1u),
          DividedAcross(e.top, e.height, j, e.rows - 1u)};
}

void ResetEnvelopeGrid(CEnvelope& e) {
  if (!e.HasGrid()) return;
  for (size_t j = 0; j < e.rows; ++j) {
    for (size_t i = 0; i < e.columns; ++i)
      e.grid[j * e.columns + i] = UndistortedGridPoint(e, i, j);
  }
}

bool CopyEnvelope(const CEnvelope& source, CEnvelope& destination) {
  try {
    destination = source;
  } catch (const std::bad_alloc&) {
    destination = {};
    return false;
  }
  // A source flag of 2 becomes 1 here: EnvelopesEqual still finds the two equal, the
  // field-by-field == does not.
  destination.curvedGrid = source.curvedGrid ? 1 : 0;
  return true;
}

// Two envelopes without a grid are equal whatever their rectangles and counts; `spare` is not
// compared.
bool EnvelopesEqual(const CEnvelope& a, const CEnvelope& b) {
  if (!a.HasGrid() || !b.HasGrid()) return a.HasGrid() == b.HasGrid();
  return bool(a.curvedGrid) == bool(b.curvedGrid) && a.cellsAcross == b.cellsAcross &&
         a.cellsDown == b.cellsDown && a.left == b.left && a.top == b.top && a.width == b.width &&
         a.height == b.height && a.grid == b.grid;
}

bool IsEnvelopeIdentity(int16_t tolerance, const CEnvelope& e) {
  for (size_t j = 0; j < e.rows && e.HasGrid(); ++j) {
    for (size_t i = 0; i < e.columns; ++i) {
      const LongPoint at = UndistortedGridPoint(e, i, j);
      const LongPoint& p = e.grid[j * e.columns + i];
      if (std::abs(int64_t{p.x} - at.x) > tolerance || std::abs(int64_t{p.y} - at.y) > tolerance) {
        return false;
      }
    }
  }
  return true;
}

// Grid points keep their index and move to the other side of the rectangle's centre: with left 10
// and width 100 the centre is 60, and x 10 becomes 110.
void MirrorEnvelope(bool mirrorX, bool mirrorY, CEnvelope& e) {
  if (!e.HasGrid() || (!mirrorX && !mirrorY)) return;
  const int32_t cx = WrapAdd(e.left, e.width / 2);
  const int32_t cy = WrapAdd(e.top, e.height / 2);
  for (LongPoint& p : e.grid) {
    if (mirrorX) p.x = WrapSub(WrapMul(2, cx), p.x);
    if (mirrorY) p.y = WrapSub(WrapMul(2, cy), p.y);
  }
}

void TransformEnvelopeGrid(const CMatrix& m, CEnvelope& e) { TransformPoints(e.grid, m); }

int32_t CellGridIndex(int32_t cells, int32_t size, int64_t offset, int32_t step) {
  const int64_t o = offset < 0 ? 0 : std::min<int64_t>(offset, size);
  // The + 1 keeps the far edge in the last cell: size 100 in 4 cells puts offset 100 at 400 / 101
  // = 3, where dividing by 100 would name a fifth cell.
  const int64_t divisor = int64_t{size} + 1;
  int64_t c = divisor == 0 ? 0 : o * cells / divisor;
  // A damaged size (negative, or one whose product overflowed once) still names a cell of the
  // grid.
  c = std::clamp<int64_t>(c, 0, std::max(cells - 1, 0));
  // Cells are step - 1 grid points apart, so curved cell 3 begins at grid index 9.
  return static_cast<int32_t>(c * (step - 1));
}

int32_t CellFraction(int64_t size, int64_t offset) {
  if (size == 0) return 0;
  const int64_t o = offset < 0 ? 0 : std::min(offset, size);
  // Half the size is added to round to the nearest: offset 33 of 100 gives (50 + 33792) / 100 =
  // 338.
  return static_cast<int32_t>(std::clamp<int64_t>((size / 2 + o * 1024) / size, 0, 1024));
}

int32_t CellFractionAcross(int32_t x, int32_t gridIndex, const CEnvelope& e) {
  return FractionAlong(x, gridIndex, e.cellsAcross, e.columns, e.left, e.width);
}

int32_t CellFractionDown(int32_t y, int32_t gridIndex, const CEnvelope& e) {
  return FractionAlong(y, gridIndex, e.cellsDown, e.rows, e.top, e.height);
}

// The order of the points matters, since 512 is added before a truncating division: at t 1024,
// going from 0 to 10 gives 10 and from 10 to 0 gives 1.
LongPoint LerpPoint(int32_t t, const LongPoint& p, const LongPoint& q) {
  const auto lerp = [t](int32_t a, int32_t b) {
    return Wrap<int32_t>(a + ((int64_t{b} - a) * t + 512) / 1024);
  };
  return {lerp(p.x, q.x), lerp(p.y, q.y)};
}

void MapPointsStraight(std::span<LongPoint> points, const CMatrix& m, const CEnvelope& e) {
  // The detour cannot loop: the dispatcher picks the function for the grid's kind, whose own test
  // then passes, or just transforms the points when the grid is not whole.
  if (!GridIsWhole(e) || e.curvedGrid) return MapPointsThroughEnvelope(points, m, e);
  const bool identity = IsIdentityMatrix(m);
  for (LongPoint& p : points) {
    const CellPosition at = Locate(p, e, 2);
    const auto c = CellPoints<2>(e, at.gx, at.gy, m, identity);
    // Down each of the two columns, then across.
    const LongPoint left = LerpPoint(at.ty, c[0], c[2]);
    const LongPoint right = LerpPoint(at.ty, c[1], c[3]);
    p = LerpPoint(at.tx, left, right);
  }
}

void MapPointsCurved(std::span<LongPoint> points, const CMatrix& m, const CEnvelope& e) {
  if (!GridIsWhole(e) || !e.curvedGrid) return MapPointsThroughEnvelope(points, m, e);
  const bool identity = IsIdentityMatrix(m);
  for (LongPoint& p : points) {
    // Step 4 makes gx and gy multiples of 3, so a patch starts on the border it shares with its
    // neighbour.
    const CellPosition at = Locate(p, e, 4);
    const auto q = CellPoints<4>(e, at.gx, at.gy, m, identity);
    LongPoint column[4];
    for (size_t a = 0; a < 4; ++a) {
      // Column a of the patch is evaluated at ty; the four results are the control points of one
      // curve across, evaluated at tx.
      column[a] = BezierPointAt(at.ty, q[a], q[4 + a], q[8 + a], q[12 + a]);
    }
    p = BezierPointAt(at.tx, column[0], column[1], column[2], column[3]);
  }
}

void MapPointsThroughEnvelope(std::span<LongPoint> points, const CMatrix& m, const CEnvelope& e) {
  if (!GridIsWhole(e)) {
    TransformPoints(points, m);
  } else if (e.curvedGrid) {
    MapPointsCurved(points, m, e);
  } else {
    MapPointsStraight(points, m, e);
  }
}

void MapElementThroughEnvelope(CGraphicElement& element, const CMatrix& m, bool refit,
                               const CEnvelope& e) {
  if (!e.HasGrid()) {
    TransformElement(element, m);
    return;
  }
  if (!e.curvedGrid) {
    (void)ElementToPointKind(element);
  } else if (refit) {
    // Both conversions work on the element in place, so a copy is needed to go back to if either
    // fails.
    const CGraphicElement kept = element;
    if (ElementToBezier(element) && FlattenElement(element, true, true)) {
      element.points.Truncate(RemoveDuplicatePoints(element.points));
    } else {
      element = kept;
      (void)ElementToPointKind(element);
    }
  }
  MapPointsThroughEnvelope(element.points, m, e);
}

uint32_t EnvelopeStreamSize(const CEnvelope& e) {
  // Four 16-bit words and four 32-bit fields make 24 bytes; a single straight cell adds 4 points,
  // 56 bytes in all.
  return static_cast<uint32_t>(24 + kStoredPointSize * GridPoints(e));
}

bool ReadEnvelope(ByteStream& stream, CEnvelope& e) {
  e.grid.clear();
  if (!stream.ReadFields(e.cellsAcross, e.cellsDown, e.curvedGrid, e.spare, e.width, e.height)) {
    return false;
  }
  if (!stream.ReadFields(e.left, e.top)) return false;
  SetGridSize(e);
  const size_t count = GridPoints(e);
  if (count == 0) return true;
  // Checked before reading and allocating, so damaged counts cannot ask for more than 8191 points,
  // 65528 bytes.
  if (count > kMaxEnvelopeGridPoints) return false;
  const auto bytes = stream.ReadBytes(count * kStoredPointSize);
  if (!bytes) return false;
  std::vector<LongPoint> grid(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* at = bytes->data() + i * kStoredPointSize;
    grid[i] = {LoadLittle<int32_t>(at), LoadLittle<int32_t>(at + 4)};
  }
  e.grid = std::move(grid);
  return true;
}

bool WriteEnvelope(ByteStream& stream, const CEnvelope& e) {
  if (!stream.WriteFields(e.cellsAcross, e.cellsDown, e.curvedGrid, e.spare, e.width, e.height) ||
      !stream.WriteFields(e.left, e.top)) {
    return false;
  }
  if (!e.HasGrid()) return true;
  std::vector<uint8_t> bytes(e.grid.size() * kStoredPointSize);
  for (size_t i = 0; i < e.grid.size(); ++i) {
    StoreLittle(bytes.data() + i * kStoredPointSize, e.grid[i].x);
    StoreLittle(bytes.data() + i * kStoredPointSize + 4, e.grid[i].y);
  }
  return stream.Write(bytes.data(), bytes.size());
}

bool CopyEnvelopeList(const EnvelopeList& source, EnvelopeList& destination) {
  // `source` must be another list: clearing would empty it before it is copied.
  destination.items.clear();
  try {
    destination.items.reserve(source.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  // An envelope whose grid cannot be copied stays in the list without one.
  for (const CEnvelope& e : source.items) (void)CopyEnvelope(e, destination.items.emplace_back());
  return true;
}

void FreeEnvelopeList(EnvelopeList& list) { list.items = {}; }

CEnvelope& GetEnvelope(size_t index, EnvelopeList& list) {
  if (index < list.size()) return list.items[index];
  // Just one entry is added however large the index: 5 on a list of 2 returns entry 2.
  return list.items.emplace_back(kDefaultEnvelope);
}

bool EnvelopeListIsEmpty(const EnvelopeList& list) {
  return std::none_of(list.items.begin(), list.items.end(),
                      [](const CEnvelope& e) { return e.HasGrid(); });
}

// False means the list could not grow; when the grid alone cannot be copied, an entry without one
// is added and the result is true. `e` must not be an entry of this list, as growing may move the
// entries.
bool AppendEnvelope(const CEnvelope& e, EnvelopeList& list) {
  try {
    (void)CopyEnvelope(e, list.items.emplace_back());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ReplaceLastEnvelope(const CEnvelope& e, EnvelopeList& list) {
  if (list.items.empty()) return AppendEnvelope(e, list);
  return CopyEnvelope(e, list.items.back());
}

bool RemoveLastEnvelope(EnvelopeList& list) {
  if (list.items.empty()) return false;
  list.items.pop_back();
  return true;
}

void MapPointsThroughEnvelopes(std::span<LongPoint> points, const CMatrix& m,
                               const EnvelopeList& list) {
  if (!HasEnvelopes(list)) {
    TransformPoints(points, m);
    return;
  }
  // `m` takes effect once per entry: with two entries and a shift by 10, the first result is
  // shifted, looked up in the second envelope and shifted again. The object transform applies its
  // matrix beforehand and passes the identity.
  for (const CEnvelope& e : list.items) MapPointsThroughEnvelope(points, m, e);
}

void MapElementThroughEnvelopes(CGraphicElement& element, const CMatrix& m, bool refit,
                                const EnvelopeList& list) {
  if (!HasEnvelopes(list)) {
    TransformElement(element, m);
    return;
  }
  for (const CEnvelope& e : list.items) {
    MapElementThroughEnvelope(element, m, refit, e);
    refit = false;
  }
}

uint32_t EnvelopeListStreamSize(const EnvelopeList& list) {
  uint32_t size = 2;
  for (const CEnvelope& e : list.items) size += EnvelopeStreamSize(e);
  return size;
}

bool ReadEnvelopeList(ByteStream& stream, EnvelopeList& list) {
  FreeEnvelopeList(list);
  const auto count = stream.ReadUInt16();
  if (!count) return false;
  for (uint16_t i = 0; i < *count; ++i) {
    CEnvelope e;
    const bool read = ReadEnvelope(stream, e);
    // Appending comes before the test of `read`, which is what keeps a partly read envelope in the
    // list.
    if (!AppendEnvelope(e, list) || !read) return false;
  }
  return true;
}

bool WriteEnvelopeList(ByteStream& stream, const EnvelopeList& list) {
  // The count is stored in 16 bits; a longer list is refused before anything is written.
  if (list.size() > 0xFFFF || !stream.WriteFields(static_cast<uint16_t>(list.size()))) {
    return false;
  }
  for (const CEnvelope& e : list.items) {
    if (!WriteEnvelope(stream, e)) return false;
  }
  return true;
}

}  // namespace crv
