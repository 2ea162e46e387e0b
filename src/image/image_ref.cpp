/*
 * Pairs a kind word with a variant of owned image objects and forwards queries, drawing,
 * conversion, tracing and streaming to whichever object is held. The typed accessors answer
 * through Held, which needs the kind word and the variant to agree, so at most one of them is
 * non-null; the operations rely on this when they try the kinds in turn and end with a fallback
 * for no object. Hold and Read set the pair, and Clear empties it first. Drawing passes through
 * Clip, and tracing goes through ToVbmImage when the held kind has no tracer of its own.
 */
#include "image/image_ref.h"

#include <algorithm>
#include <utility>

namespace crv {
namespace {

// GDI bitmaps are handed rectangles already within their far edges, which lie outside them.
std::optional<LongRect> WithinBitmap(LongRect rect, const CGdiBitmapImage& bitmap) {
  // Clip leaves far edges equal to the width and height, one past the last pixel. In a bitmap 10
  // wide, a right edge of 10 becomes 9.
  rect.right = std::min(rect.right, bitmap.width() - 1);
  rect.bottom = std::min(rect.bottom, bitmap.height() - 1);
  // A rectangle that only touches the far edge ends up here: with left 10 and width 10, right
  // drops to 9 and there is nothing to draw.
  if (rect.left > rect.right || rect.top > rect.bottom) return std::nullopt;
  return rect;
}

}  // namespace

// Makes a deep copy: the visitor copy-constructs a new object of the held type, so two handles
// never share one. An empty variant or a null pointer gives the empty alternative.
CImageRef::Object CImageRef::CopyObject(const Object& object) {
  return std::visit(
      [](const auto& held) -> Object {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>) {
          return {};
        } else {
          if (!held) return {};
          return std::make_unique<typename Held::element_type>(*held);
        }
      },
      object);
}

// Checks both the kind word and the variant, since the two can disagree: moving out of a handle
// empties the variant but keeps the kind. The pointer is mutable even from a const handle, which
// still owns the object.
template <class T>
T* CImageRef::Held(int16_t kind) const {
  const auto* held = std::get_if<std::unique_ptr<T>>(&image_);
  return kind_ == kind && held ? held->get() : nullptr;
}

// Replaces whatever is held with a new object built from `image` and answers a pointer the handle
// owns. `image` must not be the object already held here, because Clear destroys that before the
// new one is built. The kind is set before the allocation, so if that throws, the handle names a
// kind but holds nothing.
template <class T>
T* CImageRef::Hold(int16_t kind, T& image, bool move) {
  Clear();
  kind_ = kind;
  image_ = std::make_unique<T>(image, move);
  return Held<T>(kind);
}

// The exchange resets the source variant to its empty alternative; a plain move would leave it
// with a null pointer of the old type.
CImageRef::CImageRef(CImageRef& other, bool move) : kind_(other.kind_) {
  if (move)
    image_ = std::exchange(other.image_, {});
  else
    image_ = CopyObject(other.image_);
}

CImageRef::CImageRef(const CImageRef& other)
    : kind_(other.kind_), image_(CopyObject(other.image_)) {}

CImageRef::CImageRef(CImageRef&& other) noexcept
    : kind_(other.kind_), image_(std::exchange(other.image_, {})) {}

CImageRef::CImageRef(CDibImage& image, bool move) { SetImage(image, move); }
CImageRef::CImageRef(CCachedImage& image, bool move) { SetImage(image, move); }
CImageRef::CImageRef(CGdiBitmapImage& image, bool move) { SetImage(image, move); }
CImageRef::CImageRef(CVbmImage& image, bool move) { SetImage(image, move); }

CImageRef& CImageRef::operator=(const CImageRef& other) {
  // Without this test, assigning a handle to itself would clear the image before copying it.
  if (this != &other) {
    // The old object is freed before the copy is made, so the previous image is not kept if
    // copying throws.
    Clear();
    kind_ = other.kind_;
    image_ = CopyObject(other.image_);
  }
  return *this;
}

