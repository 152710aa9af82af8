// The null handler, posted and pumped against delivered at once.
#include "delivery_bench.h"

#include <vector>

#include "clock.h"
#include "null_handler.h"

namespace torvane_bench {

using engine_driver::AppEngine;

nlohmann::json MeasureDelivery(AppEngine& engine, int calls) {
  // A name the null handler has no reply for: it answers null.
  constexpr char kMethod[] = "delivery";
  std::vector<double> posted, now;
  for (int i = 0; i < calls; ++i) {
    double start = NowMicroseconds();
    engine.Call(kMethod, nullptr, kNullChannel);
    posted.push_back(NowMicroseconds() - start);
    start = NowMicroseconds();
    engine.CallNow(kMethod, nullptr, kNullChannel);
    now.push_back(NowMicroseconds() - start);
  }
  const Figures posted_figures = Summarize(posted);
  const Figures now_figures = Summarize(now);
  return {{"calls", calls},
          {"postedMedianMicroseconds", posted_figures.median_us},
          {"postedP99Microseconds", posted_figures.p99_us},
          {"nowMedianMicroseconds", now_figures.median_us},
          {"nowP99Microseconds", now_figures.p99_us},
          {"postingMicroseconds", posted_figures.median_us - now_figures.median_us}};
}

}  // namespace torvane_bench
