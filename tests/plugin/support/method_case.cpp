/*
 * Turns each table row into one RunCallCase call in a session of its own, so no row sees a script
 * or member calls left by an earlier one.
 */
#include "method_case.h"

#include <gtest/gtest.h>

#include "call_case.h"
#include "call_lines.h"

namespace torvane_test {

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

CallOutcome RunCase(const MethodCase& row) {
  PluginSession session;
  // The braces fill the call case by position, and its order differs from MethodCase's: the reply
  // comes before the calls here.
  return RunCallCase(session, {row.method, row.arguments.value_or(flutter::EncodableValue()),
                               row.script, row.reply, row.calls,
                               LineMatchers(EntryLines(row.method), row.err_lines),
                               row.out_lines});
}

void RunCases(const std::vector<MethodCase>& rows) {
  for (const MethodCase& row : rows) {
    SCOPED_TRACE(row.name);
    RunCase(row);
  }
}

}  // namespace torvane_test
