// TillSession: the plugin DLL as an app runs it (loaded into our engine and registered), with the
// simulated cash changer activated as its control, and the simulator's control surface beside it
// for what a person at the till does. The device is reset to its starting float first.
#ifndef TORVANE_TESTS_END_TO_END_TILL_SESSION_H_
#define TORVANE_TESTS_END_TO_END_TILL_SESSION_H_

#include <flutter/encodable_value.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_engine.h"
#include "sim_requests.h"

namespace end_to_end {

class TillSession {
 public:
  // `options` for CashChangerSimActivate (CASH_CHANGER_SIM_WORKER_EVENTS or 0).
  explicit TillSession(DWORD options = 0);
  // The engine (and the plugin with it) goes before the simulator is deactivated.
  ~TillSession();
  TillSession(const TillSession&) = delete;
  TillSession& operator=(const TillSession&) = delete;

  // A method call on the channel "torvane", with no arguments or with `arguments`. The plugin's
  // trace lines are captured, not shown.
  engine_driver::MethodReply Call(const std::string& method);
  engine_driver::MethodReply Call(const std::string& method,
                                  const flutter::EncodableValue& arguments);

  // One control-surface request; its answer parsed, its status in "status".
  nlohmann::json Sim(const std::string& request);
  // The value of the money the device holds or has paid out: stock, escrow, exit, cash box.
  long long MoneyHeld();

  // The int32 arguments of the app-side calls the plugin made of `method`, in order.
  std::vector<int32_t> Sent(const std::string& method) const;
  // Every call the plugin sent came from the platform thread (this one).
  bool AllSentFromThisThread() const;
  // Pumps the platform thread's messages until `done`, for up to 10 s; says whether it was done.
  bool PumpUntil(const std::function<bool()>& done);

  engine_driver::AppEngine& engine() { return *engine_; }

 private:
  HRESULT activation_;
  std::unique_ptr<engine_driver::AppEngine> engine_;
};

flutter::EncodableValue Args(
    std::initializer_list<std::pair<const char*, flutter::EncodableValue>> entries);
engine_driver::MethodReply Integer(int32_t value);
engine_driver::MethodReply Text(const std::string& value);
engine_driver::MethodReply StatusMap(int32_t code, const flutter::EncodableValue& value,
                                     const std::string& message);
using sim_test::ValueOf;

}  // namespace end_to_end

#endif  // TORVANE_TESTS_END_TO_END_TILL_SESSION_H_
