// The simulator COM tests' shared helpers: activation, the control surface, a control called
// by name, the recording sink, pumping.
#include "sim_com_support.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <chrono>

#include "devkit_support/hresult_text.h"
#include "sta_thread.h"

namespace sim_test {
namespace {

using devkit_support::HresultText;

// Lets a test drive the control through COM and watch what it fires. Control creates the object
// and turns calls by name into plain C++ values, recording COM errors as test failures.
// RecordingSink, connected with Advise, stores each Invoke under a lock; a test then blocks in
// WaitFor, or uses PumpUntil when its own thread must dispatch messages meanwhile.
// ScopedActivation comes before a Control that is created by class id, and resets the device at
// both ends.
std::wstring WideOf(BSTR text) {
  return text == nullptr ? std::wstring() : std::wstring(text, ::SysStringLen(text));
}

// Turns an Invoke outcome into a number. A failed call or a result that is not VT_I4 records a
// test failure and returns -1, and the test carries on, so -1 may mean that no number was read.
long ResultLong(const fake::Outcome& outcome, const wchar_t* name) {
  // Stricter than SUCCEEDED: S_FALSE is reported as a failure too.
  if (outcome.hr != S_OK) {
    ADD_FAILURE() << "Invoke of a member failed: " << HresultText(outcome.hr) << " ("
                  << std::string(name, name + std::char_traits<wchar_t>::length(name)) << ")";
    return -1;
  }
  const VARIANT& value = *outcome.result;
  if (V_VT(&value) != VT_I4) {
    ADD_FAILURE() << "not a VT_I4 result but vt " << V_VT(&value);
    return -1;
  }
  return V_I4(&value);
}

}  // namespace

// Activation runs in the initialiser, so it precedes the reset in the body. Its HRESULT is kept
// for the destructor.
ScopedActivation::ScopedActivation(DWORD options) : result_(CashChangerSimActivate(options)) {
  Sim("reset");
}

ScopedActivation::~ScopedActivation() {
  Sim("reset");
  // Pairs one deactivation with one successful activation; after a failed one there is nothing to
  // undo. The reset above is sent in both cases.
  if (SUCCEEDED(result_)) CashChangerSimDeactivate();
}

nlohmann::json Sim(const std::string& request) { return SimRequest(request); }


// Control

Control::Control() {
  IUnknown* unknown = nullptr;
  HRESULT hr = ::CoCreateInstance(kControlClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown));
  if (FAILED(hr)) {
    // A constructor can't hold a fatal assertion, so the failure is recorded and dispatch_ stays
    // null, which operator bool shows to the caller.
    ADD_FAILURE() << "CoCreateInstance of the control failed: " << HresultText(hr);
    return;
  }
  hr = ::OleRun(unknown);
  EXPECT_EQ(hr, S_OK);
  // dispatch_ receives a reference of its own here, which is why unknown can be released right
  // after.
  hr = unknown->QueryInterface(kControlIid, reinterpret_cast<void**>(&dispatch_));
  EXPECT_EQ(hr, S_OK);
  unknown->Release();
}

// The factory is only borrowed; releasing it stays with the caller. dispatch_ owns the reference
// that CreateInstance hands out.
Control::Control(IClassFactory* factory) {
  const HRESULT hr =
      factory->CreateInstance(nullptr, kControlIid, reinterpret_cast<void**>(&dispatch_));
  EXPECT_EQ(hr, S_OK);
}

Control::~Control() { Reset(); }

std::unique_ptr<Control> ControlFromClassObject() {
  IClassFactory* factory = SimClassFactory();
  if (factory == nullptr) return nullptr;
  auto control = std::make_unique<Control>(factory);
  factory->Release();
  return control;
}

// Clearing the pointer makes a second call harmless, including the one from the destructor after a
// test has released the control early.
void Control::Reset() {
  if (dispatch_ != nullptr) dispatch_->Release();
  dispatch_ = nullptr;
}

