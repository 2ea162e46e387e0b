#include "model/object_factory.h"

#include <array>
#include <type_traits>

#include "base/byte_order.h"
#include "model/object_list.h"
#include "model/objects/bitmap_object.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/objects/picture_holder.h"
#include "model/objects/unknown_object.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/primitives/regular_polygon_primitive.h"
#include "model/primitives/unknown_primitive.h"
#include "model/riff/riff_stream.h"
#include "model/service_registry.h"

namespace crv {
namespace {

// The flag words of a class tag.
constexpr uint32_t kBuiltInClass = 0x8000;
constexpr uint32_t kRegisteredClass = 0x8800;
// The registered services that make objects of each family. The registry holds services of
// every signature under one kind of id: a frame naming any other service is read as an unknown
// object of its family instead of calling that service with arguments it does not take.
template <class Registered>
bool IsFactoryOfFamily(ServiceId id) {
  if constexpr (std::is_same_v<Registered, RegisteredObjectFactory>) return id == SVC_SCENE_OBJECT;
  return false;
}

enum ObjectCode : uint16_t {
  kCodeGroup = 86,
  kCodeBitmap = 88,
  kCodePictureHolder = 90,
  kCodePathShape = 92,
  kCodeText = 94,
  kCodeTextVariant = 100,
  kCodeGroupVariant = 98,
  kCodeClippedShape = 102,
};

// The classes of the floors above, by code; no threads, so one table for the process.
std::array<ObjectCreator*, 256>& ObjectClasses() {
  static std::array<ObjectCreator*, 256> classes{};
  return classes;
}

// How deep the frames being read nest; a back-reference counts with the height it was read with.
size_t readDepth = 0;

bool TooLarge(CRiffStream& stream) {
  stream.SetError(kStatusTooLarge);
  return false;
}

struct FrameHeader {
  int32_t index;
  uint32_t classTag;
  uint32_t value;
};

std::optional<FrameHeader> PeekHeader(CRiffStream& stream) {
  const auto ahead = stream.Peek(12);
  if (!ahead) return std::nullopt;
  return FrameHeader{LoadLittle<int32_t>(ahead->data()), LoadLittle<uint32_t>(ahead->data() + 4),
                     LoadLittle<uint32_t>(ahead->data() + 8)};
}

RefPtr<CDrawingObject> MakeBuiltInObject(uint16_t code) {
  switch (code) {
    case kCodeGroup: return MakeRef<CGroupObject>();
    case kCodeGroupVariant: return MakeRef<CGroupObjectVariant>();
    case kCodeBitmap:
      return MakeRef<CBitmapObject>(nullptr, LongRect{}, LongRect{}, kRopSourceCopy);
    case kCodePictureHolder: return MakeRef<CPictureHolder>();
    case kCodePathShape: return MakeRef<CPathShape>();
    case kCodeClippedShape: return MakeRef<CClippedShape>();
    default:
      if (code >= ObjectClasses().size()) return nullptr;
      if (ObjectCreator* create = ObjectClasses()[code]) return create();
      return nullptr;
  }
}

RefPtr<CPathPrimitive> MakeBuiltInPrimitive(uint16_t code) {
  switch (code) {
    case kCodeEllipse: return MakeRef<CEllipsePrimitive>(LongRect{});
    case kCodeLine: return MakeRef<CLinePrimitive>(LongPoint{}, LongPoint{});
    case kCodePolygon: return MakeRef<CRegularPolygonPrimitive>(LongPoint{}, LongPoint{}, 0, 0, 0);
    case kCodeCompound: return MakeRef<CCompoundPrimitive>(1);
    case kCodePoly: return MakeRef<CPolyPrimitive>();
    case kCodeRect: return MakeRef<CRectPrimitive>(LongRect{}, 0);
    default: return nullptr;
  }
}

template <class T, class Registered, class MakeBuiltIn, class MakeUnknown>
RefPtr<T> MakeForHeader(CRiffStream& stream, const FrameHeader& header, MakeBuiltIn makeBuiltIn,
                        MakeUnknown makeUnknown) {
  RefPtr<T> made;
  const uint32_t flags = header.classTag >> 16;
  if ((flags & kRegisteredClass) == kRegisteredClass) {
    if (!IsFactoryOfFamily<Registered>(header.value)) return makeUnknown();
    if (auto* factory = LookupService<Registered>(header.value)) made = factory(stream);
  } else if (flags == kBuiltInClass) {
    made = makeBuiltIn(static_cast<uint16_t>(header.classTag));
  }
  return made ? made : makeUnknown();
}

// An object read whole counts toward what the stream's drawing stands for: on its own, and with
// the other objects of the outermost level. Past the bound the read fails.
template <class T>
bool CountExpanse(CRiffStream& stream, const RefPtr<T>& object, size_t outermostDepth) {
  if constexpr (std::is_base_of_v<CDrawingObject, T>) {
    if (!object) return true;
    const uint64_t expanse = object->expanse();
    if (readDepth == outermostDepth) {
      stream.AddExpandedObjects(expanse);
      if (stream.expandedObjects() > kMaxExpandedObjects) return TooLarge(stream);
    }
    if (expanse > kMaxExpandedObjects) return TooLarge(stream);
  }
  return true;
}

// Reads one frame of family T; `finish` runs once the object is read whole.
template <class T, class Registered, class MakeBuiltIn, class MakeUnknown>
bool ReadFrameOf(CRiffStream& stream, ItemTag frameOpen, RefPtr<T>& out, MakeBuiltIn makeBuiltIn,
                 MakeUnknown makeUnknown) {
  const auto header = PeekHeader(stream);
  if (!header) return false;
  if (header->index < 0) {
    // Only a finished object of the family is taken, and only within the nesting bound.
    auto named = stream.GetObjectOf<T>(header->index);
    if (named && !FitsNesting(named->nestingHeight())) return false;
    if (!CountExpanse(stream, named, 0)) return false;
    out = std::move(named);
    stream.SkipItem(frameOpen);
    return stream.GetStatusClass() < kStatusClassFatal;
  }
  const NestingLevel level;
  if (!level.entered()) return false;
  RefPtr<T> made = MakeForHeader<T, Registered>(stream, *header, makeBuiltIn, makeUnknown);
  if (!made) {
    stream.SetError(kStatusNoMemory);
    return false;
  }
  if (!made->Read(stream)) return false;
  if constexpr (std::is_base_of_v<CDrawingObject, T>) made->UpdateNestingHeight();
  // The level of this frame is still entered.
  if (!CountExpanse(stream, made, 1)) return false;
  // A class that did not register itself under the index leaves whatever holds it unfinished:
  // that may be an enclosing frame still being read, which must not be named from inside itself.
  if (header->index > 0 && stream.FindObject(*made) == -header->index)
    stream.FinishObject(header->index);
  out = std::move(made);
  return true;
}

}  // namespace

NestingLevel::NestingLevel() : entered_(readDepth < kMaxObjectNesting) {
  if (entered_) ++readDepth;
}

NestingLevel::~NestingLevel() {
  if (entered_) --readDepth;
}

bool FitsNesting(size_t height) { return readDepth + 1 + height <= kMaxObjectNesting; }

void SetObjectClass(uint16_t code, ObjectCreator* creator) {
  if (code < ObjectClasses().size()) ObjectClasses()[code] = creator;
}

bool ReadDrawingObject(CRiffStream& stream, RefPtr<CDrawingObject>& object) {
  return ReadFrameOf<CDrawingObject, RegisteredObjectFactory>(
      stream, kTagObjectFrame, object, MakeBuiltInObject,
      [] { return RefPtr<CDrawingObject>(MakeRef<CUnknownObject>()); });
}

bool ReadPathPrimitive(CRiffStream& stream, RefPtr<CPathPrimitive>& primitive) {
  return ReadFrameOf<CPathPrimitive, RegisteredPrimitiveFactory>(
      stream, kTagPrimitiveFrame, primitive, MakeBuiltInPrimitive,
      [] { return RefPtr<CPathPrimitive>(MakeRef<CUnknownPrimitive>()); });
}

bool ReadObjectFrames(CRiffStream& stream, ItemTag closing, CObjectList& list) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == closing) return true;
    if (*tag != kTagObjectFrame) {
      stream.SkipItem(*tag);
      continue;
    }
    RefPtr<CDrawingObject> object;
    if (!ReadDrawingObject(stream, object)) return false;
    if (object) list.AddTail(std::move(object));
  }
}

}  // namespace crv
