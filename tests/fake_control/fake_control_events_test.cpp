// The fake control's connection point, its events as a sink sees them, and the reference counts
// and release order of the control and its tear-offs.
#include <olectl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  enum class Answers { kEventsInterface, kDispatchOnly, kNothing };
  using Hook = std::function<void(DISPID id, DISPPARAMS* params)>;

  explicit TestSink(Answers answers = Answers::kEventsInterface) : answers_(answers) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queried_.push_back(iid == kCashChangerEventsIid ? "events"
                         : iid == IID_IDispatch       ? "IDispatch"
                         : iid == IID_IUnknown        ? "IUnknown"
                                                      : "other");
    }
    bool answered = iid == IID_IUnknown ||
                    (iid == IID_IDispatch && answers_ != Answers::kNothing) ||
                    (iid == kCashChangerEventsIid && answers_ == Answers::kEventsInterface);
    if (!answered) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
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
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT*, EXCEPINFO*, UINT*) override {
    std::string text = Describe(id, iid, lcid, flags, params);
    Hook hook;
    HRESULT result;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(text);
      hook = hook_;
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
      return text == nullptr ? std::string("null") : "\"" + Utf8ForTrace(text) + "\"";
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
  std::atomic<ULONG> refs_{1};
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<std::string> queried_;
  Hook hook_;
  HRESULT result_ = S_OK;
};

Ref<IConnectionPointContainer> ContainerOf(IUnknown* control) {
  Ref<IConnectionPointContainer> container;
  EXPECT_EQ(Hex(S_OK),
            Hex(control->QueryInterface(IID_IConnectionPointContainer, container.OutVoid())));
  return container;
}

// The events connection point, found as the plugin finds it.
Ref<IConnectionPoint> PointOf(IUnknown* control) {
  Ref<IConnectionPoint> point;
  Ref<IConnectionPointContainer> container = ContainerOf(control);
  if (container) {
    EXPECT_EQ(Hex(S_OK), Hex(container->FindConnectionPoint(kCashChangerEventsIid, point.Out())));
  }
  return point;
}

// The connection point

TEST(FakeControlConnectionPoint, FindsOnlyTheEventsConnectionPoint) {
  struct Case {
    const char* label;
    const IID* iid;
    HRESULT hr;
  };
  const Case cases[] = {
      {"events dispinterface", &kCashChangerEventsIid, S_OK},
      {"IDispatch", &IID_IDispatch, CONNECT_E_NOCONNECTION},
      {"dual interface", &kCashChangerIid, CONNECT_E_NOCONNECTION},
      {"IPropertyNotifySink", &IID_IPropertyNotifySink, CONNECT_E_NOCONNECTION},
      {"IID_NULL", &IID_NULL, CONNECT_E_NOCONNECTION},
  };
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPointContainer> container = ContainerOf(fake.Get());
  ASSERT_TRUE(container);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(Hex(c.hr), Hex(container->FindConnectionPoint(*c.iid, &point)));
    EXPECT_EQ(SUCCEEDED(c.hr), point != nullptr);
    if (SUCCEEDED(c.hr) && point != nullptr) point->Release();
  }
}

