// Watchdog: ends the test program (exit code 3) with a line on the console when a run does not
// end in time, so that a hang shows as a failure that names the run, never as a CTest time-out.
#ifndef TORVANE_TESTS_SIM_RUN_SUPPORT_WATCHDOG_H_
#define TORVANE_TESTS_SIM_RUN_SUPPORT_WATCHDOG_H_

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "trace_file.h"

namespace sim_run {

class Watchdog {
 public:
  Watchdog(std::string what, int seconds, HANDLE console) : what_(std::move(what)) {
    thread_ = std::thread([this, seconds, console] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!disarmed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        WriteConsoleLine(console, "Watchdog: " + what_ + " did not end within " +
                                      std::to_string(seconds) + " s (a hang)");
        std::_Exit(3);
      }
    });
  }

  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    disarmed_.notify_all();
    thread_.join();
  }

  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable disarmed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace sim_run

#endif  // TORVANE_TESTS_SIM_RUN_SUPPORT_WATCHDOG_H_
