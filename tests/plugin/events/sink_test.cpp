// The event sink on its own: its COM identity and reference count, the type information it does
// not offer, and how Invoke turns each DISPID and its arguments into a call on the delegate, or
// traces and drops what does not fit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <comdef.h>
#include <ocidl.h>
#include <oleauto.h>

#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "device/cash_changer_events.h"
#include "device/variant_arguments.h"
#include "devkit_support/control_identities.h"
#include "event_test_support.h"
#include "stream_capture.h"

namespace torvane_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using torvane::Argument;
using torvane::CashChangerEvents;

// Writes down each call it gets, the DirectIO references as the addresses they hold.
class RecordingDelegate final : public torvane::ICashChangerEventsDelegate {
 public:
  void DataEvent(long Status) override {
    calls.push_back("DataEvent(" + std::to_string(Status) + ")");
  }
  void DirectIOEvent(long EventNumber, long* pData, BSTR* pString) override {
    calls.push_back("DirectIOEvent(" + std::to_string(EventNumber) + ", " + PrintedAddress(pData) +
                    ", " + PrintedAddress(pString) + ")");
  }
  void StatusUpdateEvent(long Data) override {
    calls.push_back("StatusUpdateEvent(" + std::to_string(Data) + ")");
  }

  std::vector<std::string> calls;
};

// A new sink, released when the test ends unless the test released it.
class SinkHolder {
 public:
  SinkHolder() : sink_(new CashChangerEvents()) {}
  ~SinkHolder() {
    if (sink_ != nullptr) sink_->Release();
  }
  SinkHolder(const SinkHolder&) = delete;
  SinkHolder& operator=(const SinkHolder&) = delete;

  CashChangerEvents* operator->() const { return sink_; }
  CashChangerEvents* get() const { return sink_; }
  // The test gives up the creation reference itself.
  CashChangerEvents* release() {
    CashChangerEvents* sink = sink_;
    sink_ = nullptr;
    return sink;
  }

 private:
  CashChangerEvents* sink_;
};

struct InvokeOutcome {
  HRESULT hr;
  std::vector<std::string> err_lines;
  std::vector<std::string> out_lines;
};

// Invoke as the control calls it: a method call with a result VARIANT and no EXCEPINFO.
InvokeOutcome Invoke(CashChangerEvents* sink, DISPID id, DISPPARAMS* params) {
  VARIANT result;
  ::VariantInit(&result);
  StreamCapture capture;
  const HRESULT hr = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params,
                                  &result, nullptr, nullptr);
  capture.Stop();
  ::VariantClear(&result);
  return {hr, capture.ErrLines(), capture.OutLines()};
}

// A VARIANT of another type; its value is never read.
VARIANT OfType(VARTYPE type) {
  VARIANT v;
  ::VariantInit(&v);
  V_VT(&v) = type;
  V_I8(&v) = 0;
  return v;
}

std::string DroppedLine(DISPID id) {
  return "CashChangerEvents::Invoke event arguments do not fit, event dropped. DISPID: " +
         std::to_string(id);
}

const IID kEventsIid = __uuidof(_IOPOSCashChangerEvents);

