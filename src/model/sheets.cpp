/*
 * Reads, writes, copies and draws the sheets section as a tree of sheets, layers and objects. The
 * stored form is nested groups of tagged items: the readers of sheets, layers and page setups
 * start after the opening tag, loop until the closing tag and skip items they do not know, while
 * the writers emit both tags. A failure in a nested group fails the groups around it. In drawing,
 * false means stop, so hidden sheets and skipped layers return true.
 */
#include "model/sheets.h"

#include "model/drawing_object.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"

namespace crv {
namespace {

constexpr FOURCC kSheetsList = mmioFOURCC('d', 'i', 'd', 's');
constexpr FOURCC kSheetsChunk = mmioFOURCC('d', 'r', 's', 't');

// A group's closing tag is its opening tag plus one. The high bit alone tells the sheet tag
// 0x80000030 from item 48, which is 0x30, so tags are compared whole.
constexpr ItemTag kTagSheets = 0x80000020;
constexpr ItemTag kTagSheetsEnd = 0x80000021;
constexpr ItemTag kTagSheet = 0x80000030;
constexpr ItemTag kTagSheetEnd = 0x80000031;
constexpr ItemTag kTagPageSetup = 0x80000032;
constexpr ItemTag kTagPageSetupEnd = 0x80000033;
constexpr ItemTag kTagLayer = 0x80000040;
constexpr ItemTag kTagLayerEnd = 0x80000041;

enum : uint32_t {
  kItemCurrentSheet = 32,
  kItemSheetFields = 48,
  kItemPageSetupFields = 49,
  kItemPageMatrix = 52,
};

}  // namespace

bool ReadPageSetup(CRiffStream& stream, PageSetup& setup) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagPageSetupEnd) return true;
    if (*tag == kItemPageSetupFields) {
      PageSetup& s = setup;
      // The order has to match WritePageSetup: 2 + 2 + 4 + 4 + 16 = 28 bytes. A group without this
      // item leaves setup as the caller passed it.
      if (!ReadItemFields(stream, s.custom, s.orientation, s.width, s.height, s.printable.left,
                          s.printable.top, s.printable.right, s.printable.bottom))
        return false;
    } else {
      stream.SkipItem(*tag);
    }
  }
}

bool WritePageSetup(CRiffStream& stream, const PageSetup& s) {
  return stream.WriteFields(kTagPageSetup) &&
         WriteItemFields(stream, kItemPageSetupFields, s.custom, s.orientation, s.width, s.height,
                         s.printable.left, s.printable.top, s.printable.right,
                         s.printable.bottom) &&
         stream.WriteFields(kTagPageSetupEnd);
}

namespace {

// Draws the drawables in order, or last to first for negative draw flags, until one says stop.
template <class List>
bool DrawInOrder(const List& items, CRenderContext& context, uint32_t state, uint16_t drawFlags) {
  const size_t count = items.size();
  for (size_t k = 0; k < count; ++k) {
    // With three items and kDrawReversed, k = 0, 1, 2 draws items 2, 1, 0. Null items are passed
    // over. The state carries simplify in its high 16 bits and the draw flags in its low ones:
    // 0x00020005 gives 2 and 5.
    const auto& item = items[(drawFlags & kDrawReversed) ? count - 1 - k : k];
    if (item &&
        !item->Draw(context, static_cast<uint16_t>(state >> 16), static_cast<uint16_t>(state)))
      return false;
  }
  return true;
}

}  // namespace

void SetPageSetup(uint16_t orientation, int32_t width, int32_t height, const LongRect& printable,
                  const PageSetup& defaults, PageSetup& setup) {
  setup.orientation = orientation;
  setup.width = width;
  setup.height = height;
  setup.printable = printable;
  // All four values have to match: the Letter size and orientation with another printable
  // rectangle still gives custom 1 against the Letter defaults.
  const bool standard = orientation == defaults.orientation && width == defaults.width &&
                        height == defaults.height && printable == defaults.printable;
  setup.custom = standard ? 0 : 1;
}

// Layers.

bool CLayer::IsSkipped(uint16_t drawFlags) const {
  if (!IsVisible() && !(drawFlags & kDrawHidden)) return true;
  // The layer state matters only under kDrawSkipMarkedLayers, and a layer without the property
  // does not count as marked.
  int16_t state = 0;
  return (drawFlags & kDrawSkipMarkedLayers) && properties().GetValue(kPropertyLayerState, state) &&
         state == -1;
}

