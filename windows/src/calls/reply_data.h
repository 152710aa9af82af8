// ReplyData: one reply to a method call, as data, so that it can travel from the thread that ran
// the call to the thread that sends it, and be given there to the engine's result object.
#ifndef TORVANE_WINDOWS_SRC_CALLS_REPLY_DATA_H_
#define TORVANE_WINDOWS_SRC_CALLS_REPLY_DATA_H_

#include <flutter/encodable_value.h>
#include <flutter/method_result.h>

#include <string>

namespace torvane {

struct ReplyData {
  enum class Kind { kSuccess, kError, kNotImplemented };
  Kind kind = Kind::kNotImplemented;
  // kSuccess: the value, when there is one; kError: the details, when there are some.
  bool has_value = false;
  flutter::EncodableValue value;
  // kError.
  std::string code;
  std::string message;

  // Answers `result` with this reply.
  void AnswerTo(flutter::MethodResult<flutter::EncodableValue>& result) const {
    switch (kind) {
      case Kind::kSuccess:
        if (has_value) {
          result.Success(value);
        } else {
          result.Success();
        }
        return;
      case Kind::kError:
        if (has_value) {
          result.Error(code, message, value);
        } else {
          result.Error(code, message);
        }
        return;
      case Kind::kNotImplemented:
        result.NotImplemented();
        return;
    }
  }
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_REPLY_DATA_H_
