#include "text/objects/frame_chain.h"

#include <algorithm>
#include <optional>

#include "text/engine/region/span_region.h"
#include "text/objects/body_drawing.h"
#include "text/objects/frame_reference.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object.h"
#include "text/objects/text_object_access.h"

namespace crv {
namespace {

bool Contains(const LongRect& rect, LongPoint point) {
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top &&
         point.y <= rect.bottom;
}

TextFrameGeometry* GeometryOf(const CTextBody& body) {
  const TextFrameRef* reference = body.settings().frameRef.get();
  return reference ? reference->geometry.get() : nullptr;
}

// A fresh frame for `body` in its (new) holder's engine, of its geometry and region.
void RecreateFrame(CTextBody& body) {
  TextFrameRef* reference = body.settings().frameRef.get();
  CTextBlock* holder = body.holder();
  if (!reference || !reference->geometry || !holder || !holder->hasEngine()) return;
  reference->geometry->frame = nullptr;
  if (!reference->CreateEngineFrame(*holder, reference->geometry->frameRect)) return;
  if (reference->region) {
    const FrameUpdate* updates = nullptr;
    if (TESetFrameRegion(holder->engine(), reference->frame(), reference->region.get(), &updates) ==
        TE_OK)
      body.ApplyUpdates(updates);
  }
}

// The first body still listed takes over what the holder knew of `leaving`.
void HandOver(CTextBody& leaving, CTextBody& remaining) {
  leaving.settings().HandFormatsTo(remaining.settings());
  CTextBlock* holder = remaining.holder();
  if (holder && (holder->body == &leaving || !holder->body)) holder->body = &remaining;
  if (holder && holder->secondBody == &leaving) holder->secondBody = nullptr;
  if (holder && holder->selectionFrame == &leaving) holder->selectionFrame = nullptr;
}

}  // namespace

TextChain::~TextChain() {
  for (CTextBody* body : bodies_) body->chain_.reset();
}

bool TextChain::Contains(const CTextBody* body) const {
  return std::find(bodies_.begin(), bodies_.end(), body) != bodies_.end();
}

void TextChain::Append(CTextBody& body) {
  if (!Contains(&body)) bodies_.push_back(&body);
  if (body.chain_.get() != this) body.chain_ = this;
}

void TextChain::Remove(const CTextBody* body) { std::erase(bodies_, body); }

size_t CTextBody::GetChainLength() const { return chain_ ? chain_->bodies().size() : 0; }

CTextBody* CTextBody::FirstInChain() const {
  return chain_ && !chain_->bodies().empty() ? chain_->bodies().front() : nullptr;
}

CTextBody* CTextBody::NextInChain(const CTextBody* body) const {
  if (!chain_) return nullptr;
  const auto& bodies = chain_->bodies();
  const auto at = std::find(bodies.begin(), bodies.end(), body);
  return at == bodies.end() || at + 1 == bodies.end() ? nullptr : *(at + 1);
}

CTextBody* CTextBody::LastInChain() const {
  return chain_ && !chain_->bodies().empty() ? chain_->bodies().back() : nullptr;
}

TextFrameGeometry* CTextBody::FrameAtPoint(LongPoint point) const {
  if (chain_ && chain_->bodies().size() > 1) {
    TextFrameGeometry* hit = nullptr;
    for (const CTextBody* body : chain_->bodies())
      if (TextFrameGeometry* geometry = GeometryOf(*body);
          geometry && Contains(geometry->frameRect, point))
        hit = geometry;
    if (hit) return hit;
  }
  return GeometryOf(*this);
}

CTextBody* CTextBody::FirstBodyAtPoint(LongPoint point) const {
  if (!chain_) return nullptr;
  for (CTextBody* body : chain_->bodies())
    if (const TextFrameGeometry* geometry = GeometryOf(*body);
        geometry && Contains(geometry->frameRect, point))
      return body;
  return nullptr;
}

LongRect CTextBody::ChainTextBounds() const {
  const CTextBody& first = Head();
  const TextFrameGeometry* geometry = GeometryOf(first);
  CTextBlock* holder = first.holder();
  Box box;
  if (!geometry || !geometry->frame || !holder || !holder->hasEngine() ||
      TEGetTextBounds(holder->engine(), geometry->frame, &box) != TE_OK)
    return kEmptyLongRect;
  const int64_t left = int64_t{geometry->frameRect.left} + box.x;
  const int64_t top = int64_t{geometry->frameRect.top} + box.y;
  const auto clamp = [](int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  };
  return {clamp(left), clamp(top), clamp(left + box.width), clamp(top + box.height)};
}

bool CTextBody::LinkTo(CTextBody& other) {
  if (!holder_ || !holder_->hasEngine()) BuildEngineText();
  if (!holder_ || !holder_->hasEngine() || &other == this) return false;
  if (settings_.HasNoFrameShape() || other.settings_.HasNoFrameShape() || settings_.HasPath() ||
      other.settings_.HasPath())
    return false;
  const ScopedMeasuring measuring(holder_.get());
  const TextAttributes& own = Head().settings_.attributes;
  const TextAttributes& theirs = other.Head().settings_.attributes;
  if (!theirs.font && !theirs.lineStyle && !theirs.fill && !theirs.effect &&
      !theirs.fourthAttribute) {
    other.SetFontRecord(own.font ? &*own.font : nullptr);
    other.SetLineStyle(own.lineStyle ? &*own.lineStyle : nullptr);
    other.SetFill(own.fill ? &*own.fill : nullptr);
    other.SetEffect(own.effect ? &*own.effect : nullptr);
    other.SetFourthAttribute(own.fourthAttribute ? &*own.fourthAttribute : nullptr);
  }
  if (!other.Head().settings_.attributes.font && own.font) other.SetFontRecord(&*own.font);

  RefPtr<TextChain> chain = chain_;
  if (!chain) chain = MakeRef<TextChain>();
  CTextBody* last = chain->bodies().empty() ? this : chain->bodies().back();
  std::vector<CTextBody*> joining;
  if (other.chain_ && other.FirstInChain() == &other)
    joining = other.chain_->bodies();
  else if (!other.chain_)
    joining = {&other};
  else
    return false;

  bool linked = true;
  for (CTextBody* body : joining) {
    if (body->chain_) (void)body->UnlinkFromChain();
    if (body->chain_) {
      linked = false;
      break;
    }
    if (!body->JoinHolder(*this)) {
      linked = false;
      break;
    }
    const bool lastListed = chain->Contains(last);
    const ScopedSelection selection(*holder_, last->engineFrame());
    const FrameUpdate* updates = nullptr;
    if (TELinkFrames(holder_->engine(), last->engineFrame(), body->engineFrame(), &updates) !=
        TE_OK) {
      linked = false;
      break;
    }
    if (!lastListed) chain->Append(*last);
    chain->Append(*body);
    ApplyUpdates(updates);
    last = body;
  }
  return linked;
}

bool CTextBody::JoinHolder(CTextBody& first) {
  if (holder_ == first.holder_) return true;
  // Only engine text has a holder to share.
  if (!first.holder_ || !first.holder_->hasEngine()) return false;
  TextFrameRef* reference = settings_.frameRef.get();
  std::unique_ptr<SpanRegion> region;
  if (reference && reference->region) {
    region = CreateSpanRegion(kFrameRowStep);
    if (CopySpanRegion(region.get(), reference->region.get()) != TE_OK) region.reset();
  }
  std::optional<TextSource> text;
  if (holder_ && holder_->hasEngine() && reference && reference->frame()) {
    TextEngine& engine = holder_->engine();
    TextParagraph* paragraph = nullptr;
    const TextSource* exported = nullptr;
    int32_t length = 0;
    if (TEGetFrameText(engine, reference->frame(), &paragraph) == TE_OK && paragraph &&
        TEGetTextLength(engine, paragraph, &length) == TE_OK && length > 0 &&
        TEExportText(engine, paragraph, &exported) == TE_OK && exported) {
      text = *exported;
      (void)TEDeleteText(engine, paragraph, nullptr);
    }
    (void)TEDeleteFrame(engine, reference->frame(), nullptr);
    reference->geometry->frame = nullptr;
  }
  // This body's formats go with its text into the shared engine.
  settings_.HandFormatsTo(first.settings_);
  holder_ = first.holder_;
  if (!reference || !reference->geometry) return true;
  if (!reference->CreateEngineFrame(*holder_, reference->geometry->frameRect)) return true;
  TextEngine& engine = holder_->engine();
  if (region) {
    (void)TESetFrameRegion(engine, reference->frame(), region.get(), nullptr);
    reference->region = std::move(region);
  }
  if (text) (void)TEAppendText(engine, reference->frame(), *text, nullptr);
  return true;
}

bool CTextBody::UnlinkFromChain() {
  if (!chain_ || settings_.HasNoFrameShape() || settings_.HasPath()) return false;
  // The shared holder outlives the measuring context it lends, though this body leaves it.
  const std::shared_ptr<CTextBlock> shared = holder_;
  const ScopedMeasuring measuring(shared.get());
  RefPtr<TextChain> chain = chain_;
  const size_t before = chain->bodies().size();
  if (before <= 1) {
    // The last body of a chain keeps its holder, and its text.
    chain->Remove(this);
    chain_.reset();
    return true;
  }
  if (holder_ && holder_->hasEngine() && engineFrame()) {
    const ScopedSelection selection(*holder_, engineFrame());
    const FrameUpdate* updates = nullptr;
    if (TEUnlinkFrame(holder_->engine(), engineFrame(), &updates) == TE_OK) ApplyUpdates(updates);
    // The frame leaves the shared engine, whose host data it names.
    (void)TEDeleteFrame(holder_->engine(), engineFrame(), nullptr);
  }
  // A body always leaves the list, whether or not its frame showed text.
  chain->Remove(this);
  if (!chain->bodies().empty()) HandOver(*this, *chain->bodies().front());
  if (settings_.formats) settings_.formats->Clear();
  chain_.reset();
  TakeOwnHolder(nullptr);
  if (before == 2 && !chain->bodies().empty()) {
    CTextBody* remaining = chain->bodies().front();
    chain->Remove(remaining);
    remaining->chain_.reset();
  }
  return true;
}

bool CTextBody::RemoveFromChain(bool keepText) {
  if (!chain_ || !holder_ || !holder_->hasEngine() || !engineFrame()) return false;
  const std::shared_ptr<CTextBlock> shared = holder_;
  const ScopedMeasuring measuring(shared.get());
  TextEngine& engine = shared->engine();
  TextFrame* frame = engineFrame();
  std::optional<TextSource> text;
  {
    const ScopedSelection selection(*shared, frame);
    const FrameUpdate* updates = nullptr;
    const int16_t status = keepText ? TESplitOffFrame(engine, &frame, &updates)
                                    : TEDeleteFrame(engine, frame, &updates);
    if (status != TE_OK) return false;
    settings_.frameRef->geometry->frame = keepText ? frame : nullptr;
    ApplyUpdates(updates);
  }
  // What the split-off frame shows moves with it out of the shared engine.
  if (keepText) {
    TextParagraph* paragraph = nullptr;
    const TextSource* exported = nullptr;
    if (TEGetFrameText(engine, frame, &paragraph) == TE_OK && paragraph &&
        TEExportText(engine, paragraph, &exported) == TE_OK && exported)
      text = *exported;
    (void)TEDeleteFrame(engine, frame, nullptr);
    settings_.frameRef->geometry->frame = nullptr;
  }
  RefPtr<TextChain> chain = chain_;
  chain->Remove(this);
  if (!chain->bodies().empty()) HandOver(*this, *chain->bodies().front());
  chain_.reset();
  TakeOwnHolder(text ? &*text : nullptr);
  return true;
}

void CTextBody::TakeOwnHolder(const TextSource* text) {
  holder_ = std::make_shared<CTextBlock>(this, true);
  RecreateFrame(*this);
  const FrameUpdate* updates = nullptr;
  if (text && engineFrame() &&
      TEAppendText(holder_->engine(), engineFrame(), *text, &updates) == TE_OK)
    ApplyUpdates(updates);
}

void TextChain::ReleaseBody(CTextBody& body) {
  RefPtr<TextChain> chain = body.chain_;
  if (!chain) return;
  CTextBlock* holder = body.holder();
  if (holder && holder->hasEngine() && body.engineFrame()) {
    const FrameUpdate* updates = nullptr;
    chain->Remove(&body);
    if (!chain->bodies().empty() &&
        TEUnlinkFrame(holder->engine(), body.engineFrame(), &updates) == TE_OK)
      chain->bodies().front()->ApplyUpdates(updates);
    (void)TEDeleteFrame(holder->engine(), body.engineFrame(), nullptr);
    body.settings().frameRef->geometry->frame = nullptr;
  }
  chain->Remove(&body);
  if (!chain->bodies().empty()) HandOver(body, *chain->bodies().front());
  body.chain_.reset();
}

CTextBody* FrameBody(const CTextBlock& holder, const TextFrame* frame) {
  CTextBody* own = holder.body;
  if (own && own->GetChain())
    for (CTextBody* body : own->GetChain()->bodies())
      if (frame && body->engineFrame() == frame) return body;
  return own;
}

RefPtr<TextChain> CTextBody::CloneFrameChain(std::span<CTextObject* const> objects,
                                             const TextChain& chain) {
  CTextBody* head = nullptr;
  size_t i = 0;
  for (const CTextBody* body : chain.bodies()) {
    if (i >= objects.size()) break;
    // A frame without a copy is left out of the new chain.
    if (!objects[i]) {
      ++i;
      continue;
    }
    CTextObject& object = *objects[i++];
    auto copy = MakeRef<CTextBody>(*body, &object);
    (void)object.SetBody(copy);
    if (!head)
      head = copy.get();
    else
      (void)head->LinkTo(*copy);
  }
  return head ? head->chain_ : nullptr;
}

}  // namespace crv