CImageRef& CImageRef::operator=(CImageRef&& other) noexcept {
  if (this != &other) {
    kind_ = other.kind_;
    image_ = std::exchange(other.image_, {});
  }
  return *this;
}

// Destroys the held object, so pointers obtained earlier from SetImage or the typed accessors must
// no longer be used.
void CImageRef::Clear() {
  kind_ = IMAGE_KIND_NONE;
  image_ = {};
}

CDibImage* CImageRef::SetImage(CDibImage& image, bool move) {
  return Hold(IMAGE_KIND_DIB, image, move);
}
CCachedImage* CImageRef::SetImage(CCachedImage& image, bool move) {
  return Hold(IMAGE_KIND_CACHED, image, move);
}
CGdiBitmapImage* CImageRef::SetImage(CGdiBitmapImage& image, bool move) {
  return Hold(IMAGE_KIND_GDIBITMAP, image, move);
}
CVbmImage* CImageRef::SetImage(CVbmImage& image, bool move) {
  return Hold(IMAGE_KIND_VBM, image, move);
}

CDibImage* CImageRef::dib() const { return Held<CDibImage>(IMAGE_KIND_DIB); }
CCachedImage* CImageRef::cached() const { return Held<CCachedImage>(IMAGE_KIND_CACHED); }
CGdiBitmapImage* CImageRef::gdiBitmap() const {
  return Held<CGdiBitmapImage>(IMAGE_KIND_GDIBITMAP);
}
CVbmImage* CImageRef::vbm() const { return Held<CVbmImage>(IMAGE_KIND_VBM); }

int32_t CImageRef::GetWidth() const {
  if (const auto* g = gdiBitmap()) return g->width();
  if (const auto* d = dib()) return d->width();
  if (const auto* c = cached()) return c->width();
  if (const auto* v = vbm()) return v->width();
  return 0;
}

int32_t CImageRef::GetHeight() const {
  if (const auto* g = gdiBitmap()) return g->height();
  if (const auto* d = dib()) return d->height();
  if (const auto* c = cached()) return c->height();
  if (const auto* v = vbm()) return v->height();
  return 0;
}

uint8_t CImageRef::GetPlanes() const {
  if (const auto* g = gdiBitmap()) return g->planes();
  if (dib() || cached()) return 1;
  // The planes value of this kind also carries the transparency flag, which is masked out to leave
  // the plain count.
  if (const auto* v = vbm()) return v->planes() & ~kVbmTransparentFlag;
  return 0;
}

uint8_t CImageRef::GetBitsPerPixel() const {
  if (const auto* g = gdiBitmap()) return g->bitsPerPixel();
  if (const auto* d = dib()) return static_cast<uint8_t>(d->bitsPerPixel() & 0xFF);
  if (const auto* c = cached()) return static_cast<uint8_t>(c->GetBitsPerPixel() & 0xFF);
  if (const auto* v = vbm()) return v->bitsPerPixel();
  return 0;
}

bool CImageRef::IsMonochrome() const {
  if (const auto* g = gdiBitmap()) return g->planes() == 1 && g->bitsPerPixel() == 1;
  if (const auto* d = dib()) return d->bitsPerPixel() == 1;
  if (const auto* c = cached()) return c->GetBitsPerPixel() == 1;
  if (const auto* v = vbm()) return v->IsMonochrome();
  return false;
}

// An image 10 wide accepts x from 0 to 10, which is 11 values. An empty handle measures 0 by 0 and
// so still contains the point (0, 0), which is why callers need a result for the case where no
// object is held.
bool CImageRef::Contains(const LongPoint& point) const {
  return point.x >= 0 && point.x <= GetWidth() && point.y >= 0 && point.y <= GetHeight();
}

bool CImageRef::IsEqual(const CImageRef& other) const {
  // Images of different kinds are unequal even when their pixels match, as nothing is converted
  // for the comparison.
  if (kind_ != other.kind_) return false;
  if (const auto* g = gdiBitmap(); g && other.gdiBitmap()) return g->IsEqual(*other.gdiBitmap());
  if (const auto* d = dib(); d && other.dib()) return d->IsEqual(*other.dib());
  if (const auto* c = cached(); c && other.cached()) return c->IsEqual(*other.cached());
  if (const auto* v = vbm(); v && other.vbm()) return v->IsEqual(*other.vbm());
  return true;
}