// Returns the method's own result code; the HRESULT of the Invoke has been checked in ResultLong.
long Control::Call(const wchar_t* method, fake::DispArgs&& args) {
  return ResultLong(fake::CallMethod(dispatch_, method, args), method);
}

long Control::Long(const wchar_t* property) {
  return ResultLong(fake::GetProperty(dispatch_, property), property);
}

bool Control::Bool(const wchar_t* property) {
  fake::Outcome outcome = fake::GetProperty(dispatch_, property);
  EXPECT_EQ(outcome.hr, S_OK);
  EXPECT_EQ(outcome.result.vt(), VT_BOOL);
  // Compared with VARIANT_FALSE because VARIANT_TRUE is -1, not 1.
  return V_BOOL(outcome.result.get()) != VARIANT_FALSE;
}

std::wstring Control::Text(const wchar_t* property) {
  fake::Outcome outcome = fake::GetProperty(dispatch_, property);
  EXPECT_EQ(outcome.hr, S_OK);
  EXPECT_EQ(outcome.result.vt(), VT_BSTR);
  // The type is tested again because EXPECT_EQ does not stop the method, and reading another type
  // as a BSTR would follow a meaningless pointer.
  return outcome.result.vt() == VT_BSTR ? WideOf(V_BSTR(outcome.result.get())) : std::wstring();
}

void Control::Put(const wchar_t* property, long value) {
  EXPECT_EQ(fake::PutLong(dispatch_, property, value).hr, S_OK);
}

void Control::PutBool(const wchar_t* property, bool value) {
  EXPECT_EQ(fake::PutBool(dispatch_, property, value ? VARIANT_TRUE : VARIANT_FALSE).hr, S_OK);
}

// The order follows the OPOS life cycle: a device is opened, then claimed, then enabled. A failed
// ASSERT returns from this method only, not from the test that called it.
void Control::OpenAsThePluginDoes(long claim_timeout) {
  ASSERT_EQ(Call(L"Open", std::move(fake::DispArgs().Bstr(L"CashChanger"))), 0);
  ASSERT_EQ(Call(L"ClaimDevice", std::move(fake::DispArgs().Long(claim_timeout))), 0);
  PutBool(L"DeviceEnabled", true);
  PutBool(L"DataEventEnabled", true);
  PutBool(L"FreezeEvents", false);
  // PutBool checks just the HRESULT, so the device's own verdict on the property is read from
  // ResultCode.
  ASSERT_EQ(Long(L"ResultCode"), 0);
  long data = 0;
  std::wstring text;
  ASSERT_EQ(DirectIO(18, &data, &text), 0);
}

long Control::ReadCashCounts(std::wstring* counts) {
  BSTR text = nullptr;
  // Starts as VARIANT_TRUE so that the check below passes only if the control really wrote
  // VARIANT_FALSE.
  VARIANT_BOOL discrepancy = VARIANT_TRUE;
  const long code =
      Call(L"ReadCashCounts", std::move(fake::DispArgs().BstrRef(&text).BoolRef(&discrepancy)));
  *counts = WideOf(text);
  // The flag is checked only for a call that succeeded; with another code it is ignored.
  if (code == 0) {
    EXPECT_EQ(discrepancy, VARIANT_FALSE);
  }
  ::SysFreeString(text);
  return code;
}

long Control::DirectIO(long command, long* data, std::wstring* text) {
  // An in/out BSTR may be freed and replaced by the callee, so the pointer held after the call is
  // the one copied and freed. Passing the length keeps embedded null characters.
  BSTR string = ::SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
  const long code =
      Call(L"DirectIO", std::move(fake::DispArgs().Long(command).LongRef(data).BstrRef(&string)));
  *text = WideOf(string);
  ::SysFreeString(string);
  return code;
}

// RecordingSink

RecordingSink::RecordingSink() = default;

HRESULT RecordingSink::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // One pointer serves all three ids: a dispinterface has no vtable beyond that of IDispatch.
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
      !IsEqualIID(iid, kEventsIid)) {
    return E_NOINTERFACE;
  }
  AddRef();
  *object = static_cast<IDispatch*>(this);
  return S_OK;
}

