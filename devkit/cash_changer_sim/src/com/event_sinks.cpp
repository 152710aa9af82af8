// Advising, unadvising and firing.
#include "com/event_sinks.h"

#include <olectl.h>

#include "com/bstr_text.h"
#include "devkit_support/control_identities.h"

namespace cash_changer_sim {
namespace {

using devkit_support::kDataEventId;
using devkit_support::kDirectIOEventId;
using devkit_support::kEventsIid;
using devkit_support::kStatusUpdateEventId;

// Keeps a list of event sinks under cookies and calls Invoke on them when an event fires. Advise
// stores the reference that QueryInterface returned, and Unadvise, Clear or the destructor
// releases it. Fire takes a snapshot with references of its own, builds one argument array and
// passes it to InvokeSink for one sink after another. InvokeSink ignores the HRESULT and frees the
// result and the exception strings, so a sink that answers with an error does not keep the next
// from being called.
void InvokeSink(IDispatch* sink, DISPID id, DISPPARAMS* params) {
  VARIANT result;
  ::VariantInit(&result);
  EXCEPINFO exception = {};
  UINT argument_error = 0;
  sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, &result, &exception,
               &argument_error);
  ::VariantClear(&result);
  ::SysFreeString(exception.bstrSource);
  ::SysFreeString(exception.bstrDescription);
  ::SysFreeString(exception.bstrHelpFile);
}

}  // namespace

EventSinks::~EventSinks() { Clear(); }

HRESULT EventSinks::Advise(IUnknown* sink, DWORD* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (sink == nullptr) return E_POINTER;
  IDispatch* dispatch = nullptr;
  if (FAILED(sink->QueryInterface(kEventsIid, reinterpret_cast<void**>(&dispatch))) ||
      dispatch == nullptr) {
    dispatch = nullptr;
    if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
        dispatch == nullptr) {
      return CONNECT_E_CANNOTCONNECT;
    }
  }
  // Locked only after the queries above, since QueryInterface runs the sink's code, which may call
  // back into this object.
  std::lock_guard<std::mutex> lock(mutex_);
  *cookie = next_cookie_++;
  sinks_.push_back(Advised{*cookie, dispatch});
  return S_OK;
}

HRESULT EventSinks::Unadvise(DWORD cookie) {
  IDispatch* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto advised = sinks_.begin(); advised != sinks_.end(); ++advised) {
      if (advised->cookie == cookie) {
        sink = advised->sink;
        sinks_.erase(advised);
        break;
      }
    }
  }
  if (sink == nullptr) return CONNECT_E_NOCONNECTION;
  // Released outside the lock: this may be the last reference, and a sink that calls Advise or
  // Unadvise while it is destroyed would deadlock on mutex_.
  sink->Release();
  return S_OK;
}

void EventSinks::Clear() {
  std::vector<Advised> sinks;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sinks.swap(sinks_);
  }
  for (const Advised& advised : sinks) advised.sink->Release();
}

std::vector<IDispatch*> EventSinks::Snapshot() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<IDispatch*> sinks;
  sinks.reserve(sinks_.size());
  for (const Advised& advised : sinks_) {
    advised.sink->AddRef();
    sinks.push_back(advised.sink);
  }
  return sinks;
}

void EventSinks::Fire(const Event& event) {
  // A sink unadvised while this runs still gets this event; one advised meanwhile gets only later
  // ones.
  const std::vector<IDispatch*> sinks = Snapshot();
  if (sinks.empty()) return;
  VARIANT args[3];
  for (VARIANT& arg : args) ::VariantInit(&arg);
  DISPPARAMS params = {args, nullptr, 1, 0};
  DISPID id = kDataEventId;
  // The by-reference values are shared by the whole loop: if one sink changes data from 5 to 7,
  // the next sink sees 7.
  long data = event.data;
  BSTR string = nullptr;
  switch (event.kind) {
    case Event::Kind::kData:
    case Event::Kind::kStatusUpdate:
      id = event.kind == Event::Kind::kData ? kDataEventId : kStatusUpdateEventId;
      V_VT(&args[0]) = VT_I4;
      V_I4(&args[0]) = event.number;
      break;
    case Event::Kind::kDirectIO:
      id = kDirectIOEventId;
      string = UniqueBstr::FromUtf8(event.text).release();
      V_VT(&args[2]) = VT_I4;
      V_I4(&args[2]) = event.number;
      V_VT(&args[1]) = VT_BYREF | VT_I4;
      V_I4REF(&args[1]) = &data;
      V_VT(&args[0]) = VT_BYREF | VT_BSTR;
      V_BSTRREF(&args[0]) = &string;
      params.cArgs = 3;
      break;
  }
  for (IDispatch* sink : sinks) {
    InvokeSink(sink, id, &params);
    sink->Release();
  }
  // A sink may have replaced the text (freeing the one it was given): this is whatever is there.
  ::SysFreeString(string);
}

}  // namespace cash_changer_sim
