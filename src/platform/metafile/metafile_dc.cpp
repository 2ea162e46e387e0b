// Metafile contexts: CreateMetaFile starts one, CloseMetaFile turns its record into a metafile.
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/gdi/device_context.h"
#include "platform/metafile/metafile_object.h"
#include "platform/metafile/metafile_recorder.h"
#include "platform/system/replaced_files.h"

namespace crv::platform {
namespace {

// A context that records into `handle`, which it owns from here on.
HDC RecordInto(HFILE handle) {
  if (handle == HFILE_ERROR) return nullptr;
  // Once made, the recorder owns the file; until then the file is closed here.
  std::unique_ptr<MetafileRecorder> recorder;
  try {
    recorder = std::make_unique<MetafileRecorder>(MetafileType::Disk, handle);
  } catch (const std::bad_alloc&) {
    _lclose(handle);
    throw;
  }
  return CreateRecordingDC(std::move(recorder));
}

}  // namespace

}  // namespace crv::platform

using namespace crv::platform;

HDC CreateMetaFileOn(HFILE file) {
  return OrFailure([&] { return RecordInto(DuplicateFile(file)); });
}

HDC CreateMetaFile(const char* file) {
  return OrFailure([&]() -> HDC {
    if (!file) return CreateRecordingDC(std::make_unique<MetafileRecorder>(MetafileType::Memory));
    // The file is made at once, so that a name that cannot be written fails here.
    return RecordInto(_lcreat(file, 0));
  });
}

HMETAFILE CloseMetaFile(HDC handle) {
  return OrFailure([&]() -> HMETAFILE {
    const auto dc = FindDc(handle);
    if (!dc) return nullptr;
    auto* recorder = dynamic_cast<MetafileRecorder*>(dc->recorder.get());
    if (!recorder) return nullptr;
    // The context goes whether or not the record could be finished.
    std::optional<std::vector<uint8_t>> bytes;
    try {
      bytes = recorder->Finish();
    } catch (const std::bad_alloc&) {
    }
    DeleteDC(handle);
    return bytes ? EnterMetafile(std::move(*bytes)) : nullptr;
  });
}
