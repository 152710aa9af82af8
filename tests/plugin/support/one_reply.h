// The check that a call got exactly one reply, and the client wrapper's warnings it reads: the
// wrapper reports on standard error a result answered a second time, and one destroyed unanswered.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_ONE_REPLY_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_ONE_REPLY_H_

#include <string>
#include <vector>

#include "plugin_session.h"

namespace torvane_test {

// The lines of `err_lines` in which the wrapper reports a result destroyed without a reply, or
// answered a second time.
std::vector<std::string> WrapperWarnings(const std::vector<std::string>& err_lines);

// Checks that the call was answered, and only once: a reply arrived, and the wrapper warned of
// neither a missing nor a second answer.
void ExpectOneReply(const CallOutcome& outcome);

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_ONE_REPLY_H_
