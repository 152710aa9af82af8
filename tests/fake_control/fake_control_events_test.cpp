// The fake control's connection point, its events as a sink sees them, and the reference counts
// and release order of the control and its tear-offs.
#include <olectl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_cash_changer.h"
#include "fake_control_test_util.h"
#include "invoke_helpers.h"

namespace fake {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An event sink that records each Invoke as text. It lives on the test's stack: Release never
// deletes it, so a test can check its count went back to 1 (the test's own reference).
class TestSink final : public IDispatch {
 public:
  // How much QueryInterface admits to: the events interface and IDispatch, IDispatch alone, or
  // neither. IUnknown is answered in every mode.
  enum class Answers { kEventsInterface, kDispatchOnly, kNothing };
  using Hook = std::function<void(DISPID id, DISPPARAMS* params)>;

  explicit TestSink(Answers answers = Answers::kEventsInterface) : answers_(answers) {}

  // Each request is recorded before it is decided, so Queried() shows refused interfaces too, in
  // the order the connection point tried them.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queried_.push_back(iid == kEventsIid ? "events"
                         : iid == IID_IDispatch       ? "IDispatch"
                         : iid == IID_IUnknown        ? "IUnknown"
                                                      : "other");
    }
    bool answered = iid == IID_IUnknown ||
                    (iid == IID_IDispatch && answers_ != Answers::kNothing) ||
                    (iid == kEventsIid && answers_ == Answers::kEventsInterface);
    if (!answered) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  // The new count is returned, as COM allows, so a caller can learn the count from a pair of
  // AddRef and Release.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  // The hook runs after the lock is released, because it may call back into the fake and cause
  // another Invoke on this same sink before it returns; mutex_ is not recursive. The text is
  // recorded before the hook, so nested events are listed in the order they arrived.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT*, EXCEPINFO*, UINT*) override {
    std::string text = Describe(id, iid, lcid, flags, params);
    Hook hook;
    HRESULT result;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(text);
      hook = hook_;
      // Read before the hook runs, so a SetResult made inside a hook takes effect from the next
      // event.
      result = result_;
    }
    if (hook) hook(id, params);
    return result;
  }

  ULONG refs() const { return refs_; }
  std::vector<std::string> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::vector<std::string> Queried() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queried_;
  }
  void SetHook(Hook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
  }
  void SetResult(HRESULT result) {
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = result;
  }

 private:
  static std::string ArgText(const VARIANT& arg) {
    auto bstr = [](BSTR text) {
      return text == nullptr ? std::string("null") : "\"" + Utf8FromWide(text) + "\"";
    };
    switch (V_VT(&arg)) {
      case VT_I4:
        return "VT_I4 " + std::to_string(V_I4(&arg));
      case VT_BSTR:
        return "VT_BSTR " + bstr(V_BSTR(&arg));
      case VT_BYREF | VT_I4:
        return "VT_BYREF|VT_I4 " + std::to_string(*V_I4REF(&arg));
      case VT_BYREF | VT_BSTR:
        return "VT_BYREF|VT_BSTR " + bstr(*V_BSTRREF(&arg));
      default:
        return "vt " + std::to_string(V_VT(&arg));
    }
  }

  // The text carries everything a control passes to a sink, so one string comparison checks the
  // whole call. In the expected strings, lcid=1024 is LOCALE_USER_DEFAULT and flags=1 is
  // DISPATCH_METHOD. Arguments are listed in rgvarg order, which is last parameter first.
  static std::string Describe(DISPID id, REFIID iid, LCID lcid, WORD flags,
                              const DISPPARAMS* params) {
    std::string text = "id=" + std::to_string(id) +
                       (iid == IID_NULL ? " IID_NULL" : " other riid") +
                       " lcid=" + std::to_string(lcid) + " flags=" + std::to_string(flags);
    if (params == nullptr) return text + " no params";
    text += " named=" + std::to_string(params->cNamedArgs) + " [";
    for (UINT i = 0; i < params->cArgs; ++i) {
      if (i > 0) text += ", ";
      text += ArgText(params->rgvarg[i]);
    }
    return text + "]";
  }

  const Answers answers_;
  // Starts at 1 for the test itself, so an advised sink shows 2. It is atomic because events can
  // be fired on another thread while the test advises and unadvises.
  std::atomic<ULONG> refs_{1};
  // Guards the members below it; answers_ is const and needs no lock.
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<std::string> queried_;
  Hook hook_;
  HRESULT result_ = S_OK;
};

// EXPECT is used because ASSERT cannot return from a function that gives a value. On failure the
// Ref comes back empty, so callers assert on it before using it.
Ref<IConnectionPointContainer> ContainerOf(IUnknown* control) {
  Ref<IConnectionPointContainer> container;
  EXPECT_EQ(Hex(S_OK),
            Hex(control->QueryInterface(IID_IConnectionPointContainer, container.OutVoid())));
  return container;
}

// The events connection point, found as the plugin finds it.
Ref<IConnectionPoint> PointOf(IUnknown* control) {
  // The container is released when this returns, so the tests using this helper also show that a
  // connection point works without the container it came from.
  Ref<IConnectionPoint> point;
  Ref<IConnectionPointContainer> container = ContainerOf(control);
  if (container) {
    EXPECT_EQ(Hex(S_OK), Hex(container->FindConnectionPoint(kEventsIid, point.Out())));
  }
  return point;
}

