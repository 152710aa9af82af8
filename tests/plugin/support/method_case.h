// MethodCase: one row of a method table — how the fake control is scripted, the call, and
// everything the call is expected to give: the control's member calls in order, the exact reply,
// and the trace lines on standard error and standard output. RunCases runs each row in a fresh
// plugin session and checks all of it, as RunCallCase does.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_METHOD_CASE_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_METHOD_CASE_H_

#include <flutter/encodable_value.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "line_matchers.h"
#include "plugin_session.h"

namespace torvane_test {

struct MethodCase {
  const char* name;
  std::string method;
  // The call's arguments; none sends a null value, as an app's call without arguments does.
  std::optional<flutter::EncodableValue> arguments;
  // Scripts the plugin's fake control before the call; may be empty.
  PluginSession::Script script;
  std::vector<std::string> calls;
  engine_driver::MethodReply reply;
  // Standard error, after the dispatcher's two lines and the method's "called" line: exact texts,
  // or matchers where a line shows an address.
  LineMatchers err_lines;
  std::vector<std::string> out_lines;
};

// The lines of `parts`, one part after the other.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts);

// Runs the row in a new session and checks all of it. Returns what the call gave.
CallOutcome RunCase(const MethodCase& row);

// RunCase for each row, each under its name.
void RunCases(const std::vector<MethodCase>& rows);

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_METHOD_CASE_H_
