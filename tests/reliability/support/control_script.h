// ControlScripter: now and then, a few random changes to how the fake control answers: OPOS result
// codes (success, the errors, 114 with an extended code, any long) for its methods and properties,
// sequences of them, DirectIO and ReadCashCounts out-values, COM failures of a member or of one
// call (with descriptions that are not valid UTF-16), failures of the event connection, and events
// fired on the platform thread. The actions are data, so that two fakes can be given the same ones.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_CONTROL_SCRIPT_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_CONTROL_SCRIPT_H_

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "fake_cash_changer.h"
#include "random.h"

namespace reliability {

struct ScriptAction {
  enum class Kind {
    kResults,          // SetResults(member, values)
    kDirectIOOut,      // SetDirectIOOut(command, data, text)
    kReadCashCounts,   // SetReadCashCounts(text, flag)
    kFailMember,       // FailMember(member, hr, text, deferred)
    kFailCallAt,       // FailCallAt(index, hr, text, deferred)
    kFailConnection,   // FailFindConnectionPoint / FailAdvise / FailUnadvise (index 0, 1, 2) with hr
    kClearFailures,    // every member and connection failure removed
    kClearResults,     // every result script removed
    kFireEvent,        // DataEvent, DirectIOEvent or StatusUpdateEvent (index 0, 1, 2) with data
  };
  Kind kind;
  std::string member;
  std::vector<long> values;
  HRESULT hr = S_OK;
  std::optional<std::wstring> text;
  bool deferred = false;
  long command = 0;
  std::optional<long> data;
  size_t index = 0;
  VARIANT_BOOL flag = VARIANT_FALSE;
};

class ControlScripter {
 public:
  // With `refused_unadvise` false, no action makes the control refuse Unadvise: a control that
  // refuses it keeps its reference on the plugin's event sink, as a connection point must, and so
  // keeps the sink's memory, which a run that measures the plugin's memory leaves out.
  explicit ControlScripter(run_support::Random& random, bool refused_unadvise = true)
      : random_(random), refused_unadvise_(refused_unadvise) {}

  // The changes before the next call: none most of the time, a few about once in six calls.
  std::vector<ScriptAction> Next();

  // Carries the actions out on `control` (events fire synchronously, on the calling thread).
  static void Apply(const std::vector<ScriptAction>& actions, fake::FakeCashChanger& control);
  // Undoes every result and failure any action may have left, so that the control answers
  // success again.
  static void Reset(fake::FakeCashChanger& control);

 private:
  long ResultValue(const std::string& member);
  HRESULT FailureCode();
  std::wstring Description();
  std::wstring DeviceText();
  ScriptAction OneAction();

  run_support::Random& random_;
  bool refused_unadvise_;
};

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_CONTROL_SCRIPT_H_
