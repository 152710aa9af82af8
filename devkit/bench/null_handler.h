// The benchmark's side of the null handler plugin (null_handler_plugin.cpp): its channel, and
// telling it the reply to give for a method, so that it encodes the very reply torvane gave.
#ifndef DEVKIT_BENCH_NULL_HANDLER_H_
#define DEVKIT_BENCH_NULL_HANDLER_H_

#include <app_engine.h>

#include <string>

namespace torvane_bench {

inline constexpr char kPluginChannel[] = "torvane";
inline constexpr char kNullChannel[] = "null_handler";

// From now on the null handler answers `method` with `reply`: the same success value, the same
// error (code, message, details) or not implemented. A call that got no reply is answered null.
void RememberReply(engine_driver::AppEngine& engine, const std::string& method,
                   const engine_driver::MethodReply& reply);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_NULL_HANDLER_H_
