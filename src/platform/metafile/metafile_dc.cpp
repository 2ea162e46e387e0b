// Metafile contexts: CreateMetaFile starts one, CloseMetaFile turns its record into a metafile.
#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/gdi/device_context.h"
#include "platform/metafile/metafile_object.h"
#include "platform/metafile/metafile_recorder.h"

using namespace crv::platform;

HDC CreateMetaFile(const char* file) {
  return OrFailure([&]() -> HDC {
    if (!file) return CreateRecordingDC(std::make_unique<MetafileRecorder>(MetafileType::Memory));
    // The file is made at once, so that a name that cannot be written fails here.
    const HFILE handle = _lcreat(file, 0);
    if (handle == HFILE_ERROR) return nullptr;
    return CreateRecordingDC(std::make_unique<MetafileRecorder>(MetafileType::Disk, handle));
  });
}

HMETAFILE CloseMetaFile(HDC handle) {
  return OrFailure([&]() -> HMETAFILE {
    const auto dc = FindDc(handle);
    if (!dc) return nullptr;
    auto* recorder = dynamic_cast<MetafileRecorder*>(dc->recorder.get());
    if (!recorder) return nullptr;
    auto bytes = recorder->Finish();
    DeleteDC(handle);
    return bytes ? EnterMetafile(std::move(*bytes)) : nullptr;
  });
}
