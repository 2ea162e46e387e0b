// The text behind a text drawing object. A body keeps its text in one of two forms: plain, a
// string with one set of attributes and alignments and no engine; or engine text, composed by a
// text engine instance that its holder owns. It turns into engine text when it is measured,
// edited or placed, and back when editing leaves a text that the plain form can hold. Bodies
// are shared between text objects and never copied on write; bodies of linked frames form a
// chain and share one holder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/drawing_object.h"
#include "model/ref_object.h"
#include "text/objects/text_settings.h"

namespace crv {

class CDrawingObject;
class CRenderContext;
class CTextObject;
class CTextBlock;
class TextChain;
struct FrameUpdate;
struct TextSource;
struct TextFrame;
struct TextFrameGeometry;

// Characters handed to the engine in one batch when a plain text becomes engine text.
inline constexpr size_t kEditBatchSize = 200;

// One run of the append buffer: where it starts in the buffer, and its format.
struct AppendRun {
  int32_t start = 0;
  RefPtr<CTextFormat> format;
};

class CTextBody final : public CRefObject {
 public:
  // Every argument may be null. Without a paragraph format, character format and frame shape the
  // body is plain text; otherwise it is engine text in a frame made of the shape, or a point
  // frame. `frameResult` receives the status of the frame set-up; `noPlace` leaves a default
  // frame unplaced.
  CTextBody(const char* text, const FontRecord* font, const AttributeRecord* fill,
            const AttributeRecord* lineStyle, const AttributeRecord* effect,
            const ParagraphFormat* paragraphFormat, const CharFormat* charFormat,
            const RefPtr<CPathPrimitive>& frameShape, int16_t* frameResult = nullptr,
            bool noPlace = false);
  // An empty plain body, as the stream reader makes before it reads one.
  CTextBody();
  // A copy with its own holder and engine text, not linked; the owner is the source's.
  CTextBody(const CTextBody& other);
  // The same with another owner.
  CTextBody(const CTextBody& other, CTextObject* owner);
  CTextBody& operator=(const CTextBody&) = delete;
  ~CTextBody() override;

  // A shared body is never copied on write: the slot answers the body itself.
  RefPtr<CRefObject> Clone() const override;
  // A new body that copies `source`.
  static RefPtr<CTextBody> Clone(const CTextBody& source);

  // Attributes, of the chain's first body when linked.
  const AttributeRecord* GetLineStyle() const;
  const AttributeRecord* GetFill() const;
  const AttributeRecord* GetEffect() const;
  const FontRecord* GetFontRecord() const;
  const ParagraphFormat* GetParagraphFormat() const;
  const CharFormat* GetCharFormat() const;
  const AttributeRecord* GetFourthAttribute() const;
  void SetLineStyle(const AttributeRecord* style);
  void SetFill(const AttributeRecord* fill);
  void SetEffect(const AttributeRecord* effect);
  void ApplyFourthAttribute(const AttributeRecord* fill);
  void SetFourthAttribute(const AttributeRecord* fill);
  void SetFontRecord(const FontRecord* font);

  // Frame placement, each after making sure the engine text exists.
  void PlaceFrame(LongPoint anchor, int16_t alignment, int16_t verticalCode,
                  int16_t* status = nullptr, int32_t height = 0);
  bool SetFrameGeometry(const RefPtr<CPathPrimitive>& shape, uint16_t layoutMode,
                        uint16_t verticalMode, int16_t shift, const CObjectTransform& transform,
                        uint16_t flags, int32_t elementIndex);
  void SetVerticalAlignment(int16_t code);
  // A null transform is the identity.
  void SetShapeAndTransform(const RefPtr<CPathPrimitive>& shape, const CObjectTransform* transform);

  // Drawing (body_drawing.cpp): the text through the context, and its bounds in world units as
  // drawn in `mode`; the empty rectangle when there is nothing.
  bool Draw(CRenderContext& context, uint32_t flags, uint16_t one);
  void GetBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode, uint32_t flags);

  // Applies the update list of an engine call on this body's text.
  void ApplyUpdates(const FrameUpdate* updates);

  bool SuspendUpdates();
  bool ResumeUpdates();
  // Draws once with `collector` taking the glyph outlines instead of the device.
  bool DrawWithOverride(CRenderContext& context, CElementList* collector, uint16_t flag);

  // The append buffer, through which importers feed formatted text: one run per call, each in a
  // format of the body's settings with the given fills. Nothing happens in the plain form.
  void AppendText(std::string_view text, const AttributeRecord* fill,
                  const AttributeRecord* fourthAttribute);
  void FlushAppendedText();
  size_t appendCapacity() const { return appendChars_.capacity(); }
  size_t appendLength() const { return appendChars_.size(); }
  size_t appendRunCount() const { return appendRuns_.size(); }

  // The two conversions.
  void BuildEngineText();
  bool RevertToPlainForm();
  // The text as a string; builds the engine text first when there is none.
  const std::string& GetTextString();

  // Frame chains (frame_chain.cpp).
  TextChain* GetChain() const { return chain_.get(); }
  const RefPtr<TextChain>& chainCell() const { return chain_; }
  size_t GetChainLength() const;
  CTextBody* FirstInChain() const;
  // The body after `body` in the chain, or null.
  CTextBody* NextInChain(const CTextBody* body) const;
  CTextBody* LastInChain() const;
  bool LinkTo(CTextBody& other);
  bool UnlinkFromChain();
  // Takes the frame out of the chain, and its text with it, or leaves that text to the chain.
  bool RemoveFromChain(bool keepText);
  // Hands this body's frame over to the engine of `first`, whose holder it then shares; false
  // when `first` has no engine text.
  bool JoinHolder(CTextBody& first);
  // Frames containing a point: of the chain's last body that holds it, else the body's own.
  TextFrameGeometry* FrameAtPoint(LongPoint point) const;
  CTextBody* FirstBodyAtPoint(LongPoint point) const;
  // The world rectangle of the chain's composed text: its first frame's, moved by that frame's
  // origin. Empty without engine text.
  LongRect ChainTextBounds() const;
  // Copies of the chain's bodies, given in order to `objects`, linked into a new chain; a body
  // whose object is null is left out.
  static RefPtr<TextChain> CloneFrameChain(std::span<CTextObject* const> objects,
                                           const TextChain& chain);

  CTextSettings& settings() { return settings_; }
  const CTextSettings& settings() const { return settings_; }
  CTextBlock* holder() const { return holder_.get(); }
  // Makes a holder without engine when there is none, or with one when `withEngine`.
  CTextBlock& EnsureHolder(bool withEngine);
  void DestroyHolder() { holder_.reset(); }
  CTextObject* owner() const { return owner_; }
  void setOwner(CTextObject* owner) { owner_ = owner; }
  bool isPlain() const { return settings_.plainForm != 0; }
  // The engine frame of this body, or null.
  TextFrame* engineFrame() const;

 private:
  friend class TextChain;
  // The body that attribute access works on: the chain's first one.
  CTextBody& Head();
  const CTextBody& Head() const;
  void AppendItems(std::string_view text);
  // A holder of the body's own with a fresh frame, holding `text` when given.
  void TakeOwnHolder(const TextSource* text);

  CTextSettings settings_;
  // Not counted: set by the object that attaches the body.
  CTextObject* owner_ = nullptr;
  RefPtr<TextChain> chain_;
  std::shared_ptr<CTextBlock> holder_;
  std::vector<uint8_t> appendChars_;
  std::vector<AppendRun> appendRuns_;
};

}  // namespace crv
