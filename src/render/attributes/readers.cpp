/*
 * Rebuilds fills, line styles, line ends and effects from a stream. Each reader takes one 16-bit
 * word, puts a new object of the matching class into the slot and calls that object's own `Read`,
 * which expects the word to be gone. A true result does not promise an object, so callers must
 * test the slot before using it.
 */
#include "render/attributes/readers.h"

#include "render/attributes/arrowhead.h"
#include "render/attributes/bitmap_fill.h"
#include "render/attributes/effects.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/hatch_fill.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"

namespace crv {
namespace {

// Steps 1 to 3 of every reader: the slot emptied and the kind word read.
template <class T>
std::optional<uint16_t> ReadKind(ByteStream& stream, std::unique_ptr<T>& slot) {
  // Done before the read, so a stream that fails on the word leaves an empty slot and not the
  // previous object.
  slot.reset();
  return stream.ReadUInt16();
}

}  // namespace

bool ReadFill(ByteStream& stream, std::unique_ptr<CFill>& slot) {
  const auto type = ReadKind(stream, slot);
  if (!type) return false;
  switch (*type) {
    case FT_OLD_NONE:
      // The older record holds the fill rule alone.
      slot = std::make_unique<CNoFill>();
      // The qualified call bypasses `CNoFill::Read`, which would also take a `refFlag` word that
      // this record lacks. `refFlag` stays 0, so the fill is written back in the same older form.
      return slot->CFill::Read(stream);
    case FT_SOLID: slot = std::make_unique<CSolidFill>(); break;
    case FT_HATCH: slot = std::make_unique<CHatchFill>(); break;
    case FT_BITMAP: slot = std::make_unique<CBitmapFill>(true, 0, true); break;
    case FT_GRADIENT: slot = std::make_unique<CGradientFill>(); break;
    case FT_NONE: slot = std::make_unique<CNoFill>(); break;
    default: return true;
  }
  return slot->Read(stream);
}

bool ReadLineStyle(ByteStream& stream, std::unique_ptr<CLineStyle>& slot) {
  const auto kind = ReadKind(stream, slot);
  if (!kind) return false;
  switch (*kind) {
    // This record is the word alone, so nothing more may be read; `refFlag` stays 0 and the style
    // writes back as the same single word.
    case LS_OLD_NONE: slot = std::make_unique<CNullLineStyle>(); return true;
    case LS_PEN: slot = std::make_unique<CDashedLineStyle>(); break;
    case LS_OLD_GEOMETRIC: {
      // Kept in a typed pointer because `ReadOldRecord` is called on the concrete class. It moves
      // into the slot even after a failed read, as the other branches leave their objects there.
      auto style = std::make_unique<CGeometricLineStyle>();
      const bool read = style->ReadOldRecord(stream);
      slot = std::move(style);
      return read;
    }
    case LS_GEOMETRIC: slot = std::make_unique<CGeometricLineStyle>(); break;
    case LS_NONE: slot = std::make_unique<CNullLineStyle>(); break;
    default: return true;
  }
  return slot->Read(stream);
}

bool ReadLineEnd(ByteStream& stream, std::unique_ptr<CLineEnd>& slot) {
  const auto kind = ReadKind(stream, slot);
  if (!kind) return false;
  switch (*kind) {
    case LE_NONE: slot = std::make_unique<CNoLineEnd>(); break;
    case LE_ARROWHEAD: slot = std::make_unique<CArrowHead>(0, 0); break;
    default: return true;
  }
  return slot->Read(stream);
}

bool ReadEffect(ByteStream& stream, std::unique_ptr<CShapeEffect>& slot) {
  const auto kind = ReadKind(stream, slot);
  if (!kind) return false;
  switch (*kind) {
    case FX_OLD_NONE: slot = std::make_unique<CNoEffect>(); return true;
    case FX_TRANSFORMED_COPY: slot = std::make_unique<CTransformedCopyEffect>(); break;
    case FX_NONE: slot = std::make_unique<CNoEffect>(); break;
    default: return true;
  }
  return slot->Read(stream);
}

}  // namespace crv
