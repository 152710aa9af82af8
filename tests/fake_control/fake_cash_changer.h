// A scriptable fake of the cash changer control, for the plugin's tests: an in-process COM object
// that answers by name and by DISPID exactly the members the plugin uses, as strictly as a type
// library's IDispatch::Invoke does, records every member call, and raises events through a real
// connection point. FakeControlRegistration serves its class without the registry, so that the
// plugin creates it with CoCreateInstance like the real control, on any thread: a class object
// of the test program, handed out by the small fake_control_class.dll, whose class manifest (a
// comClass entry naming that DLL) makes the activation context that the registration activates.
//
// Everything here is thread-safe: one mutex inside each fake guards its state, and the fake never
// holds it while calling into a sink.
//
// A plugin test scripts the fake before the plugin creates it, then checks what the plugin did:
//
//   fake::FakeControlRegistration registration;
//   fake::FakeCashChanger& control = registration.Next();
//   control.SetResults("ClaimDevice", {112, 0});
//   control.FailMember("DispenseChange", E_FAIL, L"hopper jammed");
//   ... register the plugin, send it method calls ...
//   EXPECT_THAT(control.Calls(), ElementsAre("Open(\"CashChanger\")", "ClaimDevice(1000)", ...));
//   control.FireDataEvent(0);
//
// By default every event reaches the sinks as it is fired. UseInputModel makes the fake hold its
// DataEvents as a conforming control does, until the application sets DataEventEnabled again.
#ifndef TORVANE_TESTS_FAKE_CONTROL_FAKE_CASH_CHANGER_H_
#define TORVANE_TESTS_FAKE_CONTROL_FAKE_CASH_CHANGER_H_

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "class_context.h"
#include "devkit_support/control_identities.h"

namespace fake {

// The control's identities, as every test knows them.
using devkit_support::kControl15Iid;
using devkit_support::kControlClsid;
using devkit_support::kControlIid;
using devkit_support::kDataEventId;
using devkit_support::kDirectIOEventId;
using devkit_support::kEventsIid;
using devkit_support::kStatusUpdateEventId;

// The text in EXCEPINFO::bstrSource of every injected failure.
inline constexpr wchar_t kExceptionSource[] = L"FakeCashChanger";

struct FakeState;
struct RegistrationState;
template <typename Interface>
class TearOff;

// The fake control. `new FakeCashChanger` gives an object with one reference, owned by the caller
// (release it with Release()); FakeControlRegistration makes them for CoCreateInstance.
//
// Members are named in scripting calls exactly as in the control's member table ("DirectIO",
// "DeviceEnabled"); a name that is not a member fails the current test.
class FakeCashChanger final : public IDispatch {
 public:
  FakeCashChanger();

  // Disallow copy and move.
  FakeCashChanger(const FakeCashChanger&) = delete;
  FakeCashChanger& operator=(const FakeCashChanger&) = delete;

  // IUnknown. Answers IUnknown, IDispatch, kControlIid and kControl15Iid with this object,
  // IConnectionPointContainer with a new tear-off, and after AnswerRunnable IRunnableObject with a
  // new tear-off, unless refused by RefuseInterface.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch. There is no type information.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* arg_error) override;

  // Results.
  // Every call of the method `member`, or every read of the property `member`, gives `value`. For
  // a VARIANT_BOOL property the value is the VARIANT_BOOL itself (VARIANT_TRUE is -1).
  void SetResult(const std::string& member, long value);
  // Successive calls or reads give successive values, the last one repeating; an empty list
  // removes the script. A call that fails does not take a value.
  void SetResults(const std::string& member, std::vector<long> values);
  // Out-values of DirectIO for `command`: `data_out` is written to *pData and `string_out`
  // replaces *pString (the BSTR passed in is freed and a new one stored); std::nullopt leaves that
  // argument as passed. DirectIO with a command not scripted leaves both arguments as passed.
  void SetDirectIOOut(long command, std::optional<long> data_out,
                      std::optional<std::wstring> string_out);
  // DirectIO for `command` replaces *pString with a null BSTR (the one passed in is freed) and
  // leaves *pData as passed.
  void SetDirectIONullStringOut(long command);
  // Out-values of ReadCashCounts: `counts` replaces *pCashCounts (std::nullopt stores a null BSTR)
  // and `discrepancy` is written to *pDiscrepancy. Until this is called, ReadCashCounts leaves both
  // arguments as passed.
  void SetReadCashCounts(std::optional<std::wstring> counts,
                         VARIANT_BOOL discrepancy = VARIANT_FALSE);

