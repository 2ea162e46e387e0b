/*
 * Saves a text body as tagged records and rebuilds it from them. Plain text is stored as a string
 * with its attributes, engine text as a frame reference, formats, a settings group and an image
 * which the text engine produces through a callback. Writing goes straight down from
 * WriteTextBody; reading loops over tags, hands each to a handler that fills the settings or the
 * holder, and only after the end tag loads the image and places the frame. Linked bodies share one
 * holder, whose blob and counters carry state from one body's record to the next. The image
 * therefore goes out once for a chain and is loaded when the last of its bodies has been read.
 */
#include "text/objects/body_records.h"

#include <algorithm>
#include <cstring>

#include "geometry/elements/element_list.h"
#include "model/attribute_block.h"
#include "model/attribute_item.h"
#include "model/drawing_object.h"
#include "model/object_factory.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"
#include "text/objects/body_drawing.h"
#include "text/objects/frame_chain.h"
#include "text/objects/frame_reference.h"
#include "text/objects/host_services.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/path_layout.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

constexpr uint16_t kVersion0100 = 0x0100;
constexpr uint32_t kTagEngineImage = kItemEngineImage;
// Six doubles make 48 bytes, and the reserved fields of 4 and 2 bytes bring them to 54. The number
// has to change together with the fields WriteTextProperties writes for this item.
constexpr uint32_t kSavedTransformSize = 54;
// The engine image is read in pieces of this size, so that storage follows the bytes there are.
constexpr size_t kImageReadPiece = 0x10000;

AttributeSet BodyAttributes(const TextAttributes& attributes) {
  return {.lineStyle = attributes.lineStyle,
          .fill = attributes.fill,
          .effect = attributes.effect,
          .font = attributes.font};
}

// The fourth attribute is sent as the fill of a second block of its own. ReadAttributes tells the
// two blocks apart by content, through IsFillOnly, not by their order.
bool WriteAttributeBlocks(CRiffStream& stream, const TextAttributes& attributes) {
  if (!WriteAttributeBlock(stream, BodyAttributes(attributes))) return false;
  if (!attributes.fourthAttribute) return true;
  return WriteAttributeBlock(stream, AttributeSet{.fill = attributes.fourthAttribute});
}

// A block holding a fill and nothing else is the background.
bool IsFillOnly(const AttributeSet& set) {
  return set.fill && !set.lineStyle && !set.lineEnds && !set.effect && !set.font;
}

bool WritePlainItems(CRiffStream& stream, const CTextSettings& settings) {
  const std::string& text = settings.text;
  // The length counts the closing zero: "abc" is stored as length 4 followed by four bytes.
  // ReadPlainText takes that many bytes and cuts the text at the first zero.
  const auto length = static_cast<uint32_t>(text.size() + 1);
  return stream.WriteFields(uint32_t{kItemPlainText}, length) &&
         stream.Write(text.data(), text.size()) && stream.WriteFields(uint8_t{0}) &&
         WriteItemFields(stream, kItemAnchor, settings.anchor.x, settings.anchor.y) &&
         WriteItemFields(stream, kItemAlignments, settings.GetAlignment(),
                         settings.GetVerticalAlignment()) &&
         WriteItemFields(stream, kItemPathAdjust, settings.pathAdjust);
}

// A path decides first, so text on a path is stored as OnPath whatever its frame shape. Place
// switches on this value when the body is read back.
uint16_t StoredTextKind(const CTextSettings& settings) {
  if (settings.HasPath()) return static_cast<uint16_t>(TextKind::OnPath);
  return static_cast<uint16_t>(settings.HasNoFrameShape() ? TextKind::Point : TextKind::Framed);
}

