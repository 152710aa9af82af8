// GatedResult: the result object a call's handler answers through, in front of the one the engine
// gave. Its reply goes on to the engine's result only while the plugin lives: once the plugin has
// been destroyed (its engine shut down in the middle of the call), the reply is dropped, and the
// engine's result is destroyed unanswered, which the client wrapper reports as a message that got
// no response. Nothing is ever sent to an engine that is gone.
#ifndef TORVANE_WINDOWS_SRC_CALLS_GATED_RESULT_H_
#define TORVANE_WINDOWS_SRC_CALLS_GATED_RESULT_H_

#include <flutter/encodable_value.h>
#include <flutter/method_result.h>

#include <atomic>
#include <memory>
#include <string>

#include "calls/channel_types.h"

namespace torvane {

class GatedResult : public flutter::MethodResult<flutter::EncodableValue> {
 public:
  // `closed` turns true when the plugin is destroyed.
  GatedResult(MethodResultPtr engine_result, std::shared_ptr<const std::atomic<bool>> closed);

 protected:
  void SuccessInternal(const flutter::EncodableValue* result) override;
  void ErrorInternal(const std::string& error_code, const std::string& error_message,
                     const flutter::EncodableValue* error_details) override;
  void NotImplementedInternal() override;

 private:
  // The engine's result, when the reply may still go out; null (and the result let go) when not.
  MethodResultPtr Open();

  MethodResultPtr engine_result_;
  std::shared_ptr<const std::atomic<bool>> closed_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_GATED_RESULT_H_