TEST(FakeControlConnectionPoint, NamesItsInterfaceAndItsContainer) {
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  IID iid = IID_NULL;
  EXPECT_EQ(Hex(S_OK), Hex(point->GetConnectionInterface(&iid)));
  EXPECT_TRUE(iid == kCashChangerEventsIid);
  Ref<IConnectionPointContainer> container;
  ASSERT_EQ(Hex(S_OK), Hex(point->GetConnectionPointContainer(container.Out())));
  Ref<IUnknown> identity;
  ASSERT_EQ(Hex(S_OK), Hex(container->QueryInterface(IID_IUnknown, identity.OutVoid())));
  EXPECT_EQ(static_cast<IUnknown*>(fake.Get()), identity.Get());
}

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
    DWORD cookie = 12345;
    EXPECT_EQ(Hex(c.hr), Hex(point->Advise(&sink, &cookie)));
    EXPECT_EQ(c.queried, sink.Queried());
    EXPECT_EQ(c.advised, fake->AdvisedSinkCount());
    EXPECT_EQ(c.sink_refs, sink.refs());
    if (FAILED(c.hr)) {
      EXPECT_EQ(0u, cookie);
      continue;
    }
    EXPECT_NE(0u, cookie);
    EXPECT_THAT(fake->Cookies(), ElementsAre(cookie));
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

  ASSERT_EQ(Hex(S_OK), Hex(point->Unadvise(cookies[1])));
  EXPECT_THAT(fake->Cookies(), ElementsAre(cookies[0], cookies[2]));
  TestSink again;
  DWORD cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&again, &cookie)));
  for (DWORD earlier : cookies) EXPECT_NE(earlier, cookie);
  EXPECT_NE(0u, cookie);
  EXPECT_THAT(fake->Cookies(), ElementsAre(cookies[0], cookies[2], cookie));
  // Another connection point of the same control shares the connections.
  Ref<IConnectionPoint> other = PointOf(fake.Get());
  ASSERT_TRUE(other);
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

  const DWORD others[] = {cookie, 0, cookie + 1, 0xFFFFFFFF};
  for (DWORD other : others) {
    SCOPED_TRACE(other);
    EXPECT_EQ(Hex(CONNECT_E_NOCONNECTION), Hex(point->Unadvise(other)));
  }
  EXPECT_EQ(1u, sink.refs());
  EXPECT_EQ(1u, fake->AdviseCalls());
  EXPECT_EQ(5u, fake->UnadviseCalls());
}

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
        IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
        EXPECT_EQ(Hex(c.hr), Hex(container->FindConnectionPoint(kCashChangerEventsIid, &none)));
        EXPECT_EQ(nullptr, none);
        fake->FailFindConnectionPoint(S_OK);
        EXPECT_EQ(Hex(S_OK),
                  Hex(container->FindConnectionPoint(kCashChangerEventsIid, point.Out())));
        break;
      }
      case Step::kAdvise:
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
        EXPECT_EQ(2u, fake->AdviseCalls());
        break;
      case Step::kUnadvise:
        point = PointOf(fake.Get());
        ASSERT_TRUE(point);
        ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
        fake->FailUnadvise(c.hr);
        EXPECT_EQ(Hex(c.hr), Hex(point->Unadvise(cookie)));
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
  second.AddRef();
  EXPECT_EQ(2u, fake->SinkRefCount(0));
  EXPECT_EQ(3u, fake->SinkRefCount(1));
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
  const Case cases[] = {
      {"DataEvent", [](FakeCashChanger& f) { return f.FireDataEvent(7); },
       "id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 7]"},
      {"StatusUpdateEvent", [](FakeCashChanger& f) { return f.FireStatusUpdateEvent(31); },
       "id=5 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 31]"},
      {"DirectIOEvent",
       [](FakeCashChanger& f) {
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
    EXPECT_EQ(2u, sink.refs());
    ASSERT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
  }
}

TEST(FakeControlEvents, DirectIOEventPointsAtTheCallersVariables) {
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  long data = 5;
  OwnedBstr text(L"in");
  TestSink sink;
  sink.SetHook([&](DISPID, DISPPARAMS* params) {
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
  EXPECT_EQ(Hex(S_FALSE), Hex(fake->FireDataEvent(1)));
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  TestSink failing;
  failing.SetResult(E_FAIL);
  TestSink working;
  DWORD cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&failing, &cookie)));
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&working, &cookie)));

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
    if (unadvised == E_UNEXPECTED) unadvised = point->Unadvise(second_cookie);
  });
  // While it is called, the firing holds a reference on the second sink besides the test's.
  ULONG refs_while_called = 0;
  second.SetHook([&](DISPID, DISPPARAMS*) { refs_while_called = second.refs(); });

  EXPECT_EQ(Hex(S_OK), Hex(fake->FireDataEvent(1)));
  EXPECT_EQ(Hex(S_OK), Hex(unadvised));
  EXPECT_EQ(2u, refs_while_called);
  EXPECT_EQ(1u, second.refs());
  EXPECT_EQ(Hex(S_OK), Hex(fake->FireDataEvent(2)));

  EXPECT_THAT(first.Events(), ElementsAre("id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 1]",
                                          "id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 2]"));
  EXPECT_THAT(second.Events(), ElementsAre("id=1 IID_NULL lcid=1024 flags=1 named=0 [VT_I4 1]"));
}

