/*
 * Places a text body in a drawing and passes attributes, bounds, drawing and streaming on to it.
 * The object holds a counted reference to the body, and the body points back at one owner; the
 * constructors, SetBody and the destructor keep that pointer in step, and OwnerObject and
 * OwnerTransform rest on it. The alignment setters change a clone and install it, while the
 * attribute setters work on the body left by CopyOnWrite. An object may have no body, as when a
 * factory has just made it.
 */
#include "text/objects/text_object.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/point_kernels.h"
#include "model/bounds_measure.h"
#include "model/object_factory.h"
#include "model/object_frame.h"
#include "model/object_geometry.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "render/context/render_context.h"
#include "text/objects/body_records.h"
#include "text/objects/frame_chain.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/text_object_access.h"

namespace crv {
namespace {

constexpr ItemTag BodyOpenTag(uint16_t code) { return kTagGroup | code; }
// The body group of the text object closes with the next code: '^' with '_', 'd' with 'e'.
constexpr uint16_t kVersion0100 = 0x0100;

RefPtr<CDrawingObject> MakeTextObject() { return MakeRef<CTextObject>(); }
RefPtr<CDrawingObject> MakeTextObjectVariant() { return MakeRef<CTextObjectVariant>(); }

}  // namespace

CTextObject::CTextObject(RefPtr<CTextBody> body) : CTextObject(std::move(body), kCodeTextObject) {}

CTextObject::CTextObject(RefPtr<CTextBody> body, uint16_t code)
    : CDrawingObject(ObjectKind::Text), code_(code) {
  if (body) {
    body_ = std::move(body);
    body_->setOwner(this);
  }
}

CTextObject::CTextObject(const CTextObject& other) : CTextObject(other, false) {}

// The body is cloned, so the copy's text has its own owner. The code comes from `variant`, not
// from `other`: a variant copied through the public base constructor gets 0x5E.
CTextObject::CTextObject(const CTextObject& other, bool variant)
    : CDrawingObject(other), code_(variant ? kCodeTextObjectVariant : kCodeTextObject) {
  if (other.body_) {
    body_ = CTextBody::Clone(*other.body_);
    body_->setOwner(this);
  }
}

// The owner test leaves alone a body that another object has taken over since.
CTextObject::~CTextObject() {
  // A shared body outlives this object: it must not name it any more.
  if (body_ && body_->owner() == this) body_->setOwner(nullptr);
}

CTextObjectVariant::CTextObjectVariant(RefPtr<CTextBody> body)
    : CTextObject(std::move(body), kCodeTextObjectVariant) {}

const CRefObject* CTextObject::TextChainCell() const { return body_ ? body_->GetChain() : nullptr; }

bool CTextObject::LinkChainCopies(std::span<const ObjectCopy> copies) const {
  const TextChain* chain = body_ ? body_->GetChain() : nullptr;
  if (!chain) return true;
  // The copies in the chain's order; frames of the chain that were not copied stay out.
  std::vector<CTextObject*> objects;
  bool any = false;
  for (const CTextBody* body : chain->bodies()) {
    CTextObject* copy = nullptr;
    // The chain lists bodies and `copies` lists drawing objects; a body's owner joins the two.
    // With frames A, B and C of which A and C were copied, `objects` becomes copy of A, null, copy
    // of C, which keeps the chain's positions.
    for (const ObjectCopy& pair : copies)
      if (pair.original == body->owner()) copy = dynamic_cast<CTextObject*>(pair.copy);
    any = any || copy;
    objects.push_back(copy);
  }
  return !any || CTextBody::CloneFrameChain(objects, *chain) != nullptr;
}

// The body names this object as its owner even if another object holds it too, so among sharers
// the last to install it is the owner.
bool CTextObject::SetBody(RefPtr<CTextBody> body) {
  if (!body) return false;
  if (body_ && body_ != body && body_->owner() == this) body_->setOwner(nullptr);
  body_ = std::move(body);
  body_->setOwner(this);
  InvalidateBounds();
  return true;
}

void CTextObject::CopyOnWrite() {
  // A body is never copied on write: its clone slot answers the body itself.
  if (body_) body_ = DynamicRefCast<CTextBody>(static_cast<CRefObject&>(*body_).Clone());
}

void CTextObject::SetTextAlignment(int16_t alignment) {
  if (!body_ || body_->settings().GetAlignment() == alignment) return;
  // The change is made on a clone, so whoever else holds the old body keeps the old alignment;
  // SetBody then moves the ownership and invalidates the bounds.
  auto copy = CTextBody::Clone(*body_);
  copy->settings().SetAlignment(copy->holder(), alignment);
  (void)SetBody(copy);
}

void CTextObject::SetTextVerticalAlignment(int16_t code) {
  if (!body_ || body_->settings().GetVerticalAlignment() == code) return;
  auto copy = CTextBody::Clone(*body_);
  copy->SetVerticalAlignment(code);
  (void)SetBody(copy);
}

// Attributes.

const AttributeRecord* CTextObject::GetLineStyle() const {
  return body_ ? body_->GetLineStyle() : nullptr;
}
const AttributeRecord* CTextObject::GetFill() const { return body_ ? body_->GetFill() : nullptr; }
const AttributeRecord* CTextObject::GetEffect() const {
  return body_ ? body_->GetEffect() : nullptr;
}
const FontRecord* CTextObject::GetFontRecord() const {
  return body_ ? body_->GetFontRecord() : nullptr;
}

// The flags sit in the upper half of the attribute flags, and only the bits under `mask` change.
// Mask 0x0030 with flags 0x0013 clears 0x00300000 and then sets 0x00100000; the 3 is dropped, so
// the line style's bits survive.
void CTextObject::TakeFlags(uint16_t mask, uint16_t flags) {
  const uint32_t high = uint32_t{mask} << 16;
  setAttributeFlags((attributeFlags() & ~high) |
                    (uint32_t{static_cast<uint16_t>(flags & mask)} << 16));
}

void CTextObject::SetLineStyle(const AttributeRecord* style, uint16_t flags) {
  CopyOnWrite();
  if (body_) {
    body_->SetLineStyle(style);
    TakeFlags(0x0003, flags);
  }
  InvalidateBounds();
}

void CTextObject::SetFill(const AttributeRecord* fill, uint16_t flags) {
  CopyOnWrite();
  if (!body_) return;
  body_->SetFill(fill);
  TakeFlags(0x0030, flags);
}

void CTextObject::SetEffect(const AttributeRecord* effect, uint16_t flags) {
  CopyOnWrite();
  if (body_) {
    body_->SetEffect(effect);
    TakeFlags(0x0808, flags);
  }
  InvalidateBounds();
}

void CTextObject::SetFontRecord(const FontRecord* font, uint16_t flags) {
  CopyOnWrite();
  if (body_) {
    body_->SetFontRecord(font);
    TakeFlags(0x4040, flags);
  }
  InvalidateBounds();
}

uint32_t CTextObject::GetFlags() const {
  if (!body_) return 0;
  const CTextSettings& settings = body_->settings();
  return !settings.HasNoFrameShape() && !settings.HasPath() ? kFramedTextFlags : 0;
}

// The same test as in GetFlags, which cannot stand in for it: the variant overrides that one to
// answer 28 whatever its settings are.
bool CTextObject::StoresIdentityTransformIn0100() const {
  if (!body_) return false;
  const CTextSettings& settings = body_->settings();
  return !settings.HasNoFrameShape() && !settings.HasPath();
}

// Bounds and drawing.

void CTextObject::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                                uint32_t state) {
  bounds = kEmptyLongRect;
  if (!body_) return;
  // Declared outside the `if`, because `context` may point into it until the function returns.
  std::optional<ScopedMeasuringContext> fallback;
  if (!context) context = &fallback.emplace().context();
  // Bounds are in the parent's units: whatever the context has pushed does not count, the
  // object's own transform does.
  const UntransformedScope untransformed(*context);
  // Without the fourth attribute the body measures itself under the pushed transform. With it, the
  // untransformed box is measured first and then turned, since a turned box can reach further than
  // the turned text.
  if (!body_->GetFourthAttribute()) {
    if (!context->PushTransform(GetTransform())) return;
    body_->GetBounds(context, bounds, mode, state);
    (void)context->PopTransform();
    return;
  }
  // The background is a rectangle of the untransformed text, turned with the object.
  LongRect plain = kEmptyLongRect;
  body_->GetBounds(context, plain, mode, state);
  if (IsEmptyLongRect(plain)) return;
  const CRectPrimitive background(plain, 0);
  bounds = background.GetBounds(GetTransform().matrix);
}

