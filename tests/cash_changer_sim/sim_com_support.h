// What the simulator's COM tests share: the simulator activated for a test, its control surface,
// a control created and called exactly as the plugin calls it (CoCreateInstance, OleRun, the dual
// interface, then GetIDsOfNames and Invoke by name, arguments reversed, in/out arguments by
// reference), and an event sink that records what it is fired.
#ifndef TORVANE_TESTS_CASH_CHANGER_SIM_SIM_COM_SUPPORT_H_
#define TORVANE_TESTS_CASH_CHANGER_SIM_SIM_COM_SUPPORT_H_

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cash_changer_sim.h"
#include "devkit_support/control_identities.h"
#include "invoke_helpers.h"
#include "sim_requests.h"

namespace sim_test {

using devkit_support::kControl111Iid;
using devkit_support::kControl15Iid;
using devkit_support::kControl18Iid;
using devkit_support::kControl19Iid;
using devkit_support::kControlClsid;
using devkit_support::kControlIid;
using devkit_support::kEventsIid;

// The simulator's class activated on this thread (and so on the threads started meanwhile) for the
// object's life, with the device reset to its start before and after.
class ScopedActivation {
 public:
  explicit ScopedActivation(DWORD options = 0);
  ~ScopedActivation();
  ScopedActivation(const ScopedActivation&) = delete;
  ScopedActivation& operator=(const ScopedActivation&) = delete;
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// One control-surface request; its answer parsed, and its status in "status".
nlohmann::json Sim(const std::string& request);

// A control, created and called as the plugin does. Every call fails the test on a COM failure.
class Control {
 public:
  // CoCreateInstance for IUnknown (CLSCTX_ALL), OleRun, then the dual interface.
  Control();
  // The control made by `factory` (for another thread's apartment).
  explicit Control(IClassFactory* factory);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  IDispatch* get() const { return dispatch_; }
  explicit operator bool() const { return dispatch_ != nullptr; }
  // Releases the control now.
  void Reset();

  long Call(const wchar_t* method, fake::DispArgs&& args = fake::DispArgs());
  long Long(const wchar_t* property);
  bool Bool(const wchar_t* property);
  std::wstring Text(const wchar_t* property);
  void Put(const wchar_t* property, long value);
  void PutBool(const wchar_t* property, bool value);

  // Open, ClaimDevice, DeviceEnabled, DataEventEnabled, FreezeEvents false, DirectIO 18, as the
  // plugin's openCashChanger does.
  void OpenAsThePluginDoes(long claim_timeout = 1000);
  // ReadCashCounts through its two in/out arguments.
  long ReadCashCounts(std::wstring* counts);
  // DirectIO with data and text in/out.
  long DirectIO(long command, long* data, std::wstring* text);

 private:
  IDispatch* dispatch_ = nullptr;
};

// A control made by the simulator's class object (SimClassFactory) on the calling thread: for a
// thread of the test's own, which the activation's CoCreateInstance does not serve. Null (with a
// test failure) when there is no class object.
std::unique_ptr<Control> ControlFromClassObject();

// What a sink was fired.
struct SeenEvent {
  DISPID id = 0;
  DWORD thread = 0;
  UINT arg_count = 0;
  VARTYPE types[3] = {};  // rgvarg's types, in rgvarg order
  long number = 0;        // the first argument
  long data = 0;          // DirectIOEvent's pData
  std::wstring text;      // DirectIOEvent's pString
};

// An event sink (IDispatch answering the events dispinterface) that records every Invoke, and
// runs `on_event` (if set) inside it.
class RecordingSink final : public IDispatch {
 public:
  RecordingSink();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* arg_error) override;

  std::function<void(const SeenEvent&)> on_event;

  std::vector<SeenEvent> Events() const;
  // Waits, up to 10 s, until it has seen `count` events; says whether it has.
  bool WaitFor(size_t count) const;
  ULONG refs() const { return refs_; }

 private:
  ~RecordingSink() = default;

  mutable std::mutex mutex_;
  mutable std::condition_variable seen_;
  std::vector<SeenEvent> events_;
  std::atomic<ULONG> refs_{1};
};

// Advises `sink` on the control's connection point for the events; 0 when that failed.
DWORD Advise(IDispatch* control, IUnknown* sink);
void Unadvise(IDispatch* control, DWORD cookie);

// Pumps this thread's messages until `done` says so, for up to 10 s; says whether it did.
bool PumpUntil(const std::function<bool()>& done);
// Dispatches the messages waiting now.
void PumpWaiting();

// The events of one kind, by their first argument.
std::vector<long> Numbers(const std::vector<SeenEvent>& events, DISPID id);

}  // namespace sim_test

#endif  // TORVANE_TESTS_CASH_CHANGER_SIM_SIM_COM_SUPPORT_H_
