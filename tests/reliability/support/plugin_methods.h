// The methods the fuzzers call: every method of the method catalogue but useDeviceThread, in the
// catalogue's order, with the argument keys each reads and the forms its replies take.
// useDeviceThread stays out: {"enabled": true} moves the control to the plugin's device thread,
// whose replies come after the call has returned, and the fuzzers read each reply as its call
// returns. CheckReplyForm tells whether a reply is one that the method can give, whatever its
// arguments and whatever the control answered.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_PLUGIN_METHODS_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_PLUGIN_METHODS_H_

#include <string>
#include <vector>

#include "app_engine.h"
#include "method_catalogue.h"

namespace reliability {

using catalogue::ArgumentKey;
using catalogue::ArgumentKind;
using catalogue::ReplyForm;
using PluginMethod = catalogue::Method;

// The methods the fuzzers call.
const std::vector<PluginMethod>& PluginMethods();

// The method of PluginMethods() named exactly `name`, or null.
const PluginMethod* FindPluginMethod(const std::string& name);

// Empty when `reply` is one that `method` can give: a reply of its form, one of its own errors,
// or (for a method whose control failures reach its reply) a COM error
// "<Member> failed: 0x<8 hex digits>[ text]" with that HRESULT as int32 details. Otherwise what is
// wrong.
std::string CheckReplyForm(const PluginMethod& method, const engine_driver::MethodReply& reply);

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_PLUGIN_METHODS_H_