bool CImageRef::IsTransparentAt(const LongPoint& point) const {
  const auto* v = vbm();
  return v && v->IsTransparentAt(point);
}

ColorRecord CImageRef::GetPixel(const LongPoint& point) const {
  if (!Contains(point)) return kWhiteColor;
  // GDI asks nothing of the far edge, which lies outside the bitmap.
  if (const auto* g = gdiBitmap())
    return point.x < g->width() && point.y < g->height() ? g->GetPixel(point) : kWhiteColor;
  if (const auto* d = dib()) return d->GetPixel(point);
  if (const auto* c = cached()) return c->GetPixel(point);
  if (const auto* v = vbm()) return v->GetPixel(point);
  return kWhiteColor;
}

bool CImageRef::SetPixel(const LongPoint& point, const ColorRecord& color) {
  if (!Contains(point)) return false;
  if (auto* g = gdiBitmap()) {
    if (point.x < g->width() && point.y < g->height()) g->SetPixel(point, color);
    return false;
  }
  if (auto* d = dib()) return d->SetPixel(point, color);
  if (auto* c = cached()) return c->SetPixel(point, color);
  if (auto* v = vbm()) return v->SetPixel(point, color);
  return false;
}

// Uses the same inclusive far edges as Contains. For a 10 by 8 image, a rectangle from (-5, 2) to
// (20, 4) is cut to (0, 2) to (10, 4).
std::optional<LongRect> CImageRef::Clip(const LongRect& rect) const {
  LongRect clipped;
  if (!IntersectLongRect(rect, {0, 0, GetWidth(), GetHeight()}, clipped)) return std::nullopt;
  return clipped;
}

void CImageRef::FillRect(const LongRect& rect, const ColorRecord& color) {
  const auto clipped = Clip(rect);
  if (!clipped) return;
  // Only the GDI bitmap has its rectangle narrowed again; the other kinds receive the far edges as
  // Clip gives them.
  if (auto* g = gdiBitmap())
    if (const auto inside = WithinBitmap(*clipped, *g)) g->FillRect(*inside, color);
  if (auto* d = dib()) d->FillRect(*clipped, color);
  if (auto* c = cached()) c->FillRect(*clipped, color);
  if (auto* v = vbm()) v->FillRect(*clipped, color);
}

void CImageRef::InvertRect(const LongRect& rect) {
  const auto clipped = Clip(rect);
  if (!clipped) return;
  if (auto* g = gdiBitmap())
    if (const auto inside = WithinBitmap(*clipped, *g)) g->InvertRect(*inside);
  if (auto* d = dib()) d->InvertRect(*clipped);
  if (auto* c = cached()) c->InvertRect(*clipped);
  if (auto* v = vbm()) v->InvertRect(*clipped);
}

std::unique_ptr<CGdiBitmapImage> CImageRef::ToGdiBitmapImage() const {
  if (const auto* g = gdiBitmap()) return std::make_unique<CGdiBitmapImage>(*g);
  if (const auto* d = dib(); d && d->bitsPerPixel() == 1)
    return CGdiBitmapImage::FromMonoDibOnScreen(*d);
  return nullptr;
}

std::unique_ptr<CDibImage> CImageRef::ToDibImage() const {
  if (const auto* g = gdiBitmap()) return g->ToDibImage();
  if (const auto* d = dib()) return std::make_unique<CDibImage>(*d);
  if (const auto* c = cached()) return c->ToDibImage();
  if (const auto* v = vbm()) return v->ToDibImage();
  return nullptr;
}

// Only cached images and DIBs convert directly. The other kinds give null, even where ToDibImage
// could supply a DIB to start from.
std::unique_ptr<CCachedImage> CImageRef::ToCachedImage() const {
  if (const auto* c = cached()) return std::make_unique<CCachedImage>(*c);
  const auto* d = dib();
  if (!d) return nullptr;
  auto converted = std::make_unique<CCachedImage>();
  if (!converted->FromDibImage(*d)) return nullptr;
  return converted;
}

