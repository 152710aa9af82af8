// The process's committed private memory over a long run of the round's calls through the plugin
// (nothing kept between calls: replies are let go and sent events forgotten as they come).
#ifndef DEVKIT_BENCH_MEMORY_BENCH_H_
#define DEVKIT_BENCH_MEMORY_BENCH_H_

#include <app_engine.h>

#include <nlohmann/json.hpp>

#include "devkit_runner/trace_file.h"

namespace torvane_bench {

nlohmann::json MeasureMemory(engine_driver::AppEngine& engine, devkit_runner::TraceFile& traces,
                             long calls);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_MEMORY_BENCH_H_