bool CLayer::Draw(CRenderContext& context, uint16_t simplify, uint16_t drawFlags) {
  // True means go on: DrawInOrder would take false as a stop and leave out the remaining layers.
  if (IsSkipped(drawFlags)) return true;
  const ObjectAttributeScope attributes(context, *this, simplify, drawFlags);
  return DrawChildren(context, attributes.childSimplify(), attributes.childFlags(), objects_);
}

bool CLayer::Read(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    // Finding no tag before kTagLayerEnd fails the layer, and with it the sheet and the section.
    if (!tag) return false;
    bool read = true;
    if (*tag == kTagLayerEnd) return true;
    if (*tag == kTagDrawableBlock)
      read = ReadDrawableBlock(stream, *this);
    else if (*tag == kTagObjectList)
      read = ReadObjectList(stream, objects_);
    else
      stream.SkipItem(*tag);
    if (!read) return false;
  }
}

bool CLayer::Write(CRiffStream& stream) const {
  return stream.WriteFields(kTagLayer) && WriteDrawableBlock(stream, *this) &&
         WriteObjectList(stream, objects_) && stream.WriteFields(kTagLayerEnd);
}

// Sheets.

CSheet::CSheet(uint16_t sheetWord, uint32_t value1, uint32_t value2) : sheetWord_(sheetWord) {
  values_[0] = value1;
  values_[1] = value2;
}

CSheet::CSheet(const CSheet& other)
    : CDrawable(other),
      pageSetup_(other.pageSetup_),
      currentLayer_(other.currentLayer_),
      sheetWord_(other.sheetWord_),
      matrixSet_(other.matrixSet_),
      pageMatrix_(other.pageMatrix_),
      sheetWord2_(other.sheetWord2_) {
  std::copy(std::begin(other.values_), std::end(other.values_), values_);
  // Null layers are copied as null, so that currentLayer_ names the same position in the copy.
  for (const auto& layer : other.layers_)
    layers_.push_back(layer ? std::make_unique<CLayer>(*layer) : nullptr);
}

bool CSheet::Draw(CRenderContext& context, uint16_t simplify, uint16_t drawFlags) {
  if (!IsVisible() && !(drawFlags & kDrawHidden)) return true;
  const ObjectAttributeScope attributes(context, *this, simplify, drawFlags);
  return DrawInOrder(layers_, context, attributes.state(), drawFlags);
}

bool CSheet::Read(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    bool read = true;
    switch (*tag) {
      case kTagSheetEnd: return true;
      case kItemSheetFields:
        // The order has to match CSheet::Write: values_[0] and values_[1] come before sheetWord2_,
        // the other four after it.
        read = ReadItemFields(stream, currentLayer_, sheetWord_, values_[0], values_[1],
                              sheetWord2_, values_[2], values_[3], values_[4], values_[5]);
        break;
      case kItemPageMatrix: {
        CMatrix& m = pageMatrix_;
        bool filled = false;
        read = ReadItemFieldsReporting(stream, filled, m.a, m.b, m.c, m.d, m.tx, m.ty);
        if (filled) matrixSet_ = 1;
        break;
      }
      case kTagPageSetup: read = ReadPageSetup(stream, pageSetup_); break;
      case kTagLayer: {
        auto layer = std::make_unique<CLayer>();
        read = layer->Read(stream);
        // A layer is added once its closing tag has been read, so no half-read layer enters the
        // sheet.
        if (read) layers_.push_back(std::move(layer));
        break;
      }
      case kTagDrawableBlock: read = ReadDrawableBlock(stream, *this); break;
      default: stream.SkipItem(*tag);
    }
    if (!read) return false;
  }
}

bool CSheet::Write(CRiffStream& stream) const {
  const CMatrix& m = pageMatrix_;
  if (!stream.WriteFields(kTagSheet) || !WriteDrawableBlock(stream, *this) ||
      !WritePageSetup(stream, pageSetup_) ||
      !WriteItemFields(stream, kItemSheetFields, currentLayer_, sheetWord_, values_[0], values_[1],
                       sheetWord2_, values_[2], values_[3], values_[4], values_[5]) ||
      !WriteItemFields(stream, kItemPageMatrix, m.a, m.b, m.c, m.d, m.tx, m.ty))
    return false;
  for (const auto& layer : layers_)
    if (layer && !layer->Write(stream)) return false;
  return stream.WriteFields(kTagSheetEnd);
}

