// One row of a method table: how the fake control is scripted, the call, and everything the call
// is expected to give: the control's member calls in order, the exact reply, and the trace lines
// on standard error and standard output. Each row runs in a fresh plugin session.
#ifndef TORVANE_TESTS_PLUGIN_CASH_METHODS_METHOD_CASE_H_
#define TORVANE_TESTS_PLUGIN_CASH_METHODS_METHOD_CASE_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "call_lines.h"
#include "plugin_session.h"

namespace torvane_test {

struct MethodCase {
  const char* name;
  std::string method;
  // The call's arguments; none sends a null value, as an app's call without arguments does.
  std::optional<flutter::EncodableValue> arguments;
  // Scripts the plugin's fake control before the call; may be empty.
  std::function<void(fake::FakeCashChanger&)> script;
  std::vector<std::string> calls;
  engine_driver::MethodReply reply;
  // Standard error, after the dispatcher's two lines and the method's "called" line.
  std::vector<std::string> err_lines;
  std::vector<std::string> out_lines;
};

inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Runs the row in a new session and checks all of it. Returns what the call gave.
inline CallOutcome RunCase(const MethodCase& row) {
  PluginSession session;
  if (row.script) row.script(session.control());
  CallOutcome outcome =
      row.arguments ? session.Call(row.method, *row.arguments) : session.Call(row.method);
  EXPECT_EQ(outcome.reply, row.reply);
  EXPECT_EQ(outcome.calls, row.calls);
  EXPECT_EQ(outcome.err_lines, Joined({EntryLines(row.method), row.err_lines}));
  EXPECT_EQ(outcome.out_lines, row.out_lines);
  // Every member was called with the types the control declares.
  EXPECT_THAT(session.control().Rejections(), ::testing::IsEmpty());
  return outcome;
}

inline void RunCases(const std::vector<MethodCase>& rows) {
  for (const MethodCase& row : rows) {
    SCOPED_TRACE(row.name);
    RunCase(row);
  }
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_CASH_METHODS_METHOD_CASE_H_
