// A set of whole pixels, kept as bands of rectangles by pixman. Regions, clips, the pixels that a
// shape covers and glyph masks all become one before anything is painted, which is what makes
// each pixel painted once per call. Copies share their bands until one of them changes, so that
// selecting a clip costs the same whatever its size.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <span>

namespace crv::platform {

// Half-open: left <= x < right, top <= y < bottom.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool IsEmpty() const { return left >= right || top >= bottom; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
};

PixelRect Intersect(const PixelRect& a, const PixelRect& b);

// One row of pixels, left <= x < right.
struct Span {
  int32_t y;
  int32_t left;
  int32_t right;
};

class PixelRegion {
 public:
  PixelRegion() = default;
  explicit PixelRegion(const PixelRect& rect);
  // The spans need not be sorted and may overlap.
  static PixelRegion FromSpans(std::span<const Span> spans);

  bool IsEmpty() const;
  // Empty when the region is.
  PixelRect Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  bool Contains(int32_t x, int32_t y) const;
  bool Overlaps(const PixelRect& rect) const;
  std::span<const pixman_box32_t> Boxes() const;

  void Intersect(const PixelRegion& other);
  void Intersect(const PixelRect& rect);
  void Unite(const PixelRegion& other);
  void Subtract(const PixelRegion& other);
  void Xor(const PixelRegion& other);
  void Translate(int32_t dx, int32_t dy);
  bool operator==(const PixelRegion& other) const;

  // Calls `body(y, left, right)` for each row of each box, top to bottom.
  template <class Body>
  void ForEachSpan(Body&& body) const {
    for (const pixman_box32_t& box : Boxes())
      for (int32_t y = box.y1; y < box.y2; ++y) body(y, box.x1, box.x2);
  }

 private:
  // pixman takes regions it only reads through pointers that are not const.
  pixman_region32_t* Read() const;
  // The bands, made or unshared first.
  pixman_region32_t* Write();

  // None while empty.
  std::shared_ptr<pixman_region32_t> region_;
};

}  // namespace crv::platform
