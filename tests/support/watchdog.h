// Watchdog: ends the test program (exit code 3) with a line naming what hung when it is still
// armed a given number of seconds after it was made, so that a test that would wait forever
// fails, never as a CTest time-out. The line goes to a console handle given (for a test whose
// standard streams point at a trace file), otherwise to standard error; the exit status tells in
// any case.
#ifndef TORVANE_TESTS_SUPPORT_WATCHDOG_H_
#define TORVANE_TESTS_SUPPORT_WATCHDOG_H_

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace torvane_test {

class Watchdog {
 public:
  Watchdog(std::string what, int seconds, HANDLE console = INVALID_HANDLE_VALUE)
      : what_(std::move(what)) {
    thread_ = std::thread([this, seconds, console] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!disarmed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        const std::string line = "Watchdog: " + what_ + " did not end within " +
                                 std::to_string(seconds) + " s (a hang)\n";
        if (console != INVALID_HANDLE_VALUE && console != nullptr) {
          DWORD written = 0;
          ::WriteFile(console, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        } else {
          std::fputs(line.c_str(), stderr);
          std::fflush(stderr);
        }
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

}  // namespace torvane_test

#endif  // TORVANE_TESTS_SUPPORT_WATCHDOG_H_
