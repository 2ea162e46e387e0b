#include "image/image_ref.h"

#include <utility>

namespace crv {

CImageRef::Object CImageRef::CopyObject(const Object& object) {
  if (const auto* dib = std::get_if<std::unique_ptr<CDibImage>>(&object); dib && *dib)
    return std::make_unique<CDibImage>(**dib);
  if (const auto* cached = std::get_if<std::unique_ptr<CCachedImage>>(&object); cached && *cached)
    return std::make_unique<CCachedImage>(**cached);
  return {};
}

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

CImageRef& CImageRef::operator=(const CImageRef& other) {
  if (this != &other) {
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

void CImageRef::Clear() {
  kind_ = IMAGE_KIND_NONE;
  image_ = {};
}

CDibImage* CImageRef::SetImage(CDibImage& image, bool move) {
  Clear();
  kind_ = IMAGE_KIND_DIB;
  image_ = std::make_unique<CDibImage>(image, move);
  return dib();
}

CCachedImage* CImageRef::SetImage(CCachedImage& image, bool move) {
  Clear();
  kind_ = IMAGE_KIND_CACHED;
  image_ = std::make_unique<CCachedImage>(image, move);
  return cached();
}

CDibImage* CImageRef::dib() const {
  const auto* held = std::get_if<std::unique_ptr<CDibImage>>(&image_);
  return kind_ == IMAGE_KIND_DIB && held ? held->get() : nullptr;
}

CCachedImage* CImageRef::cached() const {
  const auto* held = std::get_if<std::unique_ptr<CCachedImage>>(&image_);
  return kind_ == IMAGE_KIND_CACHED && held ? held->get() : nullptr;
}

int32_t CImageRef::GetWidth() const {
  if (const auto* d = dib()) return d->width();
  if (const auto* c = cached()) return c->width();
  return 0;
}

int32_t CImageRef::GetHeight() const {
  if (const auto* d = dib()) return d->height();
  if (const auto* c = cached()) return c->height();
  return 0;
}

uint8_t CImageRef::GetPlanes() const { return dib() || cached() ? 1 : 0; }

uint8_t CImageRef::GetBitsPerPixel() const {
  if (const auto* d = dib()) return static_cast<uint8_t>(d->bitsPerPixel() & 0xFF);
  if (const auto* c = cached()) return static_cast<uint8_t>(c->GetBitsPerPixel() & 0xFF);
  return 0;
}

bool CImageRef::IsMonochrome() const {
  if (const auto* d = dib()) return d->bitsPerPixel() == 1;
  if (const auto* c = cached()) return c->GetBitsPerPixel() == 1;
  return false;
}

bool CImageRef::Contains(const LongPoint& point) const {
  return point.x >= 0 && point.x <= GetWidth() && point.y >= 0 && point.y <= GetHeight();
}

bool CImageRef::IsEqual(const CImageRef& other) const {
  if (kind_ != other.kind_) return false;
  if (const auto* d = dib(); d && other.dib()) return d->IsEqual(*other.dib());
  if (const auto* c = cached(); c && other.cached()) return c->IsEqual(*other.cached());
  return true;
}

// Only strip-bitmap images have transparent pixels.
bool CImageRef::IsTransparentAt(const LongPoint&) const { return false; }

ColorRecord CImageRef::GetPixel(const LongPoint& point) const {
  if (!Contains(point)) return kWhiteColor;
  if (const auto* d = dib()) return d->GetPixel(point);
  if (const auto* c = cached()) return c->GetPixel(point);
  return kWhiteColor;
}

bool CImageRef::SetPixel(const LongPoint& point, const ColorRecord& color) {
  if (!Contains(point)) return false;
  if (auto* d = dib()) return d->SetPixel(point, color);
  if (auto* c = cached()) return c->SetPixel(point, color);
  return false;
}

std::optional<LongRect> CImageRef::Clip(const LongRect& rect) const {
  LongRect clipped;
  if (!IntersectLongRect(rect, {0, 0, GetWidth(), GetHeight()}, clipped)) return std::nullopt;
  return clipped;
}

void CImageRef::FillRect(const LongRect& rect, const ColorRecord& color) {
  const auto clipped = Clip(rect);
  if (!clipped) return;
  if (auto* d = dib()) d->FillRect(*clipped, color);
  if (auto* c = cached()) c->FillRect(*clipped, color);
}

void CImageRef::InvertRect(const LongRect& rect) {
  const auto clipped = Clip(rect);
  if (!clipped) return;
  if (auto* d = dib()) d->InvertRect(*clipped);
  if (auto* c = cached()) c->InvertRect(*clipped);
}

std::unique_ptr<CDibImage> CImageRef::ToDibImage() const {
  if (const auto* d = dib()) return std::make_unique<CDibImage>(*d);
  if (const auto* c = cached()) return c->ToDibImage();
  return nullptr;
}

std::unique_ptr<CCachedImage> CImageRef::ToCachedImage() const {
  if (const auto* c = cached()) return std::make_unique<CCachedImage>(*c);
  const auto* d = dib();
  if (!d) return nullptr;
  auto converted = std::make_unique<CCachedImage>();
  if (!converted->FromDibImage(*d)) return nullptr;
  return converted;
}

uint32_t CImageRef::GetStreamSize() const {
  constexpr uint32_t kKindBytes = 2;
  if (const auto* d = dib()) return kKindBytes + d->GetStreamSize();
  if (const auto* c = cached()) return kKindBytes + static_cast<uint32_t>(c->GetStreamSize());
  return kKindBytes;
}

bool CImageRef::Write(ByteStream& stream) const {
  if (!stream.WriteFields(kind_)) return false;
  if (const auto* d = dib()) return d->Write(stream);
  if (const auto* c = cached()) return c->Write(stream);
  return true;
}

bool CImageRef::Read(ByteStream& stream) {
  Clear();
  const auto kind = stream.ReadInt16();
  if (!kind) return false;
  kind_ = *kind;
  switch (kind_) {
    case IMAGE_KIND_DIB: {
      auto& image = image_.emplace<std::unique_ptr<CDibImage>>(std::make_unique<CDibImage>());
      return image->Read(stream);
    }
    case IMAGE_KIND_CACHED: {
      auto& image = image_.emplace<std::unique_ptr<CCachedImage>>(std::make_unique<CCachedImage>());
      return image->Read(stream);
    }
    // Strip-bitmap records are read once their image class is in.
    case IMAGE_KIND_VBM_OLD:
    case IMAGE_KIND_VBM: return false;
    default: return true;
  }
}

}  // namespace crv
