// HostedSimulator: the simulated cash changer served in the test's own process, as an app would
// serve it, for `torvane sim` run as a child process: a thread of its own (a single-threaded COM
// apartment) activates the simulator, creates one control (so the device's pipe is served, and
// its requests are carried out on that thread) and dispatches its messages until the object goes.
#ifndef TORVANE_TESTS_CLI_HOSTED_SIMULATOR_H_
#define TORVANE_TESTS_CLI_HOSTED_SIMULATOR_H_

#include <windows.h>

#include <nlohmann/json.hpp>

#include <string>
#include <thread>

namespace torvane_cli_test {

class HostedSimulator {
 public:
  HostedSimulator();
  ~HostedSimulator();
  HostedSimulator(const HostedSimulator&) = delete;
  HostedSimulator& operator=(const HostedSimulator&) = delete;

  // Whether the control was made (its HRESULT otherwise in error()).
  bool ready() const { return hr_ == S_OK; }
  HRESULT error() const { return hr_; }

  // A control-surface request carried out directly (on the calling thread), its answer parsed.
  static nlohmann::json Direct(const std::string& request);

 private:
  void Serve();

  HANDLE started_ = nullptr;
  HANDLE stop_ = nullptr;
  HRESULT hr_ = E_FAIL;
  std::thread thread_;
};

}  // namespace torvane_cli_test

#endif  // TORVANE_TESTS_CLI_HOSTED_SIMULATOR_H_
