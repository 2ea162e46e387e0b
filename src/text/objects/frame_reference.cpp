#include "text/objects/frame_reference.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "geometry/elements/element_list.h"
#include "model/primitives/path_primitive.h"
#include "model/riff/riff_stream.h"
#include "text/engine/region/span_region.h"
#include "text/objects/body_drawing.h"
#include "text/objects/editing/format_changes.h"
#include "text/objects/frame_shapes.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/path_layout.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {
namespace {

void Report(int16_t* status, int16_t value) {
  if (status) *status = value;
}

// The engine's texts start at their frame's text; an empty one counts one paragraph.
int32_t CountParagraphs(TextParagraph* text) {
  int32_t count = 0;
  for (TextParagraph* p = text; p; p = p->Next()) ++count;
  return std::max(count, 1);
}

// Steps that run only while every earlier one succeeded, each update list applied.
class FrameSteps {
 public:
  FrameSteps(CTextBlock& holder, TextFrame* frame) : holder_(holder), frame_(frame) {}
  template <class Call>
  FrameSteps& Then(Call call) {
    if (status_ != TE_OK) return *this;
    const FrameUpdate* updates = nullptr;
    status_ = call(holder_.engine(), frame_, &updates);
    if (status_ == TE_OK && updates)
      ApplyFrameUpdates(holder_, nullptr, updates, holder_.body, false);
    return *this;
  }
  int16_t status() const { return status_; }
  bool ok() const { return status_ == TE_OK; }

 private:
  CTextBlock& holder_;
  TextFrame* frame_;
  int16_t status_ = TE_OK;
};

// Clears the frame's region, gives it the vertical alignment, sizes it to `width` by `height`
// and recomposes it, stopping at the first step that fails.
FrameSteps& RefitFrame(FrameSteps& steps, int16_t verticalCode, int32_t width, int32_t height) {
  return steps
      .Then([](TextEngine& e, TextFrame* f, const FrameUpdate** u) {
        return TEClearFrameRegion(e, f, u);
      })
      .Then([&](TextEngine& e, TextFrame* f, const FrameUpdate**) {
        return TESetVerticalAlignment(e, f, ToEngineVerticalAlignment(verticalCode));
      })
      .Then([&](TextEngine& e, TextFrame* f, const FrameUpdate** u) {
        return TESetFrameSize(e, f, u, width, height);
      })
      .Then([](TextEngine& e, TextFrame* f, const FrameUpdate** u) {
        return TERecomposeFrameNow(e, f, u);
      });
}

void FreePathData(CTextSettings& settings) {
  settings.pathLayout.reset();
  settings.glyphMatrices.clear();
  settings.glyphAdvances.clear();
}

int32_t SettingsFontHeight(const CTextSettings& settings) {
  return settings.attributes.font ? settings.attributes.font->height : 0;
}

// Writes the new alignment into the paragraph format of every run of the whole text. A format
// that a copy of the body shares is not changed in place: this text's runs take a new one.
void RealignRuns(CTextBlock& holder, CTextSettings& settings, TextFrame* frame, int16_t alignment) {
  TextEngine& engine = holder.engine();
  const TextPosition* whole = nullptr;
  if (TESelectAtPoint(engine, frame, 0, 0, 6, &whole) != TE_OK || !whole) return;
  holder.position = whole;
  if (!PrepareFormatChange(holder, settings)) return;
  const FormatRunList* runs = nullptr;
  if (TEGetSelectionFormats(engine, whole, &runs) != TE_OK || !runs) return;
  FormatRunList changed = *runs;
  bool any = false;
  for (FormatRunEntry& run : changed) {
    CTextFormat* format = CTextFormat::FromHandle(run.format);
    if (!format || format->paragraphFormat->alignment == alignment) continue;
    any = true;
    if (format->referenceCount() > 1) {
      const auto copy = MakeRef<CTextFormat>(*format, &settings);
      copy->paragraphFormat->alignment = alignment;
      run.format = copy->handle();
    } else {
      format->paragraphFormat->alignment = alignment;
    }
  }
  if (!any) return;
  // The engine keeps the measures of the format it measured last: one changed in place must be
  // measured again.
  engine.measuring.format = 0;
  const FrameUpdate* updates = nullptr;
  if (TESetSelectionFormats(engine, changed, &updates) == TE_OK)
    ApplyFrameUpdates(holder, nullptr, updates, holder.body, false);
}

// Turns off the frame's automatic height and width; true when either was on.
bool DisableAutoSize(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates) {
  uint16_t autoHeight = 0, autoWidth = 0;
  (void)TEGetAutoHeight(engine, frame, &autoHeight);
  (void)TEGetAutoWidth(engine, frame, &autoWidth);
  if (autoHeight) (void)TEDisableAutoHeight(engine, frame, updates);
  if (autoWidth) (void)TEDisableAutoWidth(engine, frame, updates);
  return autoHeight || autoWidth;
}

}  // namespace