TEST(FakeControlEvents, FiringOnAWorkerWhileAnotherThreadAdvisesAndUnadvises) {
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IConnectionPoint> point = PointOf(fake.Get());
  ASSERT_TRUE(point);
  TestSink steady;
  TestSink coming_and_going;
  DWORD steady_cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&steady, &steady_cookie)));

  constexpr long kEvents = 2000;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (long i = 0; i < kEvents; ++i) fake->FireDataEvent(i);
    done = true;
  });
  bool cycled = false;
  while (!done || !cycled) {
    DWORD cookie = 0;
    HRESULT advised = point->Advise(&coming_and_going, &cookie);
    HRESULT unadvised = point->Unadvise(cookie);
    if (FAILED(advised) || FAILED(unadvised)) {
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
  size_t next = 0;
  for (const std::string& event : coming_and_going.Events()) {
    while (next < every.size() && every[next] != event) ++next;
    EXPECT_LT(next, every.size()) << "out of order or malformed: " << event;
  }
  EXPECT_EQ(1u, coming_and_going.refs());
  EXPECT_EQ(2u, steady.refs());
  EXPECT_THAT(fake->Cookies(), ElementsAre(steady_cookie));
}

// References

TEST(FakeControlReferences, CountsTheReferencesOthersHoldOnTheControlAndItsTearOffs) {
  Ref<FakeCashChanger> fake = NewFake();
  EXPECT_EQ(1u, fake->ExternalRefCount());
  Ref<IDispatch> dual;
  ASSERT_EQ(Hex(S_OK), Hex(fake->QueryInterface(kCashChangerIid, dual.OutVoid())));
  EXPECT_EQ(2u, fake->ExternalRefCount());
  Ref<IConnectionPointContainer> container = ContainerOf(dual.Get());
  EXPECT_EQ(3u, fake->ExternalRefCount());
  Ref<IConnectionPoint> point;
  ASSERT_EQ(Hex(S_OK), Hex(container->FindConnectionPoint(kCashChangerEventsIid, point.Out())));
  EXPECT_EQ(4u, fake->ExternalRefCount());
  TestSink sink;
  DWORD cookie = 0;
  ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
  EXPECT_EQ(4u, fake->ExternalRefCount());  // a reference on the sink is none on the fake
  container.Reset();
  EXPECT_EQ(3u, fake->ExternalRefCount());
  ASSERT_EQ(Hex(S_OK), Hex(point->Unadvise(cookie)));
  point.Reset();
  EXPECT_EQ(2u, fake->ExternalRefCount());
  dual.Reset();
  EXPECT_EQ(1u, fake->ExternalRefCount());
}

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
    IDispatch* dual = nullptr;
    ASSERT_EQ(Hex(S_OK),
              Hex(fake->QueryInterface(kCashChangerIid, reinterpret_cast<void**>(&dual))));
    IConnectionPointContainer* container = ContainerOf(dual).Detach();
    ASSERT_NE(nullptr, container);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(Hex(S_OK), Hex(container->FindConnectionPoint(kCashChangerEventsIid, &point)));
    fake->ClearReleaseLog();
    for (const std::string& object : c.order) {
      if (object == "control") dual->Release();
      if (object == "container") container->Release();
      if (object == "connection point") point->Release();
    }
    EXPECT_EQ(c.order, fake->ReleaseLog());
    EXPECT_EQ(1u, fake->ExternalRefCount());
  }
}

TEST(FakeControlReferences, TheLastReleaseReleasesTheAdvisedSinks) {
  TestSink sink;
  {
    Ref<FakeCashChanger> fake = NewFake();
    Ref<IConnectionPoint> point = PointOf(fake.Get());
    ASSERT_TRUE(point);
    DWORD cookie = 0;
    ASSERT_EQ(Hex(S_OK), Hex(point->Advise(&sink, &cookie)));
    ASSERT_EQ(2u, sink.refs());
  }
  EXPECT_EQ(1u, sink.refs());
}

TEST(FakeControlReferences, TheRegistrationKeepsItsFakesAfterThePluginLetsGo) {
  FakeControlRegistration registration;
  Ref<IDispatch> control;
  ASSERT_EQ(Hex(S_OK), Hex(CreateAsPlugin(&control)));
  FakeCashChanger* fake = registration.Created(0);
  ASSERT_NE(nullptr, fake);
  // The registration's reference and the plugin's.
  EXPECT_EQ(2u, fake->ExternalRefCount());
  CallMethod(control.Get(), L"Close", DispArgs());
  fake->ClearReleaseLog();
  control.Reset();

  EXPECT_EQ(1u, fake->ExternalRefCount());
  EXPECT_THAT(fake->ReleaseLog(), ElementsAre("control"));
  EXPECT_THAT(fake->Calls(), ElementsAre("Close()"));
}

}  // namespace
}  // namespace fake