  // Each successful call of `member` from now on runs `action` before it returns, on the calling
  // thread, outside the fake's lock: as a control that fires an event while its caller waits for
  // the call (an out-of-process control, whose events the caller's apartment takes while it
  // waits). An empty action removes it.
  void OnCall(const std::string& member, std::function<void(FakeCashChanger&)> action);

  // Failures. A failing call returns DISP_E_EXCEPTION with the EXCEPINFO filled (scode,
  // kExceptionSource, the description or a null BSTR when it is empty); with `deferred` the scode
  // is 0, the description null, and pfnDeferredFillIn fills both when the caller calls it. A failed
  // call is logged but has no effect: nothing stored, no out-value or result written.
  // Every call of `member` fails from now on; S_OK removes the failure.
  void FailMember(const std::string& member, HRESULT scode, const std::wstring& description = L"",
                  bool deferred = false);
  // The member call that gets `call_index` in Calls() (0-based, counted from the last ClearCalls)
  // fails. It takes precedence over FailMember.
  void FailCallAt(size_t call_index, HRESULT scode, const std::wstring& description = L"",
                  bool deferred = false);
  // The control lacks `member`: GetIDsOfNames answers DISP_E_UNKNOWNNAME, and Invoke with its
  // DISPID DISP_E_MEMBERNOTFOUND.
  void RefuseName(const std::string& member);
  // QueryInterface for `iid` answers E_NOINTERFACE, on the control and on its tear-offs.
  void RefuseInterface(REFIID iid);
  // From now on the control answers IRunnableObject (a tear-off, logged as "runnable object"),
  // which OleRun finds and runs: its Run answers `run_result`, S_OK or a failure.
  void AnswerRunnable(HRESULT run_result);
  // The calls of IRunnableObject::Run.
  size_t RunCalls() const;

  // The connection point for kEventsIid. Each Fail... makes that call return `hr`
  // (without effect) from now on; S_OK removes the failure.
  void FailFindConnectionPoint(HRESULT hr);
  void FailAdvise(HRESULT hr);
  void FailUnadvise(HRESULT hr);
  size_t AdvisedSinkCount() const;
  // The cookies of the advised sinks, in the order they were advised. Never 0, never reused.
  std::vector<DWORD> Cookies() const;
  // Calls of Advise and Unadvise, including the failed ones.
  size_t AdviseCalls() const;
  size_t UnadviseCalls() const;
  // The reference count of the i-th advised sink (in advise order), including the reference the
  // connection point holds for it; 0 when there is no such sink.
  ULONG SinkRefCount(size_t i = 0) const;
  // A reference of the caller's own on the i-th advised sink, which the caller releases (its
  // Release then tells what others still hold); null when there is no such sink.
  IDispatch* SinkReference(size_t i = 0) const;

  // Events. Each calls Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, &result,
  // nullptr, nullptr) on every sink advised when it starts, on the calling thread, without holding
  // the fake's lock. Returns S_FALSE when no sink is advised, the first failure a sink returned,
  // or S_OK. Safe from any thread.
  // DISPID 1: rgvarg[0] VT_I4 status. With `deposit_amount`, DepositAmount reads that value from
  // the event's delivery on, in place of any script of DepositAmount, as a control updates its
  // data properties when it delivers a DataEvent. Under the input model the event may be held
  // instead (S_OK), and is delivered later with what it carries.
  HRESULT FireDataEvent(long status, std::optional<long> deposit_amount = std::nullopt);
  // DISPID 2: rgvarg[2] VT_I4 event_number, rgvarg[1] VT_BYREF|VT_I4 data, rgvarg[0]
  // VT_BYREF|VT_BSTR string; the sinks see and may change the caller's variables.
  HRESULT FireDirectIOEvent(long event_number, long* data, BSTR* string);
  HRESULT FireStatusUpdateEvent(long data);  // DISPID 5: rgvarg[0] VT_I4 data
  // Any DISPID with any arguments, passed to the sinks as given.
  HRESULT FireEvent(DISPID id, DISPPARAMS* params);

  // The input model of a conforming control, for DataEvents; off until this is called, on for
  // good afterwards. DataEventEnabled goes false as a DataEvent is delivered (to the sinks, or to
  // none when none is advised). While DataEventEnabled is false (as it is until it is first set)
  // or FreezeEvents is true, DataEvents are held, in the order fired. A successful put of either
  // property that leaves DataEventEnabled true and FreezeEvents false delivers the first held
  // DataEvent, in the way `delivery` says; each delivery clears DataEventEnabled again, so the
  // next waits for the next put. ClearInput discards the held DataEvents. Other events are never
  // held. With kPosted, call this on a thread that pumps its messages, and release the fake there.
  enum class HeldDelivery {
    kInsidePut,  // from inside the put, on the caller's thread and stack, before the put returns
    kPosted,     // by a message the put posts to this thread, on a later pump of its messages
  };
  void UseInputModel(HeldDelivery delivery);
  // The DataEvents held now.
  size_t HeldDataEvents() const;