ULONG RecordingSink::AddRef() { return ++refs_; }

// The count starts at 1 for the creator, so a sink has to be made with new and released by its
// creator. The local copy is needed because refs_ is gone after the delete.
ULONG RecordingSink::Release() {
  const ULONG refs = --refs_;
  if (refs == 0) delete this;
  return refs;
}

HRESULT RecordingSink::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT RecordingSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return E_NOTIMPL;
}

HRESULT RecordingSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT RecordingSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                              EXCEPINFO*, UINT*) {
  SeenEvent event;
  event.id = id;
  event.thread = ::GetCurrentThreadId();
  event.arg_count = params->cArgs;
  // types has room for three entries; further arguments show only in arg_count.
  for (UINT i = 0; i < params->cArgs && i < 3; ++i) event.types[i] = V_VT(&params->rgvarg[i]);
  if (params->cArgs > 0) {
    // IDispatch passes arguments last first, so the first one sits at the highest index.
    const VARIANT& first = params->rgvarg[params->cArgs - 1];
    if (V_VT(&first) == VT_I4) event.number = V_I4(&first);
  }
  // With three arguments, rgvarg[2] is the number, rgvarg[1] the data and rgvarg[0] the text. The
  // types are checked first because the last two are dereferenced. Both are copied, since the
  // references belong to the caller.
  if (id == 2 && params->cArgs == 3 && V_VT(&params->rgvarg[1]) == (VT_BYREF | VT_I4) &&
      V_VT(&params->rgvarg[0]) == (VT_BYREF | VT_BSTR)) {
    event.data = *V_I4REF(&params->rgvarg[1]);
    event.text = WideOf(*V_BSTRREF(&params->rgvarg[0]));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }
  seen_.notify_all();
  // Runs after the lock is released, so the callback can call Events(), which takes the same
  // non-recursive mutex. The event is already in the list by then.
  if (on_event) on_event(event);
  return S_OK;
}

std::vector<SeenEvent> RecordingSink::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

// Blocks without pumping messages, so it suits events that arrive on another thread. Events
// already recorded count at once, because the predicate is tested before the first wait.
bool RecordingSink::WaitFor(size_t count) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return seen_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
}

DWORD Advise(IDispatch* control, IUnknown* sink) {
  IConnectionPointContainer* container = nullptr;
  if (FAILED(control->QueryInterface(IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(&container)))) {
    ADD_FAILURE() << "no IConnectionPointContainer";
    return 0;
  }
  IConnectionPoint* point = nullptr;
  DWORD cookie = 0;
  if (SUCCEEDED(container->FindConnectionPoint(kEventsIid, &point))) {
    EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
    point->Release();
  } else {
    ADD_FAILURE() << "no connection point for the events";
  }
  container->Release();
  return cookie;
}

// The cookie must be the one Advise returned for this same control.
void Unadvise(IDispatch* control, DWORD cookie) {
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer,
                                    reinterpret_cast<void**>(&container)),
            S_OK);
  IConnectionPoint* point = nullptr;
  if (SUCCEEDED(container->FindConnectionPoint(kEventsIid, &point))) {
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    point->Release();
  }
  container->Release();
}

void PumpWaiting() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

bool PumpUntil(const std::function<bool()>& done) {
  const ULONGLONG deadline = ::GetTickCount64() + 10000;
  while (!done()) {
    if (::GetTickCount64() >= deadline) return false;
    PumpWaiting();
    // Tested again because the messages just dispatched may have met the condition. The wait is
    // cut to 10 ms so that a change made by another thread, which posts no message, is still
    // noticed.
    if (!done()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// Keeps the order of firing. An event whose first argument was not VT_I4 contributes the default
// 0.
std::vector<long> Numbers(const std::vector<SeenEvent>& events, DISPID id) {
  std::vector<long> numbers;
  for (const SeenEvent& event : events) {
    if (event.id == id) numbers.push_back(event.number);
  }
  return numbers;
}

}  // namespace sim_test
