// The reply forms every method answers with. Each reply takes the result out of the caller's
// holder before answering it, so a holder that still holds a result has not been answered.
// (The status map reply is PluginCore::ReplyStatusMap.)
//
// The texts of the replies (error codes, status map messages such as "failured", the
// not-initialized text) are kept exactly as they are, on purpose: apps compare them. Never "fix"
// one.
#ifndef TORVANE_WINDOWS_SRC_METHODS_REPLIES_H_
#define TORVANE_WINDOWS_SRC_METHODS_REPLIES_H_

#include <windows.h>
#include <comdef.h>

#include <cstdint>
#include <string>

#include "calls/channel_types.h"

namespace torvane {

// The text of every reply to a method that needs the control when the plugin has none.
inline constexpr char kNotInitialized[] = "Cash Changer not initialized";

// An int32 value for a reply (OPOS codes and amounts are 32-bit longs on Windows).
inline flutter::EncodableValue Int32Value(long value) {
  return flutter::EncodableValue(static_cast<int32_t>(value));
}

// Success with an int32.
void ReplyInteger(MethodResultPtr& result, long value);
// Success with a string.
void ReplyString(MethodResultPtr& result, const std::string& value);
// Success with no value.
void ReplyEmpty(MethodResultPtr& result);
// Error whose code is `code`, with an empty message and no details.
void ReplyError(MethodResultPtr& result, const std::string& code);
void ReplyNotImplemented(MethodResultPtr& result);
// The answer to a failure at the COM level: Error with the code "com_error", the message
// "<member> failed: 0x<HRESULT in 8 hex digits>" followed by the error's description when it
// has one, and the HRESULT as int32 details.
void ReplyComError(MethodResultPtr& result, const char* member, const _com_error& error);
// The answer to any other failure that escaped a method.
void ReplyInternalError(MethodResultPtr& result, const char* what);

// Called only inside a catch block: answers the exception being handled, if the result is still
// held (a failure after the reply is not answered again). A failed control call is a COM error
// that names its member; another COM error (a conversion) names `name`; anything else is an
// internal error.
void ReplyCaughtFailure(MethodResultPtr& result, const char* name);

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_METHODS_REPLIES_H_
