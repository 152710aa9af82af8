// SimControl: one instance of the simulated OPOS CashChanger control. A COM object answering
// IUnknown, IDispatch and the control's dual interfaces (all with one long interface table,
// dual_interface.h; every member reached through IDispatch, late-bound by name),
// IConnectionPointContainer (one connection point, for _IOPOSCashChangerEvents) and
// ISupportErrorInfo.
//
// Each instance is attached to the process's one device for its life and fires its events on its
// own delivery (event_delivery.h). Its thread also takes the control-surface requests that concern
// it (request_window.h, request_carrier.h): the first instance of the process starts the pipe, the
// last one stops it. Apartment-threaded: it is meant to be called on the thread that created it;
// its last reference may go on any thread. A call holds a reference on the instance for as long as
// it runs, so that a release dispatched while the call waits (pumping) frees it only afterwards.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_SIM_CONTROL_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_SIM_CONTROL_H_

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <atomic>
#include <memory>

#include "com/call_arguments.h"
#include "com/connection_point.h"
#include "com/dual_interface.h"
#include "com/event_delivery.h"
#include "com/event_sinks.h"
#include "com/request_window.h"
#include "model/device.h"
#include "model/injections.h"

namespace cash_changer_sim {

class SimControl final : public IDispatch,
                         public IConnectionPointContainer,
                         public ISupportErrorInfo {
 public:
  // A new instance on the calling thread, asked for `iid`. With `worker_events` its events come
  // from a worker thread of its own, otherwise through the calling thread's message queue.
  static HRESULT Create(bool worker_events, REFIID iid, void** object);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch. No type information: members are found by name.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* arg_error) override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

 private:
  SimControl(Device& device, std::shared_ptr<EventSinks> sinks);
  ~SimControl();

  // Runs the member with arguments already checked; writes the result (a method's result code,
  // a property's value).
  HRESULT RunMember(const MemberInfo& member, const CallArguments& args, VARIANT* result);
  HRESULT RunMethod(const MemberInfo& member, const CallArguments& args, long* code);
  HRESULT Fail(const MemberInfo& member, const Fault& fault, EXCEPINFO* exception);
  HRESULT InvokeMember(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* arg_error);

  std::atomic<ULONG> refs_{1};
  Device& device_;
  InstanceId id_ = 0;
  std::shared_ptr<EventSinks> sinks_;
  std::shared_ptr<EventDelivery> delivery_;
  std::shared_ptr<RequestWindow> requests_;
  ConnectionPoint point_;
  DualInterface dual_;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_SIM_CONTROL_H_
