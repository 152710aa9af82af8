// The plugin's 26 methods as the method reference in the README gives them: the argument keys each
// reads, and the forms its replies take. CheckReplyForm tells whether a reply is one that the
// method can give, whatever its arguments and whatever the control answered.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_PLUGIN_METHODS_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_PLUGIN_METHODS_H_

#include <string>
#include <vector>

#include "app_engine.h"

namespace reliability {

enum class ReplyForm {
  kInteger,    // an int32
  kStatusMap,  // {"code": int32, "value": int32 or string, "message": string}
  kString,     // a string
  kVersion,    // "Windows 10+", "Windows 8", "Windows 7" or "Windows "
  kEmpty,      // success with no value
};

enum class ArgumentKind { kInt32, kString };

struct ArgumentKey {
  const char* key;
  ArgumentKind kind;
};

struct PluginMethod {
  const char* name;
  ReplyForm form;
  std::vector<ArgumentKey> keys;
  // Error codes the method gives besides "com_error" (which every method that uses the control
  // may give).
  std::vector<std::string> errors;
  bool uses_control;
};

// The 26 methods, in the README's order.
const std::vector<PluginMethod>& PluginMethods();

// The method named exactly `name`, or null.
const PluginMethod* FindPluginMethod(const std::string& name);

// Empty when `reply` is one that `method` can give: a reply of its form, one of its own errors,
// or (for a method that uses the control) a COM error "<Member> failed: 0x<8 hex digits>[ text]"
// with that HRESULT as int32 details. Otherwise what is wrong.
std::string CheckReplyForm(const PluginMethod& method, const engine_driver::MethodReply& reply);

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_PLUGIN_METHODS_H_