// The frame shape of framed text in a 0x0100 stream: one polygon in the owner's coordinates.
bool WriteShapeAsPolygon(CRiffStream& stream, const CTextBody& body, bool detachedCopy) {
  const CTextSettings& settings = body.settings();
  // A body without an owner is written with the default transform, so its points are already in
  // final coordinates apart from the shape's own transform.
  CObjectTransform owner =
      body.owner() ? body.owner()->GetTransform() : CObjectTransform(kDefaultObjectTransform);
  const CMatrix& m = owner.matrix;
  if (detachedCopy && (m.a != 0.0 || m.b != 0.0 || m.c != 0.0 || m.d != 0.0))
    owner = kDefaultObjectTransform;
  CObjectTransform copy = settings.transform;
  CElementList elements;
  if (!settings.frameShape->AppendElements(elements, false, 0) ||
      !FlattenElementList(false, false, elements) || elements.empty())
    return false;
  // The shape's translation moves into the polygon's points and is cleared in the transform stored
  // after it; otherwise it would count twice. With an owner offset of 100 and a shape offset of 30
  // the points move by 130 and the stored transform keeps 0. The rest of the shape's matrix is not
  // applied to the points and stays in the stored transform.
  owner.matrix.tx += copy.matrix.tx;
  owner.matrix.ty += copy.matrix.ty;
  copy.matrix.tx = 0.0;
  copy.matrix.ty = 0.0;
  TransformElementListBy(owner, false, false, elements);
  // The check for an empty list above is what makes the first element valid here.
  const CGraphicElement& first = elements[0];
  auto polygon = MakeRef<CPolyPrimitive>(
      uint16_t{0}, std::span<const LongPoint>(first.points.data(), first.points.size()),
      first.closed);
  return polygon->Write(stream) && WriteAttributeItem(stream, kItemObjectTransform, copy);
}

// A negative index means the chain is already in the stream, so the record is a bare
// back-reference. `carriesImage` then turns false, which keeps the engine image from being written
// again with each linked body. The chain length goes only with the first record, where the index
// is positive.
bool WriteChainRecord(CRiffStream& stream, TextChain& chain, bool& carriesImage) {
  const int32_t index = stream.FindOrAddObject(chain);
  carriesImage = index >= 0;
  if (!stream.WriteFields(kTagTextChain, index)) return false;
  if (index > 0 &&
      !WriteItemFields(stream, kItemChainLength, static_cast<int32_t>(chain.bodies().size())))
    return false;
  return stream.WriteFields(kTagTextChainEnd);
}

// The bodies whose frames the engine image holds: the chain's, or the body alone.
std::vector<CTextBody*> ImageBodies(CTextBody& body) {
  if (const TextChain* chain = body.GetChain()) return chain->bodies();
  return {&body};
}

// Lets the engine save its frames through WriteEngineStream, which is handed the holder as its
// user value. The output is gathered in the holder's blob instead of going straight to the stream,
// because the record needs the size ahead of the bytes. Nothing reaches the stream until the
// engine has succeeded with all frames.
bool WriteEngineImage(CRiffStream& stream, CTextBody& body) {
  CTextBlock* holder = body.holder();
  if (!holder || !holder->hasEngine()) return false;
  TextEngine& engine = holder->engine();
  holder->blob = {};
  holder->stream = &stream;
  holder->lastFormatKey = 0;
  const auto bodies = ImageBodies(body);
  int16_t status = TEBeginWrite(engine);
  // All frames are registered before the first is saved. The first status other than TE_OK stops
  // both loops from making further engine calls and is what the function finally tests.
  for (CTextBody* each : bodies)
    if (status == TE_OK) status = TERegisterObject(engine, each->engineFrame());
  for (CTextBody* each : bodies)
    if (status == TE_OK)
      status = TESaveFrame(engine, each->engineFrame(), WriteEngineStream,
                           reinterpret_cast<uintptr_t>(holder));
  // The holder is cleaned before the status is tested, so that a failed save leaves neither a
  // pointer to this stream nor a partial image behind.
  holder->stream = nullptr;
  holder->lastFormatKey = 0;
  const std::vector<uint8_t> image = std::move(holder->blob.bytes);
  holder->blob = {};
  if (status != TE_OK) return false;
  return stream.WriteFields(kTagEngineImage, static_cast<uint32_t>(image.size())) &&
         stream.WriteBytes(image);
}

