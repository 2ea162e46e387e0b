#include "model/objects/metafile_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "model/object_geometry.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"
#include "paint/default_attributes.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr ItemTag kItemPictureSize = 0x000000A0;
constexpr ItemTag kItemMetafileBits = 0x000000A1;
constexpr ItemTag kItemBounds = 0x000000A3;
// World units of a converted picture to a unit of its size.
constexpr double kWorldUnitsPerPictureUnit = 10.0;

// Whether the objects' transforms only move and stretch, and the view neither turns nor slants.
bool PlaysUpright(TransformState& transforms) {
  if (transforms.stack.envelopeEntries) return false;
  if (transforms.staleFlags & kStaleStackMatrix) UpdateStackMatrix(transforms);
  const CMatrix& stack = transforms.stackMatrix;
  const CMatrix& view = transforms.viewDeviceMatrix;
  const auto upright = [](const CMatrix& m) {
    const double scale = std::max(std::abs(m.a), std::abs(m.d));
    return std::abs(m.b) <= kShapeTolerance * scale && std::abs(m.c) <= kShapeTolerance * scale;
  };
  return upright(stack) && upright(view) && stack.a > 0 && stack.d > 0;
}

MetafileConverter*& Converter() {
  static MetafileConverter* converter = nullptr;
  return converter;
}

bool ReadMetafileBits(CRiffStream& stream, std::vector<uint8_t>& bits, HMETAFILE& metafile) {
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  auto bytes = stream.ReadBytes(*length);
  if (!bytes) return false;
  bits = std::move(*bytes);
  if (metafile) DeleteMetaFile(metafile);
  // Bytes that are no metafile are kept, and draw nothing.
  metafile = SetMetaFileBitsEx(static_cast<uint32_t>(bits.size()), bits.data());
  return true;
}

}  // namespace

void SetMetafileConverter(MetafileConverter* converter) { Converter() = converter; }

CMetafilePicture::~CMetafilePicture() {
  if (picture_.metafile) DeleteMetaFile(picture_.metafile);
}

void CMetafilePicture::SetMetafile(HMETAFILE metafile, int16_t mapMode, int16_t xExtent,
                                   int16_t yExtent) {
  if (picture_.metafile) DeleteMetaFile(picture_.metafile);
  picture_ = {mapMode, xExtent, yExtent, metafile};
  bits_.clear();
  if (!metafile) return;
  bits_.resize(GetMetaFileBitsEx(metafile, 0, nullptr));
  bits_.resize(GetMetaFileBitsEx(metafile, static_cast<uint32_t>(bits_.size()), bits_.data()));
}

void CMetafilePicture::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode,
                                     uint32_t) {
  bounds = bounds_;
  if (context) MapRectToWorld(bounds, context->transforms);
}

bool CMetafilePicture::Read(CRiffStream& stream) {
  const auto index = stream.ReadInt32();
  if (!index) return false;
  if (*index > 0 && !stream.AddObject(*index, RefPtr<CRefObject>(this))) return false;
  const auto open = stream.ReadTag();
  if (!open) return false;
  if (*open != kTagMetafilePicture) return true;
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    bool ok = true;
    switch (*tag) {
      case kTagMetafilePictureEnd: return true;
      case kItemPictureSize: {
        uint16_t words[4] = {};
        bool filled = false;
        ok = ReadItemFieldsReporting(stream, filled, words[0], words[1], words[2], words[3]);
        if (ok && filled)
          picture_ = {int16_t(words[0]), int16_t(words[1]), int16_t(words[2]), picture_.metafile};
        break;
      }
      case kItemBounds:
        ok = ReadItemFields(stream, bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
        break;
      case kItemMetafileBits: try { ok = ReadMetafileBits(stream, bits_, picture_.metafile);
        } catch (const std::bad_alloc&) {
          stream.SetError(kStatusNoMemory);
          ok = false;
        }
        break;
      default: ok = stream.SkipItem(*tag);
    }
    if (!ok) return false;
  }
}

