// What a text body knows of its text besides the characters the engine keeps: its attributes and
// default formats, the frame of point and framed text, the geometry of text on a path, and the
// format objects that the engine's runs refer to. A body embeds one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/function_ref.h"
#include "base/ref_ptr.h"
#include "geometry/matrix.h"
#include "geometry/point_rect.h"
#include "geometry/transforms/object_transform.h"
#include "model/attribute_block.h"

namespace crv {

struct CElementList;
struct CGraphicElement;
class CDrawingObject;
class CPathPrimitive;
class CTextBlock;
class CTextBody;
class CTextFormat;
struct CharFormat;
struct ParagraphFormat;
struct TextFrameRef;
struct TextPathLayout;
struct TextPosition;

// What the settings record of an engine body says the text is.
enum class TextKind : uint16_t { Unknown = 0, Point = 1, Framed = 2, OnPath = 3 };

// The width of a point-text frame, and so the longest line point text can have.
inline constexpr int32_t kTextSizeLimit = 2'000'000'000;
inline constexpr LongPoint kNoPathStartPoint{0x7FFFFFFF, 0x7FFFFFFF};
// The plain form's alignment codes after construction: left, and the frame's top.
inline constexpr int16_t kDefaultTextAlignment = 5;
inline constexpr int16_t kDefaultVerticalAlignment = 2;
// `versionCode` of a new body and of one read from a stream of version 0x0100.
inline constexpr uint16_t kTextVersionCurrent = 4;
inline constexpr uint16_t kTextVersion0100 = 3;
// `pathAdjust` while text on a path read from a 0x0100 stream must still move to its path's start.
inline constexpr uint16_t kPathAdjustPending = 5;

// The format objects of one text, in the order they were added. Each is held once: the engine's
// runs name them uncounted, so a format lives while some settings list it. Membership and the
// keys of formats read from a stream are indexed, as a text may have a format for every run.
class TextFormatList {
 public:
  TextFormatList();
  TextFormatList(const TextFormatList&) = delete;
  TextFormatList& operator=(const TextFormatList&) = delete;
  ~TextFormatList();

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const RefPtr<CTextFormat>& front() const { return entries_.front(); }
  bool Contains(const CTextFormat* format) const { return members_.contains(format); }
  // False, changing nothing, when the format is listed already.
  bool Add(RefPtr<CTextFormat> format);
  void Clear();
  // Takes out every format that `drop` answers true for.
  void RemoveIf(FunctionRef<bool(const CTextFormat&)> drop);
  // The first format registered under `key` while it still has that key, or null.
  CTextFormat* FindByKey(uint32_t key) const;
  // The first format registered under `key` while it still has that key, or null.
  CTextFormat* FindRegistered(uint32_t key) const;
  void RegisterKey(CTextFormat& format, uint32_t key);
  // The highest key a listed format has, 0 when none has one.
  uint32_t HighestKey() const;

 private:
  std::vector<RefPtr<CTextFormat>> entries_;
  std::unordered_set<const CTextFormat*> members_;
  std::unordered_map<uint32_t, CTextFormat*> keys_;
};

// The attribute objects of a text, in their stored form; an absent one is unset.
struct TextAttributes {
  std::optional<AttributeRecord> fill;
  // The background fill drawn behind the text, stored in a block of its own.
  std::optional<AttributeRecord> fourthAttribute;
  std::optional<AttributeRecord> lineStyle;
  std::optional<AttributeRecord> effect;
  std::optional<FontRecord> font;
};

// What a body is constructed from; every pointer may be null.
struct TextSettingsValues {
  const char* text = nullptr;
  const FontRecord* font = nullptr;
  const AttributeRecord* fill = nullptr;
  const AttributeRecord* lineStyle = nullptr;
  const AttributeRecord* effect = nullptr;
  const ParagraphFormat* paragraphFormat = nullptr;
  const CharFormat* charFormat = nullptr;
  RefPtr<CPathPrimitive> frameShape;
  int16_t* frameResult = nullptr;
  bool noPlace = false;
};

// What a run's attribute procedure may change, and the bit that leaves the run alone.
enum RunChange : uint16_t {
  kRunUnchanged = 0x01,
  kRunParagraphFormat = 0x02,
  kRunCharFormat = 0x04,
  kRunFont = 0x08,
  kRunFill = 0x10,
  kRunLineStyle = 0x20,
  kRunEffect = 0x40,
  kRunFourthAttribute = 0x80,
};

// A run's formats and attributes, for a procedure to change in place.
struct RunAttributes {
  std::optional<FontRecord> font;
  std::unique_ptr<ParagraphFormat> paragraphFormat;
  std::unique_ptr<CharFormat> charFormat;
  std::optional<AttributeRecord> fill;
  std::optional<AttributeRecord> fourthAttribute;
  std::optional<AttributeRecord> lineStyle;
  std::optional<AttributeRecord> effect;
};

// How far the paragraph graphics of a text reach: from a graphic's left edge to the text, and
// the widest graphic.
struct GraphicExtent {
  int64_t reach = 0;
  int64_t width = 0;
};

// Whether the signed area of the polygon of the first `count` points is at least 0.
bool PolygonAreaNonNegative(std::span<const LongPoint> points, size_t count);
// Turns a closed element's points so that point `index` comes first (and last).
void RotateClosedPoints(size_t index, CGraphicElement& element);

class CTextSettings {
 public:
  CTextSettings();
  CTextSettings(const CTextSettings&) = delete;
  CTextSettings& operator=(const CTextSettings&) = delete;
  ~CTextSettings();