bool WriteEngineItems(CRiffStream& stream, CTextBody& body, bool detachedCopy) {
  const CTextSettings& settings = body.settings();
  if (!settings.frameRef || !settings.paragraphFormat || !settings.charFormat) return false;
  if (!settings.frameRef->Write(stream) ||
      !WriteParagraphFormat(stream, *settings.paragraphFormat) ||
      !WriteCharFormat(stream, *settings.charFormat) ||
      !WriteTextProperties(stream, body, settings, detachedCopy))
    return false;
  // Stays true for a body without a chain, which always writes its own image. With a chain,
  // WriteChainRecord decides.
  bool carriesImage = true;
  if (TextChain* chain = body.GetChain())
    if (!WriteChainRecord(stream, *chain, carriesImage)) return false;
  return !carriesImage || WriteEngineImage(stream, body);
}

}  // namespace

// Writes the settings group that ReadSettingsGroup takes back. A 0x0100 stream has no items for
// the saved transform and the effective shift, so there the placement is encoded into mode, shift
// and flags first. The values are copied into locals for that, which leaves the settings
// untouched.
bool WriteTextProperties(CRiffStream& stream, const CTextBody& body, const CTextSettings& settings,
                         bool detachedCopy) {
  const bool old = stream.version() == kVersion0100;
  uint16_t mode = settings.pathVerticalMode[0];
  int16_t shift = settings.pathShift[0];
  uint16_t flags = settings.pathFlags;
  if (old) settings.EncodeVersion256Placement(mode, shift, flags);
  const uint16_t kind = StoredTextKind(settings);
  if (!stream.WriteFields(kTagTextSettings) ||
      !WriteItemFields(stream, kItemTextSettings, settings.hyphenate, mode, shift,
                       settings.pathLayoutMode, settings.alignment, settings.verticalAlignment,
                       kind, settings.anchor.x, settings.anchor.y) ||
      !WriteItemFields(stream, kItemPathIndex, settings.pathElementIndex, flags) ||
      !WriteItemFields(stream, kItemPathStart, settings.pathStartPoint.x,
                       settings.pathStartPoint.y) ||
      !WriteItemFields(stream, kItemPathAdjust, settings.pathAdjust))
    return false;
  if (!old) {
    const CMatrix& m = settings.savedTransform.matrix;
    // The reserved bytes once held a handle; they are written as zeros.
    if (!stream.WriteFields(uint32_t{kItemSavedTransform}, kSavedTransformSize, m.a, m.b, m.c, m.d,
                            m.tx, m.ty, uint32_t{0}, uint16_t{0}) ||
        !WriteItemFields(stream, kItemEffectiveShift, settings.pathShift[1]))
      return false;
  }
  if (settings.frameShape) {
    // Only framed text in a 0x0100 stream is turned into a polygon. A path, and any shape in a
    // later stream, is written as the primitive it is, followed by its full transform.
    if (old && !settings.HasPath()) {
      if (!WriteShapeAsPolygon(stream, body, detachedCopy)) return false;
    } else if (!settings.frameShape->Write(stream) ||
               !WriteAttributeItem(stream, kItemObjectTransform, settings.transform)) {
      return false;
    }
  }
  return stream.WriteFields(kTagTextSettingsEnd);
}

bool WriteTextBody(CRiffStream& stream, CTextBody& body, bool detachedCopy) {
  // A body with a single reference cannot be met again in the stream, so it takes index 0 and is
  // not entered in the object table. A negative index marks a body written before, and then the
  // record ends right after the index.
  const int32_t index = body.referenceCount() <= 1 ? 0 : stream.FindOrAddObject(body);
  if (!stream.WriteFields(kTagTextBody, index)) return false;
  if (index < 0) return stream.WriteFields(kTagTextBodyEnd);
  const CTextSettings& settings = body.settings();
  if (body.isPlain()) {
    if (!WritePlainItems(stream, settings) || !WriteAttributeBlocks(stream, settings.attributes))
      return false;
  } else {
    const ScopedMeasuring measuring(body.holder());
    if (!WriteAttributeBlocks(stream, settings.attributes) ||
        !WriteEngineItems(stream, body, detachedCopy))
      return false;
  }
  return stream.WriteFields(kTagTextBodyEnd);
}

// ---- Reading.

