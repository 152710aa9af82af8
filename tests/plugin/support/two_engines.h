// TwoEngines: two engines in one process, each with the plugin DLL registered and the fake control
// its plugin created, for the tests of what each engine's plugin keeps to itself.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_TWO_ENGINES_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_TWO_ENGINES_H_

#include <memory>

#include "app_engine.h"
#include "fake_cash_changer.h"
#include "stream_capture.h"

namespace torvane_test {

class TwoEngines {
 public:
  TwoEngines() {
    StreamCapture capture;
    for (auto& engine : engines_) {
      engine = std::make_unique<engine_driver::AppEngine>();
      loaded_ = engine->LoadPlugin() != nullptr && loaded_;
    }
  }
  ~TwoEngines() {
    StreamCapture capture;
    for (auto& engine : engines_) engine.reset();
  }

  TwoEngines(const TwoEngines&) = delete;
  TwoEngines& operator=(const TwoEngines&) = delete;

  bool loaded() const { return loaded_ && registration_.CreatedCount() == 2; }
  engine_driver::AppEngine& engine(size_t i) { return *engines_[i]; }
  // The control that engine i's plugin created.
  fake::FakeCashChanger& control(size_t i) { return *registration_.Created(i); }

 private:
  fake::FakeControlRegistration registration_;
  std::unique_ptr<engine_driver::AppEngine> engines_[2];
  bool loaded_ = true;
};

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_TWO_ENGINES_H_
