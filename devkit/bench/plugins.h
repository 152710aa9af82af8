// The plugins the benchmark runs in an engine: torvane and the null handler, registered with the
// engine as a generated plugin registrant would; and the device opened through torvane, with its
// events listener set, for the parts that use the simulator.
#ifndef DEVKIT_BENCH_PLUGINS_H_
#define DEVKIT_BENCH_PLUGINS_H_

#include <app_engine.h>

#include <string>

namespace torvane_bench {

// Registers torvane and the null handler with `engine` (whose replies are let go once read);
// false with *error when a DLL is missing.
bool LoadPlugins(engine_driver::AppEngine& engine, std::string* error);

// LoadPlugins, then the device opened with the events listener set.
bool StartPlugins(engine_driver::AppEngine& engine, std::string* error);

// The device closed, the registrar destroyed (the plugins with it).
void StopPlugins(engine_driver::AppEngine& engine);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_PLUGINS_H_
