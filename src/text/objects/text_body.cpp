/*
 * Carries requests on a text body to its settings and, for engine text, to the holder that owns
 * the engine. Attribute calls go to the first body of the chain, so linked bodies answer with one
 * set of values, while placement works on this body's own settings. A null holder is the sign that
 * engine text has yet to be built; placement and text export then build it and test the holder
 * again before using it. The constructors that fill the settings make a holder first and drop it
 * if the result is plain.
 */
#include "text/objects/text_body.h"

#include <algorithm>

#include "model/primitives/path_primitive.h"
#include "render/context/render_context.h"
#include "text/objects/body_drawing.h"
#include "text/objects/editing/format_changes.h"
#include "text/objects/frame_chain.h"
#include "text/objects/frame_reference.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_formats.h"

namespace crv {

CTextBody::CTextBody() = default;

CTextBody::CTextBody(const char* text, const FontRecord* font, const AttributeRecord* fill,
                     const AttributeRecord* lineStyle, const AttributeRecord* effect,
                     const ParagraphFormat* paragraphFormat, const CharFormat* charFormat,
                     const RefPtr<CPathPrimitive>& frameShape, int16_t* frameResult, bool noPlace) {
  CTextBlock& holder = EnsureHolder(false);
  settings_.Initialize(*this, holder,
                       {.text = text,
                        .font = font,
                        .fill = fill,
                        .lineStyle = lineStyle,
                        .effect = effect,
                        .paragraphFormat = paragraphFormat,
                        .charFormat = charFormat,
                        .frameShape = frameShape,
                        .frameResult = frameResult,
                        .noPlace = noPlace});
  // Initialize takes a holder by reference, so one exists even for a text that turns out plain; it
  // is dropped here because the plain form works without one.
  if (settings_.plainForm) holder_.reset();
}

CTextBody::CTextBody(const CTextBody& other) : CTextBody(other, other.owner_) {}

// The base is built afresh instead of copied from the source, and `chain_` stays null.
CTextBody::CTextBody(const CTextBody& other, CTextObject* owner) : CRefObject(), owner_(owner) {
  CTextBlock& holder = EnsureHolder(false);
  settings_.CopyFrom(*this, holder, other.settings_, other.holder_.get(), true, nullptr);
  if (settings_.plainForm) holder_.reset();
}

CTextBody::~CTextBody() {
  if (holder_) {
    // Cleared before the teardown starts, so that nothing done below can call the procedures
    // through this holder.
    holder_->attributeNotify = nullptr;
    holder_->redrawNotify = nullptr;
  }
  // The holder outlives the measuring context that it lends while the body goes.
  const std::shared_ptr<CTextBlock> holder = holder_;
  {
    // The engine's frames and formats go under a measuring context of their own.
    const ScopedMeasuring measuring(holder.get());
    // The buffered runs hold counted references to formats, so they are released here, while
    // measuring is still on, and not with the other members after this block.
    appendChars_ = {};
    appendRuns_ = {};
    if (chain_) TextChain::ReleaseBody(*this);
    // Other bodies of a chain may keep the holder alive, so it must not go on pointing at this
    // one.
    if (holder_ && holder_->body == this) holder_->body = nullptr;
    holder_.reset();
  }
}

RefPtr<CRefObject> CTextBody::Clone() const { return const_cast<CTextBody*>(this); }

RefPtr<CTextBody> CTextBody::Clone(const CTextBody& source) { return MakeRef<CTextBody>(source); }

// For a chain A, B, a call on B works on A's settings. An unlinked body, or a chain that names no
// first body, falls back to the body itself.
CTextBody& CTextBody::Head() {
  CTextBody* first = chain_ ? FirstInChain() : nullptr;
  return first ? *first : *this;
}

const CTextBody& CTextBody::Head() const { return const_cast<CTextBody*>(this)->Head(); }

CTextBlock& CTextBody::EnsureHolder(bool withEngine) {
  // An existing holder is kept, with or without an engine. The result of CreateEngine is dropped,
  // so a caller that asked for an engine has to check `hasEngine` before it uses one.
  if (!holder_) holder_ = std::make_shared<CTextBlock>(this, false);
  if (withEngine) (void)holder_->CreateEngine();
  return *holder_;
}

// The frame is reached through the settings' reference and its geometry; either may be null, and
// the answer is then null too.
TextFrame* CTextBody::engineFrame() const {
  const TextFrameRef* reference = settings_.frameRef.get();
  return reference && reference->geometry ? reference->geometry->frame : nullptr;
}

// Attribute access.

const AttributeRecord* CTextBody::GetLineStyle() const {
  // The pointer leads into the first body's settings and not to a copy, so it must not be kept
  // across a change of that slot.
  const auto& slot = Head().settings_.attributes.lineStyle;
  return slot ? &*slot : nullptr;
}

const AttributeRecord* CTextBody::GetFill() const {
  const auto& slot = Head().settings_.attributes.fill;
  return slot ? &*slot : nullptr;
}

const AttributeRecord* CTextBody::GetEffect() const {
  const auto& slot = Head().settings_.attributes.effect;
  return slot ? &*slot : nullptr;
}

const FontRecord* CTextBody::GetFontRecord() const {
  const auto& slot = Head().settings_.attributes.font;
  return slot ? &*slot : nullptr;
}

const ParagraphFormat* CTextBody::GetParagraphFormat() const {
  return Head().settings_.paragraphFormat.get();
}

const CharFormat* CTextBody::GetCharFormat() const { return Head().settings_.charFormat.get(); }

const AttributeRecord* CTextBody::GetFourthAttribute() const {
  const CTextBody& head = Head();
  // While an editor holds a position, the format typing would use.
  if (const CTextBlock* holder = head.holder_.get();
      holder && holder->position && holder->hasEngine()) {
    CaretInfo anchor, active;
    // If the engine call fails or the active end has no format, the settings' slot below answers.
    // A format found without a fourth attribute answers null and does not fall through.
    if (TEGetSelectionInfo(holder->engine(), holder->position, &anchor, &active) == TE_OK &&
        active.format) {
      const auto& typing = CTextFormat::FromHandle(active.format)->fourthAttribute;
      return typing ? &*typing : nullptr;
    }
  }
  const auto& slot = head.settings_.attributes.fourthAttribute;
  return slot ? &*slot : nullptr;
}

void CTextBody::SetLineStyle(const AttributeRecord* style) {
  CTextBody& head = Head();
  // The holder goes along as a pointer because it may be null, as with a plain body.
  SetTextAttribute(head.holder_.get(), head.settings_, TextAttributeSlot::LineStyle, style);
}

void CTextBody::SetFill(const AttributeRecord* fill) {
  CTextBody& head = Head();
  SetTextAttribute(head.holder_.get(), head.settings_, TextAttributeSlot::Fill, fill);
}

void CTextBody::SetEffect(const AttributeRecord* effect) {
  CTextBody& head = Head();
  SetTextAttribute(head.holder_.get(), head.settings_, TextAttributeSlot::Effect, effect);
}

void CTextBody::ApplyFourthAttribute(const AttributeRecord* fill) {
  CTextBody& head = Head();
  SetTextAttribute(head.holder_.get(), head.settings_, TextAttributeSlot::FourthAttribute, fill);
}

void CTextBody::SetFourthAttribute(const AttributeRecord* fill) {
  // The settings only: the runs keep theirs, and the frame and the drawn path characters stay.
  auto& slot = Head().settings_.attributes.fourthAttribute;
  // Null empties the slot, whereas SetFontRecord ignores a null font.
  if (fill)
    slot = *fill;
  else
    slot.reset();
}

void CTextBody::SetFontRecord(const FontRecord* font) {
  CTextBody& head = Head();
  if (!font) return;
  if (head.isPlain()) {
    head.settings_.attributes.font = *font;
    return;
  }
  // The holder is dereferenced here, so a body that is not plain must have one by this point.
  head.settings_.SetFontRecord(*head.holder_, *font);
}

// Frame placement.

void CTextBody::PlaceFrame(LongPoint anchor, int16_t alignment, int16_t verticalCode,
                           int16_t* status, int32_t height) {
  // A holder is taken as proof that the text is built. The second test covers a build that left
  // none, in which case nothing is placed and `status` is not written.
  if (!holder_) BuildEngineText();
  if (!holder_) return;
  settings_.PlacePointText(*holder_, anchor, alignment, verticalCode, status, height);
}

bool CTextBody::SetFrameGeometry(const RefPtr<CPathPrimitive>& shape, uint16_t layoutMode,
                                 uint16_t verticalMode, int16_t shift,
                                 const CObjectTransform& transform, uint16_t flags,
                                 int32_t elementIndex) {
  if (!holder_) BuildEngineText();
  if (!holder_ || !shape) return false;
  // Stored ahead of the geometry call so that the new transform is already in the settings when
  // the frame is set. A null shape has returned by now and leaves the old transform, though the
  // engine text may have been built.
  settings_.transform = transform;
  return settings_.SetPathGeometry(*holder_, shape, layoutMode, verticalMode, shift, flags,
                                   elementIndex, true);
}

void CTextBody::SetVerticalAlignment(int16_t code) {
  // A plain body just records the code and stays plain; this is the one placement call that does
  // not force engine text.
  if (settings_.plainForm) {
    settings_.verticalAlignment = code;
    return;
  }
  if (!holder_) BuildEngineText();
  if (holder_) settings_.SetVerticalAlignment(*holder_, code);
}

void CTextBody::SetShapeAndTransform(const RefPtr<CPathPrimitive>& shape,
                                     const CObjectTransform* transform) {
  if (!holder_) BuildEngineText();
  if (!holder_) return;
  settings_.transform = transform ? *transform : kDefaultObjectTransform;
  (void)settings_.SetFrameShape(nullptr, shape, *holder_);
}

void CTextBody::ApplyUpdates(const FrameUpdate* updates) {
  if (holder_ && updates) ApplyFrameUpdates(*holder_, holder_->window, updates, this, false);
}

bool CTextBody::SuspendUpdates() {
  // False also when there is no engine to suspend, so true means that ResumeUpdates has to follow.
  return holder_ && holder_->hasEngine() && TESuspendUpdates(holder_->engine()) == TE_OK;
}

bool CTextBody::ResumeUpdates() {
  if (!holder_ || !holder_->hasEngine()) return false;
  const FrameUpdate* updates = nullptr;
  // The engine hands back its update list on resuming, and it is applied at once; on failure
  // nothing is applied.
  if (TEResumeUpdates(holder_->engine(), &updates) != TE_OK) return false;
  ApplyUpdates(updates);
  return true;
}

bool CTextBody::DrawWithOverride(CRenderContext& context, CElementList* collector, uint16_t flag) {
  // The override goes where the current form keeps it: in the holder if there is one, otherwise in
  // the settings.
  if (holder_) {
    holder_->drawOverride = collector;
    holder_->drawOverrideFlag = flag;
  } else {
    settings_.plainOverride = collector;
    settings_.plainOverrideFlag = flag;
  }
  const bool drawn = Draw(context, 0, 1);
  // The holder is tested anew after drawing, and the settings are reset in either case. The
  // collector is a borrowed pointer, so neither place may still hold it once this returns; null
  // and 1 are the resting values.
  if (holder_) {
    holder_->drawOverride = nullptr;
    holder_->drawOverrideFlag = 1;
  }
  settings_.plainOverride = nullptr;
  settings_.plainOverrideFlag = 1;
  return drawn;
}

const std::string& CTextBody::GetTextString() {
  if (!holder_) BuildEngineText();
  // Refreshes `settings_.text` from the engine. The result is ignored, so after a failed export
  // the caller gets whatever the string then holds. The reference is to the member itself, and a
  // later export can change it.
  if (holder_) (void)settings_.ExportText(*holder_);
  return settings_.text;
}

}  // namespace crv
