// The state of one fake control, shared by the control and its tear-offs. Internal to the fake
// control; every field except the reference counts is guarded by `mutex`.
#ifndef TORVANE_TESTS_FAKE_CONTROL_FAKE_STATE_H_
#define TORVANE_TESTS_FAKE_CONTROL_FAKE_STATE_H_

#include <windows.h>
#include <oaidl.h>
#include <objidl.h>
#include <ocidl.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fake_cash_changer.h"

namespace fake {

struct Failure {
  HRESULT scode = S_OK;
  std::wstring description;
  bool deferred = false;
};

// Successive results of a member, the last one repeating.
struct Sequence {
  std::vector<long> values;
  size_t next = 0;
};

struct DirectIOOut {
  std::optional<long> data;
  std::optional<std::wstring> text;
  bool null_text = false;  // a null BSTR replaces the string
};

struct CashCountsOut {
  std::optional<std::wstring> counts;
  VARIANT_BOOL discrepancy = VARIANT_FALSE;
};

// A DataEvent that the input model holds back, with what it carries.
struct HeldDataEvent {
  long status = 0;
  std::optional<long> deposit_amount;
};

// The input model (FakeCashChanger::UseInputModel).
struct InputModel {
  bool on = false;
  FakeCashChanger::HeldDelivery delivery = FakeCashChanger::HeldDelivery::kInsidePut;
  std::deque<HeldDataEvent> held;
  // kPosted: the message-only window whose message delivers the first held DataEvent, made on
  // the thread that turned the model on, and whether that message is waiting.
  HWND window = nullptr;
  bool delivery_posted = false;
};

struct AdvisedSink {
  DWORD cookie = 0;
  IDispatch* sink = nullptr;  // one reference, held by the connection point
};

struct FakeState {
  mutable std::mutex mutex;

  // Scripting.
  std::map<DISPID, Sequence> results;
  std::map<DISPID, long> stored;  // values put, VARIANT_BOOLs as their long value
  std::map<long, DirectIOOut> direct_io_out;
  std::optional<CashCountsOut> cash_counts_out;
  std::map<DISPID, std::function<void(FakeCashChanger&)>> call_actions;
  std::map<DISPID, Failure> member_failures;
  std::map<size_t, Failure> call_failures;
  std::set<DISPID> refused_names;
  std::vector<IID> refused_interfaces;
  // What IRunnableObject::Run answers; no value: the control does not answer IRunnableObject.
  std::optional<HRESULT> run_result;
  size_t run_calls = 0;
  InputModel input;

  // The connection point.
  HRESULT find_failure = S_OK;
  HRESULT advise_failure = S_OK;
  HRESULT unadvise_failure = S_OK;
  std::vector<AdvisedSink> sinks;
  DWORD next_cookie = 1;
  size_t advise_calls = 0;
  size_t unadvise_calls = 0;

  // Observation.
  std::vector<std::string> calls;
  std::vector<DWORD> call_threads;  // the thread of each call, in step with `calls`
  std::map<DISPID, std::vector<std::wstring>> received_strings;
  std::vector<std::string> name_lookups;
  std::vector<std::string> rejections;
  std::vector<std::string> release_log;

  // References on the control, all holders together (it is destroyed at 0); the part of them held
  // by live tear-offs; and the references others hold on live tear-offs.
  std::atomic<ULONG> refs{1};
  std::atomic<ULONG> tear_off_holds{0};
  std::atomic<ULONG> tear_off_refs{0};

  bool IsRefused(REFIID iid) const;  // call with `mutex` held
};

// A new container tear-off with one reference, for QueryInterface.
IConnectionPointContainer* NewContainer(FakeCashChanger* control, FakeState* state);
// A new runnable object tear-off with one reference, for QueryInterface.
IRunnableObject* NewRunnableObject(FakeCashChanger* control, FakeState* state);

// Call with `mutex` held. What a successful member call changes in the input model: ClearInput
// discards the held DataEvents. True when the call was a put of DataEventEnabled or FreezeEvents
// under the input model, after which held DataEvents may go (FakeCashChanger::DeliverHeld).
bool ApplyInputModel(FakeState& state, DISPID id, bool is_put);

}  // namespace fake

#endif  // TORVANE_TESTS_FAKE_CONTROL_FAKE_STATE_H_
