// RelayedResult: the result object a call's handler answers through on the device thread. Its
// reply travels, as data, through the mailbox to the platform thread, where the engine's result
// for the same call is answered; the handler's steps after its reply go on running on the device
// thread meanwhile.
#ifndef TORVANE_WINDOWS_SRC_CALLS_RELAYED_RESULT_H_
#define TORVANE_WINDOWS_SRC_CALLS_RELAYED_RESULT_H_

#include <flutter/encodable_value.h>
#include <flutter/method_result.h>

#include <cstdint>
#include <memory>
#include <string>

#include "calls/mailbox.h"

namespace torvane {

class RelayedResult : public flutter::MethodResult<flutter::EncodableValue> {
 public:
  // The reply to the call numbered `call` goes into `mailbox`.
  RelayedResult(std::shared_ptr<Mailbox> mailbox, uint64_t call);

 protected:
  void SuccessInternal(const flutter::EncodableValue* result) override;
  void ErrorInternal(const std::string& error_code, const std::string& error_message,
                     const flutter::EncodableValue* error_details) override;
  void NotImplementedInternal() override;

 private:
  std::shared_ptr<Mailbox> mailbox_;
  uint64_t call_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_RELAYED_RESULT_H_
