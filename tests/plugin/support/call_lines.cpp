/*
 * Builds the expected trace of a call by putting the method's catalogue line, where it has one,
 * after the dispatcher's two lines.
 */
#include "call_lines.h"

#include <gtest/gtest.h>

#include "method_catalogue.h"

namespace torvane_test {

std::vector<std::string> CallLines(const std::string& method,
                                   std::initializer_list<std::string> more) {
  std::vector<std::string> lines = {"TorvanePlugin::HandleMethodCall",
                                    "method_call.method_name() = " + method};
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

std::string CalledLine(const std::string& method) {
  const catalogue::Method* entry = catalogue::Find(method);
  if (entry == nullptr) {
    ADD_FAILURE() << "no method " << method << " in the catalogue";
    return "";
  }
  // A null called_line marks a method that writes no such line; it becomes empty text here,
  // because a std::string cannot be made from null.
  return entry->called_line != nullptr ? entry->called_line : "";
}

std::vector<std::string> EntryLines(const std::string& method) {
  std::vector<std::string> lines = CallLines(method);
  const std::string called = CalledLine(method);
  if (!called.empty()) lines.push_back(called);
  return lines;
}

}  // namespace torvane_test