int32_t ToEngineVerticalAlignment(int16_t code) {
  switch (code) {
    case 1: return 1;
    case 3: return 3;
    case 4:
    case 5: return 5;
    default: return 2;
  }
}

// ---- The frame reference.

TextFrameRef::TextFrameRef() : geometry(std::make_unique<TextFrameGeometry>()) {}

TextFrameRef::TextFrameRef(CTextBlock& holder, CElementList& elements, const CMatrix& matrix,
                           int16_t* status)
    : geometry(std::make_unique<TextFrameGeometry>()) {
  LongRect bounds = kEmptyLongRect;
  ElementListBounds(bounds, elements);
  (void)FlattenElementList(false, false, elements);
  if (!CreateEngineFrame(holder, bounds)) return;
  (void)SetFrameFromElements(holder, elements, matrix, status, true, *this);
}

TextFrameRef::TextFrameRef(CTextBlock& holder, const TextFrameRef& source, CTextBlock& sourceHolder,
                           const CTextBody* sourceBody, bool copyText, int16_t* status)
    : geometry(std::make_unique<TextFrameGeometry>()) {
  Report(status, TE_OK);
  if (source.geometry) *geometry = *source.geometry;
  geometry->frame = nullptr;
  const int16_t created =
      TECreateFrame(holder.engine(), reinterpret_cast<uintptr_t>(geometry.get()), &geometry->frame,
                    std::max(geometry->width, 0), std::max(geometry->height, 0));
  Report(status, created);
  if (created == TE_OK)
    (void)CopyRegionAndText(holder, source, sourceHolder, sourceBody, copyText, status);
}

TextFrameRef::~TextFrameRef() { (void)DestroySpanRegion(std::move(region)); }

bool TextFrameRef::CreateEngineFrame(CTextBlock& holder, const LongRect& rect) {
  if (!geometry) return false;
  geometry->width = std::max(SaturateSub(rect.right, rect.left), 0);
  geometry->height = std::max(SaturateSub(rect.bottom, rect.top), 0);
  return TECreateFrame(holder.engine(), reinterpret_cast<uintptr_t>(geometry.get()),
                       &geometry->frame, geometry->width, geometry->height) == TE_OK;
}