namespace {

// What a format-run group has read so far.
struct RunGroup {
  // Set from the start tag of a run to its end tag. While it is set, attribute blocks, formats and
  // object frames go to the run instead of the body.
  bool inside = false;
  // The number the finished format is registered under in the settings.
  uint32_t key = 0;
  std::unique_ptr<ParagraphFormat> paragraphFormat;
  std::unique_ptr<CharFormat> charFormat;
  AttributeSet attributes;
  std::optional<AttributeRecord> fourthAttribute;
  RefPtr<CDrawingObject> graphic;
};

// Reads one body. Read does not reset `run_`, `plain_` or `imageRead_`, so each body needs a new
// reader.
class BodyReader {
 public:
  BodyReader(CRiffStream& stream, CTextBody& body) : stream_(stream), body_(body) {}

  bool Read();

 private:
  CTextSettings& settings() { return body_.settings(); }
  // Dereferences without a check, so it may be used only once Read has called EnsureHolder, and
  // not after Fail.
  CTextBlock& holder() { return *body_.holder(); }
  bool ReadItem(ItemTag tag);
  bool ReadPlainText();
  bool ReadImage();
  bool ReadAttributes();
  bool ReadFormatGroup(ItemTag tag);
  bool ReadFrameReference();
  bool ReadSettingsGroup();
  bool ReadChainRecord();
  bool BeginRunGroup();
  void EndRunGroup();
  bool ReadGraphic();
  bool ImagePresent() const;
  bool LoadImage();
  bool Place();
  void Fail();

