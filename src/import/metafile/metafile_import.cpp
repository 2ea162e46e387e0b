#include "import/metafile/metafile_import.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/arithmetic.h"
#include "base/scope_guard.h"
#include "crvrendr/system.h"
#include "platform/metafile/stored_font.h"

namespace crv {
namespace {

constexpr size_t kLineEnd = 34;
constexpr size_t kLineStart = 38;
constexpr size_t kShapeRect = 39;
constexpr size_t kCornerRadius = 47;
constexpr size_t kArcStart = 39;
constexpr size_t kArcEnd = 43;
constexpr size_t kArcRect = 47;
constexpr size_t kTextFont = 36;
constexpr size_t kTextLength = 37;
constexpr size_t kTextHeight = 39;
constexpr size_t kTextWidth = 41;
constexpr size_t kTextAlignment = 51;
constexpr uint8_t kFillSolid = 0x40;
constexpr uint8_t kFillHatch = 0xC0;
// The pen style word keeps the join in its top nibble: a rectangle's corners are mitred.
constexpr uint16_t kRectangleJoin = 0x2000;
constexpr int32_t kFileUnitsPerInch = 480;
constexpr int32_t kHimetricPerInch = 2540;
constexpr size_t kHeaderVersion = 4;
constexpr size_t kHeaderObjects = 10;
// A size whose mapping gives a scale to three digits.
constexpr int16_t kScaleProbe = 1000;

Point16 Difference(Point16 a, Point16 b) {
  return {Wrap<int16_t>(int32_t{a.x} - b.x), Wrap<int16_t>(int32_t{a.y} - b.y)};
}

// Normalised, in device units.
Rect16 DeviceRect(HDC dc, int left, int top, int right, int bottom) {
  const Point16 a = ToDevice(dc, left, top);
  const Point16 b = ToDevice(dc, right, bottom);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::unique_ptr<LegacyRecord> NewRecord(MetafileImportContext& context, uint8_t type) {
  auto record = context.reader->pool.AllocRecord();
  record->setType(type);
  return record;
}

// Ellipses and rectangles: the origin at the top-left, the shape from (0, 0).
std::unique_ptr<LegacyRecord> BoxRecord(MetafileImportContext& context, uint8_t type,
                                        const Rect16& r) {
  auto record = NewRecord(context, type);
  record->SetPoint(LO_ORIGIN, {r.left, r.top});
  record->SetRect(kShapeRect, {0, 0, std::max<int16_t>(Wrap<int16_t>(r.right - r.left), 1),
                               std::max<int16_t>(Wrap<int16_t>(r.bottom - r.top), 1)});
  return record;
}

std::unique_ptr<LegacyRecord> LineRecord(MetafileImportContext& context, Point16 from, Point16 to) {
  auto record = NewRecord(context, LR_LINE);
  record->SetPoint(LO_ORIGIN, from);
  record->SetPoint(kLineEnd, Difference(to, from));
  record->SetPoint(kLineStart, {0, 0});
  return record;
}

// Polygons and polylines; two points make a line, fewer nothing.
std::unique_ptr<LegacyRecord> PolyRecord(MetafileImportContext& context, HDC dc, uint8_t type,
                                         const MetaParameters& p, size_t first, size_t count) {
  if (count < 2 || !p.Has(first + 2 * count)) return nullptr;
  std::vector<Point16> points(count);
  for (size_t i = 0; i < count; ++i)
    points[i] = ToDevice(dc, p.Int(first + 2 * i), p.Int(first + 2 * i + 1));
  if (count == 2) return LineRecord(context, points[0], points[1]);
  auto record = NewRecord(context, type);
  record->points = std::move(points);
  record->SetInt16(LO_POINT_COUNT, static_cast<int16_t>(std::min<size_t>(count, 0x7FFF)));
  return record;
}

std::unique_ptr<LegacyRecord> PolyPolygonRecord(MetafileImportContext& context, HDC dc,
                                                const MetaParameters& p) {
  if (!p.Has(1)) return nullptr;
  const size_t polygons = p.Word(0);
  if (!p.Has(1 + polygons)) return nullptr;
  auto compound = NewRecord(context, LR_COMPOUND);
  size_t at = 1 + polygons;
  for (size_t i = 0; i < polygons; ++i) {
    const size_t count = p.Word(1 + i);
    if (!p.Has(at + 2 * count)) return nullptr;
    if (auto polygon = PolyRecord(context, dc, LR_POLYGON, p, at, count))
      AppendRecord(compound->children, std::move(polygon));
    at += 2 * count;
  }
  if (compound->children.empty()) return nullptr;
  compound->SetInt16(LO_CHAIN_COUNT, static_cast<int16_t>(compound->children.size()));
  return compound;
}

std::unique_ptr<LegacyRecord> ArcRecord(MetafileImportContext& context, HDC dc, uint8_t type,
                                        const MetaParameters& p) {
  if (!p.Has(8)) return nullptr;
  auto record = NewRecord(context, type);
  record->SetRect(kArcRect, DeviceRect(dc, p.Int(7), p.Int(6), p.Int(5), p.Int(4)));
  record->SetPoint(kArcStart, ToDevice(dc, p.Int(3), p.Int(2)));
  record->SetPoint(kArcEnd, ToDevice(dc, p.Int(1), p.Int(0)));
  return record;
}

// The text up to its first NUL; a lead byte without its trail byte is dropped.
std::string RecordText(std::span<const uint8_t> bytes, size_t count) {
  count = std::min(count, bytes.size());
  std::string text;
  for (size_t i = 0; i < count && bytes[i]; ++i) {
    if (IsDBCSLeadByte(bytes[i])) {
      if (i + 1 >= count || !bytes[i + 1]) break;
      text.push_back(char(bytes[i++]));
    }
    text.push_back(char(bytes[i]));
  }
  return text;
}

// A logical height as a device height, whatever the sign of the mapping.
int16_t DeviceHeight(HDC dc, int32_t height) {
  POINT size{0, Saturate<int16_t>(height)};
  ExtentToDevice(dc, {&size, 1});
  return Saturate<int16_t>(std::abs(int32_t{size.y}));
}

// How far the current position moves, in logical units, past a text `width` device units long
// drawn with `align` (the text runs rightwards on the device whichever way x runs): on past it
// for TA_LEFT, back before it for TA_RIGHT, nowhere for TA_CENTER.
int32_t CurrentPositionAdvance(HDC dc, int64_t width, uint16_t align) {
  if ((align & TA_CENTER) == TA_CENTER) return 0;
  POINT unit{kScaleProbe, 0};
  ExtentToDevice(dc, {&unit, 1});
  if (!unit.x) return 0;
  const double advance = double(width) * kScaleProbe / unit.x;
  return Saturate<int32_t>(align & TA_RIGHT ? -advance : advance);
}

// The width of `text` in the current font on the device, as the font plays there: its height
// maps through the vertical scale and its width, when it has one, through the horizontal one.
int64_t DeviceTextWidth(MetafileImportContext& context, HDC dc, const std::string& text) {
  HFONT font = CreateFontIndirect(&context.font);
  if (!font) return 0;
  HGDIOBJ previous = SelectObject(context.textContext, font);
  SIZEL size{};
  const bool measured =
      GetTextExtentPoint32(context.textContext, text.data(), int(text.size()), &size);
  if (previous) SelectObject(context.textContext, previous);
  DeleteObject(font);
  if (!measured) return 0;
  POINT scale{kScaleProbe, kScaleProbe};
  ExtentToDevice(dc, {&scale, 1});
  const int32_t along = context.font.lfWidth ? scale.x : scale.y;
  return int64_t{size.cx} * std::abs(int32_t{along}) / kScaleProbe;
}

// The cells of `text`, from its reference point `origin` on the device, aligned by `align`: as
// wide as the text and as high as the font's cells.
Rect16 TextCells(MetafileImportContext& context, HDC dc, const std::string& text, Point16 origin,
                 uint16_t align, const TEXTMETRIC& metrics) {
  const int32_t width = Saturate<int16_t>(DeviceTextWidth(context, dc, text));
  const int32_t height = DeviceHeight(dc, metrics.tmHeight);
  int32_t left = origin.x;
  if ((align & TA_CENTER) == TA_CENTER) {
    left -= width / 2;
  } else if (align & TA_RIGHT) {
    left -= width;
  }
  int32_t top = origin.y;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    top -= DeviceHeight(dc, metrics.tmAscent);
  } else if (align & TA_BOTTOM) {
    top -= height;
  }
  return {Saturate<int16_t>(left), Saturate<int16_t>(top), Saturate<int16_t>(left + width),
          Saturate<int16_t>(top + height)};
}

// A text drawn with `align` from (x, y), or from the current position when it says so; then the
// current position moves past the text as it does where the text plays.
std::unique_ptr<LegacyRecord> TextRecord(MetafileImportContext& context, HDC dc,
                                         const std::string& text, int x, int y, uint16_t align) {
  if (text.empty()) return nullptr;
  POINT position{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  if (align & TA_UPDATECP) {
    (void)GetCurrentPositionEx(dc, &position);
    const int32_t advance = CurrentPositionAdvance(dc, DeviceTextWidth(context, dc, text), align);
    (void)MoveToEx(dc, Saturate<int16_t>(int64_t{position.x} + advance), position.y, nullptr);
  }
  const bool baseline = (align & TA_BASELINE) == TA_BASELINE;
  TEXTMETRIC metrics{};
  if (context.font.lfHeight >= 0 || baseline || GetBkMode(dc) == OPAQUE) {
    HFONT font = CreateFontIndirect(&context.font);
    HGDIOBJ previous = font ? SelectObject(context.textContext, font) : nullptr;
    (void)GetTextMetrics(context.textContext, &metrics);
    if (previous) SelectObject(context.textContext, previous);
    if (font) DeleteObject(font);
  }
  auto record = NewRecord(context, LR_TEXT);
  // Text stands upright whichever way the mapping turns y: the descent that takes a baseline
  // to the bottom of the text, and the height, are sizes on the page, downwards.
  Point16 origin = ToDevice(dc, position.x, position.y);
  if (GetBkMode(dc) == OPAQUE)
    context.textBackgrounds.push_back(TextCells(context, dc, text, origin, align, metrics));
  if (baseline) origin.y = Wrap<int16_t>(origin.y + DeviceHeight(dc, metrics.tmDescent));
  record->SetPoint(LO_ORIGIN, origin);
  uint8_t alignment = 0;
  if ((align & TA_CENTER) == TA_CENTER) {
    alignment = 1;
  } else if (align & TA_RIGHT) {
    alignment = 2;
  }
  if ((align & TA_BASELINE) == TA_BASELINE || (align & TA_BOTTOM)) alignment |= 8;
  record->SetByte(kTextAlignment, alignment);
  const int32_t height = context.font.lfHeight > 0 ? metrics.tmHeight - metrics.tmInternalLeading
                                                   : -context.font.lfHeight;
  record->SetInt16(kTextHeight, DeviceHeight(dc, height));
  // The font's own width, which its entry in the font table leaves out.
  POINT width{Saturate<int16_t>(context.font.lfWidth), 0};
  ExtentToDevice(dc, {&width, 1});
  record->SetInt16(kTextWidth, Saturate<int16_t>(std::abs(int32_t{width.x})));
  record->SetByte(kTextFont,
                  static_cast<uint8_t>(context.reader->FindLegacyFont(
                      {context.font.lfFaceName, strnlen(context.font.lfFaceName, LF_FACESIZE)})));
  uint8_t style = 0;
  if (context.font.lfWeight > 400) style |= 1;
  if (context.font.lfItalic) style |= 2;
  if (context.font.lfStrikeOut) style |= 4;
  if (context.font.lfUnderline) style |= 8;
  record->setFlags(style);
  record->SetByte(kTextLength, static_cast<uint8_t>(std::min<size_t>(text.size(), 255)));
  record->text = text;
  return record;
}

std::unique_ptr<LegacyRecord> TextOutRecord(MetafileImportContext& context, HDC dc,
                                            const MetaParameters& p) {
  if (!p.Has(1)) return nullptr;
  const size_t count = p.Word(0);
  const size_t after = 1 + (count + 1) / 2;
  if (!p.Has(after + 2)) return nullptr;
  return TextRecord(context, dc, RecordText(p.BytesFrom(1), count), p.Int(after + 1), p.Int(after),
                    GetTextAlign(dc));
}

// The characters of a text with their own advances, one record each from the start of the text
// on, so that the spacing stays; a character takes the advances of all its bytes.
std::vector<std::unique_ptr<LegacyRecord>> SpacedTextRecords(MetafileImportContext& context, HDC dc,
                                                             const std::string& text,
                                                             const MetaParameters& p,
                                                             size_t advances, int x, int y) {
  int32_t total = 0;
  for (size_t i = 0; i < text.size(); ++i) total += p.Int(advances + i);
  uint16_t align = GetTextAlign(dc);
  if (align & TA_UPDATECP) {
    POINT current{};
    (void)GetCurrentPositionEx(dc, &current);
    x = current.x;
    y = current.y;
    // The advances are logical sizes: the current position moves by their sum.
    const int32_t advance = (align & TA_CENTER) == TA_CENTER ? 0
                            : align & TA_RIGHT               ? -total
                                                             : total;
    (void)MoveToEx(dc, Saturate<int16_t>(int64_t{x} + advance), y, nullptr);
  }
  if ((align & TA_CENTER) == TA_CENTER) {
    x -= total / 2;
  } else if (align & TA_RIGHT) {
    x -= total;
  }
  align = uint16_t(align & ~(TA_CENTER | TA_RIGHT | TA_UPDATECP));
  std::vector<std::unique_ptr<LegacyRecord>> records;
  for (size_t i = 0; i < text.size();) {
    const size_t length = IsDBCSLeadByte(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (auto record = TextRecord(context, dc, text.substr(i, length), x, y, align))
      records.push_back(std::move(record));
    for (size_t k = 0; k < length; ++k) x += p.Int(advances + i + k);
    i += length;
  }
  return records;
}

// True when the advances are the font's own within a quarter of its average character: the run
// then draws as one text. Texts with double-byte characters are not measured.
bool AdvancesAreTheFonts(const MetafileImportContext& context, const std::string& text,
                         const MetaParameters& p, size_t advances) {
  HFONT font = CreateFontIndirect(&context.font);
  if (!font) return false;
  HGDIOBJ previous = SelectObject(context.textContext, font);
  std::array<int32_t, 256> widths{};
  TEXTMETRIC metrics{};
  const bool measured = GetCharWidth(context.textContext, 0, 255, widths.data()) &&
                        GetTextMetrics(context.textContext, &metrics);
  if (previous) SelectObject(context.textContext, previous);
  DeleteObject(font);
  if (!measured) return false;
  const int64_t tolerance = std::max<int64_t>(1, metrics.tmAveCharWidth / 4);
  int64_t drift = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = uint8_t(text[i]);
    if (IsDBCSLeadByte(byte)) return false;
    drift += int64_t{p.Int(advances + i)} - widths[byte];
    if (std::abs(drift) > tolerance) return false;
  }
  return true;
}

// A text object for each character: longer runs keep the font's spacing rather than make a
// drawing of thousands of objects out of one record.
constexpr size_t kMostSpacedCharacters = 256;

// ExtTextOut: y, x, options, the count, the rectangle when the options use one, the string and
// then, when the record is long enough, an advance for each byte.
std::vector<std::unique_ptr<LegacyRecord>> ExtTextOutRecords(MetafileImportContext& context, HDC dc,
                                                             const MetaParameters& p) {
  std::vector<std::unique_ptr<LegacyRecord>> records;
  if (!p.Has(4)) return records;
  const size_t count = p.Word(2);
  const bool withRect = p.Word(3) & (ETO_OPAQUE | ETO_CLIPPED);
  const size_t start = withRect ? 8 : 4;
  const std::string text = RecordText(p.BytesFrom(start), count);
  const size_t advances = start + (count + 1) / 2;
  // Turned text keeps its run whole.
  if (!text.empty() && text.size() <= kMostSpacedCharacters && p.Has(advances + count) &&
      !context.font.lfEscapement && !AdvancesAreTheFonts(context, text, p, advances))
    return SpacedTextRecords(context, dc, text, p, advances, p.Int(1), p.Int(0));
  if (auto record = TextRecord(context, dc, text, p.Int(1), p.Int(0), GetTextAlign(dc)))
    records.push_back(std::move(record));
  return records;
}

// Slots: the first empty one in metafiles of version 3 and later, else the next by count.
std::optional<size_t> ChooseSlot(const MetafileImportContext& context, HANDLETABLE* objects) {
  const size_t table = context.handleTypes.size();
  if (context.metafileVersion >> 8 >= 3) {
    for (size_t slot = 0; slot < std::min<size_t>(context.headerObjects, table); ++slot)
      if (!objects->objectHandle[slot]) return slot;
    return std::nullopt;
  }
  const auto slot = static_cast<size_t>(std::max(context.objectCount, 0));
  return slot < table ? std::optional(slot) : std::nullopt;
}

// The pen as wide as it is drawn, in file units; a width of 0 stays the thinnest line.
HGDIOBJ MakePen(const MetafileImportContext& context, HDC dc, const MetaParameters& p) {
  if (!p.Has(5)) return nullptr;
  LOGPEN pen{p.Word(0), {p.Int(1), p.Int(2)}, p.Long(3)};
  ExtentToDevice(dc, {&pen.lopnWidth, 1});
  const double drawn = double(pen.lopnWidth.x) * context.penScale;
  pen.lopnWidth.x = Saturate<int16_t>(drawn * kFileUnitsPerInch / kHimetricPerInch);
  if (pen.lopnStyle == PS_INSIDEFRAME) pen.lopnStyle = PS_SOLID;
  return CreatePenIndirect(&pen);
}

HGDIOBJ MakeFont(MetafileImportContext& context, const MetaParameters& p) {
  std::array<uint8_t, kLogFontSize> stored{};
  const auto bytes = p.BytesFrom(0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), stored.size()), stored.begin());
  // Padded to its whole size above, the stored font always reads.
  const LOGFONT font = *platform::ReadStoredFont(stored);
  // The table keeps the face without its width; the font selected keeps it, for the texts.
  stored[2] = stored[3] = 0;
  (void)context.reader->AddLegacyFont(stored);
  return CreateFontIndirect(&font);
}

HGDIOBJ MakePalette(const MetaParameters& p) {
  if (!p.Has(2)) return nullptr;
  const size_t count = p.Word(1);
  const auto entries = p.BytesFrom(2);
  if (!count || entries.size() < 4 * count) return nullptr;
  std::vector<uint8_t> palette(4 + 4 * count);
  palette[0] = 0x00;
  palette[1] = 0x03;
  palette[2] = uint8_t(count);
  palette[3] = uint8_t(count >> 8);
  std::copy_n(entries.begin(), 4 * count, palette.begin() + 4);
  return CreatePalette(reinterpret_cast<const LOGPALETTE*>(palette.data()));
}

bool CreateObjectInTable(MetafileImportContext& context, HDC dc, HANDLETABLE* objects,
                         const METARECORD& record) {
  const std::optional<size_t> slot = ChooseSlot(context, objects);
  // A slot past the table is never used.
  if (!slot) return true;
  const MetaParameters p(record);
  HGDIOBJ object = nullptr;
  uint8_t type = MOT_NONE;
  switch (record.rdFunction) {
    case META_CREATEPALETTE: object = MakePalette(p), type = MOT_PALETTE; break;
    case META_DIBCREATEPATTERNBRUSH:
      // A solid black brush holds the slot as the pattern's stand-in.
      context.patterns[*slot] = ReadDibPatternBrush(p.BytesFrom(0));
      object = CreateSolidBrush(0), type = MOT_PATTERN_BRUSH;
      break;
    case META_CREATEPATTERNBRUSH:
      context.patterns[*slot] = ReadPatternBitmap(p.BytesFrom(0));
      object = CreateSolidBrush(0), type = MOT_PATTERN_BRUSH;
      break;
    case META_CREATEPENINDIRECT: object = MakePen(context, dc, p), type = MOT_PEN; break;
    case META_CREATEFONTINDIRECT: object = MakeFont(context, p), type = MOT_FONT; break;
    case META_CREATEBRUSHINDIRECT:
      if (p.Has(4)) {
        const LOGBRUSH brush{p.Word(0), p.Long(1), p.Word(3)};
        object = CreateBrushIndirect(&brush);
      }
      type = MOT_BRUSH;
      break;
    // A region takes its slot, so that later objects find theirs.
    case META_CREATEREGION: object = CreateRectRgn(0, 0, 0, 0), type = MOT_REGION; break;
    default: return true;
  }
  if (!object) return false;
  objects->objectHandle[*slot] = object;
  context.handleTypes[*slot] = type;
  ++context.objectCount;
  return true;
}

void SelectTableObject(MetafileImportContext& context, HANDLETABLE* objects, size_t slot) {
  if (slot >= context.handleTypes.size() || !objects->objectHandle[slot]) return;
  HGDIOBJ object = objects->objectHandle[slot];
  switch (context.handleTypes[slot]) {
    case MOT_BRUSH:
      (void)GetObject(object, sizeof context.brush, &context.brush);
      context.patternBrush = false;
      break;
    case MOT_PEN: (void)GetObject(object, sizeof context.pen, &context.pen); break;
    case MOT_FONT: (void)GetObject(object, sizeof context.font, &context.font); break;
    case MOT_PATTERN_BRUSH:
      context.patternBrush = true;
      context.pattern = context.patterns[slot];
      break;
    default: break;
  }
}

void DeleteTableObject(MetafileImportContext& context, HANDLETABLE* objects, size_t slot) {
  if (slot >= context.handleTypes.size() || !objects->objectHandle[slot]) return;
  DeleteObject(objects->objectHandle[slot]);
  objects->objectHandle[slot] = nullptr;
  context.handleTypes[slot] = MOT_NONE;
  context.patterns[slot] = {};
  --context.objectCount;
}

uint8_t FillByteOf(const LOGBRUSH& brush) {
  switch (brush.lbStyle) {
    case BS_SOLID: return kFillSolid;
    case BS_HATCHED: return static_cast<uint8_t>(kFillHatch | (brush.lbHatch & 0x3F));
    default: return 0;
  }
}

// The tile's image in the colours it paints in on `dc`. Its rows hold 24-bit pixels alone.
std::shared_ptr<const CDibImage> TileAsPainted(const PatternTile& tile, HDC dc) {
  if (!tile.monochrome) return tile.image;
  const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
  std::vector<uint8_t> bits = tile.image->bits();
  for (size_t at = 0; at + 2 < bits.size(); at += 3) {
    const bool white = bits[at] == 0xFF && bits[at + 1] == 0xFF && bits[at + 2] == 0xFF;
    const COLORREF colour = white ? back : text;
    bits[at] = uint8_t(colour >> 16), bits[at + 1] = uint8_t(colour >> 8);  // blue, green
    bits[at + 2] = uint8_t(colour);                                         // red
  }
  return std::make_shared<const CDibImage>(tile.image->header(), nullptr, bits);
}

void ApplyAttributes(MetafileImportContext& context, HDC dc, LegacyRecord& record,
                     uint16_t function, COLORREF pixel) {
  const uint8_t type = record.type();
  const bool plain = function == META_PATBLT || function == META_SETPIXEL;
  uint8_t fill = FillByteOf(context.brush);
  COLORREF fillColor = context.patternBrush ? context.patternBrushColor : context.brush.lbColor;
  // A pixel shows as a filled point of its colour.
  if (function == META_SETPIXEL) fill = kFillSolid, fillColor = pixel;
  // A pattern brush whose tile was read paints its tile.
  const bool tiled = context.patternBrush && context.pattern.image && function != META_SETPIXEL;
  if (tiled) fill = kFillSolid;
  if (IsFillable(type)) {
    if (tiled) record.fillPattern = TileAsPainted(context.pattern, dc);
    record.SetByte(LO_FILL, fill);
    record.SetUInt32(LO_FILL_COLOR,
                     (record.UInt32(LO_FILL_COLOR) & 0xFF000000) | (fillColor & 0x00FFFFFF));
    if (GetPolyFillMode(dc) == WINDING) record.setFlags(record.flags() | LF_WINDING);
  }
  const int32_t width = plain ? 0 : std::abs(int32_t{context.pen.lopnWidth.x});
  uint16_t style = plain ? kNoOutlineStyle : context.pen.lopnStyle;
  if (!plain && width && type == LR_RECT) style |= kRectangleJoin;
  if (HasPenInsets(type)) {
    record.setFlags(
        static_cast<uint8_t>((record.flags() & ~LF_LINE_STYLE) | (style & LF_LINE_STYLE)));
    record.SetInt16(LO_PEN_WIDTH, Saturate<int16_t>(width));
    record.SetInt16(LO_PEN_HEIGHT, 0);
    record.SetInt16(LO_LINE_PARAMETER, 0);
    record.SetByte(LO_CAP_JOIN, static_cast<uint8_t>(style >> 8));
  }
  if (type != LR_GROUP) {
    if (GetBkMode(dc) == OPAQUE) record.setFlags(record.flags() | LF_NORMALISED);
    record.SetUInt32(LO_BACK_COLOR, GetBkColor(dc) & 0x00FFFFFF);
  }
  if (type == LR_TEXT) {
    record.SetUInt32(LO_OUTLINE_COLOR, GetTextColor(dc));
    if (context.font.lfEscapement) {
      record.SetInt16(LO_ANGLE, context.font.lfEscapement);
      record.SetInt16(LO_OFFSET_X, 0);
      record.SetInt16(LO_OFFSET_Y, 0);
    }
  } else if (type == LR_STRIP_BITMAP) {
    record.SetUInt32(LO_OUTLINE_COLOR, GetTextColor(dc));
  } else {
    record.SetUInt32(LO_OUTLINE_COLOR, context.pen.lopnColor);
  }
}

void Append(MetafileImportContext& context, std::unique_ptr<LegacyRecord> record) {
  if (context.bounds) (void)UnionRect16(*context.bounds, *context.bounds, record->bounds());
  AppendRecord(*context.output, std::move(record));
}

// A rectangle of device units filled with the background colour, without an outline.
void AppendBackground(MetafileImportContext& context, HDC dc, const Rect16& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  auto record = BoxRecord(
      context, LR_RECT,
      {rect.left, rect.top, Wrap<int16_t>(rect.right - 1), Wrap<int16_t>(rect.bottom - 1)});
  record->SetByte(LO_FILL, kFillSolid);
  record->SetUInt32(LO_FILL_COLOR,
                    (record->UInt32(LO_FILL_COLOR) & 0xFF000000) | (GetBkColor(dc) & 0x00FFFFFF));
  record->setFlags(
      static_cast<uint8_t>((record->flags() & ~LF_LINE_STYLE) | (kNoOutlineStyle & LF_LINE_STYLE)));
  record->SetInt16(LO_PEN_WIDTH, 0);
  record->SetInt16(LO_PEN_HEIGHT, 0);
  record->SetInt16(LO_LINE_PARAMETER, 0);
  record->SetByte(LO_CAP_JOIN, 0);
  record->SetUInt32(LO_BACK_COLOR, GetBkColor(dc) & 0x00FFFFFF);
  Append(context, std::move(record));
}

// ExtTextOut's rectangle, painted in the background colour when its options say so.
void AppendOpaqueRectangle(MetafileImportContext& context, HDC dc, const MetaParameters& p) {
  if (!p.Has(8) || !(p.Word(3) & ETO_OPAQUE)) return;
  AppendBackground(context, dc, DeviceRect(dc, p.Int(4), p.Int(5), p.Int(6), p.Int(7)));
}

std::unique_ptr<LegacyRecord> BuildDrawingRecord(MetafileImportContext& context, HDC dc,
                                                 const MetaParameters& p, uint16_t function,
                                                 COLORREF& pixel) {
  switch (function) {
    case META_LINETO: {
      if (!p.Has(2)) return nullptr;
      POINT current{};
      (void)GetCurrentPositionEx(dc, &current);
      auto record =
          LineRecord(context, ToDevice(dc, current.x, current.y), ToDevice(dc, p.Int(1), p.Int(0)));
      (void)MoveToEx(dc, p.Int(1), p.Int(0), nullptr);
      return record;
    }
    case META_ELLIPSE:
    case META_RECTANGLE: {
      if (!p.Has(4)) return nullptr;
      Rect16 r = DeviceRect(dc, p.Int(3), p.Int(2), p.Int(1), p.Int(0));
      if (function == META_ELLIPSE) return BoxRecord(context, LR_ELLIPSE, r);
      // A rectangle loses its right and bottom edges.
      r.right = Wrap<int16_t>(r.right - 1);
      r.bottom = Wrap<int16_t>(r.bottom - 1);
      return BoxRecord(context, LR_RECT, r);
    }
    case META_ROUNDRECT: {
      if (!p.Has(6)) return nullptr;
      auto record =
          BoxRecord(context, LR_ROUND_RECT, DeviceRect(dc, p.Int(5), p.Int(4), p.Int(3), p.Int(2)));
      POINT corner{p.Int(1), 0};
      ExtentToDevice(dc, {&corner, 1});
      // The converter makes the word the width of the corner's ellipse, as drawings store it:
      // the corner's width itself, not its radius, keeps the corner as large as it plays.
      record->SetInt16(kCornerRadius, Saturate<int16_t>(std::abs(int32_t{corner.x})));
      return record;
    }
    case META_SETPIXEL: {
      if (!p.Has(4)) return nullptr;
      pixel = p.Long(0);
      const Point16 at = ToDevice(dc, p.Int(3), p.Int(2));
      return BoxRecord(context, LR_RECT, {at.x, at.y, at.x, at.y});
    }
    case META_PATBLT: {
      if (!p.Has(6)) return nullptr;
      const int x = p.Int(5), y = p.Int(4);
      return BoxRecord(context, LR_RECT, DeviceRect(dc, x, y, x + p.Int(3), y + p.Int(2)));
    }
    case META_ARC: return ArcRecord(context, dc, LR_ARC, p);
    case META_PIE: return ArcRecord(context, dc, LR_PIE, p);
    case META_CHORD: return ArcRecord(context, dc, LR_CHORD, p);
    case META_POLYGON:
    case META_POLYLINE:
      if (!p.Has(1)) return nullptr;
      return PolyRecord(context, dc, function == META_POLYGON ? LR_POLYGON : LR_POLYLINE, p, 1,
                        p.Word(0));
    case META_POLYPOLYGON: return PolyPolygonRecord(context, dc, p);
    case META_TEXTOUT: return TextOutRecord(context, dc, p);
    case META_BITBLT:
    case META_STRETCHBLT: return BuildDeviceBitmapRecord(context, dc, p, function);
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_SETDIBTODEV:
    case META_STRETCHDIB: return BuildDibRecord(context, dc, p, function);
    default: return nullptr;
  }
}

bool IsReplayed(uint16_t function) {
  switch (function) {
    case META_SAVEDC:
    case META_RESTOREDC:
    case META_SETBKMODE:
    case META_SETMAPMODE:
    case META_SETROP2:
    case META_SETPOLYFILLMODE:
    case META_SETTEXTALIGN:
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR:
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG:
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT:
    case META_MOVETO: return true;
    default: return false;
  }
}

bool HandleRecord(MetafileImportContext& context, HDC dc, HANDLETABLE* objects,
                  const METARECORD& record, int objectCount) {
  const uint16_t function = record.rdFunction;
  if (IsReplayed(function)) {
    PlayMetaFileRecord(dc, objects, &record, objectCount);
    return true;
  }
  const MetaParameters p(record);
  switch (function) {
    case META_CREATEPALETTE:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEPENINDIRECT:
    case META_CREATEFONTINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_CREATEREGION: return CreateObjectInTable(context, dc, objects, record);
    case META_SELECTOBJECT:
    case META_SELECTPALETTE:
      if (p.Has(1)) SelectTableObject(context, objects, p.Word(0));
      return true;
    case META_DELETEOBJECT:
      if (p.Has(1)) DeleteTableObject(context, objects, p.Word(0));
      return true;
    default: break;
  }
  COLORREF pixel = 0;
  context.textBackgrounds.clear();
  if (function == META_EXTTEXTOUT) {
    auto texts = ExtTextOutRecords(context, dc, p);
    AppendOpaqueRectangle(context, dc, p);
    for (const Rect16& cells : context.textBackgrounds) AppendBackground(context, dc, cells);
    for (auto& built : texts) {
      ApplyAttributes(context, dc, *built, function, pixel);
      Append(context, std::move(built));
    }
    return true;
  }
  auto built = BuildDrawingRecord(context, dc, p, function, pixel);
  for (const Rect16& cells : context.textBackgrounds) AppendBackground(context, dc, cells);
  if (built) {
    ApplyAttributes(context, dc, *built, function, pixel);
    Append(context, std::move(built));
  }
  return true;
}

}  // namespace