// The connection point

TEST(FakeControlConnectionPoint, FindsOnlyTheEventsConnectionPoint) {
  // Interfaces that are close but wrong, among them the control's own and plain IDispatch, must be
  // refused: the connection point is found by its exact events IID.
  struct Case {
    const char* label;
    const IID* iid;
    HRESULT hr;
  };
  const Case cases[] = {
      {"events dispinterface", &kEventsIid, S_OK},
      {"IDispatch", &IID_IDispatch, CONNECT_E_NOCONNECTION},
      {"dual interface", &kControlIid, CONNECT_E_NOCONNECTION},
      {"IPropertyNotifySink", &IID_IPropertyNotifySink, CONNECT_E_NOCONNECTION},
      {"IID_NULL", &IID_NULL, CONNECT_E_NOCONNECTION},
  };
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPointContainer> container = ContainerOf(fake.Get());
  ASSERT_TRUE(container);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Starts as a non-null value so that a failing call which leaves the out-pointer alone is
    // caught: the check below expects null on failure.
    IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(Hex(c.hr), Hex(container->FindConnectionPoint(*c.iid, &point)));
    EXPECT_EQ(SUCCEEDED(c.hr), point != nullptr);
    // The raw pointer owns the reference it was given, so it is released by hand.
    if (SUCCEEDED(c.hr) && point != nullptr) point->Release();
  }
}

TEST(FakeControlConnectionPoint, NamesItsInterfaceAndItsContainer) {
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  // Starts different from the expected IID, so a call that returned S_OK without writing it would
  // fail the comparison.
  IID iid = IID_NULL;
  EXPECT_EQ(Hex(S_OK), Hex(point->GetConnectionInterface(&iid)));
  EXPECT_TRUE(iid == kEventsIid);
  Ref<IConnectionPointContainer> container;
  ASSERT_EQ(Hex(S_OK), Hex(point->GetConnectionPointContainer(container.Out())));
  // COM compares objects by their IUnknown pointer. The container is a separate tear-off object,
  // yet asking it for IUnknown has to lead back to the control itself.
  Ref<IUnknown> identity;
  ASSERT_EQ(Hex(S_OK), Hex(container->QueryInterface(IID_IUnknown, identity.OutVoid())));
  EXPECT_EQ(static_cast<IUnknown*>(fake.Get()), identity.Get());
}

// Advise asks the sink for the events interface first and for IDispatch only when that is refused.
// The first row therefore lists one query and the other two list both.
TEST(FakeControlConnectionPoint, AdviseHoldsTheEventsInterfaceOrElseIDispatch) {
  struct Case {
    const char* label;
    TestSink::Answers answers;
    HRESULT hr;
    std::vector<std::string> queried;
    size_t advised;
    ULONG sink_refs;  // the test's reference, and the connection point's
  };
  const Case cases[] = {
      {"events interface", TestSink::Answers::kEventsInterface, S_OK, {"events"}, 1, 2},
      {"IDispatch only", TestSink::Answers::kDispatchOnly, S_OK, {"events", "IDispatch"}, 1, 2},
      {"neither",
       TestSink::Answers::kNothing,
       CONNECT_E_CANNOTCONNECT,
       {"events", "IDispatch"},
       0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<FakeCashChanger> fake = NewFake();
    Ref<IConnectionPoint> point = PointOf(fake.Get());
    ASSERT_TRUE(point);
    TestSink sink(c.answers);
    // Nonzero at the start, so the failing row proves that Advise sets the cookie to 0 and does
    // not merely leave it alone.
    DWORD cookie = 12345;
    EXPECT_EQ(Hex(c.hr), Hex(point->Advise(&sink, &cookie)));
    EXPECT_EQ(c.queried, sink.Queried());
    EXPECT_EQ(c.advised, fake->AdvisedSinkCount());
    EXPECT_EQ(c.sink_refs, sink.refs());
    if (FAILED(c.hr)) {
      EXPECT_EQ(0u, cookie);
      // Nothing was connected in this case, so there is no cookie to check or unadvise.
      continue;
    }
    EXPECT_NE(0u, cookie);
    EXPECT_THAT(fake->Cookies(), ElementsAre(cookie));
    // The probe's own temporary reference must not show: 2 is the test's reference plus the
    // connection point's.
    EXPECT_EQ(c.sink_refs, fake->SinkRefCount(0));
    EXPECT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
    EXPECT_EQ(1u, sink.refs());
  }
}

TEST(FakeControlConnectionPoint, CookiesAreNeverZeroNorReused) {
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  TestSink sinks[3];
  DWORD cookies[3] = {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sinks[i], &cookies[i])));
  EXPECT_NE(cookies[0], cookies[1]);
  EXPECT_NE(cookies[1], cookies[2]);
  EXPECT_NE(cookies[0], cookies[2]);

  // Removing the middle connection checks that the others keep their order, and leaves a freed
  // cookie that a careless allocator would hand out again.
  ASSERT_EQ(Hex(S_OK), Hex(point->Unadvise(cookies[1])));
  EXPECT_THAT(fake->Cookies(), ElementsAre(cookies[0], cookies[2]));
  TestSink again;
  DWORD cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&again, &cookie)));
  // The comparison includes cookies[1], which is no longer in use: a client holding a stale cookie
  // must not be able to hit a newer connection.
  for (DWORD earlier : cookies) EXPECT_NE(earlier, cookie);
  EXPECT_NE(0u, cookie);
  EXPECT_THAT(fake->Cookies(), ElementsAre(cookies[0], cookies[2], cookie));
  // Another connection point of the same control shares the connections.
  Ref<IConnectionPoint> other = PointOf(fake.Get());
  ASSERT_TRUE(other);
  // The second connection point is a different object, obtained through a new container, so the
  // connections must live in the control's state and not in the tear-off.
  EXPECT_EQ(Hex(S_OK), Hex(other->Unadvise(cookie)));
  EXPECT_THAT(fake->Cookies(), ElementsAre(cookies[0], cookies[2]));
}

