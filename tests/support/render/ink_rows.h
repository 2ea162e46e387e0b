// Where a picture of text has ink, and the rows that its ink fills from one side to the other: a
// bar under or through a line of text does, letters with gaps between them do not. A pixel's gap
// where two runs of text meet still counts as filled.
#pragma once

#include <functional>
#include <vector>

namespace crv {

struct InkRows {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  // The rows inked over at least 95% of the ink's width.
  std::vector<int> barRows;
};

InkRows FindInkRows(int width, int height, const std::function<bool(int x, int y)>& inked);

}  // namespace crv
