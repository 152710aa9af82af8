// The plugin without a control: the cash changer control's class served by the refusing class
// (torvane_no_device.dll, beside the benchmark, through the activation context of the class
// manifest it carries, as `torvane --no-device` serves it), so that the plugin's creation of the
// control fails, as on a till where the control is not installed. In an engine of its own, with
// the null handler beside the plugin, each case is called `calls` times, delivered at once
// (EngineDriverSendMessageNow): openCashChanger's not-initialized error, a method name the plugin
// does not know, and getCashBalance's not-initialized status map. Each has its floor, made as the
// per-method floors are: the null handler answering the same reply, plus the trace lines the call
// wrote, written again to the same file (there are no control calls).
#ifndef DEVKIT_BENCH_NO_DEVICE_BENCH_H_
#define DEVKIT_BENCH_NO_DEVICE_BENCH_H_

#include <nlohmann/json.hpp>

#include "trace_file.h"

namespace torvane_bench {

// No simulator may be active on the calling thread (the refusing class is made active here, and
// taken back before returning). An {"error": TEXT} when the class or a plugin cannot be loaded.
nlohmann::json MeasureNoDevice(TraceFile& traces, int calls);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_NO_DEVICE_BENCH_H_