TEST(FakeControlConnectionPoint, UnadviseReleasesTheSinkAndRefusesOtherCookies) {
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  TestSink sink;
  DWORD cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
  ASSERT_EQ(2u, sink.refs());
  EXPECT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
  EXPECT_EQ(1u, sink.refs());
  EXPECT_EQ(0u, fake->AdvisedSinkCount());

  // The cookie just used, the value that is never issued, the one next to it, and the largest
  // DWORD. None of them is connected at this point.
  const DWORD others[] = {cookie, 0, cookie + 1, 0xFFFFFFFF};
  for (DWORD other : others) {
    SCOPED_TRACE(other);
    EXPECT_EQ(Hex(CONNECT_E_NOCONNECTION), Hex(point->Unadvise(other)));
  }
  EXPECT_EQ(1u, sink.refs());
  EXPECT_EQ(1u, fake->AdviseCalls());
  // One successful call and the four refused ones: refused calls are counted too.
  EXPECT_EQ(5u, fake->UnadviseCalls());
}

// Each step sets a failure, shows that the call changed nothing, clears the failure with S_OK and
// shows that the same call now works. A new fake for each case keeps the counts independent.
TEST(FakeControlConnectionPoint, InjectedFailuresHaveNoEffectUntilCleared) {
  enum class Step { kFind, kAdvise, kUnadvise };
  struct Case {
    const char* label;
    Step step;
    HRESULT hr;
  };
  const Case cases[] = {
      {"FindConnectionPoint", Step::kFind, E_OUTOFMEMORY},
      {"Advise", Step::kAdvise, CONNECT_E_ADVISELIMIT},
      {"Unadvise", Step::kUnadvise, E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<FakeCashChanger> fake = NewFake();
    Ref<IConnectionPointContainer> container = ContainerOf(fake.Get());
    ASSERT_TRUE(container);
    Ref<IConnectionPoint> point;
    TestSink sink;
    DWORD cookie = 12345;
    switch (c.step) {
      case Step::kFind: {
        fake->FailFindConnectionPoint(c.hr);
        // A non-null start shows that the injected failure still sets the out-pointer to null.
        IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
        EXPECT_EQ(Hex(c.hr), Hex(container->FindConnectionPoint(kEventsIid, &none)));
        EXPECT_EQ(nullptr, none);
        fake->FailFindConnectionPoint(S_OK);
        EXPECT_EQ(Hex(S_OK),
                  Hex(container->FindConnectionPoint(kEventsIid, point.Out())));
        break;
      }
      case Step::kAdvise:
        // The point is obtained before the failure is set, so that only Advise itself is under
        // test.
        point = PointOf(fake.Get());
        ASSERT_TRUE(point);
        fake->FailAdvise(c.hr);
        EXPECT_EQ(Hex(c.hr), Hex(point->Advise(&sink, &cookie)));
        EXPECT_EQ(0u, cookie);
        EXPECT_EQ(0u, fake->AdvisedSinkCount());
        EXPECT_EQ(1u, sink.refs());
        fake->FailAdvise(S_OK);
        EXPECT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
        EXPECT_EQ(1u, fake->AdvisedSinkCount());
        // The failed attempt and the successful one.
        EXPECT_EQ(2u, fake->AdviseCalls());
        break;
      case Step::kUnadvise:
        point = PointOf(fake.Get());
        ASSERT_TRUE(point);
        ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
        fake->FailUnadvise(c.hr);
        EXPECT_EQ(Hex(c.hr), Hex(point->Unadvise(cookie)));
        // A failed Unadvise must leave the connection whole: the cookie stays valid and the sink's
        // reference stays held, which is what lets the retry below succeed.
        EXPECT_THAT(fake->Cookies(), ElementsAre(cookie));
        EXPECT_EQ(2u, sink.refs());
        fake->FailUnadvise(S_OK);
        EXPECT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
        EXPECT_EQ(1u, sink.refs());
        EXPECT_EQ(2u, fake->UnadviseCalls());
        break;
    }
  }
}

TEST(FakeControlConnectionPoint, SinkRefCountProbesEachAdvisedSink) {
  Ref<FakeCashChanger> fake = NewFake();
  EXPECT_EQ(0u, fake->SinkRefCount(0));
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  TestSink first;
  TestSink second;
  DWORD cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&first, &cookie)));
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&second, &cookie)));
  // A third reference on the second sink alone, besides the test's and the connection's, shows
  // that each index reports its own sink: 2 for the first and 3 for the second.
  second.AddRef();
  EXPECT_EQ(2u, fake->SinkRefCount(0));
  EXPECT_EQ(3u, fake->SinkRefCount(1));
  // Index 2 is one past the end, where the answer is 0, as it was for index 0 before any Advise.
  EXPECT_EQ(0u, fake->SinkRefCount(2));
  second.Release();
  EXPECT_EQ(2u, fake->SinkRefCount(1));
}

