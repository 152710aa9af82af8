// What the fault and load tests check of a call's reply and of the trace it wrote, each returning
// what is wrong (empty when all is well), so that a run collects its failures while the process's
// output goes to its trace file.
#ifndef TORVANE_TESTS_SIM_RUN_SUPPORT_REPLY_CHECKS_H_
#define TORVANE_TESTS_SIM_RUN_SUPPORT_REPLY_CHECKS_H_

#include <cstddef>
#include <string>

#include "app_engine.h"

namespace sim_run {

// getCashBalance's "value" for the simulator's starting float.
constexpr char kFloatBalance[] =
    "1:50,5:40,10:50,50:30,100:50,500:20,1000:30,2000:5,5000:5,10000:3";

// Empty when `reply` is `expected`; otherwise both, readable.
std::string CompareReply(const engine_driver::MethodReply& reply,
                         const engine_driver::MethodReply& expected);

// Whether an openCashChanger reply says the device is open, claimed and enabled: a status map
// with code 0, whether it was opened now or found claimed.
bool OpenedReply(const engine_driver::MethodReply& reply);

// The client wrapper's report of a second reply, or of a result dropped without one, when the
// trace holds one.
std::string WrapperWarning(const std::string& trace);

// How many lines `trace` holds.
size_t LineCount(const std::string& trace);

// How many of the lines of `trace` begin with `prefix`, and the sum of the numbers that follow
// it on those lines.
struct PrefixedLines {
  size_t lines = 0;
  unsigned long long sum = 0;
};
PrefixedLines CountPrefixed(const std::string& trace, const std::string& prefix);

}  // namespace sim_run

#endif  // TORVANE_TESTS_SIM_RUN_SUPPORT_REPLY_CHECKS_H_
