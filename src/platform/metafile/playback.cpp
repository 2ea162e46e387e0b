// Playing and enumerating whole metafiles. A playback owns the object table of the metafile,
// deletes what is left in it at the end, and keeps the context it plays on sound: the picture
// cannot restore states saved before it began, nor leave states of its own on the stack, nor widen
// the clip it was given, and the context gets its own pen, brush, font, palette and clip back.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "platform/boundary.h"
#include "platform/gdi/device_context.h"
#include "platform/metafile/metafile_object.h"
#include "platform/metafile/record_player.h"

namespace crv::platform {
namespace {

// The smallest record that makes an object: its size, function and one word.
constexpr size_t kMinObjectRecordBytes = 8;

class Playback;

// The playbacks running, by their object tables, so that PlayMetaFileRecord called from an
// enumeration's callback plays under the same limits.
std::map<const HANDLETABLE*, Playback*>& Playbacks() {
  return Immortal<std::map<const HANDLETABLE*, Playback*>>();
}

class Playback final : public PlaybackLimits {
 public:
  Playback(HDC dc, const Metafile& metafile, const MetafileHeader& header)
      : dc_(dc), context_(FindDc(dc)) {
    // The table never outgrows what the bytes could create.
    const size_t slots =
        std::min<size_t>(header.objectCount, metafile.bytes.size() / kMinObjectRecordBytes);
    objects_.assign(std::max<size_t>(slots, 1), nullptr);
    objectCount_ = slots;
    if (context_ && !context_->recorder) {
      startDepth_ = context_->saved.size();
      startState_ = context_->state;
    }
    Playbacks()[Table()] = this;
  }

  ~Playback() override {
    Playbacks().erase(Table());
    if (context_ && startState_ && FindDc(dc_) == context_) {
      // States the picture saved and left behind would stand between the program and its own.
      if (context_->saved.size() > startDepth_) context_->saved.resize(startDepth_);
      DcState& state = context_->state;
      state.pen = startState_->pen;
      state.brush = startState_->brush;
      state.font = startState_->font;
      state.palette = startState_->palette;
      state.clip = startState_->clip;
      context_->VisibleChanged();
    }
    std::sort(objects_.begin(), objects_.end());
    const auto end = std::unique(objects_.begin(), objects_.end());
    for (auto object = objects_.begin(); object != end; ++object)
      if (*object) DeleteObject(*object);
  }

  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  HDC Dc() const { return dc_; }
  HANDLETABLE* Table() { return reinterpret_cast<HANDLETABLE*>(objects_.data()); }
  std::span<HGDIOBJ> Objects() { return {objects_.data(), objectCount_}; }
  int ObjectCount() const { return static_cast<int>(objectCount_); }

  bool MayRestore(int level) const override {
    if (!startState_) return true;
    const auto depth = static_cast<int64_t>(context_->saved.size());
    const int64_t target = level < 0 ? depth + level + 1 : level;
    return target > static_cast<int64_t>(startDepth_);
  }

  void ClipChanged() override {
    if (!startState_ || !startState_->clip) return;
    DcState& state = context_->state;
    if (state.clip)
      state.clip->Intersect(*startState_->clip);
    else
      state.clip = startState_->clip;
    context_->VisibleChanged();
  }

 private:
  HDC dc_;
  std::shared_ptr<DeviceContext> context_;
  std::vector<HGDIOBJ> objects_;
  size_t objectCount_ = 0;
  size_t startDepth_ = 0;
  // What the context had when the playback began; none for a metafile context.
  std::optional<DcState> startState_;
};

// Records copied where their 32-bit size is aligned, as callbacks read them through METARECORD.
// One buffer serves the whole enumeration.
class AlignedRecord {
 public:
  const METARECORD* Copy(std::span<const uint8_t> bytes) {
    words_.resize(bytes.size() / 4 + 1);
    std::memcpy(words_.data(), bytes.data(), bytes.size());
    return reinterpret_cast<const METARECORD*>(words_.data());
  }

 private:
  std::vector<uint32_t> words_;
};

template <class Visit>
bool ForEachRecord(HDC dc, HMETAFILE handle, Visit&& visit) {
  const auto metafile = FindMetafile(handle);
  if (!metafile || !FindDc(dc)) return false;
  const auto header = ReadHeader(metafile->bytes);
  if (!header) return false;
  Playback playback(dc, *metafile, *header);
  RecordCursor cursor(metafile->bytes);
  while (const auto record = cursor.Next())
    if (!visit(playback, *record)) return false;
  return cursor.Complete();
}

}  // namespace
}  // namespace crv::platform

using namespace crv::platform;

bool PlayMetaFile(HDC dc, HMETAFILE metafile) {
  return OrFailure([&] {
    // A record that cannot be played is passed over, as the rest of the picture may still be
    // sound; a damaged size ends the playback.
    return ForEachRecord(dc, metafile, [](Playback& playback, std::span<const uint8_t> record) {
      (void)PlayRecord(playback.Dc(), playback.Objects(), RecordView(record), &playback);
      return true;
    });
  });
}

bool EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC proc, void* data) {
  if (!proc) return false;
  return OrFailure([&] {
    AlignedRecord aligned;
    return ForEachRecord(dc, metafile, [&](Playback& playback, std::span<const uint8_t> record) {
      return proc(playback.Dc(), playback.Table(), aligned.Copy(record), playback.ObjectCount(),
                  data);
    });
  });
}

void PlayMetaFileRecord(HDC dc, HANDLETABLE* objects, const METARECORD* record, int objectCount) {
  if (!objects || !record || objectCount < 0) return;
  OrFailure([&] {
    // The record is as long as it says; an enumeration hands out only records that lie wholly
    // within their metafile.
    const size_t bytes = size_t{record->rdSize} * 2;
    if (record->rdSize < kRecordHeadWords || bytes > kMaxMetafileBytes) return false;
    const RecordView view({reinterpret_cast<const uint8_t*>(record), bytes});
    const auto found = Playbacks().find(objects);
    Playback* playback =
        found != Playbacks().end() && found->second->Dc() == dc ? found->second : nullptr;
    const std::span<HGDIOBJ> table =
        playback ? playback->Objects()
                 : std::span<HGDIOBJ>(objects->objectHandle, static_cast<size_t>(objectCount));
    return PlayRecord(dc, table, view, playback);
  });
}
