#include "call_lines.h"

namespace torvane_test {

std::vector<std::string> CallLines(const std::string& method,
                                   std::initializer_list<std::string> more) {
  std::vector<std::string> lines = {"TorvanePlugin::HandleMethodCall",
                                    "method_call.method_name() = " + method};
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

}  // namespace torvane_test