  // Plain settings when the values name none of a paragraph format, a character format and a
  // frame shape; otherwise engine text in the holder's engine, in a frame of the shape or a
  // point frame.
  void Initialize(CTextBody& body, CTextBlock& holder, const TextSettingsValues& values);
  // The settings of a body's copy, whose text is copied into `holder`'s engine; with
  // `shareFormats` every format of the source is listed here too.
  void CopyFrom(CTextBody& body, CTextBlock& holder, const CTextSettings& source,
                const CTextBlock* sourceHolder, bool shareFormats, int16_t* frameResult,
                bool copyText = true);

  // The same, moving the source frame's text into the copy instead; with `select` the caret goes
  // to the start and the whole text is selected in the first format.
  void CopyMovingText(CTextBody& body, CTextBlock& holder, CTextSettings& source,
                      CTextBlock& sourceHolder, bool shareFormats, int16_t* frameResult,
                      bool select);
  // The automatic height and width of the source's frame, taken on by this one's.
  void CopyFrameModes(CTextBlock& holder, const CTextSettings& source,
                      const CTextBlock* sourceHolder);

  // Settings alive now and at most, for leak checks.
  static uint16_t liveCount();
  static uint16_t highestCount();

  // The plain form's own words, or the engine's: the paragraph format's alignment and the
  // frame's vertical alignment (1 to 5, else 0).
  int16_t GetAlignment() const;
  int16_t GetVerticalAlignment() const;
  // Sets the alignment of the plain form, or of the paragraph format and every run of the text.
  void SetAlignment(CTextBlock* holder, int16_t alignment);
  // Replaces the text; engine text takes the new one in the text's own attributes.
  void SetText(CTextBlock* holder, std::string_view value);
  bool HasNoFrameShape() const { return !frameShape; }
  bool HasPath() const { return pathLayout != nullptr; }

  // Formats: each is listed once however often it is added.
  void AddFormat(const RefPtr<CTextFormat>& format);
  void HandFormatsTo(CTextSettings& other) const;
  void ShareFormatsOf(const CTextSettings& other);
  // The format read under `key` from a format-run group, or null.
  CTextFormat* FindFormatByKey(uint32_t key) const;
  // Stores `key` in `format` when the list holds it.
  void SetFormatKey(CTextFormat* format, uint32_t key);
  bool AnyFormatHasGraphic() const;
  GraphicExtent GraphicsExtent() const;
  void ForEachFormat(FunctionRef<void(CTextFormat&)> visit);
  // Takes out the formats that no run of the text uses (when editing ends).
  void ReleaseUnusedFormats(CTextBlock& holder);
  // Hands every run's formats and attributes to `change`, which answers what it changed
  // (`RunChange` bits); changed runs get a format of the changed values.
  // A selection's runs instead of the whole text's when `selection` is given.
  void ApplyRunAttributes(CTextBlock& holder, FunctionRef<uint16_t(RunAttributes&)> change,
                          const TextPosition* selection = nullptr);
  // Gives every paragraph of the text a copy of `graphic` before its first line, or, with null,
  // takes the paragraph graphics away.
  void SetParagraphGraphics(CTextBlock& holder, const CDrawingObject* graphic);
  void RemoveParagraphGraphics(CTextBlock& holder) { SetParagraphGraphics(holder, nullptr); }
  // The frame's region made again from the frame shape.
  void RefreshFrameFromShape(CTextBlock& holder);
  // Copies the engine text into `text`: its length, or -1. The plain form's text stays.
  int32_t ExportText(CTextBlock& holder);