bool CTextObject::DrawContent(CRenderContext& context, uint32_t state) {
  if (state & kDrawTextFrame) return DrawFrame(context, state);
  if (!body_) return true;
  // A body whose owner was destroyed or let it go is adopted by the object that draws it, so that
  // OwnerTransform has an answer again.
  if (!body_->owner()) body_->setOwner(this);
  return body_->Draw(context, state, 1);
}

bool CTextObject::DrawFrame(CRenderContext& context, uint32_t state) {
  LongRect rect = GetDrawnBounds(&context);
  if (body_) {
    const CTextSettings& settings = body_->settings();
    if (settings.frameShape && !settings.HasPath()) {
      if (!context.PushTransform(settings.transform)) return true;
      (void)settings.frameShape->AddToPath(context, state);
      (void)context.PopTransform();
      return true;
    }
  }
  if (!IsUntransformed()) {
    // Rotation makes all four corners necessary: a 10 by 10 square turned by 45 degrees spans
    // about 14 by 14, while its top left and bottom right corners alone would span no area.
    std::array<LongPoint, 4> corners{{{rect.left, rect.top},
                                      {rect.right, rect.top},
                                      {rect.right, rect.bottom},
                                      {rect.left, rect.bottom}}};
    InvTransformPoints(corners, GetTransform().matrix);
    rect = PointsBounds(corners);
  }
  (void)context.DrawRectangle(rect);
  return true;
}

