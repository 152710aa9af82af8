// The answer to a method call.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_METHOD_RESULT_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_METHOD_RESULT_H_

#include <string>

namespace flutter {

class EncodableValue;

// Receives the outcome of a method call. Exactly one of the methods below is to be called,
// exactly once.
template <typename T = EncodableValue>
class MethodResult {
 public:
  MethodResult() = default;

  virtual ~MethodResult() = default;

  MethodResult(MethodResult const&) = delete;
  MethodResult& operator=(MethodResult const&) = delete;

  // The call succeeded with `result`.
  void Success(const T& result) { SuccessInternal(&result); }

  // The call succeeded with no result.
  void Success() { SuccessInternal(nullptr); }

  // The call failed.
  void Error(const std::string& error_code,
             const std::string& error_message,
             const T& error_details) {
    ErrorInternal(error_code, error_message, &error_details);
  }

  // The call failed, with no details.
  void Error(const std::string& error_code, const std::string& error_message = "") {
    ErrorInternal(error_code, error_message, nullptr);
  }

  // The method is not implemented.
  void NotImplemented() { NotImplementedInternal(); }

 protected:
  // `result` is nullptr for a success with no result.
  virtual void SuccessInternal(const T* result) = 0;

  // `error_details` is nullptr when there are no details.
  virtual void ErrorInternal(const std::string& error_code,
                             const std::string& error_message,
                             const T* error_details) = 0;

  virtual void NotImplementedInternal() = 0;
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_METHOD_RESULT_H_