  // Geometry of point text: the frame of a rectangle at `point`, then one that grows until the
  // text fits.
  void MakePointFrame(CTextBlock& holder, LongPoint point);
  void EnlargePointFrame(CTextBlock& holder);
  // The font of the whole text, in the settings and every format.
  void SetFontRecord(CTextBlock& holder, const FontRecord& font);

  // Frame placement (frame_reference.cpp). `height` 0 lets the text decide and enlarges the
  // frame to it.
  void PlacePointText(CTextBlock& holder, LongPoint anchor, int16_t alignment, int16_t verticalCode,
                      int16_t* status, int32_t height);
  void SetVerticalAlignment(CTextBlock& holder, int16_t code);
  bool SetFrameShape(int16_t* status, const RefPtr<CPathPrimitive>& primitive, CTextBlock& holder);
  void SetAutoSize(CTextBlock& holder, int16_t mode);

  // Text on a path: the path's element taken through the transform and the layout along it;
  // false, keeping no layout, when the path cannot be made or laid out.
  bool SetPathGeometry(CTextBlock& holder, const RefPtr<CPathPrimitive>& shape, uint16_t layoutMode,
                       uint16_t verticalMode, int16_t shift, uint16_t flags, int32_t elementIndex,
                       bool firstTime);
  // The element the text follows, its points turned and rotated to where the text starts.
  bool PreparePathPoints(CElementList& elements, int32_t startIndex, const CPathPrimitive& shape,
                         uint16_t layoutMode);
  bool MakePathTextFrame(CTextBlock& holder, bool keepHeight);
  // Which way round a path's text runs (path_direction.cpp): decides and applies the
  // orientation, and answers whether the points must be reversed.
  bool PathDirection(const CGraphicElement& element, uint16_t primitiveType);
  bool TakeFirstOrientation();
  bool TakeSecondOrientation();
  // The placement code of 0x0100 streams, which folds mode and shift into one word.
  void DecodeVersion256Placement(bool first);
  void EncodeVersion256Placement(uint16_t& mode, int16_t& shift, uint16_t& flags) const;
  // After each draw of text on a path: the glyphs' matrices and advances.
  void StoreGlyphBuffers(std::vector<CMatrix> matrices, std::vector<int32_t> advances);

  // The stored fields, in their order.
  uint16_t plainForm = 1;
  TextAttributes attributes;
  std::string text;
  std::unique_ptr<ParagraphFormat> paragraphFormat;
  std::unique_ptr<CharFormat> charFormat;
  std::unique_ptr<TextFrameRef> frameRef;
  uint16_t hyphenate = 0;
  uint16_t graphicPlaceholders = 0;
  uint16_t pathAdjust = 0;
  // Present in the engine form only.
  std::optional<TextFormatList> formats;
  RefPtr<CPathPrimitive> frameShape;
  CObjectTransform transform;
  LongPoint anchor{};
  int32_t sizeLimit = kTextSizeLimit;
  std::unique_ptr<TextPathLayout> pathLayout;
  std::vector<CMatrix> glyphMatrices;
  LongPoint pathStartPoint = kNoPathStartPoint;
  std::vector<int32_t> glyphAdvances;
  // Stored and effective values.
  uint16_t pathVerticalMode[2] = {0, 0};
  int16_t pathShift[2] = {0, 0};
  uint16_t pathLayoutMode = 0;
  uint16_t pendingRedraws = 0;
  int16_t alignment = kDefaultTextAlignment;
  int16_t verticalAlignment = kDefaultVerticalAlignment;
  // The plain form's collector of glyph outlines, for one draw.
  CElementList* plainOverride = nullptr;
  uint16_t plainOverrideFlag = 1;
  int32_t pathElementIndex = 0;
  uint16_t pathFlags = 0;
  CObjectTransform savedTransform;
  uint16_t versionCode = kTextVersionCurrent;
};

}  // namespace crv
