/*
 * Moves single attribute items between a stream and typed values, with one read and one write
 * overload per type. A reader is called after the item's code has been read and takes the length
 * and data itself; a writer puts out code, length and data. A code that does not fit the type is
 * refused before any byte moves. Most types pass through ReadTyped and WriteTyped, small fixed
 * records through a size check, and images straight through the stream, because their stated
 * length cannot be relied on.
 */
#include "model/attribute_item.h"

#include <cstring>

#include "model/riff/riff_stream.h"

namespace crv {
namespace {

// The item's data is read whole and the type reads from it, so that a damaged item can neither
// take bytes of the next one nor leave any of its own behind.
template <class Reader>
bool ReadItemData(CRiffStream& stream, uint16_t code, Reader&& read) {
  // The check stands before the length is read, so a refused code leaves the stream where it was.
  if (code < kItemPoint || code > kItemGradient || code == kItemInvalid) return false;
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  // Has to outlive `data`, which may view into it. The view ends with this call, so a reader must
  // copy whatever it keeps.
  std::vector<uint8_t> spare;
  const auto data = stream.ReadView(*length, spare);
  if (!data) return false;
  ByteReader reader(*data);
  // The whole item is already consumed here, so the stream stands at the next item whether or not
  // the reader succeeds. If a type uses 16 bytes of a 20-byte item, the other 4 are simply
  // dropped.
  return read(reader);
}

template <class T, class ReadType>
bool ReadTyped(CRiffStream& stream, uint16_t code, uint16_t expected, T& value, ReadType readType) {
  if (code != expected) return false;
  return ReadItemData(stream, code, [&](ByteReader& reader) {
    // Reading into a fresh value keeps the caller's old one intact when the data is damaged.
    T read{};
    if (!readType(reader, read)) return false;
    value = std::move(read);
    return true;
  });
}

// Applies the same bounds as ReadItemData, so no header is written that the reader would refuse.
bool WriteHeader(CRiffStream& stream, uint16_t code, uint32_t length) {
  if (code < kItemPoint || code > kItemGradient || code == kItemInvalid) return false;
  return stream.WriteFields(uint32_t{code}, length);
}

template <class T, class WriteType>
bool WriteTyped(CRiffStream& stream, uint16_t code, uint16_t expected, const T& value,
                uint32_t size, WriteType writeType) {
  // The length goes out before the data, so `size` must be measured in advance and equal what
  // writeType emits. Too small a size would cut the item on reading, too large a one would swallow
  // the start of the next.
  return code == expected && WriteHeader(stream, code, size) && writeType(stream, value);
}

// Fixed records: an item too short for one leaves the destination as it was.
template <class T, class Reader>
bool ReadFixed(CRiffStream& stream, uint16_t code, size_t size, T& value, Reader read) {
  return ReadItemData(stream, code, [&](ByteReader& reader) {
    // Too short an item still counts as read: a 12-byte rectangle leaves `value` alone and returns
    // true, so the caller's default stands and reading goes on.
    return reader.rest().size() < size || read(reader, value);
  });
}

// The field order here is the stored order; the point and rectangle writers below must keep to it.
bool ReadLongPoint(ByteStream& stream, LongPoint& p) { return stream.ReadFields(p.x, p.y); }
bool ReadLongRect(ByteStream& stream, LongRect& r) {
  return stream.ReadFields(r.left, r.top, r.right, r.bottom);
}

}  // namespace

// Zero means that the code has no fixed size, which the raw byte overloads take as a refusal.
uint32_t FixedAttributeItemSize(uint16_t code) {
  switch (code) {
    case kItemPoint: return 8;
    case kItemRect:
    case kItemSixteen: return 16;
    case kItemThirtyTwo: return 32;
    case kItemWord: return 2;
    case kItemTwenty: return 20;
    case kItemFontRecord: return 49;
    default: return 0;
  }
}

// The span must have exactly the size of the code, 32 bytes for kItemThirtyTwo for instance. The
// bytes are copied as stored, with no change of byte order, so turning them into fields is up to
// the caller.
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, std::span<uint8_t> bytes) {
  const uint32_t size = FixedAttributeItemSize(code);
  if (!size || size != bytes.size()) return false;
  return ReadItemData(stream, code, [&](ByteReader& reader) {
    // A shorter item leaves the destination as it was.
    if (reader.rest().size() >= size) std::memcpy(bytes.data(), reader.rest().data(), size);
    return true;
  });
}