  // Observation.
  // Every member call in order, including failed ones: a property read "Name", a property write
  // "Name=value", a method "Name(arg, arg)". Longs in decimal, VARIANT_BOOL as -1/0, a BSTR as
  // "text" in UTF-8 (not escaped) and a null BSTR as null; in/out arguments show the value passed
  // in. Calls that Invoke refuses (wrong flags, counts or types) are not member calls: see
  // Rejections().
  std::vector<std::string> Calls() const;
  // The id of the thread on which each of Calls() was made, in the same order.
  std::vector<DWORD> CallThreads() const;
  // Forgets the calls, the received strings, the name lookups and the rejections.
  void ClearCalls();
  // The exact text of the BSTR argument of each logged call of `member` (the value passed in, for
  // an in/out argument), SysStringLen characters with embedded NULs kept; a null BSTR gives "".
  std::vector<std::wstring> ReceivedStrings(const std::string& member) const;
  // The first name of every GetIDsOfNames call, in UTF-8, answered or not.
  std::vector<std::string> NameLookups() const;
  // Every Invoke refused before reaching a member, as "<member or DISPID n>: <HRESULT name>
  // (<why>)", e.g. "ClaimDevice: DISP_E_TYPEMISMATCH (rgvarg[0] is vt 2, not VT_I4)".
  std::vector<std::string> Rejections() const;
  // The references that others hold on the fake's objects: AddRefs (direct, through QueryInterface
  // or creation) minus Releases on the control, plus the same on every live container and
  // connection point tear-off. It counts the registration's reference and the test's, and does not
  // count the reference each live tear-off holds on the control. References the fake holds on sinks
  // are not references on the fake.
  ULONG ExternalRefCount() const;
  // Each Release made by a holder, in order, tagged by object: "control", "container" or
  // "connection point". The tear-offs' own releases of the control are not logged.
  std::vector<std::string> ReleaseLog() const;
  void ClearReleaseLog();

 private:
  template <typename Interface>
  friend class TearOff;

  ~FakeCashChanger();

  // References that the tear-offs hold on the control: counted for its lifetime, not logged.
  void AddRefInternal();
  void ReleaseInternal();
  HRESULT Fire(DISPID id, DISPPARAMS* params);
  // An event whose one argument is the VT_I4 `value`.
  HRESULT FireLong(DISPID id, long value);
  // The input model: delivers the first held DataEvent (or posts its delivery) if it may go now.
  void DeliverHeld();
  // The posted delivery of the first held DataEvent, if it may still go.
  void DeliverPosted();
  static LRESULT CALLBACK InputWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  std::unique_ptr<FakeState> state_;
};

// Serves a class object for kControlClsid for its lifetime: fake_control_class.dll hands it out,
// and the activation context of that DLL's class manifest is active on the thread that made the
// registration, so CoCreateInstance finds it there and on every thread started while the
// registration lives (those started before do not find it). Make and destroy it on one thread,
// and have one alive at a time (contexts are a stack per thread: a registration destroyed while a
// context activated after it is still active fails the test and stays). Without one, the class is
// not registered (REGDB_E_CLASSNOTREG). Fakes obtained from it live at least as long as the
// registration.
class FakeControlRegistration {
 public:
  enum class Mode {
    kCreates,          // CreateInstance hands out fakes
    kRefusesCreation,  // CreateInstance fails with `refusal`
  };

  explicit FakeControlRegistration(Mode mode = Mode::kCreates, HRESULT refusal = E_ACCESSDENIED);
  ~FakeControlRegistration();

  // Disallow copy and move.
  FakeControlRegistration(const FakeControlRegistration&) = delete;
  FakeControlRegistration& operator=(const FakeControlRegistration&) = delete;

  // The fake that the next CreateInstance hands out, so that it can be scripted before the plugin
  // creates and connects it.
  FakeCashChanger& Next();
  // The fakes handed out, in order; nullptr past the end. The registration keeps a reference on
  // each (and on the one Next prepared) until it is destroyed.
  FakeCashChanger* Created(size_t i = 0);
  size_t CreatedCount() const;

 private:
  std::shared_ptr<RegistrationState> state_;
  IClassFactory* factory_ = nullptr;
  class_context::ActiveClassContext context_;
};

}  // namespace fake

#endif  // TORVANE_TESTS_FAKE_CONTROL_FAKE_CASH_CHANGER_H_
