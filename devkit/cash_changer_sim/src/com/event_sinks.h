// EventSinks: the sinks advised on a control's connection point, and the firing of one event to
// each of them. Shared by the control and its delivery thread, so that a delivery in progress
// never touches a control being destroyed.
//
// Firing holds a reference on each sink while calling it and no lock at all, so that a sink may
// call back into the control, advise or unadvise.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_EVENT_SINKS_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_EVENT_SINKS_H_

#include <windows.h>
#include <oaidl.h>

#include <mutex>
#include <vector>

#include "model/device.h"

namespace cash_changer_sim {

class EventSinks {
 public:
  EventSinks() = default;
  ~EventSinks();
  EventSinks(const EventSinks&) = delete;
  EventSinks& operator=(const EventSinks&) = delete;

  // IConnectionPoint::Advise and Unadvise. A sink is held through the events dispinterface, or
  // else its IDispatch; cookies are never 0 and never reused.
  HRESULT Advise(IUnknown* sink, DWORD* cookie);
  HRESULT Unadvise(DWORD cookie);
  // Releases every sink.
  void Clear();

  // Invokes the event on every sink advised when it starts, on the calling thread: DataEvent
  // (DISPID 1, Status), DirectIOEvent (2, EventNumber, and pData and pString by reference) or
  // StatusUpdateEvent (5, Data), the arguments in reverse order in rgvarg.
  void Fire(const Event& event);

 private:
  struct Advised {
    DWORD cookie;
    IDispatch* sink;  // one reference
  };

  std::vector<IDispatch*> Snapshot();

  std::mutex mutex_;
  std::vector<Advised> sinks_;
  DWORD next_cookie_ = 1;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_EVENT_SINKS_H_
