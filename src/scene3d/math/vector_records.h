// The stream forms of vectors and transforms inside 3D record bodies, and the plain item forms
// of vectors for other archives.
#pragma once

#include "base/byte_stream.h"
#include "scene3d/math/transform3d.h"
#include "scene3d/math/vector3f.h"
#include "scene3d/records/grow_array.h"
#include "scene3d/records/object_stream3d.h"

namespace crv {

// Sub-record 0x1028 of 12 bytes: x, y, z. Reading accepts any header.
[[nodiscard]] bool WriteVector3F(CObjectStream3D& stream, const Vector3F& vector);
[[nodiscard]] bool ReadVector3F(CObjectStream3D& stream, Vector3F& vector);
// Sub-record 0x1014 of 96 bytes: m0 .. m11. Reading accepts any header.
[[nodiscard]] bool WriteTransform3D(CObjectStream3D& stream, const Transform3D& transform);
[[nodiscard]] bool ReadTransform3D(CObjectStream3D& stream, Transform3D& transform);

// Three 4-byte items; a pair is two vectors one after the other. On failure the vector is
// unchanged.
[[nodiscard]] bool ArchiveWriteVector3F(ByteStream& archive, const Vector3F& vector);
[[nodiscard]] bool ArchiveReadVector3F(ByteStream& archive, Vector3F& vector);
[[nodiscard]] bool ArchiveWriteVectorPair3F(ByteStream& archive, const Vector3F& first,
                                            const Vector3F& second);
[[nodiscard]] bool ArchiveReadVectorPair3F(ByteStream& archive, Vector3F& first, Vector3F& second);

// The element forms of vector and face-vertex arrays.
[[nodiscard]] bool ReadRecord(ByteStream& stream, Vector3F& vector);
[[nodiscard]] bool WriteRecord(ByteStream& stream, const Vector3F& vector);
[[nodiscard]] bool ReadRecord(ByteStream& stream, FaceVertex3D& vertex);
[[nodiscard]] bool WriteRecord(ByteStream& stream, const FaceVertex3D& vertex);

// The 12-byte family 0x1020: outline points and vertices.
[[nodiscard]] bool WriteVectorArray3D(CObjectStream3D& stream, const GrowArray3D<Vector3F>& array);
[[nodiscard]] bool ReadVectorArray3D(CObjectStream3D& stream, GrowArray3D<Vector3F>& array);
// Sub-record 0x104A of two vectors; reading accepts any header.
[[nodiscard]] bool WriteVectorPair3D(CObjectStream3D& stream, const Vector3F& first,
                                     const Vector3F& second);
[[nodiscard]] bool ReadVectorPair3D(CObjectStream3D& stream, Vector3F& first, Vector3F& second);

}  // namespace crv
