// The parts of the report's text, one function per section, and the two helpers they share.
#ifndef DEVKIT_BENCH_REPORT_SECTIONS_H_
#define DEVKIT_BENCH_REPORT_SECTIONS_H_

#include <nlohmann/json.hpp>

#include <string>

namespace torvane_bench {

// printf into a string.
std::string Format(const char* format, ...);
// The number at `key`, or 0 when there is none.
double Number(const nlohmann::json& value, const char* key);

// What the engine's posted delivery costs (delivery_bench.h).
std::string DeliveryText(const nlohmann::json& delivery);
// The replies without a control (no_device_bench.h).
std::string NoDeviceText(const nlohmann::json& no_device);
// Both modes (mode_bench.h).
std::string ModesText(const nlohmann::json& modes);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_REPORT_SECTIONS_H_