// Each kind that holds an object has a conversion here, so null means the handle is empty. The
// result is a separate object even when the source is already of this kind.
std::unique_ptr<CVbmImage> CImageRef::ToVbmImage() const {
  if (const auto* g = gdiBitmap()) return std::make_unique<CVbmImage>(*g);
  if (const auto* d = dib()) return std::make_unique<CVbmImage>(*d);
  if (auto* c = cached()) return std::make_unique<CVbmImage>(*c);
  if (const auto* v = vbm()) return std::make_unique<CVbmImage>(*v);
  return nullptr;
}

// The held image is traced in place where possible, which avoids a copy; otherwise the temporary
// lives only until this call returns.
int16_t CImageRef::TraceContours(const ContourTraceOptions& options, const LongRect* rect) const {
  if (const auto* v = vbm()) return v->TraceContours(options, rect);
  const auto temporary = ToVbmImage();
  return temporary ? temporary->TraceContours(options, rect) : -1;
}

int16_t CImageRef::TraceContourAt(const LongPoint& point, const ContourTraceOptions& options,
                                  const LongRect* rect) const {
  if (const auto* v = vbm()) return v->TraceContourAt(point, options, rect);
  const auto temporary = ToVbmImage();
  return temporary ? temporary->TraceContourAt(point, options, rect) : -1;
}

uint32_t CImageRef::GetStreamSize() const {
  // Matches the 16-bit kind word that Write puts before the body. A GDI bitmap adds nothing to it,
  // because Write stores no body for that kind.
  constexpr uint32_t kKindBytes = 2;
  if (const auto* d = dib()) return kKindBytes + d->GetStreamSize();
  if (const auto* c = cached()) return kKindBytes + static_cast<uint32_t>(c->GetStreamSize());
  if (const auto* v = vbm()) return kKindBytes + v->GetStreamSize();
  return kKindBytes;
}

// A GDI bitmap is written as its kind word alone, so reading the record back gives a handle with
// that kind and no object.
bool CImageRef::Write(ByteStream& stream) const {
  if (!stream.WriteFields(kind_)) return false;
  if (const auto* d = dib()) return d->Write(stream);
  if (const auto* c = cached()) return c->Write(stream);
  if (const auto* v = vbm()) return v->Write(stream);
  return true;
}

bool CImageRef::Read(ByteStream& stream) {
  Clear();
  const auto kind = stream.ReadInt16();
  // Tests whether a word could be read, not its value: a stored kind of 0 passes and ends in the
  // default branch as a successful empty read.
  if (!kind) return false;
  kind_ = *kind;
  switch (kind_) {
    case IMAGE_KIND_DIB: {
      // The object is placed in the handle before its body is read, so it stays there when the
      // read fails.
      auto& image = image_.emplace<std::unique_ptr<CDibImage>>(std::make_unique<CDibImage>());
      return image->Read(stream);
    }
    case IMAGE_KIND_CACHED: {
      auto& image = image_.emplace<std::unique_ptr<CCachedImage>>(std::make_unique<CCachedImage>());
      return image->Read(stream);
    }
    case IMAGE_KIND_VBM: {
      auto& image = image_.emplace<std::unique_ptr<CVbmImage>>(std::make_unique<CVbmImage>());
      image->SetBackground(0);  // the zero-filled object the reader starts from
      return image->Read(stream);
    }
    case IMAGE_KIND_VBM_OLD: {
      // The kind is rewritten so that vbm() finds the object and a later Write stores it under the
      // current kind, 5 instead of 4.
      kind_ = IMAGE_KIND_VBM;
      auto& image = image_.emplace<std::unique_ptr<CVbmImage>>(std::make_unique<CVbmImage>());
      image->SetBackground(0);
      return image->ReadOld(stream);
    }
    default: return true;
  }
}

}  // namespace crv
