// torvane-bench: runs the plugin DLL in our engine against the simulated cash changer (zero
// delays) and reports its speed beside its floor, what the engine's posted delivery adds, its
// replies without a control, both of its modes (the control on the platform thread and on the
// device thread: per call, the hand-over, and a timer on the platform thread during slow device
// calls), how long paying out holds the platform thread with a slow device, the memory after a
// long run, and the events' speed on both event paths. The plugin's trace lines go to a file
// (--traces); the report goes to standard output, as text or (--json) as JSON. It measures and
// reports, beside the goals it states; it checks nothing.
#include <app_engine.h>
#include <cash_changer_sim.h>
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "bench_cases.h"
#include "delivery_bench.h"
#include "event_bench.h"
#include "hold_bench.h"
#include "memory_bench.h"
#include "method_bench.h"
#include "mode_bench.h"
#include "no_device_bench.h"
#include "options.h"
#include "plugins.h"
#include "report.h"
#include "trace_file.h"

namespace {

using engine_driver::AppEngine;
using namespace torvane_bench;

constexpr int kWarmUpRounds = 20;
constexpr int kDispenseDelayMs = 2000;
constexpr int kDelayedCalls = 3;
// Events per timed burst: fewer than the plugin's event queue holds, so that the posted path
// drops none.
constexpr int kEventBurst = 2000;
// Calls of each delivery of the null handler.
constexpr int kDeliveryCalls = 2000;
// Calls of each reply without a control.
constexpr int kNoDeviceCalls = 20000;
constexpr int kParts = 9;

std::string Part(int part, const std::string& what) {
  return "[" + std::to_string(part) + "/" + std::to_string(kParts) + "] " + what;
}

// Standard error, until the trace file takes it over; then the report's output.
const TraceFile* report_output = nullptr;

int Fail(const std::string& message) {
  const std::string line = "torvane-bench: " + message + "\n";
  if (report_output != nullptr) {
    report_output->Report(line);
  } else {
    std::fputs(line.c_str(), stderr);
  }
  return 2;
}

int Run(const Options& options, TraceFile& traces) {
  nlohmann::json report;
  report["machine"] = MachineReport();
  report["machine"]["host"] = options.machine;
  report["rounds"] = options.rounds;
  std::string error;
  // First, before anything else has run in the process: the replies without a control, in an
  // engine of their own (no simulator active yet).
  traces.Progress(Part(1, "without a control (" + std::to_string(kNoDeviceCalls) +
                              " calls of each)"));
  report["noDevice"] = MeasureNoDevice(traces, kNoDeviceCalls);
  if (FAILED(::CashChangerSimActivate(0))) return Fail("the simulator could not be activated");
  {
    AppEngine engine;
    if (!StartPlugins(engine, &error)) return Fail(error);
    traces.Progress(Part(2, "warming up (" + std::to_string(kWarmUpRounds) + " rounds)"));
    for (int round = 0; round < kWarmUpRounds; ++round) {
      for (const BenchCase& bench_case : BenchRound()) {
        engine.CallNow(bench_case.method, &bench_case.arguments);
        RunSurfaceLines(bench_case);
      }
      SettleEvents(engine);
    }
    traces.Progress(Part(3, "every method and its floor (" + std::to_string(options.rounds) +
                                " rounds)"));
    report["methods"] = MethodReport(MeasureMethods(engine, traces, options.rounds));
    traces.Progress(Part(4, "the engine's posted delivery (" + std::to_string(kDeliveryCalls) +
                                " calls of each)"));
    report["delivery"] = MeasureDelivery(engine, kDeliveryCalls);
    traces.Progress(Part(5, "both modes (" + std::to_string(options.rounds) +
                                " rounds each, then slow calls against a timer)"));
    report["modes"] = MeasureModes(engine, options.rounds);
    traces.Progress(Part(6, "paying out with a " + std::to_string(kDispenseDelayMs) +
                                " ms device (" + std::to_string(kDelayedCalls) + " calls of each)"));
    report["holdWithDelay"] = MeasureHoldWithDelay(engine, kDispenseDelayMs, kDelayedCalls);
    traces.Progress(Part(7, "memory over " + std::to_string(options.calls) + " calls"));
    report["memory"] = MeasureMemory(engine, traces, options.calls);
    traces.Progress(Part(8, "events fired on the platform thread (" +
                                std::to_string(options.events) + ")"));
    report["events"].push_back(
        MeasureEvents(engine, traces, false, options.events, kEventBurst));
    StopPlugins(engine);
  }
  ::CashChangerSimDeactivate();
  if (FAILED(::CashChangerSimActivate(CASH_CHANGER_SIM_WORKER_EVENTS))) {
    return Fail("the simulator could not be activated with worker events");
  }
  {
    AppEngine engine;
    if (!StartPlugins(engine, &error)) return Fail(error);
    traces.Progress(Part(9, "events fired on the device's worker thread (" +
                                std::to_string(options.events) + ")"));
    report["events"].push_back(
        MeasureEvents(engine, traces, true, options.events, kEventBurst));
    StopPlugins(engine);
  }
  ::CashChangerSimDeactivate();
  traces.Report(options.json ? report.dump(2) + "\n" : ReportText(report));
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  Options options;
  std::string error;
  if (argv == nullptr || !ParseOptions(argc, argv, &options, &error)) {
    return Fail(error + " (--help shows the options)");
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  TraceFile traces;
  if (!traces.Open(options.traces, &error)) return Fail(error);
  report_output = &traces;
  // The benchmark's thread is the platform thread: a single-threaded apartment for its whole run,
  // across both engines.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int status = Run(options, traces);
  ::CoUninitialize();
  return status;
}