bool TextFrameRef::CopyRegionAndText(CTextBlock& holder, const TextFrameRef& source,
                                     CTextBlock& sourceHolder, const CTextBody* sourceBody,
                                     bool copyText, int16_t* status) {
  TextEngine& engine = holder.engine();
  TextEngine& sourceEngine = sourceHolder.engine();
  TextFrame* sourceFrame = source.frame();
  (void)DestroySpanRegion(std::move(region));
  region = CreateSpanRegion(kFrameRowStep);
  if (!region) {
    Report(status, TE_ERR_MEMORY);
    return false;
  }
  // A source read from a stream keeps its shape in the engine frame alone.
  const SpanRegion* shape = source.region.get();
  if (!shape && sourceFrame && sourceFrame->ShapeKind() == MODE_REGION)
    shape = sourceFrame->region.get();
  int16_t result = TE_OK;
  const FrameUpdate* updates = nullptr;
  if (shape) {
    result = CopySpanRegion(region.get(), shape);
    if (result == TE_OK) result = TESetFrameRegion(engine, frame(), region.get(), &updates);
  }
  const bool linked = sourceBody && sourceBody->GetChain();
  if (result == TE_OK && (linked || copyText) && sourceFrame) {
    // Only what the source frame shows: of a chain, a duplicate of its frame holds that part.
    TextFrame* shown = sourceFrame;
    if (linked) {
      shown = nullptr;
      result = TEDuplicateFrame(sourceEngine, sourceFrame, 0, &shown);
    }
    TextParagraph* text = nullptr;
    int32_t length = 0;
    if (result == TE_OK) result = TEGetFrameText(sourceEngine, shown, &text);
    if (result == TE_OK && text) result = TEGetTextLength(sourceEngine, text, &length);
    if (result == TE_OK && text && length > 0) {
      const TextSource* exported = nullptr;
      result = TEExportText(sourceEngine, text, &exported);
      if (result == TE_OK && exported) {
        const TextSource copy = *exported;
        result = TEAppendText(engine, frame(), copy, &updates);
      }
    }
    // The duplicate has done its work; its host data was never ours to keep.
    if (linked && shown) {
      const FrameUpdate* ignored = nullptr;
      if (text && shown->text == text) (void)TEDeleteText(sourceEngine, text, &ignored);
      (void)TEDeleteFrame(sourceEngine, shown, &ignored);
    }
  }
  Report(status, result);
  if (result == TE_OK && updates) ApplyFrameUpdates(holder, nullptr, updates, holder.body, false);
  return result == TE_OK;
}

void TextFrameRef::GetFrameRect(LongRect& destination) const {
  destination = geometry ? geometry->frameRect : LongRect{};
}

int32_t TextFrameRef::EngineVerticalAlignment() const {
  const TextFrame* f = frame();
  if (!f) return 0;
  return f->verticalAlignment >= 1 && f->verticalAlignment <= 5 ? f->verticalAlignment : 0;
}

bool TextFrameRef::TextOverflows(CTextBlock& holder) const {
  if (!frame()) return false;
  const LineInfo* lines = nullptr;
  uint16_t count = 0;
  uint16_t overflow = 0;
  if (TEGetFrameLines(holder.engine(), frame(), &lines, &count, &overflow) != TE_OK) return false;
  return overflow != 0;
}

bool TextFrameRef::Read(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagFrameReferenceEnd) return true;
    if (*tag != kItemFrameReference) {
      stream.SkipItem(*tag);
      continue;
    }
    const auto length = stream.ReadUInt32();
    if (!length) return false;
    uint32_t rest = *length;
    if (rest >= kFrameReferenceSize) {
      TextFrameGeometry g;
      int32_t frameValue = 0;
      uint16_t word = 0;
      LongRect box{};
      if (!stream.ReadFields(g.extra1, g.extra2, frameValue, g.frameRect.left, g.frameRect.top,
                             g.frameRect.right, g.frameRect.bottom, g.textRect.left, g.textRect.top,
                             g.textRect.right, g.textRect.bottom, g.textBox.x, g.textBox.y,
                             g.textBox.width, g.textBox.height, g.width, g.height, word, box.left,
                             box.top, box.right, box.bottom))
        return false;
      // The stored frame handle means nothing now: the reader makes a new frame.
      g.frame = geometry ? geometry->frame : nullptr;
      if (geometry) *geometry = g;
      measuring = word;
      bounds = box;
      rest -= kFrameReferenceSize;
    }
    if (rest && !stream.SkipBytes(rest)) return false;
  }
}

