// The checks the reliability runs make of what a call gave, each returning what is wrong (empty when
// all is well) so that a run collects its failures while the process's output goes to its trace
// file:
//   CheckCallDelivery   one reply, well formed (its strings UTF-8 when every string of the call
//                       was: the app's side sends no other, and rejects any other), of a form the
//                       method gives (or the empty reply, and no control call, for a name that is
//                       none of the plugin's); the call
//                       dispatched once; no warning of the client wrapper about a missing or second
//                       reply; every control call made with the types the control declares;
//   WrapperWarning      the wrapper's warning in a stretch of output;
//   CheckSentEvents     every message the plugin sent the app is one of its three events;
//   CheckStillAnswers   the plugin, with the control reset, still answers a normal call and one
//                       that reaches the control;
//   CheckReferencesBack once the plugin is gone, the fake holds no reference of the plugin's, and
//                       events that the fake fires at sinks it kept reach nothing.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_DELIVERY_CHECKS_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_DELIVERY_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_session.h"
#include "run_record.h"
#include "plugin_methods.h"

namespace reliability {

std::string CheckCallDelivery(const PluginMethod* method, const Delivery& delivery,
                              bool call_text_is_utf8);

// Whether every string in `value` (map keys included) is well-formed UTF-8.
bool AllTextIsUtf8(const flutter::EncodableValue& value);

std::string WrapperWarning(const std::string& trace);

// How many whole lines of `trace` read exactly `line`.
size_t CountLines(const std::string& trace, const std::string& line);

// Checks and then forgets the messages the plugin of engine `i` sent; adds their number to
// *events.
std::string CheckSentEvents(FuzzSession& session, size_t i, uint64_t* events);

std::string CheckStillAnswers(FuzzSession& session, size_t i);

// Destroys engine `i`'s plugin and checks that the fake's references are back to the
// registration's one. A sink stays advised for every Unadvise the fake refused (the plugin counts
// the sink as detached whatever Unadvise answers); events fired then must reach nothing: no
// message, no warning. *references and *sinks_left get what the fake reported.
std::string CheckReferencesBack(FuzzSession& session, size_t i, unsigned long* references,
                                size_t* sinks_left);

// CheckReferencesBack for engine `i`, its fault recorded under `case_index`, and the figures
// "references_after" and "sinks_left_by_refused_unadvise" set. With `refused_unadvise` false (no
// Unadvise was refused in the run), a sink left advised is a fault too.
void RecordReferencesBack(FuzzSession& session, size_t i, uint64_t case_index, RunRecord& record,
                          bool refused_unadvise = true);

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_DELIVERY_CHECKS_H_