MetaParameters::MetaParameters(const METARECORD& record)
    : bytes_(reinterpret_cast<const uint8_t*>(&record) + 6),
      count_(record.rdSize > 3 ? record.rdSize - 3 : 0) {}

uint16_t MetaParameters::Word(size_t index) const {
  if (index >= count_) return 0;
  return static_cast<uint16_t>(bytes_[2 * index] | bytes_[2 * index + 1] << 8);
}

std::span<const uint8_t> MetaParameters::BytesFrom(size_t index) const {
  if (index >= count_) return {};
  return {bytes_ + 2 * index, 2 * (count_ - index)};
}

Point16 ToDevice(HDC dc, int x, int y) {
  POINT point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  (void)LPtoDP(dc, &point, 1);
  return {point.x, point.y};
}

void ExtentToDevice(HDC dc, std::span<POINT> points) {
  POINT window{}, viewport{};
  (void)SetWindowOrgEx(dc, 0, 0, &window);
  (void)SetViewportOrgEx(dc, 0, 0, &viewport);
  (void)LPtoDP(dc, points.data(), static_cast<int>(points.size()));
  (void)SetWindowOrgEx(dc, window.x, window.y, nullptr);
  (void)SetViewportOrgEx(dc, viewport.x, viewport.y, nullptr);
}

