/*
 * Throws out of line, so callers need only the [[noreturn]] declaration.
 */
#include "device/control_error.h"

namespace torvane {

void RaiseControlError(const char* member, HRESULT hr, IErrorInfo* info) {
  throw ControlError(member, hr, info);
}

}  // namespace torvane
