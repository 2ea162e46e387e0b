/*
 * Turns the calls a recording context reports into entries of a CallLog, which tests then count or
 * list. The context owns the recorder, and the recorder only refers to the log, so entries stay
 * readable after the context is deleted.
 */
#include "support/device/call_log.h"

#include <memory>

#include "platform/gdi/dc_recorder.h"

namespace crv {
namespace {

class LoggingRecorder final : public platform::DcRecorder {
 public:
  explicit LoggingRecorder(CallLog& log) : log_(log) {}
  bool Record(uint16_t function, std::span<const uint16_t> words,
              std::span<const uint8_t>) override {
    // The words are copied because the span is only a view of the caller's data; the byte span is
    // not logged.
    log_.calls.push_back({function, {words.begin(), words.end()}, nullptr});
    return true;
  }
  bool RecordSelect(const std::shared_ptr<platform::GdiObject>& object) override {
    // The raw pointer serves as an identity to compare. It keeps no share in the object, so it
    // must not be followed later.
    log_.calls.push_back({META_SELECTOBJECT, {}, object.get()});
    return true;
  }
  bool RecordSelectClip(const platform::PixelRegion*) override {
    log_.calls.push_back({META_SELECTCLIPREGION, {}, nullptr});
    return true;
  }
  bool RecordWithObjects(uint16_t function, std::span<const std::shared_ptr<platform::GdiObject>>,
                         std::span<const uint16_t> words) override {
    log_.calls.push_back({function, {words.begin(), words.end()}, nullptr});
    return true;
  }
  void ObjectDeleted(const platform::GdiObject& object) override {
    log_.calls.push_back({kLoggedDelete, {}, &object});
  }

 private:
  CallLog& log_;
};

}  // namespace

size_t CallLog::Count(uint16_t function) const {
  size_t n = 0;
  for (const LoggedCall& call : calls) n += call.function == function;
  return n;
}

// A null `object` counts the calls logged without an identity, such as clip selections.
size_t CallLog::Count(uint16_t function, const void* object) const {
  size_t n = 0;
  for (const LoggedCall& call : calls) n += call.function == function && call.object == object;
  return n;
}

// Clip region selections carry another function number and are left out.
std::vector<const void*> CallLog::Selected() const {
  std::vector<const void*> selected;
  for (const LoggedCall& call : calls)
    if (call.function == META_SELECTOBJECT) selected.push_back(call.object);
  return selected;
}

HDC CreateLoggingDC(CallLog& log) {
  return platform::CreateRecordingDC(std::make_unique<LoggingRecorder>(log));
}

}  // namespace crv