bool TextFrameRef::Write(CRiffStream& stream) const {
  const TextFrameGeometry g = geometry ? *geometry : TextFrameGeometry{};
  // Handles are addresses here: the stored one is 0.
  return stream.WriteFields(kTagFrameReference) &&
         stream.WriteFields(kItemFrameReference, kFrameReferenceSize, g.extra1, g.extra2,
                            int32_t{0}, g.frameRect.left, g.frameRect.top, g.frameRect.right,
                            g.frameRect.bottom, g.textRect.left, g.textRect.top, g.textRect.right,
                            g.textRect.bottom, g.textBox.x, g.textBox.y, g.textBox.width,
                            g.textBox.height, g.width, g.height, measuring, bounds.left, bounds.top,
                            bounds.right, bounds.bottom) &&
         stream.WriteFields(kTagFrameReferenceEnd);
}

void TextFrameRef::GetFrameWords(CTextBlock&, uint16_t pair[2]) const { (void)pair; }
void TextFrameRef::SetFrameWords(CTextBlock&, const uint16_t pair[2]) { (void)pair; }

LongRect PointTextRect(LongPoint point, int16_t alignment, int16_t verticalCode, int64_t width,
                       int64_t height) {
  const int64_t w = width, h = height;
  int64_t left = point.x, right = int64_t{point.x} + w;
  if (alignment == 0)
    left = point.x - w / 2, right = point.x + w / 2;
  else if (alignment == 2 || alignment == 4)
    left = int64_t{point.x} - w, right = point.x;
  int64_t top = point.y, bottom = int64_t{point.y} + h;
  if (verticalCode == 1)
    top = point.y - h / 2, bottom = point.y + h / 2;
  else if (verticalCode == 3)
    top = int64_t{point.y} - h, bottom = point.y;
  return {Saturate<int32_t>(left), Saturate<int32_t>(top), Saturate<int32_t>(right),
          Saturate<int32_t>(bottom)};
}

// ---- Settings operations.

void CTextSettings::PlacePointText(CTextBlock& holder, LongPoint point, int16_t newAlignment,
                                   int16_t verticalCode, int16_t* status, int32_t height) {
  if (!frameRef || !frameRef->geometry || !holder.hasEngine()) return;
  const ScopedMeasuring measuring(&holder);
  anchor = point;
  TextEngine& engine = holder.engine();
  TextFrame* frame = frameRef->frame();
  TextParagraph* text = nullptr;
  int32_t length = 0;
  if (TEGetFrameText(engine, frame, &text) == TE_OK && text)
    (void)TEGetTextLength(engine, text, &length);
  const int64_t fontHeight = SettingsFontHeight(*this);
  const int64_t h = height  ? height
                    : frame ? fontHeight * (CountParagraphs(text) + 5)
                            : 4 * fontHeight;
  const LongRect rect = PointTextRect(point, newAlignment, verticalCode, sizeLimit, h);

  transform = CObjectTransform{};
  if (HasPath()) FreePathData(*this);
  std::optional<SavedSelection> saved;
  if (holder.position && text) saved = SaveSelection(holder, frame);
  if (text && length > 0) RealignRuns(holder, *this, frame, newAlignment);
  frameShape = nullptr;
  holder.position = nullptr;
  if (paragraphFormat) paragraphFormat->alignment = newAlignment;

  CElementList elements;
  (void)AppendElement(InitRectElement(GraphicElementKind::Rect, rect), elements);
  int16_t result = TE_OK;
  // The frame takes its new shape, size and alignment in one composition: while updates wait,
  // each step only marks the frame, and the last step composes it.
  const bool suspend = engine.updatesEnabled && TESuspendUpdates(engine) == TE_OK;
  const bool shaped = SetFrameFromElements(holder, elements, CMatrix{}, &result, false, *frameRef);
  FrameSteps steps(holder, frame);
  if (shaped && result == TE_OK)
    result = RefitFrame(steps, verticalCode, frameRef->geometry->width, frameRef->geometry->height)
                 .status();
  if (suspend) {
    const FrameUpdate* updates = nullptr;
    if (TEResumeUpdates(engine, &updates) == TE_OK && updates)
      ApplyFrameUpdates(holder, nullptr, updates, holder.body, false);
  }
  Report(status, result);
  verticalAlignment = verticalCode;
  alignment = newAlignment;
  if (saved && result == TE_OK)
    RestoreSelection(holder, saved);
  else
    holder.position = nullptr;
  if (height == 0) EnlargePointFrame(holder);
}

