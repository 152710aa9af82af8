// The benchmark's report: the machine it ran on, and the figures as JSON or as text tables.
#ifndef DEVKIT_BENCH_REPORT_H_
#define DEVKIT_BENCH_REPORT_H_

#include <nlohmann/json.hpp>

#include <string>

namespace torvane_bench {

// Processors, the CPU's name (as the system reports it) and the Wine version when there is one.
nlohmann::json MachineReport();

// The whole report as readable text.
std::string ReportText(const nlohmann::json& report);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_REPORT_H_
