// The readers of attribute records. Each record opens with a word naming its class; the reader
// makes the object of that class and lets it read the rest. A word it does not know leaves the
// slot empty and succeeds, so that reading goes on with the next record.
#pragma once

#include <memory>

#include "base/byte_stream.h"
#include "paint/fill.h"
#include "paint/line_end.h"
#include "paint/line_style.h"
#include "paint/shape_effect.h"

namespace crv {

// The slot is emptied first. False only when the stream fails; the object then keeps what it read.
[[nodiscard]] bool ReadFill(ByteStream& stream, std::unique_ptr<CFill>& slot);
[[nodiscard]] bool ReadLineStyle(ByteStream& stream, std::unique_ptr<CLineStyle>& slot);
[[nodiscard]] bool ReadLineEnd(ByteStream& stream, std::unique_ptr<CLineEnd>& slot);
[[nodiscard]] bool ReadEffect(ByteStream& stream, std::unique_ptr<CShapeEffect>& slot);

}  // namespace crv