// The stream.

bool CTextObject::Read(CRiffStream& stream) {
  return ReadFrame(stream, *this, {kTagObjectFrame, BodyOpenTag(code_)}, [&](ItemTag tag) {
    if (tag == kTagBaseFields) return ReadBaseFields(stream);
    if (tag == kTagTextBody) return ReadBody(stream);
    stream.SkipItem(tag);
    return true;
  });
}

bool CTextObject::ReadBody(CRiffStream& stream) {
  // Peeking leaves the position alone, because a body stored in full is read by ReadTextBody from
  // this same point. A negative index refers to a body read earlier.
  const auto peeked = stream.Peek(sizeof(int32_t));
  if (!peeked) return false;
  int32_t index = 0;
  std::memcpy(&index, peeked->data(), sizeof index);
  if (index < 0) {
    // Only a body read before counts; anything else under that index is no body.
    if (RefPtr<CTextBody> shared = stream.GetObjectOf<CTextBody>(index)) (void)SetBody(shared);
    return stream.SkipItem(kTagTextBody);
  }
  auto body = MakeRef<CTextBody>();
  // The body is installed only when read whole; a failed read leaves the object with the one it
  // had.
  if (!ReadTextBody(stream, *body)) return false;
  return SetBody(body);
}

bool CTextObject::Write(CRiffStream& stream) {
  return WriteFrame(stream, *this, {kTagObjectFrame, BodyOpenTag(code_)},
                    [&] { return WriteBaseFields(stream) && (!body_ || WriteBody(stream)); });
}

bool CTextObject::WriteBody(CRiffStream& stream) {
  if (code_ == kCodeTextObjectVariant || !body_->GetChain() || stream.version() != kVersion0100)
    return WriteTextBody(stream, *body_);
  // A 0x0100 file knows no chains: each frame stores a standalone copy of its text.
  const RefPtr<CTextBody> own = body_;
  bool written = true;
  {
    // The scope ends the copy before SetBody puts the original back with its owner; `own` keeps
    // that original alive meanwhile. Three chained frames thus store three standalone texts.
    auto copy = MakeRef<CTextBody>(*body_, this);
    written = WriteTextBody(stream, *copy, true);
  }
  (void)SetBody(own);
  return written;
}

CDrawingObject* OwnerObject(const CTextBody* body) { return body ? body->owner() : nullptr; }

// The pointer leads into the owner, so it is good only while the owner lives; it is null when the
// body is null or has no owner.
const CObjectTransform* OwnerTransform(const CTextBody* body) {
  const CDrawingObject* owner = OwnerObject(body);
  return owner ? &owner->GetTransform() : nullptr;
}

void RegisterTextObjectClasses() {
  SetObjectClass(kCodeTextObject, MakeTextObject);
  SetObjectClass(kCodeTextObjectVariant, MakeTextObjectVariant);
}

// Null takes the place of each factory, so a code registered above has to be cleared here too.
void UnregisterTextObjectClasses() {
  SetObjectClass(kCodeTextObject, nullptr);
  SetObjectClass(kCodeTextObjectVariant, nullptr);
}

}  // namespace crv
