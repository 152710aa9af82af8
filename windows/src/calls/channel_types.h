// The channel's call and result types, as the plugin's methods use them.
#ifndef TORVANE_WINDOWS_SRC_CALLS_CHANNEL_TYPES_H_
#define TORVANE_WINDOWS_SRC_CALLS_CHANNEL_TYPES_H_

#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/method_result.h>

#include <memory>

namespace torvane {

using MethodCall = flutter::MethodCall<flutter::EncodableValue>;
using MethodResultPtr = std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>>;

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_CHANNEL_TYPES_H_
