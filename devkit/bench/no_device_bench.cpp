// Timing the replies without a control, and their floors.
#include "no_device_bench.h"

#include <app_engine.h>
#include <class_context.h>
#include <devkit_support/module_path.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "clock.h"
#include "null_handler.h"
#include "plugins.h"

namespace torvane_bench {
namespace {

using engine_driver::AppEngine;
using engine_driver::MethodReply;

// The refusing class's DLL, in the benchmark's folder.
constexpr wchar_t kNoDeviceDll[] = L"torvane_no_device.dll";
// Rounds per block of each part; the trace file starts again (untimed) before each block, so it
// stays small.
constexpr int kBlockRounds = 1000;

struct NoDeviceCase {
  const char* label;   // what the reply is
  const char* method;  // the method name on the channel
  std::string reply;
  std::vector<std::string> trace_lines;
  std::vector<double> plugin_us, null_us, traces_us;
};

std::wstring BesideProgram(const wchar_t* file_name) {
  std::wstring path = devkit_support::ModuleFilePath(nullptr);
  const size_t slash = path.find_last_of(L"\\/");
  path.erase(slash == std::wstring::npos ? 0 : slash + 1);
  return path + file_name;
}

nlohmann::json CaseReport(const NoDeviceCase& bench_case) {
  const Figures plugin = Summarize(bench_case.plugin_us);
  const Figures null_handler = Summarize(bench_case.null_us);
  const Figures traces = Summarize(bench_case.traces_us);
  const double floor = null_handler.median_us + traces.median_us;
  return {{"case", bench_case.label},
          {"method", bench_case.method},
          {"reply", bench_case.reply},
          {"calls", plugin.count},
          {"medianMicroseconds", plugin.median_us},
          {"p99Microseconds", plugin.p99_us},
          {"floor",
           {{"nullHandlerMicroseconds", null_handler.median_us},
            {"traceLines", bench_case.trace_lines.size()},
            {"traceLineTexts", bench_case.trace_lines},
            {"traceLinesMicroseconds", traces.median_us},
            {"microseconds", floor}}},
          {"ratio", floor > 0 ? plugin.median_us / floor : 0}};
}

}  // namespace

nlohmann::json MeasureNoDevice(TraceFile& traces, int calls) {
  class_context::ActiveClassContext refusing;
  const HRESULT activated = refusing.Activate(BesideProgram(kNoDeviceDll));
  if (FAILED(activated)) {
    char text[96];
    std::snprintf(text, sizeof(text), "the refusing class could not be made active: 0x%08lX",
                  static_cast<unsigned long>(activated));
    return {{"error", text}};
  }
  std::vector<NoDeviceCase> cases = {
      {"not-initialized error", "openCashChanger", {}, {}, {}, {}, {}},
      {"unknown method", "unknownMethod", {}, {}, {}, {}, {}},
      {"not-initialized status map", "getCashBalance", {}, {}, {}, {}, {}},
  };
  nlohmann::json report;
  {
    AppEngine engine;
    std::string error;
    if (!LoadPlugins(engine, &error)) return {{"error", error}};
    // Each case once: its reply and its trace lines; the null handler learns the reply.
    for (NoDeviceCase& bench_case : cases) {
      const uint64_t before = traces.Size();
      const MethodReply reply = engine.CallNow(bench_case.method);
      bench_case.trace_lines = traces.LinesSince(before);
      bench_case.reply = engine_driver::Describe(reply);
      RememberReply(engine, bench_case.method, reply);
    }
    // As the per-method floors are made, each part is timed in rounds of its own: in blocks of
    // kBlockRounds rounds, the plugin's, then the null handler's, then the trace lines', so that
    // a change in the machine's load during the run weighs on all three alike.
    for (int block_start = 0; block_start < calls; block_start += kBlockRounds) {
      const int block = std::min(kBlockRounds, calls - block_start);
      traces.Rewind();
      for (int round = 0; round < block; ++round) {
        for (NoDeviceCase& bench_case : cases) {
          const double start = NowMicroseconds();
          engine.CallNow(bench_case.method);
          bench_case.plugin_us.push_back(NowMicroseconds() - start);
        }
      }
      for (int round = 0; round < block; ++round) {
        for (NoDeviceCase& bench_case : cases) {
          const double start = NowMicroseconds();
          engine.CallNow(bench_case.method, nullptr, kNullChannel);
          bench_case.null_us.push_back(NowMicroseconds() - start);
        }
      }
      for (int round = 0; round < block; ++round) {
        for (NoDeviceCase& bench_case : cases) {
          bench_case.traces_us.push_back(TraceFile::WriteLines(bench_case.trace_lines));
        }
      }
    }
    traces.Rewind();
    nlohmann::json per_case = nlohmann::json::array();
    for (const NoDeviceCase& bench_case : cases) per_case.push_back(CaseReport(bench_case));
    report = {{"calls", calls}, {"cases", per_case}};
    engine.DestroyRegistrar();
  }
  refusing.Deactivate();
  return report;
}

}  // namespace torvane_bench
