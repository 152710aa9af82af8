// Per method: the plugin's time per call through the binary channel, and the parts of its floor
// measured separately in the same run: the null handler answering the same reply in the same
// engine (engine and codec), the trace lines the call wrote, written again to the same file, and
// the call's member calls replayed straight on a control instance of the benchmark's own.
#ifndef DEVKIT_BENCH_METHOD_BENCH_H_
#define DEVKIT_BENCH_METHOD_BENCH_H_

#include <app_engine.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "clock.h"
#include "direct_control.h"
#include "devkit_runner/trace_file.h"

namespace torvane_bench {

struct MethodFigures {
  const BenchCase* bench_case = nullptr;
  std::string reply;                     // the plugin's reply, as read in the check
  std::vector<std::string> trace_lines;  // the lines one call writes
  nlohmann::json plugin_calls;           // the members the plugin called, and how often
  nlohmann::json direct_calls;           // the same for the replayed script
  std::string direct_error;              // why the replay failed, when it did
  std::vector<double> plugin_us, null_us, traces_us, control_us;
};

// The plugin and the null handler are registered with `engine`; the device is open, claimed and
// enabled through the plugin, with its events listener set. Runs `rounds` rounds per part and
// leaves the device as it found it.
std::vector<MethodFigures> MeasureMethods(engine_driver::AppEngine& engine,
                                          const devkit_runner::TraceFile& traces, int rounds);

// Runs `use` with a control instance of the benchmark's own, opened, claimed and enabled, while the
// plugin's device is closed (the claim is exclusive); the plugin opens it again after. False with
// *error when the instance cannot be made or opened.
bool WithOwnControl(engine_driver::AppEngine& engine,
                    const std::function<void(DirectControl&)>& use, std::string* error);

// Carries out a case's untimed control-surface lines.
void RunSurfaceLines(const BenchCase& bench_case);

// Lets the events a round caused reach the app, and forgets what the plugin sent.
void SettleEvents(engine_driver::AppEngine& engine);

// The plugin's per-method figures and their floors, for the report.
nlohmann::json MethodReport(const std::vector<MethodFigures>& methods);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_METHOD_BENCH_H_
