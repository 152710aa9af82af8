// ControlError: how a failed control call is raised. It is the _com_error that the control's own
// wrapper methods raise (the failing HRESULT and, when the control gives one, its error object),
// and it also names the member that failed, for the reply that tells the app about it.
#ifndef TORVANE_WINDOWS_SRC_DEVICE_CONTROL_ERROR_H_
#define TORVANE_WINDOWS_SRC_DEVICE_CONTROL_ERROR_H_

#include <windows.h>
#include <comdef.h>

namespace torvane {

class ControlError : public _com_error {
 public:
  // `member` is a string literal; `info` (may be null) is taken over.
  ControlError(const char* member, HRESULT hr, IErrorInfo* info) noexcept
      : _com_error(hr, info, false), member_(member) {}

  const char* member() const noexcept { return member_; }

 private:
  const char* member_;
};

[[noreturn]] void RaiseControlError(const char* member, HRESULT hr, IErrorInfo* info = nullptr);

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_DEVICE_CONTROL_ERROR_H_
