/*
 * Reads and writes whole object records: start tag, number, then name and body unless the record
 * is a reference, then end tag. The sign of the number decides the form: negative refers to an
 * object in the stream's table, 0 is a full object nobody shares, positive is a full object to
 * register. Reading peeks at tag and number first, and hands an object to the caller only after
 * the end tag matched.
 */
#include "scene3d/records/typed_record.h"

#include <limits>
#include <new>

#include "base/byte_order.h"

namespace crv {

namespace {

[[nodiscard]] bool ReadFullObject(CObjectStream3D& stream, uint32_t tag, int32_t number,
                                  RefPtr<CObject3D>& object) {
  const CreateFunction3D create = ClassRegistry3D().FindCreateFunction3D(tag);
  if (!create) return false;
  RefPtr<CObject3D> made;
  try {
    made = create();
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Takes the tag and number that ReadObject3D only peeked at, so the stream stands at the name or
  // body.
  if (!made || !stream.stream().Take(8)) return false;
  try {
    if (!made->ReadName(stream) || !made->Read(stream)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (number > 0) {
    // Registered only once read whole, so that nothing inside its own body can reach it.
    if (!stream.stream().AddObject(number, made)) return false;
    stream.stream().FinishObject(number);
  }
  object = std::move(made);
  return true;
}

[[nodiscard]] bool ReadReference(CObjectStream3D& stream, uint32_t tag, int32_t number,
                                 RefPtr<CObject3D>& object) {
  RefPtr<CObject3D> known;
  // The lowest int32_t has no positive counterpart, so it is never looked up and reads as a null
  // object.
  if (number != std::numeric_limits<int32_t>::min()) {
    known = stream.stream().GetObjectOf<CObject3D>(number);
    // The table spans the whole stream and holds drawing objects too: the class must be the
    // one the tag names.
    if (stream.stream().GetObject(number) && (!known || known->TypeId() != (tag & kTypeIdMask)))
      return false;
  }
  // A number with nothing in the table also gets here: the read succeeds and the object is null,
  // so callers must allow for that.
  if (!stream.stream().Take(8)) return false;
  object = std::move(known);
  return true;
}

}  // namespace

bool ReadObject3D(CObjectStream3D& stream, RefPtr<CObject3D>& object, Class3DGroup group) {
  const auto ahead = stream.stream().Peek(8);
  if (!ahead) return false;
  const TypedRecord3D head{LoadLittle<uint32_t>(ahead->data()),
                           LoadLittle<int32_t>(ahead->data() + 4)};
  const uint32_t tag = head.startTag;
  const int32_t number = head.number;
  if ((tag & ~kTypeIdMask) != kStartTagBits) return false;
  if (!ClassRegistry3D().Accepts(group, tag & kTypeIdMask)) return false;
  // A local result keeps the caller's object unchanged if the body or the end tag fails.
  RefPtr<CObject3D> read;
  const bool done = number >= 0 ? ReadFullObject(stream, tag, number, read)
                                : ReadReference(stream, tag, number, read);
  if (!done || !ReadEndTag3D(stream, tag)) return false;
  object = std::move(read);
  return true;
}

bool WriteObject3D(const CObject3D& object, int32_t& number, CObjectStream3D& stream) {
  const uint32_t typeId = object.TypeId();
  if (!stream.stream().WriteFields(kStartTagBits | typeId)) return false;
  // One owner at most: nothing to share.
  number = object.referenceCount() <= 1
               ? 0
               : stream.stream().FindOrAddObject(const_cast<CObject3D&>(object));
  if (!stream.stream().WriteFields(number)) return false;
  // A negative number stands for an object already in the table, so no name or body follows, just
  // the end tag.
  if (number >= 0) {
    const bool named = object.WriteName(stream);
    if (!object.Write(stream) || !named) return false;
  }
  return stream.stream().WriteFields(kEndTagBits | typeId);
}

// Consumes the four bytes only on a match; otherwise the stream stays where it was.
bool ExpectStartTag3D(CObjectStream3D& stream, uint32_t typeId) {
  const auto ahead = stream.stream().Peek(4);
  if (!ahead || LoadLittle<uint32_t>(ahead->data()) != (kStartTagBits | typeId)) return false;
  return stream.stream().Take(4).has_value();
}

bool ReadEndTag3D(CObjectStream3D& stream, uint32_t tag) {
  const auto read = stream.stream().ReadUInt32();
  // The tag still carries its start bits, so this equals the written end tag only as long as
  // kEndTagBits includes them.
  return read && *read == (tag | kEndTagBits);
}

}  // namespace crv