  CRiffStream& stream_;
  CTextBody& body_;
  RunGroup run_;
  // Set by a plain text item. It makes Read pass over the image and the placing and drop the
  // holder at the end, even when reading went well.
  bool plain_ = false;
  bool imageRead_ = false;
};

bool BodyReader::ReadItem(ItemTag tag) {
  switch (tag) {
    case kItemPlainText: return ReadPlainText();
    case kItemAnchor: return ReadItemFields(stream_, settings().anchor.x, settings().anchor.y);
    case kItemAlignments: {
      int16_t alignment = 0;
      int16_t vertical = 0;
      // When the item did not fill the values, the locals are still zero and must not replace the
      // alignments in the settings.
      bool filled = false;
      if (!ReadItemFieldsReporting(stream_, filled, alignment, vertical)) return false;
      if (filled) {
        settings().SetAlignment(nullptr, alignment);
        settings().verticalAlignment = vertical;
      }
      return true;
    }
    case kItemPathAdjust: return ReadItemFields(stream_, settings().pathAdjust);
    case kItemEngineImage: return ReadImage();
    case kTagAttributeBlock: return ReadAttributes();
    case kTagParagraphFormat:
    case kTagCharFormat: return ReadFormatGroup(tag);
    case kTagFrameReference: return ReadFrameReference();
    case kTagTextSettings: return ReadSettingsGroup();
    case kTagTextChain: return ReadChainRecord();
    case kTagFormatRun: return BeginRunGroup();
    case kTagFormatRunEnd: EndRunGroup(); return true;
    case kTagObjectFrame:
      // A drawing object has a use only as the graphic of a run; elsewhere in the record it is
      // passed over.
      if (run_.inside) return ReadGraphic();
      return stream_.SkipItem(tag);
    default: return stream_.SkipItem(tag);
  }
}

bool BodyReader::ReadPlainText() {
  plain_ = true;
  const auto length = stream_.ReadUInt32();
  if (!length) return false;
  auto bytes = stream_.ReadBytes(*length);
  if (!bytes) return false;
  // The text ends at its zero byte, or with the item when it has none.
  const auto end = std::find(bytes->begin(), bytes->end(), uint8_t{0});
  settings().text.assign(bytes->begin(), end);
  return true;
}

bool BodyReader::ReadImage() {
  const auto length = stream_.ReadUInt32();
  if (!length) return false;
  EngineBlob& blob = holder().blob;
  blob.bytes.clear();
  blob.position = 0;
  // A length of 150000 is read as 65536, 65536 and 18928 bytes. If a piece cannot be read, the
  // whole blob is reset, so ImagePresent never sees half an image.
  for (size_t left = *length; left > 0;) {
    const size_t piece = std::min(left, kImageReadPiece);
    const size_t at = blob.bytes.size();
    blob.bytes.resize(at + piece);
    if (!stream_.Read(blob.bytes.data() + at, piece)) {
      blob = {};
      return false;
    }
    left -= piece;
  }
  // This flag lives in the holder and so reaches the linked body that completes the chain, while
  // `imageRead_` tells only about this reader's own record.
  blob.present = true;
  imageRead_ = true;
  return true;
}

bool BodyReader::ReadAttributes() {
  AttributeSet set;
  // Line ends are masked out, as the text attributes have no place for them.
  if (!ReadAttributeBlock(stream_, kAcceptAllAttributes & ~kAcceptLineEnds, set)) return false;
  if (run_.inside) {
    if (IsFillOnly(set))
      run_.fourthAttribute = std::move(set.fill);
    else
      run_.attributes = std::move(set);
    return true;
  }
  TextAttributes& attributes = settings().attributes;
  if (IsFillOnly(set)) {
    attributes.fourthAttribute = std::move(set.fill);
    return true;
  }
  // All four are assigned, so an attribute missing from the block is cleared instead of keeping an
  // earlier value. The fourth attribute is left alone, which lets the two blocks come in either
  // order.
  attributes.lineStyle = std::move(set.lineStyle);
  attributes.fill = std::move(set.fill);
  attributes.effect = std::move(set.effect);
  attributes.font = set.font;
  return true;
}

bool BodyReader::ReadFormatGroup(ItemTag tag) {
  if (tag == kTagParagraphFormat) {
    // The format is read into a new object and stored only on success, so a failed read does not
    // leave a half-filled format in the run or the settings.
    auto format = std::make_unique<ParagraphFormat>();
    if (!ReadParagraphFormat(stream_, *format)) return false;
    (run_.inside ? run_.paragraphFormat : settings().paragraphFormat) = std::move(format);
    return true;
  }
  auto format = std::make_unique<CharFormat>();
  if (!ReadCharFormat(stream_, *format)) return false;
  (run_.inside ? run_.charFormat : settings().charFormat) = std::move(format);
  return true;
}

bool BodyReader::ReadFrameReference() {
  auto reference = std::make_unique<TextFrameRef>();
  if (!reference->Read(stream_)) return false;
  // A reference without geometry is accepted here and gets no engine frame. Read turns the body
  // down at the end if that is still so.
  if (reference->geometry) {
    // A frame read twice replaces the first, which leaves the engine.
    if (TextFrame* old = body_.engineFrame()) (void)TEDeleteFrame(holder().engine(), old, nullptr);
    // The engine receives the address of the geometry as its user value and fills the frame
    // pointer inside it. Moving `reference` into the settings later hands over ownership without
    // moving the geometry, so that address stays valid.
    const TextFrameGeometry& geometry = *reference->geometry;
    if (!holder().hasEngine() ||
        TECreateFrame(holder().engine(), reinterpret_cast<uintptr_t>(reference->geometry.get()),
                      &reference->geometry->frame, geometry.width, geometry.height) != TE_OK)
      return false;
  }
  settings().frameRef = std::move(reference);
  return true;
}

bool BodyReader::ReadSettingsGroup() {
  CTextSettings& s = settings();
  // Cleared so that a group without a filled settings item does not leave Place working from an
  // earlier kind.
  holder().textKind = 0;
  if (!s.formats) s.formats.emplace();
  for (;;) {
    const auto tag = stream_.ReadTag();
    if (!tag) return false;
    bool read = true;
    bool filled = false;
    switch (*tag) {
      case kTagTextSettingsEnd: return true;
      case kItemTextSettings: {
        uint16_t mode = 0;
        int16_t shift = 0;
        uint16_t kind = 0;
        read =
            ReadItemFieldsReporting(stream_, filled, s.hyphenate, mode, shift, s.pathLayoutMode,
                                    s.alignment, s.verticalAlignment, kind, s.anchor.x, s.anchor.y);
        if (read && filled) {
          s.pathVerticalMode[0] = s.pathVerticalMode[1] = mode;
          // The one stored shift fills both entries. A later effective shift item replaces only
          // the second: 40 followed by an effective 55 gives 40 and 55, while a stream without
          // that item gives 40 and 40. The order of the two items therefore matters.
          s.pathShift[0] = s.pathShift[1] = shift;
          holder().textKind = kind;
          s.versionCode =
              stream_.version() == kVersion0100 ? kTextVersion0100 : kTextVersionCurrent;
        }
        break;
      }
      case kItemPathIndex: read = ReadItemFields(stream_, s.pathElementIndex, s.pathFlags); break;
      case kItemSavedTransform: {
        CMatrix& m = s.savedTransform.matrix;
        // The locals start from the present matrix, and the matrix is replaced as a whole only
        // when the item filled them.
        double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
        read = ReadItemFieldsReporting(stream_, filled, a, b, c, d, tx, ty);
        if (read && filled) m = CMatrix{a, b, c, d, tx, ty};
        FreeEnvelopeList(s.savedTransform.envelopes);
        break;
      }
      case kItemPathAdjust: read = ReadItemFields(stream_, s.pathAdjust); break;
      case kItemPathStart:
        read = ReadItemFields(stream_, s.pathStartPoint.x, s.pathStartPoint.y);
        break;
      case kItemEffectiveShift: read = ReadItemFields(stream_, s.pathShift[1]); break;
      case kItemObjectTransform:
        read = ReadAttributeItem(stream_, kItemObjectTransform, s.transform);
        break;
      case kTagPrimitiveFrame: {
        RefPtr<CPathPrimitive> shape;
        read = ReadPathPrimitive(stream_, shape);
        if (read && shape) s.frameShape = std::move(shape);
        break;
      }
      default: stream_.SkipItem(*tag); break;
    }
    if (!read) return false;
  }
}

bool BodyReader::ReadChainRecord() {
  // The index is only looked at here. A back-reference is passed over as a whole by SkipItem,
  // index included, while a new chain consumes the index with ReadInt32 further down.
  const auto peeked = stream_.Peek(4);
  if (!peeked) return false;
  int32_t index = 0;
  std::memcpy(&index, peeked->data(), sizeof index);
  if (index < 0) {
    // A back-reference names a chain read before; anything else there counts as no chain.
    RefPtr<TextChain> chain = stream_.GetObjectOf<TextChain>(index);
    if (!stream_.SkipItem(kTagTextChain)) return false;
    if (!chain || chain->bodies().empty() || !body_.JoinHolder(*chain->bodies().front()))
      return true;
    // The body joins the shared holder before it enters the chain, because LoadImage loads the
    // frames of all bodies in the chain with that one holder's engine.
    chain->Append(body_);
    return true;
  }
  auto chain = MakeRef<TextChain>();
  // The holder of the first body read becomes the one the later bodies join, so its blob and
  // counters start afresh here.
  CTextBlock& shared = holder();
  shared.blob = {};
  shared.stream = &stream_;
  if (!stream_.ReadInt32()) return false;
  if (index > 0) (void)stream_.AddObject(index, chain);
  // Read adds one for each body at the end of its record. In a chain of three the count goes 1, 2,
  // 3 against a chain length of 3, and the third body finds the image ready to load.
  shared.bodiesRead = 0;
  shared.chainLength = 0;
  for (;;) {
    const auto tag = stream_.ReadTag();
    if (!tag) return false;
    if (*tag == kTagTextChainEnd) break;
    if (*tag == kItemChainLength) {
      if (!ReadItemFields(stream_, shared.chainLength)) return false;
    } else if (!stream_.SkipItem(*tag)) {
      return false;
    }
  }
  if (index > 0) stream_.FinishObject(index);
  chain->Append(body_);
  return true;
}

bool BodyReader::BeginRunGroup() {
  // Drops whatever a run without an end tag left behind, so it cannot leak into this one.
  run_ = {};
  run_.inside = true;
  const auto key = stream_.ReadUInt32();
  if (!key) return false;
  run_.key = *key;
  return true;
}

void BodyReader::EndRunGroup() {
  // An end tag without a start has nothing to register and is ignored.
  if (!run_.inside) return;
  // A key written twice names the format read first.
  if (settings().formats && settings().formats->FindRegistered(run_.key)) {
    run_ = {};
    return;
  }
  // The spec only borrows pointers into `run_`, with null for what the run did not hold. `run_`
  // must therefore stay untouched until the format has been built from it.
  const AttributeSet& a = run_.attributes;
  const TextFormatSpec spec{
      .font = a.font ? &*a.font : nullptr,
      .paragraphFormat = run_.paragraphFormat.get(),
      .charFormat = run_.charFormat.get(),
      .fill = a.fill ? &*a.fill : nullptr,
      .fourthAttribute = run_.fourthAttribute ? &*run_.fourthAttribute : nullptr,
      .lineStyle = a.lineStyle ? &*a.lineStyle : nullptr,
      .effect = a.effect ? &*a.effect : nullptr};
  auto format = MakeRef<CTextFormat>(spec, &body_);
  if (run_.graphic) {
    format->graphic = std::move(run_.graphic);
    format->graphicMode = kGraphicModeInline | kGraphicRemeasure;
  }
  settings().AddFormat(format);
  // Gives the format the key from the stream, which is also what the check for a repeated key
  // above looks for.
  settings().SetFormatKey(format.get(), run_.key);
  run_ = {};
}

bool BodyReader::ReadGraphic() {
  RefPtr<CDrawingObject> object;
  if (!ReadDrawingObject(stream_, object)) return false;
  // Objects other than groups are read and then dropped. That still counts as success, since the
  // stream now stands behind the object.
  if (object && object->kind() == ObjectKind::Group) run_.graphic = std::move(object);
  return true;
}

// A body without a chain needs an image from its own record. A linked body has to wait until the
// count of bodies read equals the chain length, because LoadImage loads one frame for each body of
// the chain and they must all be there.
bool BodyReader::ImagePresent() const {
  const CTextBlock* shared = body_.holder();
  if (!shared || !shared->blob.present) return false;
  if (!body_.GetChain()) return imageRead_;
  return shared->bodiesRead == shared->chainLength;
}

bool BodyReader::LoadImage() {
  CTextBlock& shared = holder();
  TextEngine& engine = shared.engine();
  const ScopedMeasuring measuring(&shared);
  const auto bodies = ImageBodies(body_);
  // ReadImage gathered the bytes; the engine now takes them from the start through
  // ReadEngineStream, which is handed the shared holder.
  shared.blob.position = 0;
  int16_t status = TEBeginRead(engine);
  for (CTextBody* each : bodies) {
    TextFrameRef* reference = each->settings().frameRef.get();
    if (status != TE_OK) break;
    // A linked body without geometry has no place for its frame, so the whole load is given up
    // instead of leaving that frame out.
    if (!reference || !reference->geometry) {
      status = TE_ERR_MISSING;
      break;
    }
    // The loaded frame takes the place of the one made when the reference was read.
    if (TextFrame* made = reference->frame()) (void)TEDeleteFrame(engine, made, nullptr);
    reference->geometry->frame = nullptr;
    status = TELoadFrame(engine, reinterpret_cast<uintptr_t>(reference->geometry.get()),
                         &reference->geometry->frame, ReadEngineStream,
                         reinterpret_cast<uintptr_t>(&shared));
  }
  // Resolving waits until every frame has been loaded, so that objects in one frame can refer to
  // those of another.
  for (CTextBody* each : bodies)
    if (status == TE_OK) status = TEResolveObject(engine, each->engineFrame());
  // A read the engine has begun is closed on both paths, by TEEndRead after success and by
  // TEAbandonRead otherwise.
  if (status == TE_OK) {
    const FrameUpdate* updates = nullptr;
    status = TEEndRead(engine, &updates);
  } else {
    (void)TEAbandonRead(engine);
  }
  // The image is dropped whether or not it loaded, which also clears `present` for the shared
  // holder.
  shared.blob = {};
  for (CTextBody* each : bodies)
    if (TextFrameRef* reference = each->settings().frameRef.get()) reference->region.reset();
  return status == TE_OK;
}

// Puts the frame where the settings say, by the kind of text read. It runs after the image has
// been loaded, so it works on the loaded frame. A kind that is not listed is left unplaced and
// does not count as an error.
bool BodyReader::Place() {
  CTextSettings& s = settings();
  switch (static_cast<TextKind>(holder().textKind)) {
    case TextKind::Point: body_.PlaceFrame(s.anchor, s.alignment, s.verticalAlignment); return true;
    case TextKind::Framed: {
      // The values are copied out first because the calls below work on the same settings. The
      // vertical alignment is set again afterwards for a rectangle, unless it is 0 or 2; a stored
      // 1, for example, is applied once more.
      const int16_t vertical = s.verticalAlignment;
      const RefPtr<CPathPrimitive> shape = s.frameShape;
      const CObjectTransform transform = s.transform;
      body_.SetShapeAndTransform(shape, &transform);
      if (shape && shape->type() == PRIM_RECT && vertical != 2 && vertical != 0)
        body_.SetVerticalAlignment(vertical);
      return true;
    }
    case TextKind::OnPath: {
      // Text on a path cannot be laid out without the path, so this is the one kind whose placing
      // can fail.
      if (!s.frameShape) return false;
      const RefPtr<CPathPrimitive> shape = s.frameShape;
      const CObjectTransform transform = s.transform;
      (void)body_.SetFrameGeometry(shape, s.pathLayoutMode, s.pathVerticalMode[0], s.pathShift[1],
                                   transform, s.pathFlags, s.pathElementIndex);
      // A start point of 0,0 counts as none, and the layout keeps the start it has.
      if (s.pathStartPoint != LongPoint{} && s.pathLayout)
        SetPathStartPoint(s.pathStartPoint, *s.pathLayout);
      return true;
    }
    default: return true;
  }
}

// The formats an engine text needs, where the record left them out.
void DefaultMissingFormats(CTextSettings& settings) {
  if (!settings.paragraphFormat) settings.paragraphFormat = std::make_unique<ParagraphFormat>();
  if (!settings.charFormat) settings.charFormat = std::make_unique<CharFormat>();
  if (!settings.formats) settings.formats.emplace();
}

// Leaves the body in plain form without a holder. This is the end of a failed read and also the
// normal end of a plain record.
void BodyReader::Fail() {
  // A linked body leaves its chain; the holder the others share lives on with them.
  if (body_.GetChain()) TextChain::ReleaseBody(body_);
  settings().plainForm = 1;
  body_.DestroyHolder();
}

bool BodyReader::Read() {
  // The handlers use the holder without checking it, so it has to exist before the first item is
  // read.
  body_.EnsureHolder(true);
  const auto index = stream_.ReadInt32();
  if (!index) return false;
  // The body is entered under its index before its items are read, and finished only when the
  // whole read has succeeded.
  if (*index > 0) (void)stream_.AddObject(*index, &body_);
  bool read = true;
  for (;;) {
    const auto tag = stream_.ReadTag();
    if (!tag) {
      read = false;
      break;
    }
    if (*tag == kTagTextBodyEnd) break;
    if (!ReadItem(*tag)) {
      read = false;
      break;
    }
  }
  // Counted before ImagePresent compares the numbers, so that the last body of a chain finds them
  // equal.
  if (body_.holder()) ++body_.holder()->bodiesRead;
  if (read && !plain_) {
    DefaultMissingFormats(settings());
    // An engine body without a frame has nothing to show its text in.
    if (!settings().frameRef || !settings().frameRef->geometry) read = false;
  }
  // A body with no image, or one whose chain is still incomplete, passes over the load and is
  // placed all the same. Only an image that is there and cannot be loaded is an error.
  if (read && !plain_ && ImagePresent() && !LoadImage()) {
    stream_.SetError(kStatusTextEngine);
    read = false;
  }
  if (read && !plain_) {
    settings().plainForm = 0;
    if (!Place()) read = false;
  }
  // Plain text is never linked: a damaged record that says both is read as plain text.
  if (!read || plain_) Fail();
  if (read && *index > 0) stream_.FinishObject(*index);
  return read;
}

}  // namespace

bool ReadTextBody(CRiffStream& stream, CTextBody& body) { return BodyReader(stream, body).Read(); }

}  // namespace crv
