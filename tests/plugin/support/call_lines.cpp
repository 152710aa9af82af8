/*
 * Builds the expected standard-error lines in layers: CallLines puts the dispatcher's pair first,
 * and EntryLines adds the line CalledLine picks for the method.
 */
#include "call_lines.h"

namespace torvane_test {

std::vector<std::string> CallLines(const std::string& method,
                                   std::initializer_list<std::string> more) {
  std::vector<std::string> lines = {"TorvanePlugin::HandleMethodCall",
                                    "method_call.method_name() = " + method};
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

std::string CalledLine(const std::string& method) {
  // The exact text matters: openCashChanger loses its final r here, and depositRepay ends in two
  // ASCII dots. Other names, even unknown ones, take the general form.
  if (method == "openCashChanger") return "openCashChange called 。。";
  if (method == "depositAmount") return "DepositAmount called 。。";
  if (method == "depositRepay") return "depositRepay called ..";
  if (method == "supplyCounts") return "getSupplyCounts called 。。";
  return method + " called 。。";
}

std::vector<std::string> EntryLines(const std::string& method) {
  return CallLines(method, {CalledLine(method)});
}

}  // namespace torvane_test
