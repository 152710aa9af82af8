// The engine's sent messages decoded as events.
#include "devkit_runner/sent_events.h"

#include <flutter/method_call.h>
#include <flutter/standard_method_codec.h>

#include <memory>

namespace devkit_runner {

// Drains the engine driver's sent messages into SentEvents, in index order, decoding each with
// Flutter's standard method codec. The driver's list is cleared at the end, so the next call does
// not return the same messages again. A message that does not decode still yields an event, so
// that EventTally::Check can count and report it.
std::vector<SentEvent> TakeSentEvents(engine_driver::AppEngine& engine) {
  std::vector<SentEvent> events;
  const EngineDriverRef ref = engine.ref();
  const size_t count = EngineDriverSentMessageCount(ref);
  events.reserve(count);
  const flutter::StandardMethodCodec& codec = flutter::StandardMethodCodec::GetInstance();
  for (size_t i = 0; i < count; ++i) {
    const char* channel = nullptr;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    DWORD thread = 0;
    if (!EngineDriverGetSentMessage(ref, i, &channel, &bytes, &size, &thread)) break;
    SentEvent event;
    event.thread = thread;
    std::unique_ptr<flutter::MethodCall<flutter::EncodableValue>> call =
        bytes != nullptr ? codec.DecodeMethodCall(bytes, size) : nullptr;
    if (call) {
      event.method = call->method_name();
      // Only a 32-bit integer is taken; the codec decodes a 64-bit one to int64_t, which get_if
      // answers with null.
      const int32_t* value =
          call->arguments() != nullptr ? std::get_if<int32_t>(call->arguments()) : nullptr;
      if (value != nullptr) event.value = *value;
      // The method name is not judged here; EventTally::Check compares it.
      event.well_formed =
          value != nullptr && channel != nullptr && std::string(channel) == "torvane";
    }
    events.push_back(std::move(event));
  }
  EngineDriverClearSentMessages(ref);
  return events;
}

}  // namespace devkit_runner
