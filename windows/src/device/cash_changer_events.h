// The event sink: a small reference-counted COM object that the control calls, through the events
// dispinterface, for every device event, and that turns each handled event into a plain call on
// its delegate (the plugin's core). The whole route of an event is written down in
// plugin/event_delivery.cpp.
#ifndef TORVANE_WINDOWS_SRC_DEVICE_CASH_CHANGER_EVENTS_H_
#define TORVANE_WINDOWS_SRC_DEVICE_CASH_CHANGER_EVENTS_H_

#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <mutex>

#include "device/control_interfaces.h"

namespace torvane {

// What the sink calls for each handled event, synchronously, on the thread on which the control
// fired it. Not deleted through this interface.
class ICashChangerEventsDelegate {
 public:
  // A deposit event. Status: the control's status value.
  virtual void DataEvent(long Status) = 0;
  // A vendor DirectIO event. pData and pString are the control's own references.
  virtual void DirectIOEvent(long EventNumber, long* pData, BSTR* pString) = 0;
  // A status change. Data: the status value.
  virtual void StatusUpdateEvent(long Data) = 0;

 protected:
  ~ICashChangerEventsDelegate() = default;
};

class CashChangerEvents : public _IOPOSCashChangerEvents {
 public:
  // The new sink holds one reference, which belongs to its creator.
  CashChangerEvents();

  // Sets or (with null) clears the delegate. Clearing it waits for an event that another thread is
  // delivering at that moment, so no event reaches the old delegate once this returns.
  void SetDelegate(ICashChangerEventsDelegate* new_delegate);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: no type information; Invoke dispatches on the DISPID and always succeeds.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                          LCID lcid, DISPID* rgDispId) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  // Disallow copy and move.
  CashChangerEvents(const CashChangerEvents&) = delete;
  CashChangerEvents& operator=(const CashChangerEvents&) = delete;

 private:
  // Freed only by the last Release.
  virtual ~CashChangerEvents() = default;

  void Dispatch(DISPID dispIdMember, DISPPARAMS* pDispParams);

  std::atomic<LONG> refCount;
  ICashChangerEventsDelegate* delegate;
  // Held while an event is handed to the delegate and while the delegate changes. Recursive, since
  // the delegate may cause a nested event on the same thread.
  std::recursive_mutex delegate_lock_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_DEVICE_CASH_CHANGER_EVENTS_H_
