// A projected 2D point of a face: the x and y that the camera's projection gives, as floats.
#pragma once

namespace crv {

struct Point2F {
  float x = 0;
  float y = 0;

  friend constexpr bool operator==(const Point2F&, const Point2F&) = default;
};

}  // namespace crv
