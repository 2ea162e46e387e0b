/*
 * Moves vectors and transforms to and from streams in two layers. The lower one,
 * ArchiveWriteVector3F and ArchiveReadVector3F, carries three bare floats, and the pair,
 * face-vertex and element forms are built from it. The framed forms add a sub-record around the
 * values: BeginWrite with a type and byte count, the values, then EndWrite with the same type.
 * Reading mirrors this with SkipHeader and EndRead, and a failed step stops the ones after it.
 */
#include "scene3d/math/vector_records.h"

namespace crv {

namespace {

// Three 4-byte floats; a pair announces 2 * 12 = 24 bytes.
constexpr uint32_t kVectorBytes = 12;
// Twelve doubles of 8 bytes, 12 * 8 = 96: the count announced must match what the loop in
// WriteTransform3D writes.
constexpr uint32_t kTransformBytes = 96;

}  // namespace

bool WriteVector3F(CObjectStream3D& stream, const Vector3F& vector) {
  return stream.BeginWrite(kSubRecordVector3D, kVectorBytes) &&
         ArchiveWriteVector3F(stream.stream(), vector) && stream.EndWrite(kSubRecordVector3D);
}

bool ReadVector3F(CObjectStream3D& stream, Vector3F& vector) {
  // EndRead needs somewhere to put the type; it is not compared with anything, so any header
  // passes.
  uint32_t type = 0;
  return stream.SkipHeader() && ArchiveReadVector3F(stream.stream(), vector) &&
         stream.EndRead(type);
}

bool WriteTransform3D(CObjectStream3D& stream, const Transform3D& transform) {
  if (!stream.BeginWrite(kSubRecordTransform3D, kTransformBytes)) return false;
  for (const double value : transform.m) {
    if (!stream.stream().WriteFields(value)) return false;
  }
  return stream.EndWrite(kSubRecordTransform3D);
}

bool ReadTransform3D(CObjectStream3D& stream, Transform3D& transform) {
  if (!stream.SkipHeader()) return false;
  // The values gather in a local, so a stream that ends after five of the twelve leaves the
  // caller's transform as it was.
  Transform3D read;
  for (double& value : read.m) {
    if (!stream.stream().ReadFields(value)) return false;
  }
  transform = read;
  uint32_t type = 0;
  return stream.EndRead(type);
}

bool ArchiveWriteVector3F(ByteStream& archive, const Vector3F& vector) {
  return archive.WriteFields(vector.x, vector.y, vector.z);
}

bool ArchiveReadVector3F(ByteStream& archive, Vector3F& vector) {
  return archive.ReadFields(vector.x, vector.y, vector.z);
}

bool ArchiveWriteVectorPair3F(ByteStream& archive, const Vector3F& first, const Vector3F& second) {
  return ArchiveWriteVector3F(archive, first) && ArchiveWriteVector3F(archive, second);
}

bool ArchiveReadVectorPair3F(ByteStream& archive, Vector3F& first, Vector3F& second) {
  // Both vectors must arrive before either target changes: a failure in the second leaves the
  // first target alone too.
  Vector3F a;
  Vector3F b;
  if (!ArchiveReadVector3F(archive, a) || !ArchiveReadVector3F(archive, b)) return false;
  first = a;
  second = b;
  return true;
}

bool ReadRecord(ByteStream& stream, Vector3F& vector) {
  return ArchiveReadVector3F(stream, vector);
}

bool WriteRecord(ByteStream& stream, const Vector3F& vector) {
  return ArchiveWriteVector3F(stream, vector);
}

// Three vectors, 36 bytes in all, in the order position, normal, eye; WriteRecord below must keep
// the same order.
bool ReadRecord(ByteStream& stream, FaceVertex3D& vertex) {
  return ReadRecord(stream, vertex.position) && ReadRecord(stream, vertex.normal) &&
         ReadRecord(stream, vertex.eye);
}

bool WriteRecord(ByteStream& stream, const FaceVertex3D& vertex) {
  return WriteRecord(stream, vertex.position) && WriteRecord(stream, vertex.normal) &&
         WriteRecord(stream, vertex.eye);
}

bool WriteVectorArray3D(CObjectStream3D& stream, const GrowArray3D<Vector3F>& array) {
  return WriteArray3D(stream, kVectorsArray3D, kVectorBytes, array);
}

bool ReadVectorArray3D(CObjectStream3D& stream, GrowArray3D<Vector3F>& array) {
  return ReadArray3D(stream, array);
}

bool WriteVectorPair3D(CObjectStream3D& stream, const Vector3F& first, const Vector3F& second) {
  return stream.BeginWrite(kVectorPair3D, 2 * kVectorBytes) &&
         ArchiveWriteVectorPair3F(stream.stream(), first, second) && stream.EndWrite(kVectorPair3D);
}

bool ReadVectorPair3D(CObjectStream3D& stream, Vector3F& first, Vector3F& second) {
  uint32_t type = 0;
  return stream.SkipHeader() && ArchiveReadVectorPair3F(stream.stream(), first, second) &&
         stream.EndRead(type);
}

}  // namespace crv
