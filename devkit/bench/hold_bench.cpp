// Paying out against a slow device.
#include "hold_bench.h"

#include <string>
#include <vector>

#include "bench_cases.h"
#include "clock.h"
#include "direct_control.h"
#include "method_bench.h"
#include "sim_surface.h"

namespace torvane_bench {

// Each method is timed twice under the same delay, first through the plugin and then as direct
// member calls on a separate control, so the two medians can be subtracted.
nlohmann::json MeasureHoldWithDelay(engine_driver::AppEngine& engine, int delay_ms, int calls) {
  // The paying-out methods of the round and the member each waits for.
  const std::vector<std::pair<std::string, std::string>> slow = {
      {"dispenseChange", "DispenseChange"}, {"dispenseCash", "DispenseCash"}};
  nlohmann::json methods = nlohmann::json::array();
  for (const auto& [method, member] : slow) {
    const BenchCase* found = nullptr;
    // If the round holds the method more than once, the last case is used; a method not in the
    // round is left out of the report.
    for (const BenchCase& bench_case : BenchRound()) {
      if (bench_case.method == method) found = &bench_case;
    }
    if (found == nullptr) continue;
    // The delay stays set through both timing loops, until "delays zero" below.
    Sim("delay " + member + " " + std::to_string(delay_ms));
    std::vector<double> beyond;
    for (int i = 0; i < calls; ++i) {
      const double start = NowMicroseconds();
      engine.CallNow(found->method, &found->arguments);
      // The delay is in milliseconds and the clock in microseconds: with 2000 ms, a call of
      // 2,000,900 us is recorded as 900.
      beyond.push_back(NowMicroseconds() - start - delay_ms * 1000.0);
      // Sent after the clock is read, so these lines don't count in the timing.
      Sim("take");
      Sim("stock 1:50");
    }
    // The device's own time for the same call: the member called directly, with the same delay.
    std::vector<double> device;
    std::string error;
    WithOwnControl(
        engine,
        [&](DirectControl& control) {
          // Parsed once, outside the timed loop. The first Run also looks up the DISPIDs, so its
          // time includes that.
          ControlScript script;
          if (!ParseControlScript(found->control_script, &script, &error)) return;
          for (int i = 0; i < calls; ++i) {
            const double start = NowMicroseconds();
            control.Run(script, &error);
            device.push_back(NowMicroseconds() - start);
            Sim("take");
            Sim("stock 1:50");
          }
        },
        &error);
    Sim("delays zero");
    SettleEvents(engine);
    const Figures figures = Summarize(beyond);
    const Figures device_figures = Summarize(device);
    // The last figure adds the delay back before subtracting the device's median: 900 + 2,000,000
    // - 2,000,600 gives 300 us.
    methods.push_back({{"method", method},
                       {"member", member},
                       {"calls", calls},
                       {"medianBeyondDelayMicroseconds", figures.median_us},
                       {"maxBeyondDelayMicroseconds", figures.p99_us},
                       {"deviceMedianMicroseconds", device_figures.median_us},
                       {"medianBeyondDeviceMicroseconds",
                        figures.median_us + delay_ms * 1000.0 - device_figures.median_us}});
  }
  return {{"delayMilliseconds", delay_ms}, {"methods", methods}};
}

}  // namespace torvane_bench
