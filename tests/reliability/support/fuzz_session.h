// FuzzSession: the plugin DLL as an app runs it — torvane_plugin.dll loaded into one or more of our
// engines, each plugin with its own fake control — for runs of many calls. Each delivery reports
// the reply bytes, what the process wrote meanwhile, and the fake's member calls, and lets the
// engine forget the reply so that a long run holds none. Every engine is destroyed, plugin first,
// before the fakes' class is taken back.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_FUZZ_SESSION_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_FUZZ_SESSION_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app_engine.h"
#include "devkit_runner/trace_file.h"
#include "fake_cash_changer.h"

namespace reliability {

// What one message gave.
struct Delivery {
  bool answered = false;
  std::vector<uint8_t> reply;
  // What the process wrote while the message was delivered.
  std::string trace;
  // The fake's member calls, and the calls its Invoke refused for their types.
  std::vector<std::string> calls;
  std::vector<std::string> rejections;
};

class FuzzSession {
 public:
  // `engines` engines, each with the plugin loaded and registered; the n-th engine's plugin has
  // the n-th fake. Fails the current test when a plugin does not load or gets no fake.
  FuzzSession(devkit_runner::TraceFile& trace, size_t engines = 1);
  ~FuzzSession();

  FuzzSession(const FuzzSession&) = delete;
  FuzzSession& operator=(const FuzzSession&) = delete;

  size_t engine_count() const { return engines_.size(); }
  engine_driver::AppEngine& engine(size_t i = 0) { return *engines_[i]; }
  fake::FakeCashChanger& control(size_t i = 0);

  // Delivers `size` bytes at `bytes` (used in place, not copied) on the channel "torvane" of
  // engine `i`.
  Delivery Send(size_t i, const uint8_t* bytes, size_t size);
  Delivery Send(size_t i, const std::vector<uint8_t>& bytes) {
    return Send(i, bytes.empty() ? nullptr : bytes.data(), bytes.size());
  }

  // Pumps the platform thread's messages and returns what the process wrote meanwhile.
  std::string Pump();

  // Destroys engine `i`'s registrar, and with it its plugin.
  void DestroyPlugin(size_t i);

 private:
  devkit_runner::TraceFile& trace_;
  std::unique_ptr<fake::FakeControlRegistration> registration_;
  std::vector<std::unique_ptr<engine_driver::AppEngine>> engines_;
};

// The standard-codec bytes of a call of `method` with `arguments`.
std::vector<uint8_t> EncodeCall(const std::string& method, const flutter::EncodableValue& arguments);

// `text` shortened to about `limit` bytes for a failure message, with its full size.
std::string Shortened(const std::string& text, size_t limit = 300);

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_FUZZ_SESSION_H_
