/*
 * Lets one object serve both as a 3D object and as a line style of the engine, wrapped around an
 * optional style that it owns. The ByteStream forms of Read and Write put a CObjectStream3D around
 * the given stream and call the 3D forms, so the record is handled in one place.
 */
#include "scene3d/graph/line_style3d.h"

#include <new>

#include "model/riff/item_stream.h"
#include "render/attributes/readers.h"

namespace crv {

// NOLINTNEXTLINE(bugprone-copy-constructor-init): a copy takes the kind and the style, not the name
CLineStyle3D::CLineStyle3D(const CLineStyle3D& source) : CLineStyle3DObjectSide() {
  kind = source.kind;
  // The held style is cloned because each object owns its own; without one the copy's stays null.
  if (source.lineStyle) lineStyle = source.lineStyle->Clone();
}

std::unique_ptr<CLineStyle> CLineStyle3D::CloneStyle() const {
  try {
    return std::make_unique<CLineStyle3D>(*this);
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as null, so callers of the style side's Clone must check
    // for it.
    return nullptr;
  }
}

bool CLineStyle3D::Read(CObjectStream3D& stream) {
  SubRecord3D header;
  uint32_t present = 0;
  uint32_t type = 0;
  if (!stream.BeginRead(header.type, header.size) || !stream.stream().ReadFields(present))
    return false;
  std::unique_ptr<CLineStyle> held;
  if (present != 0 && !ReadLineStyle(stream.stream(), held)) return false;
  if (!stream.EndRead(type)) return false;
  // The old style is replaced only once the whole record has been read. A record that says none is
  // present clears it.
  lineStyle = std::move(held);
  return true;
}

bool CLineStyle3D::Write(CObjectStream3D& stream) const {
  const uint32_t present = lineStyle ? 1 : 0;
  if (!stream.BeginWrite(kLineStyle3DTypeId, StreamSize()) || !stream.stream().WriteFields(present))
    return false;
  if (lineStyle) return lineStyle->Write(stream.stream());
  return stream.EndWrite(kLineStyle3DTypeId);
}

bool CLineStyle3D::IsEqual(const CLineStyle& other) const {
  if (&other == this) return true;
  const auto* same = dynamic_cast<const CLineStyle3D*>(&other);
  // The two negations compare whether each side holds a style, so past this line both do or
  // neither does.
  if (!same || same->kind != kind || !same->lineStyle != !lineStyle) return false;
  return !lineStyle || lineStyle->IsEqual(*same->lineStyle);
}

uint32_t CLineStyle3D::StreamSize() const { return lineStyle ? lineStyle->StreamSize() : 0; }

bool CLineStyle3D::Read(ByteStream& stream) {
  auto* items = dynamic_cast<CItemStream*>(&stream);
  // Any other kind of ByteStream is refused before anything is read from it.
  if (!items) return false;
  CObjectStream3D objects(*items);
  return Read(objects);
}

bool CLineStyle3D::Write(ByteStream& stream) const {
  auto* items = dynamic_cast<CItemStream*>(&stream);
  if (!items) return false;
  CObjectStream3D objects(*items);
  return Write(objects);
}

}  // namespace crv