// Events

TEST(FakeControlEvents, ASinkSeesEachEventLaidOutAsAControlPassesIt) {
  using Fire = HRESULT (*)(FakeCashChanger & fake);
  struct Case {
    const char* label;
    Fire fire;
    const char* seen;
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case. Each row
  // fires one event and gives the exact text the sink should record.
  const Case cases[] = {
      {"DataEvent", [](FakeCashChanger& f) { return f.FireDataEvent(7); },
       "id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 7]"},
      {"StatusUpdateEvent", [](FakeCashChanger& f) { return f.FireStatusUpdateEvent(31); },
       "id=5 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 31]"},
      {"DirectIOEvent",
       [](FakeCashChanger& f) {
         // The parameters are event number, data, string, and rgvarg reverses them: the expected
         // text starts with the string and ends with the number 3.
         long data = -4;
         BSTR text = ::SysAllocString(L"x");
         HRESULT hr = f.FireDirectIOEvent(3, &data, &text);
         ::SysFreeString(text);
         return hr;
       },
       "id=2 IID_NULL lcid=1024 flags=1 named=0 [VT_BYREF|VT_BSTR \"x\", VT_BYREF|VT_I4 -4, "
       "VT_I4 3]"},
      {"DirectIOEvent with a null string",
       [](FakeCashChanger& f) {
         long data = 0;
         // The argument is still a valid pointer to a BSTR; it is the BSTR it points at that is
         // null.
         BSTR text = nullptr;
         return f.FireDirectIOEvent(-1, &data, &text);
       },
       "id=2 IID_NULL lcid=1024 flags=1 named=0 [VT_BYREF|VT_BSTR null, VT_BYREF|VT_I4 0, "
       "VT_I4 -1]"},
      {"any event as given",
       [](FakeCashChanger& f) {
         VARIANT args[2];
         ::VariantInit(&args[0]);
         ::VariantInit(&args[1]);
         // VT_I2 is not used by the typed Fire methods. Seeing "vt 2" at the sink shows that
         // FireEvent neither converts nor reorders what it is given.
         V_VT(&args[0]) = VT_I2;
         V_I2(&args[0]) = 9;
         V_VT(&args[1]) = VT_I4;
         V_I4(&args[1]) = 8;
         DISPPARAMS params = {args, nullptr, 2, 0};
         return f.FireEvent(3, &params);
       },
       "id=3 IID_NULL lcid=1024 flags=1 named=0 [vt 2, VT_I4 8]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<FakeCashChanger> fake = NewFake();
    Ref<IConnectionPoint> point = PointOf(fake.Get());
    ASSERT_TRUE(point);
    TestSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
    EXPECT_EQ(Hex(S_OK), Hex(c.fire(*fake.Get())));
    EXPECT_THAT(sink.Events(), ElementsAre(c.seen));
    // The reference count is back to the test's and the connection's, so firing kept none of its
    // own.
    EXPECT_EQ(2u, sink.refs());
    ASSERT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
  }
}

// Comparing addresses, not values, shows that the sink gets the caller's own variables and not
// copies that are written back later.
TEST(FakeControlEvents, DirectIOEventPointsAtTheCallersVariables) {
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  long data = 5;
  OwnedBstr text(L"in");
  TestSink sink;
  sink.SetHook([&](DISPID, DISPPARAMS* params) {
    // A fatal assertion leaves only this lambda, but that is enough to keep the rgvarg accesses
    // below within bounds.
    ASSERT_EQ(3u, params->cArgs);
    EXPECT_EQ(&data, V_I4REF(&params->rgvarg[1]));
    EXPECT_EQ(text.address(), V_BSTRREF(&params->rgvarg[0]));
    // What the application writes goes back to the caller.
    *V_I4REF(&params->rgvarg[1]) = 99;
    ::SysFreeString(*V_BSTRREF(&params->rgvarg[0]));
    *V_BSTRREF(&params->rgvarg[0]) = ::SysAllocString(L"back");
  });
  DWORD cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
  EXPECT_EQ(Hex(S_OK), Hex(fake->FireDirectIOEvent(12, &data, text.address())));
  EXPECT_EQ(99, data);
  EXPECT_EQ(L"back", text.text());
  ASSERT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
}

TEST(FakeControlEvents, EveryAdvisedSinkGetsTheEventAndAFailureIsReported) {
  Ref<FakeCashChanger> fake = NewFake();
  // With no sink advised nothing is delivered, and S_FALSE tells this apart from a successful
  // delivery.
  EXPECT_EQ(Hex(S_FALSE), Hex(fake->FireDataEvent(1)));
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  TestSink failing;
  failing.SetResult(E_FAIL);
  TestSink working;
  DWORD cookie = 0;
  // The failing sink is advised first on purpose: if firing stopped at the first error, the second
  // sink would miss the event with value 2.
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&failing, &cookie)));
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&working, &cookie)));

  // The caller gets the sink's own error code, though the other sink succeeded.
  EXPECT_EQ(Hex(E_FAIL), Hex(fake->FireStatusUpdateEvent(2)));
  failing.SetResult(S_OK);
  EXPECT_EQ(Hex(S_OK), Hex(fake->FireStatusUpdateEvent(3)));
  const char* expected[] = {"id=5 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 2]",
                            "id=5 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 3]"};
  EXPECT_THAT(failing.Events(), ElementsAre(expected[0], expected[1]));
  EXPECT_THAT(working.Events(), ElementsAre(expected[0], expected[1]));
  EXPECT_EQ(2u, failing.refs());
  EXPECT_EQ(2u, working.refs());
}

