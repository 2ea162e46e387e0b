// Records of state, shapes, text, regions, palettes and the object table, played through the
// layer's calls. Parameters are stored last argument first.
#include "platform/metafile/record_player.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "crvrendr/fonts.h"
#include "platform/gdi/device_context.h"

namespace crv::platform {
namespace {

// Records of the format that change nothing here: relative coordinates were never honoured, the
// font mapper's aspect flag and text justification have no counterpart in this layer.
constexpr uint16_t kSetTextJustification = 0x020A;
constexpr uint16_t kSetMapperFlags = 0x0231;
// Unlike the two numbers above, this record is played: PlayRecord hands it to PlayRegion, which
// reads a region, a brush and a size from it.
constexpr uint16_t kFrameRegion = 0x0429;

// Escapes that a picture may pass to a device: those that take input alone and leave the print
// job as it is. Another metafile records any escape.
constexpr int kPlayedEscapes[] = {SETLINECAP,      SETLINEJOIN,       SETMITERLIMIT,
                                  POSTSCRIPT_DATA, POSTSCRIPT_IGNORE, SET_POLY_MODE,
                                  SET_SCREEN_ANGLE};

// The object in `slot` when it is of the OBJ_ `type` (0 for a pen, brush or font), else null.
HGDIOBJ ObjectAt(std::span<HGDIOBJ> objects, size_t slot, int type) {
  // The slot number comes from the record, so it is held against the table before it indexes it.
  // An emptied slot answers null just as one past the end does, and callers need a single test.
  if (slot >= objects.size() || !objects[slot]) return nullptr;
  const int kind = GetObjectType(objects[slot]);
  if (type) return kind == type ? objects[slot] : nullptr;
  // Type 0 leaves out regions and palettes on purpose: PlayTableRecord asks for those by their own
  // type, because they go to other calls than SelectObject.
  return kind == OBJ_PEN || kind == OBJ_BRUSH || kind == OBJ_FONT ? objects[slot] : nullptr;
}

// The first five setters answer the former mode, where zero means failure, so a mode that the
// context refuses makes the record fail.
bool PlayMode(HDC dc, const RecordView& record) {
  if (!record.Has(1)) return false;
  const int mode = record.Int(0);
  switch (record.Function()) {
    case META_SETBKMODE: return SetBkMode(dc, mode) != 0;
    case META_SETMAPMODE: return SetMapMode(dc, mode) != 0;
    case META_SETROP2: return SetROP2(dc, mode) != 0;
    case META_SETPOLYFILLMODE: return SetPolyFillMode(dc, mode) != 0;
    case META_SETSTRETCHBLTMODE: return SetStretchBltMode(dc, mode) != 0;
    // The former spacing and the former alignment may both rightly be zero, so these two answers
    // cannot tell a failure and the record counts as played.
    case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(dc, mode); return true;
    case META_SETTEXTALIGN: SetTextAlign(dc, record.Word(0)); return true;
    default: return false;
  }
}

// A colour fills two words, hence Has(2) before Long(0). Black is zero and a valid former colour,
// so failure is told by CLR_INVALID and not by zero.
bool PlayColor(HDC dc, const RecordView& record) {
  if (!record.Has(2)) return false;
  const COLORREF color = record.Long(0);
  return (record.Function() == META_SETBKCOLOR ? SetBkColor(dc, color) : SetTextColor(dc, color)) !=
         CLR_INVALID;
}

// Records of one point or pair, y first.
bool PlayPair(HDC dc, const RecordView& record) {
  if (!record.Has(2)) return false;
  const int y = record.Int(0);
  const int x = record.Int(1);
  switch (record.Function()) {
    case META_SETWINDOWORG: return SetWindowOrgEx(dc, x, y, nullptr);
    case META_SETWINDOWEXT: return SetWindowExtEx(dc, x, y, nullptr);
    case META_SETVIEWPORTORG: return SetViewportOrgEx(dc, x, y, nullptr);
    case META_SETVIEWPORTEXT: return SetViewportExtEx(dc, x, y, nullptr);
    case META_OFFSETWINDOWORG: return OffsetWindowOrgEx(dc, x, y, nullptr);
    case META_OFFSETVIEWPORTORG: return OffsetViewportOrgEx(dc, x, y, nullptr);
    case META_MOVETO: return MoveToEx(dc, x, y, nullptr);
    case META_LINETO: return LineTo(dc, x, y);
    // The clip calls answer the kind of region that results. A clip that has become empty is still
    // a success; only ERROR makes the record fail.
    case META_OFFSETCLIPRGN: return OffsetClipRgn(dc, x, y) != ERROR;
    default: return false;
  }
}

// The words hold the y divisor, the y factor, the x divisor and the x factor, so they are read
// from 3 down to 0 to give the call its order of x before y and factor before divisor.
bool PlayScale(HDC dc, const RecordView& record) {
  if (!record.Has(4)) return false;
  const auto scale =
      record.Function() == META_SCALEWINDOWEXT ? ScaleWindowExtEx : ScaleViewportExtEx;
  return scale(dc, record.Int(3), record.Int(2), record.Int(1), record.Int(0), nullptr);
}

// Records of a box, bottom first, and what follows it before: corners or the rays of an arc.
bool PlayBox(HDC dc, const RecordView& record) {
  const uint16_t function = record.Function();
  const bool arc = function == META_ARC || function == META_PIE || function == META_CHORD;
  // Words that stand before the box. An arc has four, so its box is in words 4 to 7 and the record
  // needs eight; a rounded rectangle has two, its box in words 2 to 5; the others begin with the
  // box at word 0.
  const size_t extra = arc ? 4 : function == META_ROUNDRECT ? 2 : 0;
  if (!record.Has(4 + extra)) return false;
  const int bottom = record.Int(extra);
  const int right = record.Int(extra + 1);
  const int top = record.Int(extra + 2);
  const int left = record.Int(extra + 3);
  switch (function) {
    case META_RECTANGLE: return Rectangle(dc, left, top, right, bottom);
    case META_ELLIPSE: return Ellipse(dc, left, top, right, bottom);
    case META_ROUNDRECT:
      // Word 0 is the height of the corner ellipse and word 1 its width, while the call takes the
      // width first.
      return RoundRect(dc, left, top, right, bottom, record.Int(1), record.Int(0));
    case META_EXCLUDECLIPRECT: return ExcludeClipRect(dc, left, top, right, bottom) != ERROR;
    case META_INTERSECTCLIPRECT: return IntersectClipRect(dc, left, top, right, bottom) != ERROR;
    default: break;
  }
  // Only ARC, PIE and CHORD come this far, as the other functions return from the switch. For
  // these three the check above has covered words 0 to 3 as well.
  const int yEnd = record.Int(0);
  const int xEnd = record.Int(1);
  const int yStart = record.Int(2);
  const int xStart = record.Int(3);
  const auto draw = function == META_ARC ? Arc : function == META_PIE ? Pie : Chord;
  return draw(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

bool PlaySetPixel(HDC dc, const RecordView& record) {
  if (!record.Has(4)) return false;
  // The colour is the last argument and so comes first, in words 0 and 1; y is word 2 and x word
  // 3.
  return SetPixel(dc, record.Int(3), record.Int(2), record.Long(0)) != CLR_INVALID;
}

// Does no checking of its own: the caller must have made sure that the record has `first + 2 *
// count` words. An array keeps its order in a record, so here x comes before y, unlike in the
// records of a single point.
std::vector<POINT> ReadPoints(const RecordView& record, size_t first, size_t count) {
  std::vector<POINT> points(count);
  for (size_t i = 0; i < count; ++i)
    points[i] = {static_cast<int16_t>(record.Int(first + 2 * i)),
                 static_cast<int16_t>(record.Int(first + 2 * i + 1))};
  return points;
}

bool PlayPoly(HDC dc, const RecordView& record) {
  if (!record.Has(1)) return false;
  const size_t count = record.Word(0);
  // The count is checked against the words present before ReadPoints allocates for it, so a
  // damaged count cannot ask for more points than the record holds. Three points need 1 + 6 = 7
  // words.
  if (!record.Has(1 + 2 * count)) return false;
  const std::vector<POINT> points = ReadPoints(record, 1, count);
  const auto draw = record.Function() == META_POLYGON ? Polygon : Polyline;
  return draw(dc, points.data(), static_cast<int>(count));
}

bool PlayPolyPolygon(HDC dc, const RecordView& record) {
  if (!record.Has(1)) return false;
  const size_t figures = record.Word(0);
  // The table of counts must be there before it is read, and the points can be checked only once
  // the counts are added up. Two figures of 3 and 4 points take 1 + 2 + 14 = 17 words, the points
  // starting at word 3.
  if (!record.Has(1 + figures)) return false;
  std::vector<int16_t> counts(figures);
  size_t total = 0;
  for (size_t i = 0; i < figures; ++i) {
    const uint16_t count = record.Word(1 + i);
    // PolyPolygon takes its counts as signed 16-bit numbers; a larger one would turn negative in
    // the cast below while `total` still grew by the full amount.
    if (count > 0x7FFF) return false;
    counts[i] = static_cast<int16_t>(count);
    total += count;
  }
  if (!record.Has(1 + figures + 2 * total)) return false;
  const std::vector<POINT> points = ReadPoints(record, 1 + figures, total);
  return PolyPolygon(dc, points.data(), counts.data(), static_cast<int>(figures));
}

// TEXTOUT: count, the string padded to a word, y, x.
bool PlayTextOut(HDC dc, const RecordView& record) {
  if (!record.Has(1)) return false;
  const size_t count = record.Word(0);
  // Rounded up to whole words, as y and x stand behind the padding. Five characters take three
  // words, 1 to 3, which puts y in word 4 and x in word 5.
  const size_t textWords = (count + 1) / 2;
  if (!record.Has(1 + textWords + 2)) return false;
  const auto text = record.BytesFrom(1);
  return TextOut(dc, record.Int(2 + textWords), record.Int(1 + textWords),
                 reinterpret_cast<const char*>(text.data()), static_cast<int>(count));
}

// EXTTEXTOUT: y, x, count, options, the rectangle when the options use one, the string padded to
// a word, then the advances when they are there.
bool PlayExtTextOut(HDC dc, const RecordView& record) {
  if (!record.Has(4)) return false;
  const int y = record.Int(0);
  const int x = record.Int(1);
  const size_t count = record.Word(2);
  // Other option bits are dropped here, so they neither reach ExtTextOut nor change how the rest
  // of the record is laid out.
  const unsigned options = record.Word(3) & (ETO_GRAYED | ETO_OPAQUE | ETO_CLIPPED);
  size_t at = 4;
  RECT box{};
  // ETO_GRAYED alone brings no rectangle; the string then starts at word 4 instead of word 8.
  const bool withBox = options & (ETO_OPAQUE | ETO_CLIPPED);
  if (withBox) {
    if (!record.Has(8)) return false;
    box = {static_cast<int16_t>(record.Int(4)), static_cast<int16_t>(record.Int(5)),
           static_cast<int16_t>(record.Int(6)), static_cast<int16_t>(record.Int(7))};
    at = 8;
  }
  const size_t textWords = (count + 1) / 2;
  if (!record.Has(at + textWords)) return false;
  const auto text = record.BytesFrom(at);
  std::vector<int32_t> advances;
  // Advances are optional, and a record without room for all of them is played with the font's own
  // spacing instead of failing. Five characters without a rectangle have their string in words 4
  // to 6 and their advances in 7 to 11, so twelve words are needed to use them.
  if (record.Has(at + textWords + count)) {
    advances.resize(count);
    for (size_t i = 0; i < count; ++i) advances[i] = record.Int(at + textWords + i);
  }
  return ExtTextOut(dc, x, y, options, withBox ? &box : nullptr,
                    reinterpret_cast<const char*>(text.data()), static_cast<unsigned>(count),
                    advances.empty() ? nullptr : advances.data());
}

// FRAMEREGION: the band of the region within width and height of its edge, painted with the
// brush. The sizes are logical; the region is in device pixels.
bool PlayFrameRegion(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  // Two points are converted and subtracted, so that the origins of window and viewport cancel out
  // and only the scale remains. With two pixels to a unit, a width of 3 gives 6 wherever the
  // origin lies. The absolute value below is for mappings whose axis runs the other way.
  POINT size[] = {{0, 0}, {static_cast<int16_t>(width), static_cast<int16_t>(height)}};
  if (GetDeviceCaps(dc, TECHNOLOGY) != DT_METAFILE) LPtoDP(dc, size, 2);
  const int across = std::abs(size[1].x - size[0].x);
  const int down = std::abs(size[1].y - size[0].y);
  // CombineRgn writes into a region that must exist already, so both helpers start out as empty
  // ones.
  const HRGN inner = CreateRectRgn(0, 0, 0, 0);
  const HRGN moved = CreateRectRgn(0, 0, 0, 0);
  // `inner` starts as the whole region and is cut with four copies of it, shifted right, left,
  // down and up; what survives lies far enough from the edge on each side. For a box from 0 to 10
  // both ways with `across` 2 and `down` 1, it ends as x 2 to 8 and y 1 to 9, and the difference
  // below is the frame.
  bool drawn = inner && moved && CombineRgn(inner, region, nullptr, RGN_COPY) != ERROR;
  const int offsets[][2] = {{across, 0}, {-across, 0}, {0, down}, {0, -down}};
  for (const auto& [dx, dy] : offsets) {
    if (!drawn) break;
    // Copied afresh at every turn, since OffsetRgn moves the region itself and the shifts would
    // add up. An `inner` that becomes empty is no error: the frame then covers the whole region.
    drawn = CombineRgn(moved, region, nullptr, RGN_COPY) != ERROR &&
            OffsetRgn(moved, dx, dy) != ERROR && CombineRgn(inner, inner, moved, RGN_AND) != ERROR;
  }
  drawn = drawn && CombineRgn(inner, region, inner, RGN_DIFF) != ERROR && FillRgn(dc, inner, brush);
  // Reached after a failure too, so the helpers are freed on both outcomes. `region` and `brush`
  // stay with the object table.
  if (inner) DeleteObject(inner);
  if (moved) DeleteObject(moved);
  return drawn;
}

bool PlayRegion(HDC dc, std::span<HGDIOBJ> objects, const RecordView& record,
                PlaybackLimits* limits) {
  if (!record.Has(1)) return false;
  // The region's slot is word 0 for all of these records. FILLREGION and FRAMEREGION add the
  // brush's slot in word 1, and FRAMEREGION the height in word 2 and the width in word 3.
  const HRGN region = ObjectAt(objects, record.Word(0), OBJ_REGION);
  if (!region) return false;
  switch (record.Function()) {
    case META_PAINTREGION: return PaintRgn(dc, region);
    case META_INVERTREGION: return InvertRgn(dc, region);
    case META_SELECTCLIPREGION: {
      const bool selected = SelectClipRgn(dc, region) != ERROR;
      // Selecting replaces the clip instead of narrowing it, so the new one may reach beyond the
      // clip the playback began with. The limits are told even when the selection failed.
      if (limits) limits->ClipChanged();
      return selected;
    }
    default: break;
  }
  if (!record.Has(2)) return false;
  const HBRUSH brush = ObjectAt(objects, record.Word(1), OBJ_BRUSH);
  if (!brush) return false;
  if (record.Function() == META_FILLREGION) return FillRgn(dc, region, brush);
  if (!record.Has(4)) return false;
  return PlayFrameRegion(dc, region, brush, record.Int(3), record.Int(2));
}

// SETPALENTRIES, ANIMATEPALETTE and RESIZEPALETTE change the palette selected in the context.
bool PlayPaletteChange(HDC dc, const RecordView& record) {
  const auto context = FindDc(dc);
  if (!context) return false;
  // Another metafile keeps the record for the palette it has selected.
  if (context->recorder)
    return context->recorder->Record(record.Function(), {}, record.BytesFrom(0));
  const auto& palette = context->state.palette;
  // Stock palettes are shared, so a record may not change one. This test comes after the branch
  // for a recorder, which needs no palette to keep the record.
  if (!palette || palette->IsStock() || !palette->Handle() || !record.Has(1)) return false;
  const auto handle = reinterpret_cast<HPALETTE>(palette->Handle());
  if (record.Function() == META_RESIZEPALETTE) return ResizePalette(handle, record.Word(0));
  if (!record.Has(2)) return false;
  const size_t count = record.Word(1);
  const auto bytes = record.BytesFrom(2);
  // Counts whole entries of four bytes: three entries need 12 bytes, while 11 bytes hold two and
  // the record fails before anything is allocated.
  if (bytes.size() / 4 < count) return false;
  std::vector<PALETTEENTRY> entries(count);
  for (size_t i = 0; i < count; ++i)
    entries[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
  if (record.Function() == META_ANIMATEPALETTE)
    return AnimatePalette(handle, record.Word(0), static_cast<int>(count), entries.data());
  // SetPaletteEntries answers how many entries it set, AnimatePalette a plain yes or no.
  return SetPaletteEntries(handle, record.Word(0), static_cast<int>(count), entries.data()) != 0;
}

bool PlayEscape(HDC dc, const RecordView& record) {
  if (!record.Has(2)) return false;
  const int escape = record.Word(0);
  const size_t size = record.Word(1);
  const auto data = record.BytesFrom(2);
  // The size is the record's own claim, and Escape is given it along with the pointer, so it must
  // not exceed the bytes present.
  if (data.size() < size) return false;
  const bool recording = GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE;
  // An escape that is left out counts as played, so that a picture with instructions for some
  // printer is not reported as damaged.
  if (!recording && std::find(std::begin(kPlayedEscapes), std::end(kPlayedEscapes), escape) ==
                        std::end(kPlayedEscapes))
    return true;
  // Escape answers zero for an escape the device does not know and a negative number for an error;
  // both make the record fail.
  return Escape(dc, escape, static_cast<int>(size), data.data(), nullptr) > 0;
}

bool PlayTableRecord(HDC dc, std::span<HGDIOBJ> objects, const RecordView& record) {
  if (!record.Has(1)) return false;
  const size_t slot = record.Word(0);
  switch (record.Function()) {
    case META_SELECTOBJECT: {
      if (const HGDIOBJ object = ObjectAt(objects, slot, 0)) return SelectObject(dc, object);
      // A region selected as an object becomes the clip.
      const HGDIOBJ region = ObjectAt(objects, slot, OBJ_REGION);
      return region && SelectClipRgn(dc, region) != ERROR;
    }
    case META_SELECTPALETTE: {
      const HPALETTE palette = ObjectAt(objects, slot, OBJ_PAL);
      // Selecting does not realize the palette; META_REALIZEPALETTE is a record of its own.
      return palette && SelectPalette(dc, palette, false);
    }
    case META_DELETEOBJECT: {
      if (slot >= objects.size() || !objects[slot]) return false;
      DeleteObject(objects[slot]);
      // The slot is emptied whatever DeleteObject answers. Records that create objects take the
      // first empty slot, so a slot left filled here would shift the numbers that later records
      // use.
      objects[slot] = nullptr;
      return true;
    }
    default: return false;
  }
}

}  // namespace

// Sends each record to the reader for its layout, and that reader checks the length. Records that
// create objects and flood fills are sorted out first by their own tests.
bool PlayRecord(HDC dc, std::span<HGDIOBJ> objects, const RecordView& record,
                PlaybackLimits* limits) {
  const uint16_t function = record.Function();
  if (IsObjectRecord(function)) return PlayObjectRecord(dc, objects, record);
  if (IsFloodFillRecord(function)) return PlayFloodFill(dc, record);
  switch (function) {
    case META_SETBKMODE:
    case META_SETMAPMODE:
    case META_SETROP2:
    case META_SETPOLYFILLMODE:
    case META_SETSTRETCHBLTMODE:
    case META_SETTEXTCHAREXTRA:
    case META_SETTEXTALIGN: return PlayMode(dc, record);
    case META_SETRELABS:
    case kSetTextJustification:
    // Answered without a look at the parameters, so even a short record of these kinds counts as
    // played.
    case kSetMapperFlags: return true;
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR: return PlayColor(dc, record);
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG:
    case META_MOVETO:
    case META_LINETO: return PlayPair(dc, record);
    case META_OFFSETCLIPRGN: {
      const bool played = PlayPair(dc, record);
      // Moving the clip can carry it outside the one the playback began with, so the limits may
      // have to bring it back.
      if (limits) limits->ClipChanged();
      return played;
    }
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: return PlayScale(dc, record);
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_ROUNDRECT:
    case META_ARC:
    case META_PIE:
    case META_CHORD:
    case META_EXCLUDECLIPRECT:
    // Excluding or intersecting a box can only make the clip smaller, so these two do not call
    // ClipChanged.
    case META_INTERSECTCLIPRECT: return PlayBox(dc, record);
    case META_SETPIXEL: return PlaySetPixel(dc, record);
    case META_POLYGON:
    case META_POLYLINE: return PlayPoly(dc, record);
    case META_POLYPOLYGON: return PlayPolyPolygon(dc, record);
    case META_TEXTOUT: return PlayTextOut(dc, record);
    case META_EXTTEXTOUT: return PlayExtTextOut(dc, record);
    case META_SAVEDC: return SaveDC(dc) != 0;
    case META_RESTOREDC:
      // The limits judge the very level that RestoreDC is given, and do so first, since states
      // dropped by a restore cannot be brought back. Without limits the level goes straight to
      // RestoreDC.
      if (!record.Has(1) || (limits && !limits->MayRestore(record.Int(0)))) return false;
      return RestoreDC(dc, record.Int(0));
    case META_FILLREGION:
    case kFrameRegion:
    case META_PAINTREGION:
    case META_INVERTREGION:
    case META_SELECTCLIPREGION: return PlayRegion(dc, objects, record, limits);
    case META_SELECTOBJECT:
    case META_SELECTPALETTE:
    case META_DELETEOBJECT: return PlayTableRecord(dc, objects, record);
    // The answer is a number of entries, and zero is normal when nothing had to change, so it is
    // not taken for a failure.
    case META_REALIZEPALETTE: RealizePalette(dc); return true;
    case META_SETPALENTRIES:
    case META_ANIMATEPALETTE:
    case META_RESIZEPALETTE: return PlayPaletteChange(dc, record);
    case META_ESCAPE: return PlayEscape(dc, record);
    // Function numbers that no case names end up here as well, and PlayBitmapRecord's answer
    // decides whether they count as played.
    default: return PlayBitmapRecord(dc, record);
  }
}

}  // namespace crv::platform
