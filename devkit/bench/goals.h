// What the benchmark's mode figures are read against. They are goals that the report states
// beside each figure with "met" or "not met"; nothing fails when one is not met.
#ifndef DEVKIT_BENCH_GOALS_H_
#define DEVKIT_BENCH_GOALS_H_

namespace torvane_bench {

// The platform thread's longest gap between two 10 ms timer ticks during a slow device call.
inline constexpr double kLongestGapGoalMs = 50;
// ... and what it aims at: one frame at 60 Hz.
inline constexpr double kLongestGapAimMs = 17;
// How long one call may hold the platform thread.
inline constexpr double kHoldGoalUs = 1000;
// What handing a call over to the device thread, and its reply back, may add to its round trip
// (under Wine).
inline constexpr double kHandOverGoalUs = 300;
// A no-device reply against its floor.
inline constexpr double kNoDeviceRatioGoal = 1.3;

inline const char* Verdict(bool met) { return met ? "met" : "not met"; }

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_GOALS_H_