TEST(FakeControlEvents, ASinkUnadvisedDuringAnEventStillGetsThatOne) {
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  TestSink first;
  TestSink second;
  DWORD first_cookie = 0;
  DWORD second_cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&first, &first_cookie)));
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&second, &second_cookie)));
  // The first sink unadvises the second from inside the event: the fake holds no lock then.
  HRESULT unadvised = E_UNEXPECTED;
  first.SetHook([&](DISPID, DISPPARAMS*) {
    // E_UNEXPECTED marks "not tried yet", so only the first event unadvises; on the second event
    // the cookie would already be invalid and the recorded result would be overwritten.
    if (unadvised == E_UNEXPECTED) unadvised = point->Unadvise(second_cookie);
  });
  // While it is called, the firing holds a reference on the second sink besides the test's.
  ULONG refs_while_called = 0;
  second.SetHook([&](DISPID, DISPPARAMS*) { refs_while_called = second.refs(); });

  // The set of sinks is fixed when firing starts, so the second one still gets this event although
  // it is disconnected by the time its turn comes.
  EXPECT_EQ(Hex(S_OK), Hex(fake->FireDataEvent(1)));
  EXPECT_EQ(Hex(S_OK), Hex(unadvised));
  // The connection's reference is already gone here, so the two are the test's and the one the
  // firing holds. Without that one, a heap-allocated sink could be destroyed before its turn.
  EXPECT_EQ(2u, refs_while_called);
  EXPECT_EQ(1u, second.refs());
  EXPECT_EQ(Hex(S_OK), Hex(fake->FireDataEvent(2)));

  EXPECT_THAT(first.Events(), ElementsAre("id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 1]",
                                          "id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 2]"));
  EXPECT_THAT(second.Events(), ElementsAre("id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 1]"));
}

// Events are fired on one thread while connections change on another. A sink that stays connected
// must miss nothing, and one that comes and goes may see gaps but no damaged or reordered events.
TEST(FakeControlEvents, FiringOnAWorkerWhileAnotherThreadAdvisesAndUnadvises) {
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  TestSink steady;
  TestSink coming_and_going;
  DWORD steady_cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&steady, &steady_cookie)));

  constexpr long kEvents = 2000;
  // Atomic because the worker sets it while this thread polls it.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (long i = 0; i < kEvents; ++i) fake->FireDataEvent(i);
    done = true;
  });
  // Makes the loop complete at least one Advise and Unadvise even if the worker has already fired
  // everything before the loop starts.
  bool cycled = false;
  while (!done || !cycled) {
    DWORD cookie = 0;
    HRESULT advised = point->Advise(&coming_and_going, &cookie);
    HRESULT unadvised = point->Unadvise(cookie);
    if (FAILED(advised) || FAILED(unadvised)) {
      // Not an ASSERT, which would return from the test with the worker still joinable, and
      // destroying a joinable std::thread ends the process. The break goes on to the join instead.
      ADD_FAILURE() << "Advise " << Hex(advised) << ", Unadvise " << Hex(unadvised);
      break;
    }
    cycled = true;
  }
  worker.join();

  // The steady sink got every event, in order; the other some of them, in order, intact.
  std::vector<std::string> every;
  for (long i = 0; i < kEvents; ++i) {
    every.push_back("id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 " + std::to_string(i) + "]");
  }
  EXPECT_EQ(every, steady.Events());
  // `next` only moves forward. If the sink had recorded 3, 7, 5, the search would stop at 3 and at
  // 7, then look for 5 from there, run to the end of the list and fail. Skipped events are fine.
  size_t next = 0;
  for (const std::string& event : coming_and_going.Events()) {
    while (next < every.size() && every[next] != event) ++next;
    EXPECT_LT(next, every.size()) << "out of order or malformed: " << event;
  }
  // Every Advise, Unadvise and firing has returned its reference, also where they overlapped.
  EXPECT_EQ(1u, coming_and_going.refs());
  EXPECT_EQ(2u, steady.refs());
  EXPECT_THAT(fake->Cookies(), ElementsAre(steady_cookie));
}

// The input model

std::string DataEventSeen(long status) {
  // The same layout TestSink::Describe writes; the two have to change together.
  return "id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 " + std::to_string(status) + "]";
}