bool CMetafilePicture::Write(CRiffStream& stream) {
  const int32_t index = referenceCount() > 1 ? stream.FindOrAddObject(*this) : 0;
  if (!stream.WriteFields(SVC_METAFILE_PICTURE, index)) return false;
  if (index < 0) return true;
  // The handle has no stored meaning: it is written as 0 or 1.
  const uint16_t handle = picture_.metafile ? 1 : 0;
  if (!stream.WriteFields(kTagMetafilePicture) ||
      !WriteItemFields(stream, kItemPictureSize, picture_.mapMode, picture_.xExtent,
                       picture_.yExtent, handle) ||
      !WriteItemFields(stream, kItemBounds, bounds_.left, bounds_.top, bounds_.right,
                       bounds_.bottom))
    return false;
  if (picture_.metafile && !bits_.empty()) {
    if (!stream.WriteFields(kItemMetafileBits, static_cast<uint32_t>(bits_.size())) ||
        !stream.WriteBytes(bits_))
      return false;
  }
  return stream.WriteFields(kTagMetafilePictureEnd);
}

bool CMetafilePicture::MeasureBounds(CRenderContext& context) {
  const DefaultAttributes& defaults = Defaults();
  const ScopedAttributes plain(context, {.lineStyle = defaults.noLine,
                                         .lineEnds = defaults.noLineEnd,
                                         .fill = defaults.noFill,
                                         .effect = defaults.noEffect});
  const uint16_t flags = context.renderFlags;
  context.renderFlags = uint16_t(flags & ~RF_DRAW);
  const bool measured = context.DrawRectangle(bounds_);
  context.renderFlags = flags;
  return measured;
}

bool CMetafilePicture::DrawContent(CRenderContext& context, uint32_t flags) {
  if (!picture_.metafile) return true;
  // A device plays a metafile into an upright rectangle; a picture turned, slanted, mirrored or
  // bent by the objects it lies in is drawn as the objects it converts to, as it prints.
  if (context.device && (context.device->caps.outputCaps & DCAPS_RASTER) &&
      PlaysUpright(context.transforms))
    return context.DrawMetafile(picture_.metafile, bounds_, resolution_);
  if (context.renderFlags & RF_BOUNDS) (void)MeasureBounds(context);
  if (context.renderFlags & RF_DRAW) {
    // A picture that converts to nothing draws nothing; one whose objects fail to draw fails.
    if (const RefPtr<CGroupObject> group = ConvertMetafileToObjects(*this))
      return group->Draw(context, static_cast<uint16_t>(flags >> 16), static_cast<uint16_t>(flags));
  }
  return true;
}

RefPtr<CDataBlob> CreateMetafilePicture() { return MakeRef<CMetafilePicture>(); }

RefPtr<CGroupObject> ConvertMetafileToObjects(const CMetafilePicture& picture) {
  const MetafilePict& pict = picture.picture();
  if (!pict.metafile || !Converter()) return nullptr;
  const LongRect& bounds = picture.bounds();
  const bool placed = !IsEmptyLongRect(bounds);
  const double width = double(bounds.right) - bounds.left;
  const double height = double(bounds.bottom) - bounds.top;
  // A picture that suggests no size of its own (a metafile without a placeable header) is
  // converted at the size of its bounds, as it plays.
  const auto extent = [&](int16_t stored, double side) -> int16_t {
    if (stored || !placed) return stored;
    return int16_t(std::clamp(side / kWorldUnitsPerPictureUnit, 1.0, double(INT16_MAX)));
  };
  const int16_t xExtent = extent(pict.xExtent, width);
  const int16_t yExtent = extent(pict.yExtent, height);
  const bool stretched = placed && xExtent && yExtent;
  const double sx = stretched ? width / (kWorldUnitsPerPictureUnit * std::abs(xExtent)) : 1.0;
  const double sy = stretched ? height / (kWorldUnitsPerPictureUnit * std::abs(yExtent)) : 1.0;
  // Bounds of no width or height flatten the picture after it is laid out.
  const bool flat = sx == 0 || sy == 0;
  RefPtr<CGroupObject> group = Converter()(pict.metafile, xExtent, yExtent,
                                           flat ? 1.0 : std::abs(sx), flat ? 1.0 : std::abs(sy));
  // The converter lays the picture out from the origin at its placed size; it goes where it
  // plays, mirrored where its bounds run backwards.
  if (group && stretched) {
    if (flat) {
      group->ScaleAbout({0.0, 0.0}, sx, sy);
    } else if (sx < 0 || sy < 0) {
      group->ScaleAbout({0.0, 0.0}, sx < 0 ? -1.0 : 1.0, sy < 0 ? -1.0 : 1.0);
    }
    group->Offset(DoublePoint{double(bounds.left), double(bounds.top)});
  }
  return group;
}

}  // namespace crv