// The sheets section.

CSheetSet::CSheetSet() : CSection(kSectionSheets, kSheetsList) {}

CSheetSet::CSheetSet(const CSheetSet& other) : CSection(other), currentSheet_(other.currentSheet_) {
  for (const auto& sheet : other.sheets_)
    sheets_.push_back(sheet ? std::make_unique<CSheet>(*sheet) : nullptr);
}

CSheet* CSheetSet::CurrentSheet() const {
  // An index of -1, the value in a new set, names no sheet. A null slot within range also gives
  // null.
  if (currentSheet_ < 0 || static_cast<size_t>(currentSheet_) >= sheets_.size()) return nullptr;
  return sheets_[static_cast<size_t>(currentSheet_)].get();
}

bool CSheetSet::Read(CRiffStream& stream, uint32_t listType) {
  setListType(listType);
  bool isList = false;
  uint32_t id = 0;
  // Only a plain chunk "drst" whose first tag is kTagSheets is accepted. These early returns leave
  // the stream inside the LIST, and the loader's ascent to the top takes it out.
  if (stream.NextChunk(isList, id) != ChunkResult::Entered || isList || id != kSheetsChunk)
    return false;
  const auto opening = stream.ReadTag();
  if (!opening || *opening != kTagSheets) return false;
  bool read = true;
  while (read) {
    const auto tag = stream.ReadTag();
    if (!tag) {
      read = false;
    } else if (*tag == kTagSheetsEnd) {
      break;
    } else if (*tag == kTagSectionProperties) {
      read = ReadSectionProperties(*this, stream);
    } else if (*tag == kItemCurrentSheet) {
      read = ReadItemFields(stream, currentSheet_);
    } else if (*tag == kTagSheet) {
      auto sheet = std::make_unique<CSheet>();
      read = sheet->Read(stream);
      if (read) sheets_.push_back(std::move(sheet));
    } else {
      // Groups of other families and unknown items alike.
      stream.SkipItem(*tag);
    }
  }
  // Runs after a failed read too, so that the chunk is left either way; the ascent does not change
  // the result.
  stream.AscendTo(-1, true);
  return read;
}

// Leaves the stream where it was, outside the LIST, so that the next section follows it.
bool CSheetSet::Write(CRiffStream& stream) {
  // Taken before anything is entered, so that each way out can return to this depth.
  const int outside = stream.depth();
  bool isList = true;
  uint32_t id = kSheetsList;
  if (stream.NextChunk(isList, id) != ChunkResult::Entered) {
    stream.AscendTo(outside, true);
    return false;
  }
  isList = false;
  id = kSheetsChunk;
  if (stream.NextChunk(isList, id) != ChunkResult::Entered) {
    stream.AscendTo(outside, true);
    return false;
  }
  bool written = stream.WriteFields(kTagSheets) && WriteSectionProperties(*this, stream) &&
                 WriteItemFields(stream, kItemCurrentSheet, currentSheet_);
  for (const auto& sheet : sheets_) {
    if (!written) break;
    if (sheet) written = sheet->Write(stream);
  }
  written = written && stream.WriteFields(kTagSheetsEnd);
  // The ascent stands first so that && cannot skip it when writing has failed.
  return stream.AscendTo(outside, false) && written;
}

// Makes an empty section and uses neither argument. Its id SVC_SHEETS_SECTION equals
// SectionFactoryId(10), 10 << 16 | 1 = 0x000A0001, so the loader calls Read on the result.
std::unique_ptr<CSection> CreateSheetsSection(CRiffStream&, uint32_t) {
  return std::make_unique<CSheetSet>();
}

size_t SheetArrayGetSize(const CSheetSet& set) { return set.sheets().size(); }
// The index has to be below SheetArrayGetSize, since operator[] does not check it. A null slot
// gives null.
CSheet* SheetArrayGetAt(const CSheetSet& set, size_t index) { return set.sheets()[index].get(); }
size_t LayerArrayGetSize(const CSheet& sheet) { return sheet.layers().size(); }
CLayer* LayerArrayGetAt(const CSheet& sheet, size_t index) { return sheet.layers()[index].get(); }

}  // namespace crv
