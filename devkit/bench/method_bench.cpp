// Timing each method of the round through the plugin, and each part of its floor.
#include "method_bench.h"

#include <map>

#include "null_handler.h"
#include "sim_surface.h"

namespace torvane_bench {
namespace {

using engine_driver::AppEngine;
using engine_driver::MethodReply;
using flutter::EncodableMap;
using flutter::EncodableValue;

// Opening and closing the benchmark's own control instance around the replays.
constexpr const char* kDirectOpen =
    "call Open s=CashChanger|call ClaimDevice l=1000|put DeviceEnabled b=1|"
    "put DataEventEnabled b=1";
// Undoes kDirectOpen from the inside out: disabled first, then the claim released, then closed.
constexpr const char* kDirectClose = "put DeviceEnabled b=0|call ReleaseDevice|call Close";

// A text that does not parse is never run. Both steps write their reason to the same *error.
bool RunScript(DirectControl& control, const std::string& text, std::string* error) {
  ControlScript script;
  return ParseControlScript(text, &script, error) && control.Run(script, error);
}

// Checks every case once: what the plugin writes, calls and answers, and the replay's calls.
void CheckRound(AppEngine& engine, const TraceFile& traces, std::vector<MethodFigures>* methods) {
  // One untimed pass that the later parts build on: it leaves the trace lines that TimeTraceLines
  // writes again and the calls that MethodReport compares with the replay's.
  for (MethodFigures& figures : *methods) {
    const BenchCase& bench_case = *figures.bench_case;
    // Cleared for each case, so that SimCalls below holds this method's calls and not those of the
    // cases before it.
    Sim("calls clear");
    const uint64_t before = traces.Size();
    const MethodReply reply = engine.CallNow(bench_case.method, &bench_case.arguments);
    figures.trace_lines = traces.LinesSince(before);
    figures.plugin_calls = SimCalls();
    figures.reply = engine_driver::Describe(reply);
    // Must come before the null channel is timed, since the null handler answers with the reply it
    // is given here.
    RememberReply(engine, bench_case.method, reply);
    // Run after the figures are read, so that the surface lines add nothing to them, and before
    // the next case, which counts on the device state they leave.
    RunSurfaceLines(bench_case);
  }
  SettleEvents(engine);
}

// Times every case's call on `channel`, into `samples` of its figures, each delivered at once
// (EngineDriverSendMessageNow): the plugin's time, without the engine's posting. The plugin's
// calls keep the device in step (the cases' surface lines) and let their events through after
// each round.
void TimeCalls(AppEngine& engine, int rounds, const char* channel,
               std::vector<double> MethodFigures::*samples, std::vector<MethodFigures>* methods) {
  // Made a std::string so that the texts are compared; two const char pointers would be compared
  // by address.
  const bool plugin = std::string(channel) == kPluginChannel;
  for (int round = 0; round < rounds; ++round) {
    for (MethodFigures& figures : *methods) {
      const BenchCase& bench_case = *figures.bench_case;
      const double start = NowMicroseconds();
      engine.CallNow(bench_case.method, &bench_case.arguments, channel);
      (figures.*samples).push_back(NowMicroseconds() - start);
      // Outside the timed span. Calls on another channel do not reach the plugin, so there is no
      // device to keep in step for them.
      if (plugin) RunSurfaceLines(bench_case);
    }
    if (plugin) SettleEvents(engine);
  }
}

// Needs the lines CheckRound recorded. A sample covers all the lines of one call together, not a
// single line.
void TimeTraceLines(int rounds, std::vector<MethodFigures>* methods) {
  for (int round = 0; round < rounds; ++round) {
    for (MethodFigures& figures : *methods) {
      figures.traces_us.push_back(TraceFile::WriteLines(figures.trace_lines));
    }
  }
}

// Works in two passes inside WithOwnControl: a check that parses each script and counts its calls,
// then the timed rounds, which reuse the parsed scripts so that parsing stays out of the samples.
void TimeControlCalls(AppEngine& engine, int rounds, std::vector<MethodFigures>* methods) {
  std::string error;
  const bool opened = WithOwnControl(
      engine,
      [&](DirectControl& control) {
        // Kept by index: scripts[i] belongs to methods[i] in both passes.
        std::vector<ControlScript> scripts(methods->size());
        for (size_t i = 0; i < methods->size(); ++i) {
          MethodFigures& figures = (*methods)[i];
          // A script that does not parse gets no counts and no samples; the error recorded here
          // makes the timed rounds pass it over.
          if (!ParseControlScript(figures.bench_case->control_script, &scripts[i], &error)) {
            figures.direct_error = error;
            continue;
          }
          Sim("calls clear");
          // A failed run is recorded, but its calls are still counted and its surface lines still
          // run, which keeps the device in step for the next case.
          if (!control.Run(scripts[i], &error)) figures.direct_error = error;
          figures.direct_calls = SimCalls();
          RunSurfaceLines(*figures.bench_case);
        }
        AppEngine::PumpMessages();
        for (int round = 0; round < rounds; ++round) {
          for (size_t i = 0; i < methods->size(); ++i) {
            MethodFigures& figures = (*methods)[i];
            // Cases that failed the check add no samples, so their control_us stays empty.
            if (!figures.direct_error.empty()) continue;
            const double start = NowMicroseconds();
            control.Run(scripts[i], &error);
            figures.control_us.push_back(NowMicroseconds() - start);
            RunSurfaceLines(*figures.bench_case);
          }
          AppEngine::PumpMessages();
        }
      },
      &error);
  // When the instance was not opened the function above never ran, so this one reason goes to all
  // the cases and overwrites no error of their own.
  if (!opened) {
    for (MethodFigures& figures : *methods) figures.direct_error = error;
  }
}

nlohmann::json FiguresJson(const Figures& figures) {
  return {{"calls", figures.count},
          {"callsPerSecond", figures.calls_per_second},
          {"medianMicroseconds", figures.median_us},
          {"p99Microseconds", figures.p99_us}};
}

}  // namespace

// The order matters because the claim is exclusive: the plugin closes, the own instance opens,
// works, closes and is released, and then the plugin opens again. The plugin's open is also sent
// when the own instance failed.
bool WithOwnControl(AppEngine& engine, const std::function<void(DirectControl&)>& use,
                    std::string* error) {
  engine.Call("closeCashChanger");
  DirectControl control;
  const bool opened = control.Create(error) && RunScript(control, kDirectOpen, error);
  if (opened) {
    use(control);
    // A failure while closing may write *error, yet the result stays true; callers should go by
    // the returned value and not by the text.
    RunScript(control, kDirectClose, error);
  }
  control.Release();
  engine.Call("openCashChanger");
  SettleEvents(engine);
  return opened;
}

void RunSurfaceLines(const BenchCase& bench_case) {
  for (const std::string& line : bench_case.surface) Sim(line);
}

// Pumps first and clears second: the events that the pumping delivers are then among the calls
// forgotten. The other way round they would stay recorded.
void SettleEvents(AppEngine& engine) {
  AppEngine::PumpMessages();
  engine.ClearSentCalls();
}

std::vector<MethodFigures> MeasureMethods(AppEngine& engine, const TraceFile& traces,
                                          int rounds) {
  std::vector<MethodFigures> methods;
  for (const BenchCase& bench_case : BenchRound()) {
    MethodFigures figures;
    // A pointer into the round, not a copy, so the vector behind BenchRound must outlive the
    // figures.
    figures.bench_case = &bench_case;
    methods.push_back(figures);
  }
  // The check goes first, as the parts below use what it records. The parts then run one after
  // another, each with rounds of its own.
  CheckRound(engine, traces, &methods);
  TimeCalls(engine, rounds, kPluginChannel, &MethodFigures::plugin_us, &methods);
  TimeCalls(engine, rounds, kNullChannel, &MethodFigures::null_us, &methods);
  TimeTraceLines(rounds, &methods);
  TimeControlCalls(engine, rounds, &methods);
  return methods;
}

// Reports twice: per method against the full floor, and per group against the null handler alone.
nlohmann::json MethodReport(const std::vector<MethodFigures>& methods) {
  nlohmann::json per_method = nlohmann::json::array();
  std::map<std::string, std::vector<double>> group_plugin, group_null;
  // The maps sort by name; this list keeps the groups in the order in which the round first names
  // them.
  std::vector<std::string> group_order;
  for (const MethodFigures& figures : methods) {
    const BenchCase& bench_case = *figures.bench_case;
    const Figures plugin = Summarize(figures.plugin_us);
    const Figures null_handler = Summarize(figures.null_us);
    const Figures traces = Summarize(figures.traces_us);
    const Figures control = Summarize(figures.control_us);
    // The floor is a sum of medians. With 20 for the null handler, 5 for the trace lines and 15
    // for the control it is 40, and a plugin median of 60 gives the ratio 1.5.
    const double floor = null_handler.median_us + traces.median_us + control.median_us;
    per_method.push_back({
        {"method", bench_case.method},
        {"group", bench_case.group},
        {"reply", figures.reply},
        {"plugin", FiguresJson(plugin)},
        {"floor",
         {{"nullHandlerMicroseconds", null_handler.median_us},
          {"traceLines", figures.trace_lines.size()},
          {"traceLinesMicroseconds", traces.median_us},
          {"controlCallsMicroseconds", control.median_us},
          {"controlCalls", figures.plugin_calls},
          {"controlCallsReplayed", figures.direct_calls},
          {"controlCallsMatch", figures.direct_error.empty() &&
                                    figures.plugin_calls == figures.direct_calls},
          {"replayError", figures.direct_error},
          {"microseconds", floor}}},
        {"ratio", floor > 0 ? plugin.median_us / floor : 0},
        {"holdsPlatformThreadMicroseconds", plugin.median_us},
    });
    // Asked before the lookup below, which creates the key; after it, no group would look new.
    if (group_plugin.find(bench_case.group) == group_plugin.end()) {
      group_order.push_back(bench_case.group);
    }
    // Pools the raw samples, not the medians: two methods of 100 rounds each give their group 200
    // samples.
    auto& plugin_samples = group_plugin[bench_case.group];
    plugin_samples.insert(plugin_samples.end(), figures.plugin_us.begin(), figures.plugin_us.end());
    auto& null_samples = group_null[bench_case.group];
    null_samples.insert(null_samples.end(), figures.null_us.begin(), figures.null_us.end());
  }
  nlohmann::json groups = nlohmann::json::array();
  for (const std::string& group : group_order) {
    const Figures plugin = Summarize(group_plugin[group]);
    const Figures null_handler = Summarize(group_null[group]);
    groups.push_back({{"group", group},
                      {"plugin", FiguresJson(plugin)},
                      {"nullHandler", FiguresJson(null_handler)},
                      {"ratio", null_handler.median_us > 0
                                    ? plugin.median_us / null_handler.median_us
                                    : 0}});
  }
  return {{"groups", groups}, {"methods", per_method}};
}

}  // namespace torvane_bench
