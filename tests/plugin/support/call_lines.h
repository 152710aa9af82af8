// The lines every call of a method writes first on standard error: the dispatcher's two lines for
// the method it was given, then the method's own "called" line, as the method catalogue gives it.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_CALL_LINES_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_CALL_LINES_H_

#include <initializer_list>
#include <string>
#include <vector>

namespace torvane_test {

// The standard-error lines of one call: the dispatcher's two entry lines for `method`, then
// `more`.
std::vector<std::string> CallLines(const std::string& method,
                                   std::initializer_list<std::string> more = {});

// The line a method of the catalogue writes first, once the dispatcher has traced the call; empty
// for a method that writes none (and a failure for a name the catalogue does not hold).
std::string CalledLine(const std::string& method);

// The lines that begin every call of a method of the catalogue: the dispatcher's two, then its
// "called" line when it writes one.
std::vector<std::string> EntryLines(const std::string& method);

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_CALL_LINES_H_