bool ReadAttributeItem(CRiffStream& stream, uint16_t code, LongPoint& point) {
  return code == kItemPoint && ReadFixed(stream, code, 8, point, ReadLongPoint);
}
// Accepts kItemRect and kItemSixteen alike, the two codes that the size table gives 16 bytes, and
// reads both as four coordinates.
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, LongRect& rect) {
  return code >= kItemRect && code <= kItemSixteen &&
         ReadFixed(stream, code, 16, rect, ReadLongRect);
}
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, PointArray& points) {
  return ReadTyped(stream, code, kItemPointArray, points,
                   [](ByteStream& s, PointArray& p) { return ReadPointArray(s, p); });
}
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CPolyPolygon& polygons) {
  return ReadTyped(stream, code, kItemPolyPolygon, polygons, ReadPolyPolygon);
}
// The two matrix types have codes of their own and do not stand in for each other: a linear matrix
// item is refused by the CMatrix overload.
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CLinearMatrix& matrix) {
  return ReadTyped(stream, code, kItemLinearMatrix, matrix, ReadLinearMatrix);
}
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CMatrix& matrix) {
  return ReadTyped(stream, code, kItemMatrix, matrix, ReadMatrix);
}
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CEnvelope& envelope) {
  return ReadTyped(stream, code, kItemEnvelope, envelope, ReadEnvelope);
}
// A list has its own code too, so a single envelope item is not read as a list of one.
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, EnvelopeList& envelopes) {
  return ReadTyped(stream, code, kItemEnvelopeList, envelopes, ReadEnvelopeList);
}
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CObjectTransform& transform) {
  return ReadTyped(stream, code, kItemObjectTransform, transform, ReadObjectTransform);
}
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CGraphicElement& element) {
  return ReadTyped(stream, code, kItemElement, element, ReadElement);
}

bool ReadAttributeItem(CRiffStream& stream, uint16_t code, ColorRecord& color) {
  return ReadTyped(stream, code, kItemColor, color, ReadColor);
}
// The colour comes first and the 16-bit value after it. If either is missing, the caller's pair
// stays as it was.
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, ColorWord& colorWord) {
  return ReadTyped(stream, code, kItemColorWord, colorWord, [](ByteStream& s, ColorWord& read) {
    return ReadColor(s, read.color) && s.ReadFields(read.value);
  });
}

// Counts what an image reader takes, so that the rest of its item can be skipped.
class CountingReader final : public ByteStream {
 public:
  // Borrows the stream, which must outlive the reader.
  explicit CountingReader(CRiffStream& stream) : stream_(stream) {}
  // Bytes count once the whole read has succeeded. After a failed one the total no longer matters,
  // as ReadImage gives up.
  bool Read(void* buffer, size_t count) override {
    if (!stream_.Read(buffer, count)) return false;
    taken_ += count;
    return true;
  }
  // The base class demands a writer; this one refuses, since it serves reading alone.
  bool Write(const void*, size_t) override { return false; }
  size_t taken() const { return taken_; }

 private:
  CRiffStream& stream_;
  size_t taken_ = 0;
};

// Images read in place from the stream: some kinds state a length shorter than their record,
// so the record is not cut at the length, and only a positive rest is skipped, as files have
// always been read.
template <class Image>
bool ReadImage(CRiffStream& stream, uint16_t code, uint16_t expected, Image& image) {
  if (code != expected) return false;
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  CountingReader reader(stream);
  // The image is read directly into the caller's object, unlike in ReadTyped, so what a failed
  // read leaves there is up to the image's own Read.
  if (!image.Read(reader)) return false;
  // With a length of 100 and 80 bytes taken, 20 are skipped; with a length of 40 and 60 taken,
  // nothing is. Comparing first keeps the unsigned subtraction from wrapping round.
  return reader.taken() >= *length || stream.SkipBytes(*length - uint32_t(reader.taken()));
}

bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CDibImage& image) {
  return ReadImage(stream, code, kItemDib, image);
}
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CCachedImage& image) {
  return ReadImage(stream, code, kItemRasterImage, image);
}
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CImageRef& image) {
  return ReadImage(stream, code, kItemImageRef, image);
}
// Gradients go back to the bounded path: their length is taken at its word and the data is cut to
// it.
bool ReadAttributeItem(CRiffStream& stream, uint16_t code, GradientSpec& gradient) {
  return ReadTyped(stream, code, kItemGradient, gradient, ReadGradientSpec);
}

// The counterpart of the raw read: the bytes go out untouched, so the caller must already hold
// them in stored order.
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, std::span<const uint8_t> bytes) {
  const uint32_t size = FixedAttributeItemSize(code);
  return size && size == bytes.size() && WriteHeader(stream, code, size) &&
         stream.WriteBytes(bytes);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const LongPoint& point) {
  return code == kItemPoint && WriteHeader(stream, code, 8) && stream.WriteFields(point.x, point.y);
}
// Writes the code it was given, so a record that came as kItemSixteen keeps that code.
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const LongRect& rect) {
  return code >= kItemRect && code <= kItemSixteen && WriteHeader(stream, code, 16) &&
         stream.WriteFields(rect.left, rect.top, rect.right, rect.bottom);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, std::span<const LongPoint> points) {
  return WriteTyped(
      stream, code, kItemPointArray, points, PointArrayStreamSize(points),
      [](ByteStream& s, std::span<const LongPoint> p) { return WritePointArray(s, p); });
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CPolyPolygon& polygons) {
  return WriteTyped(stream, code, kItemPolyPolygon, polygons, PolyPolygonStreamSize(polygons),
                    WritePolyPolygon);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CLinearMatrix& matrix) {
  return WriteTyped(stream, code, kItemLinearMatrix, matrix, LinearMatrixStreamSize(matrix),
                    WriteLinearMatrix);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CMatrix& matrix) {
  return WriteTyped(stream, code, kItemMatrix, matrix, MatrixStreamSize(matrix), WriteMatrix);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CEnvelope& envelope) {
  return WriteTyped(stream, code, kItemEnvelope, envelope, EnvelopeStreamSize(envelope),
                    WriteEnvelope);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const EnvelopeList& envelopes) {
  return WriteTyped(stream, code, kItemEnvelopeList, envelopes, EnvelopeListStreamSize(envelopes),
                    WriteEnvelopeList);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CObjectTransform& transform) {
  return WriteTyped(stream, code, kItemObjectTransform, transform,
                    ObjectTransformStreamSize(transform), WriteObjectTransform);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CGraphicElement& element) {
  return WriteTyped(stream, code, kItemElement, element, ElementStreamSize(element), WriteElement);
}

bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const ColorRecord& color) {
  return WriteTyped(stream, code, kItemColor, color, GetColorStreamSize(color), WriteColor);
}
// The 2 added to the colour's size is the 16-bit value that the lambda writes after it; the two
// must change together.
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const ColorWord& colorWord) {
  return WriteTyped(stream, code, kItemColorWord, colorWord,
                    GetColorStreamSize(colorWord.color) + 2, [](ByteStream& s, const ColorWord& w) {
                      return WriteColor(s, w.color) && s.WriteFields(w.value);
                    });
}

namespace {

// The length is the image's own measure, short as it may be: readers know.
template <class Image>
bool WriteImage(CRiffStream& stream, uint16_t code, uint16_t expected, const Image& image) {
  // The data is not checked against the length just written, so a header that states too little
  // still passes. ReadImage copes with that by counting what it takes.
  return code == expected &&
         WriteHeader(stream, code, static_cast<uint32_t>(image.GetStreamSize())) &&
         image.Write(stream);
}

}  // namespace

bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CDibImage& image) {
  return WriteImage(stream, code, kItemDib, image);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CCachedImage& image) {
  return WriteImage(stream, code, kItemRasterImage, image);
}
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CImageRef& image) {
  return WriteImage(stream, code, kItemImageRef, image);
}
// kItemGradient is also the upper bound in ReadItemData and WriteHeader, so an item code above it
// works once both checks are raised.
bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const GradientSpec& gradient) {
  return WriteTyped(stream, code, kItemGradient, gradient, GetGradientSpecStreamSize(gradient),
                    WriteGradientSpec);
}

}  // namespace crv