void CTextSettings::SetVerticalAlignment(CTextBlock& holder, int16_t code) {
  verticalAlignment = code;
  if (plainForm || !frameRef || !holder.hasEngine()) return;
  if (!frameShape) {
    PlacePointText(holder, anchor, paragraphFormat ? paragraphFormat->alignment : alignment, code,
                   nullptr, 0);
    return;
  }
  const ScopedMeasuring measuring(&holder);
  TextFrame* frame = frameRef->frame();
  const ScopedSelection selection(holder, frame);
  TextEngine& engine = holder.engine();
  const FrameUpdate* updates = nullptr;
  if (DisableAutoSize(engine, frame, &updates) && updates)
    ApplyFrameUpdates(holder, nullptr, updates, holder.body, false);
  FrameSteps steps(holder, frame);
  (void)RefitFrame(steps, code, frameRef->geometry->width, frameRef->geometry->height);
}

bool CTextSettings::SetFrameShape(int16_t* status, const RefPtr<CPathPrimitive>& primitive,
                                  CTextBlock& holder) {
  if (!primitive) {
    if (HasPath()) FreePathData(*this);
    if (!frameShape) return true;
    CElementList elements;
    if (!frameShape->AppendElements(elements, false, 0) || elements.empty() ||
        elements[0].points.empty())
      return false;
    PlacePointText(
        holder, elements[0].points[0], paragraphFormat ? paragraphFormat->alignment : alignment,
        static_cast<int16_t>(frameRef ? frameRef->EngineVerticalAlignment() : 0), status, 0);
    return true;
  }
  frameShape = primitive;
  if (HasPath()) {
    if (!SetPathGeometry(holder, primitive, pathLayoutMode, pathVerticalMode[0], pathShift[1],
                         pathFlags, pathElementIndex, false))
      return false;
    if (pathLayout) (void)SetPathStartPoint(pathStartPoint, *pathLayout);
    return true;
  }
  if (!frameRef || !holder.hasEngine()) return false;
  CElementList elements;
  if (!primitive->AppendElements(elements, true, 0)) return false;
  if (!SetFrameFromElements(holder, elements, transform.matrix, status, true, *frameRef))
    return false;
  const FrameUpdate* updates = nullptr;
  if (TERecomposeFrame(holder.engine(), frameRef->frame(), &updates) == TE_OK)
    ApplyFrameUpdates(holder, nullptr, updates, holder.body, false);
  return true;
}

void CTextSettings::SetAutoSize(CTextBlock& holder, int16_t mode) {
  if (!frameRef || !frameRef->geometry || !holder.hasEngine()) return;
  TextFrame* frame = frameRef->frame();
  const ScopedSelection selection(holder, frame);
  TextEngine& engine = holder.engine();
  const FrameUpdate* ignored = nullptr;
  (void)DisableAutoSize(engine, frame, &ignored);
  FrameSteps steps(holder, frame);
  if (mode == 2)
    steps.Then([](TextEngine& e, TextFrame* f, const FrameUpdate** u) {
      return TEEnableAutoHeight(e, f, u);
    });
  else if (mode == 1)
    steps.Then([](TextEngine& e, TextFrame* f, const FrameUpdate** u) {
      return TEEnableAutoWidth(e, f, u);
    });
  steps.Then([](TextEngine& e, TextFrame* f, const FrameUpdate** u) {
    return TEClearFrameRegion(e, f, u);
  });
  steps.Then([&](TextEngine& e, TextFrame* f, const FrameUpdate** u) {
    return TESetFrameSize(e, f, u, frameRef->geometry->width, frameRef->geometry->height);
  });
  steps.Then([](TextEngine& e, TextFrame* f, const FrameUpdate** u) {
    return TERecomposeFrameNow(e, f, u);
  });
  if (steps.ok() && holder.measureContext)
    (void)TEDrawFrame(engine, frame, &frameRef->geometry->frameRect);
}

}  // namespace crv