// Dispatches the calling thread's messages until none is waiting.
void PumpAll() {
  // The null window handle takes messages for every window of this thread. Messages posted while
  // another is dispatched are handled in the same loop, so one call can carry a whole chain of
  // posted deliveries.
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// A property's value as read now: a long, or a VARIANT_BOOL as -1/0.
long Read(IDispatch* control, const wchar_t* name) {
  // Reads through Invoke as a client would, so the read appears in Calls() and fails while a
  // FailMember is set for the property.
  Outcome read = GetProperty(control, name);
  EXPECT_EQ(Hex(S_OK), Hex(read.hr));
  return read.result.vt() == VT_BOOL ? V_BOOL(&*read.result) : V_I4(&*read.result);
}

const char* DeliveryName(FakeCashChanger::HeldDelivery delivery) {
  return delivery == FakeCashChanger::HeldDelivery::kInsidePut ? "inside the put" : "posted";
}

// Step by step: what is held and when, what a put lets through and when it arrives, and what
// each delivery leaves in DataEventEnabled and DepositAmount.
TEST(FakeControlInputModel, HoldsDataEventsUntilAPutLetsThemGoOneAtATime) {
  for (FakeCashChanger::HeldDelivery delivery :
       {FakeCashChanger::HeldDelivery::kInsidePut, FakeCashChanger::HeldDelivery::kPosted}) {
    SCOPED_TRACE(DeliveryName(delivery));
    // Decides where `delivered` expects the events: during the put, or only after the messages are
    // pumped.
    const bool inside = delivery == FakeCashChanger::HeldDelivery::kInsidePut;
    Ref<FakeCashChanger> fake = NewFake();
    fake->UseInputModel(delivery);
    Ref<IConnectionPoint> point = PointOf(fake.Get());
    ASSERT_TRUE(point);
    TestSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
    // The events the sink saw during a successful put of `name`, and those it saw once the
    // thread's messages were pumped after it.
    struct Seen {
      std::vector<std::string> during;
      std::vector<std::string> after;
    };
    const auto put = [&](const wchar_t* name, VARIANT_BOOL value) {
      Seen seen;
      // The sink's list only grows, so positions divide it: what lies past `before` when the put
      // returns came during the put, and what is added by pumping came after. With one event
      // before and one during, `after` starts at position 2.
      const size_t before = sink.Events().size();
      EXPECT_EQ(Hex(S_OK), Hex(PutBool(fake.Get(), name, value).hr));
      std::vector<std::string> events = sink.Events();
      seen.during.assign(events.begin() + static_cast<long>(before), events.end());
      PumpAll();
      events = sink.Events();
      seen.after.assign(events.begin() + static_cast<long>(before + seen.during.size()),
                        events.end());
      return seen;
    };
    // Checks both halves, so an event arriving at the wrong time fails as surely as a missing one.
    // An empty list means that nothing may arrive at either time.
    const auto delivered = [&](const Seen& seen, const std::vector<std::string>& events) {
      EXPECT_EQ(inside ? events : std::vector<std::string>{}, seen.during);
      EXPECT_EQ(inside ? std::vector<std::string>{} : events, seen.after);
    };

    // DataEventEnabled starts false: DataEvents are held, a status update is not.
    EXPECT_EQ(Hex(S_OK), Hex(fake->FireDataEvent(1, 100)));
    // Fired between two DataEvents and delivered at once, which shows that only DataEvents are
    // held and that other events overtake them.
    EXPECT_EQ(Hex(S_OK), Hex(fake->FireStatusUpdateEvent(5)));
    EXPECT_EQ(Hex(S_OK), Hex(fake->FireDataEvent(2, 200)));
    EXPECT_THAT(sink.Events(), ElementsAre("id=5 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 5]"));
    EXPECT_EQ(2u, fake->HeldDataEvents());

    // Setting it lets the first through, with its amount, and clears it again.
    delivered(put(L"DataEventEnabled", VARIANT_TRUE), {DataEventSeen(1)});
    EXPECT_EQ(1u, fake->HeldDataEvents());
    // The application wrote true, so the 0 read here comes from the delivery itself. That is what
    // keeps the second event held.
    EXPECT_EQ(0, Read(fake.Get(), L"DataEventEnabled"));
    EXPECT_EQ(100, Read(fake.Get(), L"DepositAmount"));

    // Frozen, a set DataEventEnabled lets nothing through; thawing does.
    delivered(put(L"FreezeEvents", VARIANT_TRUE), {});
    delivered(put(L"DataEventEnabled", VARIANT_TRUE), {});
    // The property keeps its value while events are frozen: nothing was delivered, so nothing
    // cleared it.
    EXPECT_EQ(-1, Read(fake.Get(), L"DataEventEnabled"));
    // A put of FreezeEvents can release an event as well, since the rule looks at both properties
    // after either is written.
    delivered(put(L"FreezeEvents", VARIANT_FALSE), {DataEventSeen(2)});
    EXPECT_EQ(0u, fake->HeldDataEvents());
    EXPECT_EQ(0, Read(fake.Get(), L"DataEventEnabled"));
    // The amount travels with its event and appears at delivery: it was still 100 after the first,
    // although the second had been fired long before.
    EXPECT_EQ(200, Read(fake.Get(), L"DepositAmount"));

    // ClearInput discards what is held.
    fake->FireDataEvent(3, 300);
    // Both are held because the last delivery left DataEventEnabled false.
    fake->FireDataEvent(4, 400);
    EXPECT_EQ(2u, fake->HeldDataEvents());
    EXPECT_EQ(Hex(S_OK), Hex(CallMethod(fake.Get(), L"ClearInput", DispArgs()).hr));
    EXPECT_EQ(0u, fake->HeldDataEvents());
    delivered(put(L"DataEventEnabled", VARIANT_TRUE), {});
    // Still set, as there was nothing left to deliver and so nothing to clear it. The next step
    // relies on this.
    EXPECT_EQ(-1, Read(fake.Get(), L"DataEventEnabled"));

    // Set and with nothing held, a DataEvent goes at once, on the firing thread, either way.
    const size_t before = sink.Events().size();
    // No message is pumped before the checks, so even in the posted mode this delivery must have
    // happened inside FireDataEvent.
    EXPECT_EQ(Hex(S_OK), Hex(fake->FireDataEvent(5, 500)));
    EXPECT_EQ(before + 1, sink.Events().size());
    EXPECT_EQ(DataEventSeen(5), sink.Events().back());
    EXPECT_EQ(0, Read(fake.Get(), L"DataEventEnabled"));

    // A failed put lets nothing through.
    fake->FireDataEvent(6, 600);
    // The failure applies to the member as a whole, reads included, so the check below uses
    // HeldDataEvents, and the failure is removed before the property is read again.
    fake->FailMember("DataEventEnabled", E_ACCESSDENIED);
    EXPECT_EQ(Hex(DISP_E_EXCEPTION), Hex(PutBool(fake.Get(), L"DataEventEnabled", VARIANT_TRUE).hr));
    PumpAll();
    EXPECT_EQ(1u, fake->HeldDataEvents());
    fake->FailMember("DataEventEnabled", S_OK);

    // With no sink advised the next put still delivers it, to no one, and clears the property.
    ASSERT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
    // No event is expected because nobody is connected, yet the held one must still leave the
    // queue and take effect on the properties, as the checks below show.
    delivered(put(L"DataEventEnabled", VARIANT_TRUE), {});
    EXPECT_EQ(0u, fake->HeldDataEvents());
    EXPECT_EQ(0, Read(fake.Get(), L"DataEventEnabled"));
    EXPECT_EQ(600, Read(fake.Get(), L"DepositAmount"));
    // The log shows the calls made, not the fake's own clearing of DataEventEnabled.
    EXPECT_THAT(fake->Calls(), ::testing::Not(::testing::Contains("DataEventEnabled=0")));
  }
}

// A sink that sets DataEventEnabled again inside each DataEvent, as the plugin does, gets every
// held one in order, each with its own DepositAmount: inside the put, nested on one stack; posted,
// one per message.
TEST(FakeControlInputModel, ASinkThatSetsDataEventEnabledInsideEachEventGetsEveryHeldOne) {
  for (FakeCashChanger::HeldDelivery delivery :
       {FakeCashChanger::HeldDelivery::kInsidePut, FakeCashChanger::HeldDelivery::kPosted}) {
    SCOPED_TRACE(DeliveryName(delivery));
    Ref<FakeCashChanger> fake = NewFake();
    fake->UseInputModel(delivery);
    Ref<IConnectionPoint> point = PointOf(fake.Get());
    ASSERT_TRUE(point);
    TestSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
    std::vector<long> amounts;
    int depth = 0;
    int deepest = 0;
    // Re-enabling inside the handler is what keeps deliveries going. The amount is read first,
    // because the put may deliver the next event before it returns and thereby change
    // DepositAmount.
    sink.SetHook([&](DISPID id, DISPPARAMS*) {
      // The depth and the amounts are meant for DataEvents only.
      if (id != kDataEventId) return;
      ++depth;
      deepest = std::max(deepest, depth);
      amounts.push_back(Read(fake.Get(), L"DepositAmount"));
      PutBool(fake.Get(), L"DataEventEnabled", VARIANT_TRUE);
      --depth;
    });
    // All three are held, since DataEventEnabled is false until it is first set. The amounts are
    // 10, 20 and 30, so each can be matched to its event.
    for (long i = 1; i <= 3; ++i) fake->FireDataEvent(i, 10 * i);

    // Starts the chain; every later delivery is set off by the put inside the hook.
    PutBool(fake.Get(), L"DataEventEnabled", VARIANT_TRUE);
    size_t pumps = 0;
    // The limit of 10 turns a delivery that never comes into a failed expectation instead of an
    // endless loop.
    while (fake->HeldDataEvents() > 0 && pumps < 10) {
      PumpAll();
      ++pumps;
    }
    PumpAll();

    EXPECT_THAT(sink.Events(), ElementsAre(DataEventSeen(1), DataEventSeen(2), DataEventSeen(3)));
    EXPECT_THAT(amounts, ElementsAre(10, 20, 30));
    // Inside the put, the second event arrives within the first one's handler and the third within
    // the second's, so the depth reaches 3. Posted, each handler returns before the next message
    // is dispatched, so it stays at 1.
    EXPECT_EQ(delivery == FakeCashChanger::HeldDelivery::kInsidePut ? 3 : 1, deepest);
    ASSERT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
  }
}

// References

TEST(FakeControlReferences, CountsTheReferencesOthersHoldOnTheControlAndItsTearOffs) {
  // The count is followed through each step: 1 for the new fake, 2 with the dual pointer, 3 with
  // the container, 4 with the connection point, then back down to 1 as each is released.
  Ref<FakeCashChanger> fake = NewFake();
  EXPECT_EQ(1u, fake->ExternalRefCount());
  Ref<IDispatch> dual;
  ASSERT_EQ(Hex(S_OK), Hex(fake->QueryInterface(kControlIid, dual.OutVoid())));
  EXPECT_EQ(2u, fake->ExternalRefCount());
  Ref<IConnectionPointContainer> container = ContainerOf(dual.Get());
  EXPECT_EQ(3u, fake->ExternalRefCount());
  Ref<IConnectionPoint> point;
  ASSERT_EQ(Hex(S_OK), Hex(container->FindConnectionPoint(kEventsIid, point.Out())));
  EXPECT_EQ(4u, fake->ExternalRefCount());
  TestSink sink;
  DWORD cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
  EXPECT_EQ(4u, fake->ExternalRefCount());  // a reference on the sink is none on the fake
  container.Reset();
  // The connection point outlives its container. It still holds the control internally, but that
  // hold is not part of this number.
  EXPECT_EQ(3u, fake->ExternalRefCount());
  ASSERT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
  point.Reset();
  EXPECT_EQ(2u, fake->ExternalRefCount());
  dual.Reset();
  EXPECT_EQ(1u, fake->ExternalRefCount());
}

// A client may release the control before or after its tear-offs. The rows cover both, because the
// log has to give the client's order and not one imposed by the objects' dependence on each other.
TEST(FakeControlReferences, TheReleaseLogShowsWhichObjectWasReleasedWhen) {
  struct Case {
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {{"connection point", "container", "control"}},
      {{"control", "container", "connection point"}},
      {{"container", "control", "connection point"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order[0]);
    Ref<FakeCashChanger> fake = NewFake();
    // Raw pointers, so that each release happens where the loop puts it and not when a Ref goes
    // out of scope.
    IDispatch* dual = nullptr;
    ASSERT_EQ(Hex(S_OK),
              Hex(fake->QueryInterface(kControlIid, reinterpret_cast<void**>(&dual))));
    // Detach hands the reference over to the raw pointer, and the loop below gives it back.
    IConnectionPointContainer* container = ContainerOf(dual).Detach();
    ASSERT_NE(nullptr, container);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(Hex(S_OK), Hex(container->FindConnectionPoint(kEventsIid, &point)));
    // Drops whatever the setup released, so the log can be compared with the case's order exactly.
    fake->ClearReleaseLog();
    for (const std::string& object : c.order) {
      if (object == "control") dual->Release();
      if (object == "container") container->Release();
      if (object == "connection point") point->Release();
    }
    // Exact equality also shows that the tear-offs' own releases of the control, made as they go
    // away, are not logged.
    EXPECT_EQ(c.order, fake->ReleaseLog());
    // Only the test's reference in `fake` remains; it also keeps the log readable after the
    // client's last release.
    EXPECT_EQ(1u, fake->ExternalRefCount());
  }
}

TEST(FakeControlReferences, TheLastReleaseReleasesTheAdvisedSinks) {
  // Declared outside the block, so it is still there to be examined after the fake has been
  // destroyed.
  TestSink sink;
  {
    Ref<FakeCashChanger> fake = NewFake();
    Ref<IConnectionPoint> point = PointOf(fake.Get());
    ASSERT_TRUE(point);
    DWORD cookie = 0;
    ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
    // The sink is left advised on purpose: the drop to 1 after the block can then come only from
    // the destruction of the control.
    ASSERT_EQ(2u, sink.refs());
  }
  EXPECT_EQ(1u, sink.refs());
}

TEST(FakeControlReferences, TheRegistrationKeepsItsFakesAfterThePluginLetsGo) {
  FakeControlRegistration registration;
  Ref<IDispatch> control;
  ASSERT_EQ(Hex(S_OK), Hex(CreateAsPlugin(&control)));
  // A borrowed pointer: Created adds no reference, as the count of 2 below shows. It stays valid
  // for as long as `registration` does.
  FakeCashChanger* fake = registration.Created(0);
  ASSERT_NE(nullptr, fake);
  // The registration's reference and the plugin's.
  EXPECT_EQ(2u, fake->ExternalRefCount());
  CallMethod(control.Get(), L"Close", DispArgs());
  // Clears the log after creation and the Close call, so that what remains is the client's final
  // release alone.
  fake->ClearReleaseLog();
  control.Reset();

  EXPECT_EQ(1u, fake->ExternalRefCount());
  EXPECT_THAT(fake->ReleaseLog(), ElementsAre("control"));
  // The call log can still be read after the client has let go, which lets a test check what
  // happened during shutdown.
  EXPECT_THAT(fake->Calls(), ElementsAre("Close()"));
}

}  // namespace
}  // namespace fake