bool PROCESS_META_REC(HDC dc, HANDLETABLE* objects, const METARECORD* record, int objectCount,
                      void* data) {
  auto& context = *static_cast<MetafileImportContext*>(data);
  if (!context.tableMade) {
    context.handleTypes.assign(static_cast<size_t>(std::max(objectCount, 0)), MOT_NONE);
    context.patterns.assign(context.handleTypes.size(), {});
    context.tableMade = true;
  }
  context.lastResult = HandleRecord(context, dc, objects, *record, objectCount);
  return context.lastResult;
}

bool PlayMetafileToRecords(HMETAFILE metafile, HDC reference, HDC textContext,
                           LegacyRecordChain& output, Rect16* outputBounds, CLegacyReader& reader,
                           double penScale) {
  MetafileImportContext context;
  context.penScale = penScale;
  context.reader = &reader;
  context.output = &output;
  context.bounds = outputBounds;
  context.textContext = textContext;
  output.clear();
  if (outputBounds) *outputBounds = kEmptyRect16;
  (void)GetObject(GetStockObject(SYSTEM_FONT), sizeof context.font, &context.font);
  (void)GetObject(GetStockObject(BLACK_PEN), sizeof context.pen, &context.pen);
  ExtentToDevice(reference, {&context.pen.lopnWidth, 1});
  (void)GetObject(GetStockObject(WHITE_BRUSH), sizeof context.brush, &context.brush);
  uint8_t header[18] = {};
  if (GetMetaFileBitsEx(metafile, 0, nullptr) < sizeof header) return false;
  std::vector<uint8_t> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  if (GetMetaFileBitsEx(metafile, uint32_t(bytes.size()), bytes.data()) < sizeof header)
    return false;
  std::copy_n(bytes.begin(), sizeof header, header);
  context.metafileVersion =
      static_cast<uint16_t>(header[kHeaderVersion] | header[kHeaderVersion + 1] << 8);
  context.headerObjects =
      static_cast<uint16_t>(header[kHeaderObjects] | header[kHeaderObjects + 1] << 8);
  const int saved = SaveDC(reference);
  const bool enumerated = EnumMetaFile(reference, metafile, &PROCESS_META_REC, &context);
  if (!enumerated) FreeRecordChain(output);
  (void)RestoreDC(reference, saved);
  return enumerated && context.lastResult;
}

}  // namespace crv