TEST(SinkQueryInterface, WithANullOutPointerGivesEPointer) {
  SinkHolder sink;
  EXPECT_EQ(sink->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(sink->QueryInterface(kEventsIid, nullptr), E_POINTER);
  // No reference was added.
  EXPECT_EQ(sink->AddRef(), 2u);
  EXPECT_EQ(sink->Release(), 1u);
}

TEST(SinkQueryInterface, AnswersItsThreeInterfacesWithItselfAndOneReference) {
  const struct {
    const char* name;
    IID iid;
  } cases[] = {
      {"IUnknown", IID_IUnknown},
      {"IDispatch", IID_IDispatch},
      {"the events dispinterface", kEventsIid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SinkHolder sink;
    void* object = nullptr;
    ASSERT_EQ(sink->QueryInterface(c.iid, &object), S_OK);
    EXPECT_EQ(object, static_cast<_IOPOSCashChangerEvents*>(sink.get()));
    // The creation reference and the one QueryInterface added; releasing it leaves the count as
    // it was.
    EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 1u);
    EXPECT_EQ(sink->AddRef(), 2u);
    EXPECT_EQ(sink->Release(), 1u);
  }
}

TEST(SinkQueryInterface, RefusesOtherInterfacesAndClearsTheOutPointer) {
  const struct {
    const char* name;
    IID iid;
  } cases[] = {
      {"IConnectionPoint", IID_IConnectionPoint},
      {"IClassFactory", IID_IClassFactory},
      {"IPersist", IID_IPersist},
      {"the control's dual interface", devkit_support::kControlIid},
      {"IID_NULL", IID_NULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SinkHolder sink;
    void* object = &sink;  // anything but null
    EXPECT_EQ(sink->QueryInterface(c.iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(sink->AddRef(), 2u);
    EXPECT_EQ(sink->Release(), 1u);
  }
}

TEST(SinkReferenceCount, CountsEachReferenceAndTheLastReleaseGivesZero) {
  SinkHolder holder;
  EXPECT_EQ(holder->AddRef(), 2u);
  EXPECT_EQ(holder->AddRef(), 3u);
  EXPECT_EQ(holder->Release(), 2u);
  EXPECT_EQ(holder->Release(), 1u);
  CashChangerEvents* sink = holder.release();
  EXPECT_EQ(sink->Release(), 0u);
}

TEST(SinkReferenceCount, TakesReferencesFromManyThreadsAtOnce) {
  SinkHolder sink;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&sink] {
      for (int i = 0; i < kRounds; ++i) {
        sink->AddRef();
        sink->Release();
      }
      sink->AddRef();
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The creation reference and the one each thread kept.
  EXPECT_EQ(sink->Release(), static_cast<ULONG>(kThreads));
  for (int t = 1; t < kThreads; ++t) sink->Release();
}

TEST(SinkTypeInformation, IsNotOfferedAndNoArgumentIsTouched) {
  SinkHolder sink;
  UINT count = 77;
  EXPECT_EQ(sink->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(count, 77u);

  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&count);
  ITypeInfo* const info_before = info;
  EXPECT_EQ(sink->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), E_NOTIMPL);
  EXPECT_EQ(info, info_before);

  wchar_t name[] = L"DataEvent";
  LPOLESTR names[] = {name};
  DISPID ids[] = {55};
  EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, ids), E_NOTIMPL);
  EXPECT_EQ(ids[0], 55);
  EXPECT_EQ(names[0], name);
  EXPECT_STREQ(name, L"DataEvent");
}

TEST(SinkInvoke, TracesOtherDispidsAndCallsNoOne) {
  for (DISPID id : {3, 4, 0, 6, -1}) {
    SCOPED_TRACE(id);
    SinkHolder sink;
    RecordingDelegate delegate;
    sink->SetDelegate(&delegate);
    VARIANT argument = Argument(9L);
    DISPPARAMS params = {&argument, nullptr, 1, 0};

    InvokeOutcome outcome = Invoke(sink.get(), id, &params);

    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_THAT(outcome.err_lines,
                ElementsAre("-----Invoke default----- DISPID: " + std::to_string(id)));
    EXPECT_THAT(outcome.out_lines, IsEmpty());
    EXPECT_THAT(delegate.calls, IsEmpty());
    sink->SetDelegate(nullptr);
  }
}

// The variables the control passes by reference, and the values they must keep.
struct ControlVariables {
  long data = 7;
  long number = 26;
  BSTR text = ::SysAllocString(L"text");
  BSTR null_text = nullptr;

  ~ControlVariables() { ::SysFreeString(text); }
  void ExpectUnchanged() const {
    EXPECT_EQ(data, 7);
    EXPECT_EQ(number, 26);
    EXPECT_STREQ(text, L"text");
    EXPECT_EQ(null_text, nullptr);
  }
};

enum class Params { kGiven, kNull, kNullArray };

// Invokes a sink whose delegate records, with `arguments` in rgvarg order (or with null
// parameters, or a null array that claims one argument).
InvokeOutcome InvokeRecorded(DISPID id, std::vector<VARIANT> arguments, Params shape,
                             RecordingDelegate& delegate) {
  SinkHolder sink;
  sink->SetDelegate(&delegate);
  DISPPARAMS params = {arguments.empty() ? nullptr : arguments.data(), nullptr,
                       static_cast<UINT>(arguments.size()), 0};
  if (shape == Params::kNullArray) params.cArgs = 1;
  InvokeOutcome outcome = Invoke(sink.get(), id, shape == Params::kNull ? nullptr : &params);
  sink->SetDelegate(nullptr);
  return outcome;
}

// The arguments come in reverse order (element 0 is the event's last parameter). What fits is
// handed to the delegate, without a trace line; a by-value long may come by reference.
TEST(SinkInvoke, HandsEventsWhoseArgumentsFitToTheDelegate) {
  ControlVariables v;
  struct Case {
    const char* name;
    DISPID id;
    std::vector<VARIANT> arguments;
    std::string call;
  };
  const std::string direct_io =
      "DirectIOEvent(26, " + PrintedAddress(&v.data) + ", " + PrintedAddress(&v.text) + ")";
  const std::vector<Case> cases = {
      {"data event", 1, {Argument(5L)}, "DataEvent(5)"},
      {"data event, negative status", 1, {Argument(-3L)}, "DataEvent(-3)"},
      {"data event, status by reference", 1, {Argument(&v.number)}, "DataEvent(26)"},
      {"status update", 5, {Argument(42L)}, "StatusUpdateEvent(42)"},
      {"status update by reference", 5, {Argument(&v.data)}, "StatusUpdateEvent(7)"},
      {"DirectIO: the control's own references",
       2,
       {Argument(&v.text), Argument(&v.data), Argument(26L)},
       direct_io},
      {"DirectIO, number by reference",
       2,
       {Argument(&v.text), Argument(&v.data), Argument(&v.number)},
       direct_io},
      {"DirectIO, null BSTR text",
       2,
       {Argument(&v.null_text), Argument(&v.data), Argument(1L)},
       "DirectIOEvent(1, " + PrintedAddress(&v.data) + ", " + PrintedAddress(&v.null_text) + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDelegate delegate;
    InvokeOutcome outcome = InvokeRecorded(c.id, c.arguments, Params::kGiven, delegate);
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_THAT(delegate.calls, ElementsAre(c.call));
    EXPECT_THAT(outcome.err_lines, IsEmpty());
    v.ExpectUnchanged();
  }
}

// An event whose arguments do not fit (count, VARIANT type, null references or parameters) is
// traced and dropped, and Invoke still answers S_OK.
TEST(SinkInvoke, TracesAndDropsEventsWhoseArgumentsDoNotFit) {
  ControlVariables v;
  struct Case {
    const char* name;
    DISPID id;
    std::vector<VARIANT> arguments;
    Params shape = Params::kGiven;
  };
  const std::vector<Case> cases = {
      {"data event, no argument", 1, {}},
      {"data event, two arguments", 1, {Argument(1L), Argument(2L)}},
      {"data event, a short", 1, {OfType(VT_I2)}},
      {"data event, an unsigned long", 1, {OfType(VT_UI4)}},
      {"data event, a BSTR", 1, {OfType(VT_BSTR)}},
      {"data event, a reference to a short", 1, {OfType(VT_BYREF | VT_I2)}},
      {"data event, a null reference", 1, {Argument(static_cast<long*>(nullptr))}},
      {"data event, null parameters", 1, {}, Params::kNull},
      {"data event, a null argument array", 1, {}, Params::kNullArray},
      {"status update, a 64-bit integer", 5, {OfType(VT_I8)}},
      {"status update, no argument", 5, {}},
      {"status update, null parameters", 5, {}, Params::kNull},
      {"DirectIO, one argument", 2, {Argument(26L)}},
      {"DirectIO, four arguments", 2,
       {Argument(&v.text), Argument(&v.data), Argument(26L), Argument(0L)}},
      {"DirectIO, forward order", 2, {Argument(26L), Argument(&v.data), Argument(&v.text)}},
      {"DirectIO, pData by value", 2, {Argument(&v.text), Argument(7L), Argument(26L)}},
      {"DirectIO, pString by value", 2, {OfType(VT_BSTR), Argument(&v.data), Argument(26L)}},
      {"DirectIO, pData a short", 2, {Argument(&v.text), OfType(VT_BYREF | VT_I2), Argument(26L)}},
      {"DirectIO, a BSTR number", 2, {Argument(&v.text), Argument(&v.data), OfType(VT_BSTR)}},
      {"DirectIO, null pData", 2,
       {Argument(&v.text), Argument(static_cast<long*>(nullptr)), Argument(26L)}},
      {"DirectIO, null pString", 2,
       {Argument(static_cast<BSTR*>(nullptr)), Argument(&v.data), Argument(26L)}},
      {"DirectIO, null parameters", 2, {}, Params::kNull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDelegate delegate;
    InvokeOutcome outcome = InvokeRecorded(c.id, c.arguments, c.shape, delegate);
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_THAT(delegate.calls, IsEmpty());
    EXPECT_THAT(outcome.err_lines, ElementsAre(DroppedLine(c.id)));
    v.ExpectUnchanged();
  }
}

TEST(SinkInvoke, DropsEventsWhileThereIsNoDelegate) {
  SinkHolder sink;
  RecordingDelegate delegate;
  long data = 1;
  BSTR text = nullptr;
  for (int attached = 0; attached < 2; ++attached) {
    // First a sink that never had a delegate, then one whose delegate was cleared.
    SCOPED_TRACE(attached ? "delegate cleared" : "no delegate yet");
    if (attached) {
      sink->SetDelegate(&delegate);
      sink->SetDelegate(nullptr);
    }
    VARIANT status = Argument(1L);
    DISPPARAMS data_params = {&status, nullptr, 1, 0};
    VARIANT direct_io[] = {Argument(&text), Argument(&data), Argument(26L)};
    DISPPARAMS direct_io_params = {direct_io, nullptr, 3, 0};
    const InvokeOutcome outcomes[] = {
        Invoke(sink.get(), 1, &data_params),
        Invoke(sink.get(), 2, &direct_io_params),
        Invoke(sink.get(), 5, &data_params),
    };
    for (const InvokeOutcome& outcome : outcomes) {
      EXPECT_EQ(outcome.hr, S_OK);
      EXPECT_THAT(outcome.err_lines, IsEmpty());
    }
  }
  EXPECT_THAT(delegate.calls, IsEmpty());
}

// A delegate that fails: nothing raised goes back to the control.
class ThrowingDelegate final : public torvane::ICashChangerEventsDelegate {
 public:
  void DataEvent(long) override { throw _com_error(E_FAIL); }
  void DirectIOEvent(long, long*, BSTR*) override { throw 1; }
  void StatusUpdateEvent(long) override { throw std::bad_alloc(); }
};

TEST(SinkInvoke, CatchesWhatTheDelegateRaisesAndTracesIt) {
  SinkHolder sink;
  ThrowingDelegate delegate;
  sink->SetDelegate(&delegate);
  long data = 1;
  BSTR text = nullptr;
  VARIANT status = Argument(1L);
  DISPPARAMS one = {&status, nullptr, 1, 0};
  VARIANT direct_io[] = {Argument(&text), Argument(&data), Argument(26L)};
  DISPPARAMS three = {direct_io, nullptr, 3, 0};
  const struct {
    DISPID id;
    DISPPARAMS* params;
  } cases[] = {{1, &one}, {2, &three}, {5, &one}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    InvokeOutcome outcome = Invoke(sink.get(), c.id, c.params);
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_THAT(outcome.err_lines,
                ElementsAre("CashChangerEvents::Invoke event failed, event dropped. DISPID: " +
                            std::to_string(c.id)));
  }
  sink->SetDelegate(nullptr);
}

// A delegate that raises another event on the same sink from inside its own.
class NestingDelegate final : public torvane::ICashChangerEventsDelegate {
 public:
  explicit NestingDelegate(CashChangerEvents* sink) : sink_(sink) {}
  void DataEvent(long Status) override {
    calls.push_back("DataEvent(" + std::to_string(Status) + ")");
    VARIANT argument = Argument(Status + 1);
    DISPPARAMS params = {&argument, nullptr, 1, 0};
    sink_->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                  nullptr);
    calls.push_back("DataEvent returns");
  }
  void DirectIOEvent(long, long*, BSTR*) override {}
  void StatusUpdateEvent(long Data) override {
    calls.push_back("StatusUpdateEvent(" + std::to_string(Data) + ")");
  }

  std::vector<std::string> calls;

 private:
  CashChangerEvents* sink_;
};

TEST(SinkInvoke, DeliversAnEventRaisedFromInsideTheDelegate) {
  Watchdog watchdog("a nested event", 60);
  SinkHolder sink;
  NestingDelegate delegate(sink.get());
  sink->SetDelegate(&delegate);
  VARIANT argument = Argument(1L);
  DISPPARAMS params = {&argument, nullptr, 1, 0};

  EXPECT_EQ(Invoke(sink.get(), 1, &params).hr, S_OK);

  EXPECT_THAT(delegate.calls,
              ElementsAre("DataEvent(1)", "StatusUpdateEvent(2)", "DataEvent returns"));
  sink->SetDelegate(nullptr);
}

// A delegate that, on its first event, tells the test it is inside and waits until released.
class BlockingDelegate final : public torvane::ICashChangerEventsDelegate {
 public:
  void DataEvent(long) override {
    entered = true;
    const ULONGLONG deadline = ::GetTickCount64() + 10000;
    while (!release && ::GetTickCount64() < deadline) ::Sleep(1);
    returned = true;
  }
  void DirectIOEvent(long, long*, BSTR*) override {}
  void StatusUpdateEvent(long) override { ++late_events; }

  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<bool> returned{false};
  std::atomic<int> late_events{0};
};

// Clearing the delegate while another thread is inside it returns only after that event has left
// the delegate; no event reaches the delegate afterwards.
TEST(SinkDelegate, ClearingItWaitsForTheEventInProgressOnAnotherThread) {
  Watchdog watchdog("clearing the delegate", 60);
  SinkHolder sink;
  BlockingDelegate delegate;
  sink->SetDelegate(&delegate);

  std::thread firing([&sink] {
    VARIANT argument = Argument(1L);
    DISPPARAMS params = {&argument, nullptr, 1, 0};
    sink->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                 nullptr);
  });
  const ULONGLONG deadline = ::GetTickCount64() + 10000;
  while (!delegate.entered && ::GetTickCount64() < deadline) ::Sleep(1);
  ASSERT_TRUE(delegate.entered);

  std::atomic<bool> returned_when_cleared{false};
  std::atomic<bool> cleared{false};
  std::thread clearing([&] {
    sink->SetDelegate(nullptr);
    returned_when_cleared = delegate.returned.load();
    cleared = true;
  });
  // Gives a clear that does not wait the time to return while the event is still inside.
  ::Sleep(50);
  delegate.release = true;
  firing.join();
  clearing.join();

  EXPECT_TRUE(cleared);
  EXPECT_TRUE(returned_when_cleared);
  VARIANT argument = Argument(2L);
  DISPPARAMS params = {&argument, nullptr, 1, 0};
  std::thread late([&sink, &params] {
    sink->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                 nullptr);
  });
  late.join();
  EXPECT_EQ(delegate.late_events, 0);
}

}  // namespace
}  // namespace torvane_test
