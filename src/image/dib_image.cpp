/*
 * Holds a bitmap in memory as a header, a palette and one vector of bytes, and converts, draws on
 * and streams it. The sizes follow from the header: GetPaletteSize(), Stride() and BitsSize() read
 * header_, so loaders set it before they size the palette or the bits. Rows lie bottom-up, each
 * padded to four bytes, and Row() turns a top-down y into its slice. FromPackedDib() and Read()
 * check the header with IsSoundHeader(), while Init() takes it as given. Pixel operations
 * therefore pass HasPixels() first, directly or through Clamp(), before they index bits_ or
 * palette_.
 */
#include "image/dib_image.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "image/patterns.h"

namespace crv {

namespace {

constexpr size_t kPackedHeaderBytes = 40;
constexpr size_t kRgbQuadBytes = 4;
// The most bits a record may declare: what a 32-bit image size can count.
constexpr int64_t kMaxDibBits = INT32_MAX;

bool IsDibDepth(int16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// Bytes of one row, rounded up to a multiple of four. Ten pixels of 24 bits give (240 + 31) / 32 *
// 4 = 32, of which 30 hold pixels. The product is taken in 64 bits, so a large width does not
// overflow.
int64_t StrideOf(int16_t bitsPerPixel, int32_t width) {
  return (int64_t{bitsPerPixel} * width + 31) / 32 * 4;
}

// The header fields that a record or a packed DIB may hold: positive sizes of a known depth, or
// an empty image; uncompressed, an image size that covers every row.
bool IsSoundHeader(const DibHeader& h) {
  if (h.width < 0 || h.height < 0 || h.imageSize < 0) return false;
  // An empty image may leave the depth at 0, as a default header does, so that it can be written
  // and read back.
  if (h.width == 0 || h.height == 0) return h.bitsPerPixel == 0 || IsDibDepth(h.bitsPerPixel);
  if (!IsDibDepth(h.bitsPerPixel)) return false;
  const int64_t stride = StrideOf(h.bitsPerPixel, h.width);
  // Dividing the limit by the height tests stride * height without forming the product first. The
  // height is above zero here because of the test for empty images.
  const bool rowsFit = stride <= kMaxDibBits / h.height;
  // Compressed data has no fixed size per row, so a stated image size is accepted as it is.
  // Without one, BitsSize() falls back on stride x height, which then has to fit.
  if (h.compression != 0) return h.imageSize != 0 || rowsFit;
  return rowsFit && (h.imageSize == 0 || h.imageSize >= stride * h.height);
}

}  // namespace

CDibImage::CDibImage(const DibHeader& header, const ColorRecord* palette,
                     std::span<const uint8_t> bits) {
  Init(header, palette, bits);
}

// Either way the header is copied and the source keeps its own. After a move the source has a size
// but no bits, so HasPixels() is false and its pixel operations do nothing.
CDibImage::CDibImage(CDibImage& other, bool move) : header_(other.header_) {
  if (move) {
    palette_ = std::move(other.palette_);
    bits_ = std::move(other.bits_);
    other.palette_.clear();
    other.bits_.clear();
  } else {
    palette_ = other.palette_;
    bits_ = other.bits_;
  }
}

void CDibImage::Clear() { *this = CDibImage(); }

// A given `palette` must point to at least GetPaletteSize() entries, since no count comes with it.
// The header is stored first because both that size and the byte count in SetBits() depend on it.
// Empty `bits` leave bits_ empty rather than filled with zeros.
void CDibImage::Init(const DibHeader& header, const ColorRecord* palette,
                     std::span<const uint8_t> bits) {
  Clear();
  header_ = header;
  if (palette) palette_.assign(palette, palette + GetPaletteSize());
  if (!bits.empty()) SetBits(bits);
}

int16_t CDibImage::GetPaletteSize() const {
  switch (header_.bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Init() does not check the header, so a negative width can get here. It is held at 0, because the
// cast would turn it into a huge size.
size_t CDibImage::Stride() const {
  return static_cast<size_t>(std::max<int64_t>(0, StrideOf(header_.bitsPerPixel, header_.width)));
}

// A positive image size wins over the computed one, also when it is larger than the rows need. An
// 8-bit image of 10 x 2 pixels with size 0 has 12 * 2 = 24 bytes.
size_t CDibImage::BitsSize() const {
  if (header_.imageSize > 0) return static_cast<size_t>(header_.imageSize);
  return Stride() * static_cast<size_t>(std::max(0, header_.height));
}

// The palette takes the length of what was given, up to `count`. With 16 entries for an 8-bit
// image it holds 16, and HasPixels() stays false until there are 256.
bool CDibImage::SetPalette(std::span<const ColorRecord> palette, size_t count) {
  if (count == 0) count = static_cast<size_t>(GetPaletteSize());
  if (palette.empty() || count == 0) return false;
  palette_.assign(palette.begin(), palette.begin() + std::min(count, palette.size()));
  return true;
}

bool CDibImage::SetPaletteFromRgbQuads(std::span<const uint8_t> quads, size_t count) {
  if (count == 0) count = static_cast<size_t>(GetPaletteSize());
  // Only whole quads count, so trailing bytes of an incomplete one are ignored. A depth without a
  // palette and a `count` of 0 end in the false return below, with the old palette kept.
  count = std::min(count, quads.size() / kRgbQuadBytes);
  if (count == 0) return false;
  palette_.clear();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* quad = &quads[i * kRgbQuadBytes];
    palette_.push_back(RgbRecord(quad[2], quad[1], quad[0]));
  }
  return true;
}

// Replaces entries in place and never lengthens the palette. Ten entries from position 250 of a
// 256-entry palette store the first six.
bool CDibImage::SetPaletteEntries(std::span<const ColorRecord> entries, size_t first) {
  if (palette_.empty() || entries.empty() || first >= palette_.size()) return false;
  const size_t count = std::min(entries.size(), palette_.size() - first);
  std::copy_n(entries.begin(), count, palette_.begin() + static_cast<ptrdiff_t>(first));
  return true;
}

bool CDibImage::SetBits(std::span<const uint8_t> bits) {
  bits_.resize(BitsSize(), 0);
  std::copy_n(bits.begin(), std::min(bits.size(), bits_.size()), bits_.begin());
  // False means that the image size is 0, not that too few bytes were given.
  return !bits_.empty();
}

// The image is cleared at the start, and again after any failure that follows the storing of the
// header, so a false return leaves it empty. All fields are read little-endian from fixed offsets.
bool CDibImage::FromPackedDib(std::span<const uint8_t> dib) {
  Clear();
  if (dib.size() < kPackedHeaderBytes) return false;
  const uint8_t* p = dib.data();
  DibHeader h;
  h.width = LoadLittle<int32_t>(p + 4);
  // A negative height, which marks a top-down DIB, is refused by IsSoundHeader(), since Row()
  // counts rows from the bottom.
  h.height = LoadLittle<int32_t>(p + 8);
  h.bitsPerPixel = LoadLittle<int16_t>(p + 14);
  h.compression = LoadLittle<int16_t>(p + 16);
  h.imageSize = LoadLittle<int32_t>(p + 20);
  h.xResolution = LoadLittle<int32_t>(p + 24);
  h.yResolution = LoadLittle<int32_t>(p + 28);
  h.colorsUsed = LoadLittle<int16_t>(p + 32);
  h.colorsImportant = LoadLittle<int16_t>(p + 36);
  if (!IsSoundHeader(h)) return false;
  header_ = h;
  const size_t table = static_cast<size_t>(GetPaletteSize()) * kRgbQuadBytes;
  // An 8-bit DIB of 10 x 2 pixels with image size 0 needs 40 + 1024 + 24 = 1088 bytes. This test
  // must come before the subspan calls below, which do not check their ranges.
  if (dib.size() < kPackedHeaderBytes + table + BitsSize()) {
    Clear();
    return false;
  }
  if (table != 0 && !SetPaletteFromRgbQuads(dib.subspan(kPackedHeaderBytes, table), 0)) {
    Clear();
    return false;
  }
  // The result is not tested, because SetBits() returns false for an empty image, which is a valid
  // one.
  SetBits(dib.subspan(kPackedHeaderBytes + table, BitsSize()));
  return true;
}

// The block gets its full size, filled with zeros, before anything is stored. Palette entries or
// bits that the image does not hold thus come out as zeros, and the block keeps the length its
// header implies. With `headerOnly` it ends after the colour table.
std::optional<std::vector<uint8_t>> CDibImage::ToPackedDib(bool headerOnly) const {
  const size_t paletteSize = static_cast<size_t>(GetPaletteSize());
  const size_t n = headerOnly ? 0 : BitsSize();
  std::vector<uint8_t> dib(kPackedHeaderBytes + kRgbQuadBytes * paletteSize + n, 0);
  uint8_t* p = dib.data();
  StoreLittle(p, uint32_t{kPackedHeaderBytes});
  StoreLittle(p + 4, header_.width);
  StoreLittle(p + 8, header_.height);
  StoreLittle(p + 12, uint16_t{1});
  StoreLittle(p + 14, header_.bitsPerPixel);
  StoreLittle(p + 16, int32_t{header_.compression});
  StoreLittle(p + 20, header_.imageSize);
  StoreLittle(p + 24, header_.xResolution);
  StoreLittle(p + 28, header_.yResolution);
  StoreLittle(p + 32, int32_t{header_.colorsUsed});
  // This count is widened without its sign, while the one before it keeps the sign.
  // FromPackedDib() reads the low 16 bits of both, so either comes back unchanged.
  StoreLittle(p + 36, uint32_t{static_cast<uint16_t>(header_.colorsImportant)});
  uint8_t* quad = p + kPackedHeaderBytes;
  for (size_t i = 0; i < paletteSize; ++i, quad += kRgbQuadBytes) {
    // A colour reference has red in its low byte, while a quad starts with blue. Red 0x12, green
    // 0x34 and blue 0x56 make 0x563412, stored as 56 34 12 00.
    const uint32_t ref = i < palette_.size() ? GetColorRef(palette_[i]) : 0;
    quad[0] = static_cast<uint8_t>(ref >> 16);
    quad[1] = static_cast<uint8_t>(ref >> 8);
    quad[2] = static_cast<uint8_t>(ref);
  }
  // After the loop `quad` points just past the colour table, where the bits begin.
  std::copy_n(bits_.begin(), std::min(n, bits_.size()), quad);
  return dib;
}

bool CDibImage::MakePattern(int16_t number, const ColorRecord& first, const ColorRecord& second) {
  // The number is tested before Clear(), so a bad one leaves the image as it was.
  if (number < 0 || static_cast<size_t>(number) >= kPatternCount) return false;
  Clear();
  header_ = {.width = 8, .height = 8, .bitsPerPixel = 1, .imageSize = 32};
  palette_ = {first, second};
  bits_.assign(32, 0);
  const auto& rows = kPatterns[static_cast<size_t>(number)];
  // A row of eight one-bit pixels takes four bytes, with the pattern in the first. The rows go in
  // reversed because the bitmap is bottom-up: rows[7] lands at byte 0 and rows[0] at byte 28,
  // where Row(0) finds it.
  for (size_t i = 0; i < rows.size(); ++i) bits_[i * 4] = rows[7 - i];
  return true;
}

// Compares the stored form, not the picture. An image size of 0 and the same size written out make
// two images differ even when their pixels agree.
bool CDibImage::IsEqual(const CDibImage& other) const {
  if (!(header_ == other.header_)) return false;
  if (palette_.size() != other.palette_.size()) return false;
  for (size_t i = 0; i < palette_.size(); ++i)
    if (!CompareColors(palette_[i], other.palette_[i])) return false;
  return bits_ == other.bits_;
}

// The precondition of Row(), NearestIndex() and the direct palette lookups. Since the palette has
// the full size for its depth, an index read from 4-bit or 8-bit pixels cannot run past its end.
bool CDibImage::HasPixels() const {
  return header_.compression == 0 && IsDibDepth(header_.bitsPerPixel) && header_.width > 0 &&
         header_.height > 0 && bits_.size() >= Stride() * static_cast<size_t>(header_.height) &&
         palette_.size() >= static_cast<size_t>(GetPaletteSize());
}

// Needs HasPixels() and 0 <= y < height. In an image eight rows high, y = 0 is the last stored
// row, at 7 * Stride().
std::span<uint8_t> CDibImage::Row(int32_t y) {
  return std::span(bits_).subspan(static_cast<size_t>(header_.height - y - 1) * Stride(), Stride());
}

std::span<const uint8_t> CDibImage::Row(int32_t y) const {
  return std::span(bits_).subspan(static_cast<size_t>(header_.height - y - 1) * Stride(), Stride());
}

// Call it only once HasPixels() is true, as first() needs that many entries in the palette.
uint8_t CDibImage::NearestIndex(const ColorRecord& color) const {
  return static_cast<uint8_t>(
      FindNearestPaletteIndex(RgbColorRef(ColorToRGB(color)),
                              std::span(palette_).first(static_cast<size_t>(GetPaletteSize()))));
}

ColorRecord CDibImage::GetPixel(const LongPoint& point) const {
  // This test precedes HasPixels(), so a point outside is white even when the image has no usable
  // pixels.
  if (point.x < 0 || point.y < 0 || point.x >= header_.width || point.y >= header_.height)
    return kWhiteColor;
  if (!HasPixels()) return ColorRecord{};
  const auto row = Row(point.y);
  const auto x = static_cast<size_t>(point.x);
  switch (header_.bitsPerPixel) {
    case 1: return (row[x / 8] & kBitMasks[x % 8]) != 0 ? kWhiteColor : kBlackColor;
    // The even pixel of a pair is in the high four bits. Pixel 4 is row[2] >> 4 and pixel 5 is
    // row[2] & 0x0F.
    case 4: return palette_[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F];
    case 8: return palette_[row[x]];
    default: {
      ColorRecord color{};
      SetColorFromColorRef(RgbColorRef({row[3 * x + 2], row[3 * x + 1], row[3 * x]}), color);
      return color;
    }
  }
}

bool CDibImage::SetPixel(const LongPoint& point, const ColorRecord& color) {
  if (point.x < 0 || point.y < 0 || point.x >= header_.width || point.y >= header_.height)
    return false;
  if (!HasPixels()) return false;
  const auto row = Row(point.y);
  const auto x = static_cast<size_t>(point.x);
  const RgbColor rgb = ColorToRGB(color);
  switch (header_.bitsPerPixel) {
    case 1:
      // A colour with any grey value other than 0 sets the bit, which GetPixel() reads as white.
      // The palette plays no part.
      if (DibGrey(rgb) != 0)
        row[x / 8] |= kBitMasks[x % 8];
      else
        row[x / 8] &= static_cast<uint8_t>(~kBitMasks[x % 8]);
      break;
    case 4: {
      const uint8_t index = NearestIndex(color);
      uint8_t& byte = row[x / 2];
      // Only one half of the byte changes. Index 9 at x = 3 turns 0x47 into 0x49 and leaves pixel
      // 2 alone.
      byte = x % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | index << 4)
                        : static_cast<uint8_t>((byte & 0xF0) | index);
      break;
    }
    case 8: row[x] = NearestIndex(color); break;
    default:
      row[3 * x] = rgb.blue;
      row[3 * x + 1] = rgb.green;
      row[3 * x + 2] = rgb.red;
  }
  return true;
}

// In an image of 10 x 8 pixels, left -5, top 0, right 3, bottom 100 becomes 0, 0, 3, 7. A result
// guarantees HasPixels() and at least one pixel, so callers may use Row() and subtract the edges
// without further tests.
std::optional<LongRect> CDibImage::Clamp(const LongRect& rect) const {
  if (!HasPixels()) return std::nullopt;
  const LongRect r{.left = std::max(rect.left, 0),
                   .top = std::max(rect.top, 0),
                   .right = std::min(rect.right, header_.width - 1),
                   .bottom = std::min(rect.bottom, header_.height - 1)};
  if (r.bottom < r.top || r.right < r.left) return std::nullopt;
  return r;
}

void CDibImage::FillRect(const LongRect& rect, const ColorRecord& color) {
  const auto r = Clamp(rect);
  if (!r) return;
  const auto left = static_cast<size_t>(r->left);
  const auto right = static_cast<size_t>(r->right);
  const RgbColor rgb = ColorToRGB(color);
  switch (header_.bitsPerPixel) {
    case 1: FillMonoDibRect(*r, rgb, header_.height, Stride(), bits_); return;
    case 4: {
      // Multiplying by 17 puts the index in both halves of the byte: 9 * 17 = 0x99.
      const auto value = static_cast<uint8_t>(NearestIndex(color) * 17);
      // Pixels 3 to 6 cover bytes 1 to 3. The left mask 0x0F spares pixel 2, the right mask 0xF0
      // spares pixel 7, and byte 2 is filled whole.
      const uint8_t leftMask = left % 2 != 0 ? 0x0F : 0xFF;
      const uint8_t rightMask = right % 2 == 0 ? 0xF0 : 0xFF;
      const auto merge = [value](uint8_t& byte, uint8_t mask) {
        byte = static_cast<uint8_t>((byte & ~mask) | (value & mask));
      };
      for (int32_t y = r->top; y <= r->bottom; ++y) {
        const auto span = Row(y).subspan(left / 2, right / 2 - left / 2 + 1);
        // When both edges share a byte, only the bits in both masks may change. The general path
        // would also compute size() - 2 below zero.
        if (span.size() == 1) {
          merge(span.front(), leftMask & rightMask);
          continue;
        }
        merge(span.front(), leftMask);
        FillHugeBytes(span.subspan(1, span.size() - 2), value);
        merge(span.back(), rightMask);
      }
      return;
    }
    case 8: {
      const uint8_t index = NearestIndex(color);
      for (int32_t y = r->top; y <= r->bottom; ++y)
        FillHugeBytes(Row(y).subspan(left, right - left + 1), index);
      return;
    }
    default:
      for (int32_t y = r->top; y <= r->bottom; ++y) {
        const auto row = Row(y);
        for (size_t x = left; x <= right; ++x) {
          row[3 * x] = rgb.blue;
          row[3 * x + 1] = rgb.green;
          row[3 * x + 2] = rgb.red;
        }
      }
  }
}

void CDibImage::InvertRect(const LongRect& rect) {
  const auto r = Clamp(rect);
  if (!r) return;
  const auto left = static_cast<size_t>(r->left);
  const auto right = static_cast<size_t>(r->right);
  switch (header_.bitsPerPixel) {
    case 1: {
      const uint8_t leftMask = kLeftMasks[left % 8];
      const uint8_t rightMask = kRightMasks[right % 8];
      for (int32_t y = r->top; y <= r->bottom; ++y) {
        const auto span = Row(y).subspan(left / 8, right / 8 - left / 8 + 1);
        // With both edges in one byte the masks are combined first. Two separate XORs would flip
        // the bits they share twice and leave them unchanged.
        if (span.size() == 1) {
          span.front() ^= leftMask & rightMask;
          continue;
        }
        span.front() ^= leftMask;
        for (uint8_t& byte : span.subspan(1, span.size() - 2)) byte = static_cast<uint8_t>(~byte);
        span.back() ^= rightMask;
      }
      return;
    }
    case 4:
      // The fixed-size first<16>() relies on Clamp() having found a full palette.
      InvertDib4Rect(*r, header_.height, Stride(), std::span(palette_).first<16>(), bits_);
      return;
    case 8: {
      // Each index maps to the entry nearest to its inverted colour, worked out once per entry
      // instead of once per pixel. The palette itself stays as it is, so inverting twice need not
      // restore the pixels unless it holds the inverse colours.
      std::array<uint8_t, 256> table{};
      for (size_t i = 0; i < table.size(); ++i) table[i] = NearestIndex(InvertColor(palette_[i]));
      for (int32_t y = r->top; y <= r->bottom; ++y)
        MapBytesThroughTable(Row(y).subspan(left, right - left + 1), table);
      return;
    }
    default:
      for (int32_t y = r->top; y <= r->bottom; ++y)
        for (uint8_t& byte : Row(y).subspan(3 * left, 3 * (right - left + 1)))
          byte = static_cast<uint8_t>(~byte);
  }
}

// Must agree with Write(): 28 is the sum of the nine header fields, five of four bytes and four of
// two. Missing palette entries are counted as black here because Write() sends them as black.
uint32_t CDibImage::GetStreamSize() const {
  constexpr uint32_t kHeaderBytes = 28;
  uint32_t size = kHeaderBytes;
  for (size_t i = 0; i < static_cast<size_t>(GetPaletteSize()); ++i)
    size += GetColorStreamSize(i < palette_.size() ? palette_[i] : kBlackColor);
  return size + static_cast<uint32_t>(BitsSize());
}

bool CDibImage::Write(ByteStream& stream) const {
  const DibHeader& h = header_;
  if (!stream.WriteFields(h.width, h.height, h.bitsPerPixel, h.compression, h.imageSize,
                          h.xResolution, h.yResolution, h.colorsUsed, h.colorsImportant))
    return false;
  // A palette or bits that were never given go out as black and zeros, so that the record
  // stays readable.
  for (size_t i = 0; i < static_cast<size_t>(GetPaletteSize()); ++i)
    if (!WriteColor(stream, i < palette_.size() ? palette_[i] : kBlackColor)) return false;
  const size_t size = BitsSize();
  if (bits_.size() >= size) return stream.WriteBytes(std::span(bits_).first(size));
  // Read() takes exactly BitsSize() bytes, so a shorter vector is filled up with zeros on a copy
  // and the image stays unchanged.
  std::vector<uint8_t> padded(size, 0);
  std::copy(bits_.begin(), bits_.end(), padded.begin());
  return stream.WriteBytes(padded);
}

bool CDibImage::Read(ByteStream& stream) {
  Clear();
  DibHeader h;
  if (!stream.ReadFields(h.width, h.height, h.bitsPerPixel, h.compression, h.imageSize,
                         h.xResolution, h.yResolution, h.colorsUsed, h.colorsImportant))
    return false;
  // Has to come before the palette and bits are sized, since both sizes are taken from the header
  // just read.
  if (!IsSoundHeader(h)) return false;
  header_ = h;
  std::vector<ColorRecord> palette(static_cast<size_t>(GetPaletteSize()));
  for (ColorRecord& entry : palette) {
    if (!ReadColor(stream, entry)) {
      Clear();
      return false;
    }
  }
  auto bits = stream.ReadBytes(BitsSize());
  if (!bits) {
    Clear();
    return false;
  }
  // The palette and bits are stored only after the whole record has been read.
  palette_ = std::move(palette);
  bits_ = std::move(*bits);
  return true;
}

}  // namespace crv
