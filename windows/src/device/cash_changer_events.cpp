/*
 * Turns the control's late-bound event calls into typed calls on the delegate. Invoke is the entry
 * and holds back exceptions; Dispatch sorts by DISPID, checks the number and types of the
 * arguments, and only then takes the lock and calls the delegate. An event that does not fit is
 * traced and dropped.
 */
#include "device/cash_changer_events.h"

#include "trace/trace.h"

namespace torvane {
namespace {

constexpr DISPID kDataEvent = 1;
constexpr DISPID kDirectIOEvent = 2;
constexpr DISPID kStatusUpdateEvent = 5;

// A by-value long: VT_I4, or a reference to one.
bool ReadLong(const VARIANTARG& argument, long* value) {
  if (V_VT(&argument) == VT_I4) {
    *value = V_I4(&argument);
    return true;
  }
  if (V_VT(&argument) == (VT_BYREF | VT_I4) && V_I4REF(&argument) != nullptr) {
    *value = *V_I4REF(&argument);
    return true;
  }
  return false;
}

// Null stands for a wrong type as well as for a null reference, so Dispatch needs only one test.
long* LongReference(const VARIANTARG& argument) {
  return V_VT(&argument) == (VT_BYREF | VT_I4) ? V_I4REF(&argument) : nullptr;
}

BSTR* BstrReference(const VARIANTARG& argument) {
  return V_VT(&argument) == (VT_BYREF | VT_BSTR) ? V_BSTRREF(&argument) : nullptr;
}

void TraceDropped(DISPID dispid) {
  Trace("CashChangerEvents::Invoke event arguments do not fit, event dropped. DISPID: ", dispid);
}

}  // namespace

CashChangerEvents::CashChangerEvents() : refCount(1), delegate(nullptr) {}

void CashChangerEvents::SetDelegate(ICashChangerEventsDelegate* new_delegate) {
  std::lock_guard<std::recursive_mutex> lock(delegate_lock_);
  delegate = new_delegate;
}

HRESULT CashChangerEvents::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  // One pointer serves all three identities, since the events interface derives from IDispatch and
  // IDispatch from IUnknown.
  if (riid != IID_IUnknown && riid != IID_IDispatch &&
      riid != __uuidof(_IOPOSCashChangerEvents)) {
    return E_NOINTERFACE;
  }
  *ppvObject = static_cast<_IOPOSCashChangerEvents*>(this);
  AddRef();
  return S_OK;
}

ULONG CashChangerEvents::AddRef() { return static_cast<ULONG>(++refCount); }

ULONG CashChangerEvents::Release() {
  // The count is kept in a local because the object must not be touched after the decrement: this
  // call or another thread's Release may have deleted it.
  const LONG count = --refCount;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT CashChangerEvents::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

HRESULT CashChangerEvents::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT CashChangerEvents::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT CashChangerEvents::Invoke(DISPID dispIdMember, REFIID, LCID, WORD,
                                  DISPPARAMS* pDispParams, VARIANT*, EXCEPINFO*, UINT*) {
  // Nothing raised may travel back into the control's event dispatch.
  try {
    Dispatch(dispIdMember, pDispParams);
  } catch (...) {
    Trace("CashChangerEvents::Invoke event failed, event dropped. DISPID: ", dispIdMember);
  }
  return S_OK;
}

void CashChangerEvents::Dispatch(DISPID dispIdMember, DISPPARAMS* pDispParams) {
  if (dispIdMember != kDataEvent && dispIdMember != kDirectIOEvent &&
      dispIdMember != kStatusUpdateEvent) {
    Trace("-----Invoke default----- DISPID: ", dispIdMember);
    return;
  }
  // The arguments come in reverse order: element 0 is the event's last parameter.
  const UINT expected = dispIdMember == kDirectIOEvent ? 3 : 1;
  // The count must match exactly, since the code below reads up to arguments[2] for a DirectIO
  // event.
  if (pDispParams == nullptr || pDispParams->rgvarg == nullptr ||
      pDispParams->cArgs != expected) {
    TraceDropped(dispIdMember);
    return;
  }
  const VARIANTARG* arguments = pDispParams->rgvarg;
  long number = 0;
  long* data = nullptr;
  BSTR* string = nullptr;
  // The event's number, data and string arrive as elements 2, 1 and 0.
  if (dispIdMember == kDirectIOEvent) {
    data = LongReference(arguments[1]);
    string = BstrReference(arguments[0]);
    // The number may come by value or by reference, but data and string must be references,
    // because the delegate receives the pointers themselves.
    if (!ReadLong(arguments[2], &number) || data == nullptr || string == nullptr) {
      TraceDropped(dispIdMember);
      return;
    }
  } else if (!ReadLong(arguments[0], &number)) {
    TraceDropped(dispIdMember);
    return;
  }

  // Held until the delegate returns. A delegate must therefore not wait for a thread that is
  // inside SetDelegate, as that thread is waiting for this lock.
  std::lock_guard<std::recursive_mutex> lock(delegate_lock_);
  if (delegate == nullptr) return;  // the listener is detached: the event is dropped
  switch (dispIdMember) {
    case kDataEvent:
      delegate->DataEvent(number);
      break;
    case kDirectIOEvent:
      delegate->DirectIOEvent(number, data, string);
      break;
    // Only kStatusUpdateEvent arrives here; unknown DISPIDs have returned at the top.
    default:
      delegate->StatusUpdateEvent(number);
      break;
  }
}

}  // namespace torvane
