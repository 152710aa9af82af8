// The fake control's connection point container and connection point, and its events. Both are
// tear-offs (tear_off.h), so that a test sees which of them the plugin releases when.
#include <olectl.h>

#include <mutex>
#include <utility>

#include "fake_cash_changer.h"
#include "fake_state.h"
#include "tear_off.h"

namespace fake {

// Lets a caller find the events connection point, advise a sink on it and receive events, with
// failures scripted by the test. Container and connection point hold no connection data of their
// own: sinks, cookies, call counts and scripted failures live in the shared FakeState behind its
// mutex. Advise stores a sink reference there, Fire calls the stored sinks, and Unadvise gives the
// reference back. Sinks are queried, invoked and finally released outside the lock, so their code
// can call into the fake again.
class ContainerTearOff final : public TearOff<IConnectionPointContainer> {
 public:
  ContainerTearOff(FakeCashChanger* control, FakeState* state)
      : TearOff(control, state, "container") {}

  // IUnknown. The container is part of the control's identity: everything but
  // IConnectionPointContainer is the control's answer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // Also covers IUnknown, so asking the container for it gives the control's identity and not
    // the tear-off's address.
    if (iid != IID_IConnectionPointContainer) return control_->QueryInterface(iid, object);
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (state_->IsRefused(iid)) return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IConnectionPointContainer*>(this);
    return S_OK;
  }

  // IConnectionPointContainer

  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override {
    // The out pointer is cleared even on failure, as COM expects; callers have to go through
    // FindConnectionPoint.
    if (points != nullptr) *points = nullptr;
    return E_NOTIMPL;
  }

  // Defined further down because it creates a ConnectionPointTearOff, whose full definition must
  // come first.
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 private:
  // Private, so code outside cannot delete the object directly or put it on the stack.
  ~ContainerTearOff() override = default;
};

class ConnectionPointTearOff final : public TearOff<IConnectionPoint> {
 public:
  ConnectionPointTearOff(FakeCashChanger* control, FakeState* state)
      : TearOff(control, state, "connection point") {}

  // IUnknown. The connection point is an object of its own.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      // The scripted refusal comes before the check of supported interfaces, so a test can refuse
      // even IUnknown or IConnectionPoint.
      if (state_->IsRefused(iid)) return E_NOINTERFACE;
    }
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IConnectionPoint*>(this);
    return S_OK;
  }

  // IConnectionPoint

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    if (iid == nullptr) return E_POINTER;
    *iid = kEventsIid;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE
  GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (container == nullptr) return E_POINTER;
    *container = NewContainer(control_, state_);
    return S_OK;
  }

  // Holds the sink's events interface, or else its IDispatch. The sink is queried without the lock.
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* unknown, DWORD* cookie) override {
    HRESULT failure;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      // Counted before any check, so attempts with bad pointers or a scripted failure are
      // included.
      ++state_->advise_calls;
      // Copied under the lock and used after it, because the code below runs without the lock.
      failure = state_->advise_failure;
    }
    if (cookie == nullptr) return E_POINTER;
    *cookie = 0;
    if (unknown == nullptr) return E_POINTER;
    if (FAILED(failure)) return failure;
    IDispatch* sink = nullptr;
    // On success the sink is kept as an IDispatch pointer, which relies on the events interface
    // being a dispatch interface.
    if (FAILED(unknown->QueryInterface(kEventsIid, reinterpret_cast<void**>(&sink)))) {
      sink = nullptr;
      if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink)))) {
        return CONNECT_E_CANNOTCONNECT;
      }
    }
    // Catches a sink that reports success but hands back no pointer; nothing is stored then.
    if (sink == nullptr) return CONNECT_E_CANNOTCONNECT;
    std::lock_guard<std::mutex> lock(state_->mutex);
    *cookie = state_->next_cookie++;
    // The list takes over the reference that QueryInterface gave, so there is no further AddRef.
    // Cookies count upwards, so one from an ended connection is not handed out again soon.
    state_->sinks.push_back(AdvisedSink{*cookie, sink});
    return S_OK;
  }

  // Releases the sink after the lock is left.
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    IDispatch* sink = nullptr;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      ++state_->unadvise_calls;
      // A scripted failure leaves the sink in the list with its reference, so it still receives
      // events.
      if (FAILED(state_->unadvise_failure)) return state_->unadvise_failure;
      auto& sinks = state_->sinks;
      for (auto advised = sinks.begin(); advised != sinks.end(); ++advised) {
        if (advised->cookie == cookie) {
          sink = advised->sink;
          // The list's reference passes to the local pointer. The loop must end here, as erasing
          // invalidates the iterator.
          sinks.erase(advised);
          break;
        }
      }
    }
    // Reached for an unknown cookie and also for the second Unadvise with the same one.
    if (sink == nullptr) return CONNECT_E_NOCONNECTION;
    // May be the last reference, and then runs the sink's destructor.
    sink->Release();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override {
    if (connections != nullptr) *connections = nullptr;
    return E_NOTIMPL;
  }

 private:
  ~ConnectionPointTearOff() override = default;
};

