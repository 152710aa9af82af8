// CallCase: one method call made in a plugin session against the fake control, and everything it
// must give: the exact reply, answered once, the control's member calls in order and with the types
// the control declares, and every trace line on standard error and standard output.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_CALL_CASE_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_CALL_CASE_H_

#include <flutter/encodable_value.h>

#include <string>
#include <vector>

#include "line_matchers.h"
#include "plugin_session.h"

namespace torvane_test {

struct CallCase {
  std::string method;
  flutter::EncodableValue arguments;  // a null value: the call carries no arguments
  // Scripts the fake the plugin holds, just before the call; may be empty.
  PluginSession::Script script;
  engine_driver::MethodReply reply;
  std::vector<std::string> calls;
  LineMatchers err_lines;  // every line, from the dispatcher's first
  std::vector<std::string> out_lines;
};

// Scripts the fake of `session` (which must have one), makes the call and checks all of it.
// Returns what the call gave.
CallOutcome RunCallCase(PluginSession& session, const CallCase& c);

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_CALL_CASE_H_