HRESULT ContainerTearOff::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (FAILED(state_->find_failure)) return state_->find_failure;
  }
  // The scripted failure is tested first and therefore wins over an unknown interface.
  if (iid != kEventsIid) return CONNECT_E_NOCONNECTION;
  *point = new ConnectionPointTearOff(control_, state_);
  return S_OK;
}

IConnectionPointContainer* NewContainer(FakeCashChanger* control, FakeState* state) {
  return new ContainerTearOff(control, state);
}

// Connection point scripting and observation

void FakeCashChanger::FailFindConnectionPoint(HRESULT hr) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Passing S_OK ends the scripted failure, since only failing codes are acted on; the two setters
  // below work alike.
  state_->find_failure = hr;
}

void FakeCashChanger::FailAdvise(HRESULT hr) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->advise_failure = hr;
}

void FakeCashChanger::FailUnadvise(HRESULT hr) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->unadvise_failure = hr;
}

size_t FakeCashChanger::AdvisedSinkCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->sinks.size();
}

std::vector<DWORD> FakeCashChanger::Cookies() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  std::vector<DWORD> cookies;
  for (const AdvisedSink& advised : state_->sinks) cookies.push_back(advised.cookie);
  return cookies;
}

size_t FakeCashChanger::AdviseCalls() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->advise_calls;
}

size_t FakeCashChanger::UnadviseCalls() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->unadvise_calls;
}

// A temporary reference taken under the lock keeps the sink alive while it is probed outside it;
// releasing that reference reports the count without it.
ULONG FakeCashChanger::SinkRefCount(size_t i) const {
  IDispatch* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // An index past the end gives 0, which a sink still in the list does not report with ordinary
    // counting: the list's own reference makes at least 1.
    if (i >= state_->sinks.size()) return 0;
    sink = state_->sinks[i].sink;
    sink->AddRef();
  }
  return sink->Release();
}

IDispatch* FakeCashChanger::SinkReference(size_t i) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (i >= state_->sinks.size()) return nullptr;
  IDispatch* sink = state_->sinks[i].sink;
  sink->AddRef();
  return sink;
}

// Events (the DataEvent, which the input model may hold, is in input_model.cpp)

HRESULT FakeCashChanger::Fire(DISPID id, DISPPARAMS* params) {
  // A copy with its own references: a handler may unadvise itself or another sink during the event
  // without destroying one that is still to be called.
  std::vector<IDispatch*> sinks;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const AdvisedSink& advised : state_->sinks) {
      advised.sink->AddRef();
      sinks.push_back(advised.sink);
    }
  }
  // Tells a test that nobody was listening, without counting as a failure.
  if (sinks.empty()) return S_FALSE;
  HRESULT outcome = S_OK;
  for (IDispatch* sink : sinks) {
    VARIANT result;
    ::VariantInit(&result);
    // All sinks get the same params, so what one writes through a by-reference argument is seen by
    // the next.
    HRESULT hr = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, &result,
                              nullptr, nullptr);
    ::VariantClear(&result);
    // Keeps the first failure and goes on, so one failing sink does not keep the event from the
    // rest.
    if (FAILED(hr) && SUCCEEDED(outcome)) outcome = hr;
    sink->Release();
  }
  return outcome;
}

HRESULT FakeCashChanger::FireLong(DISPID id, long value) {
  VARIANT arg;
  ::VariantInit(&arg);
  V_VT(&arg) = VT_I4;
  V_I4(&arg) = value;
  // One positional argument and no named ones.
  DISPPARAMS params = {&arg, nullptr, 1, 0};
  return Fire(id, &params);
}

HRESULT FakeCashChanger::FireDirectIOEvent(long event_number, long* data, BSTR* string) {
  VARIANT args[3];
  for (VARIANT& arg : args) ::VariantInit(&arg);
  // Automation arguments are stored last to first: the event number, first in the signature, goes
  // into args[2] and the string into args[0].
  V_VT(&args[2]) = VT_I4;
  V_I4(&args[2]) = event_number;
  V_VT(&args[1]) = VT_BYREF | VT_I4;
  // Data and string go by reference, so the handler's changes land in the caller's variables. Both
  // must stay valid until Fire returns.
  V_I4REF(&args[1]) = data;
  V_VT(&args[0]) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&args[0]) = string;
  DISPPARAMS params = {args, nullptr, 3, 0};
  return Fire(kDirectIOEventId, &params);
}

HRESULT FakeCashChanger::FireStatusUpdateEvent(long data) {
  return FireLong(kStatusUpdateEventId, data);
}

// Passes any id and arguments through unchecked, so a test can send events the typed methods
// cannot form.
HRESULT FakeCashChanger::FireEvent(DISPID id, DISPPARAMS* params) { return Fire(id, params); }

}  // namespace fake
