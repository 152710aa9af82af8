// EventConnection: the event sink's connection to the control. It owns what connecting takes (the
// control's connection point container, its connection point for the events dispinterface, the
// sink and the sink seen through that dispinterface) and the advise cookie.
//
// Each part is obtained at most once: Connect does only the steps that are still missing, so a
// connection that failed half way is completed by a later Connect, and one that was disconnected
// is advised again. Disconnect detaches the sink and keeps the parts; Release lets them go.
#ifndef TORVANE_WINDOWS_SRC_DEVICE_EVENT_CONNECTION_H_
#define TORVANE_WINDOWS_SRC_DEVICE_EVENT_CONNECTION_H_

#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include "device/cash_changer_control.h"
#include "device/cash_changer_events.h"
#include "device/control_interfaces.h"

namespace torvane {

class EventConnection {
 public:
  EventConnection() = default;
  // Releases what is still held, in Release's order.
  ~EventConnection() { Release(); }

  // Disallow copy and move.
  EventConnection(const EventConnection&) = delete;
  EventConnection& operator=(const EventConnection&) = delete;

  // Connects the sink to `control`'s events, with `delegate` as the sink's delegate, doing only the
  // steps still missing: the container (no trace on failure), the connection point, the sink, the
  // delegate (set on every call), the sink's dispinterface, and Advise. A failed step is traced
  // where it says so and ends the attempt; the next Connect tries it again. Without `attach` the
  // parts are obtained but the sink stays detached: no delegate, no Advise (a connection made
  // again as "removeEventsListener" left it).
  void Connect(CashChangerControl& control, ICashChangerEventsDelegate* delegate,
               bool attach = true);

  // Unadvises the sink if it is advised (when the control refuses, the sink stays advised under
  // its cookie), then clears its delegate. Waits for an event that another thread is handing to the delegate right
  // now; once this returns, no event reaches the delegate.
  void Disconnect();

  // Whether the sink is advised now.
  bool Advised() const { return advised; }

  // Releases the parts, in this order: the connection point, the container, the sink's
  // dispinterface, the sink's creation reference. The sink lives on while the control holds it.
  void Release();

 private:
  Microsoft::WRL::ComPtr<IConnectionPointContainer> connectionPointContainer;
  Microsoft::WRL::ComPtr<IConnectionPoint> connectionPoint;
  Microsoft::WRL::ComPtr<_IOPOSCashChangerEvents> sinkInterface;
  Microsoft::WRL::ComPtr<CashChangerEvents> sink;
  DWORD adviseCookie = 0;
  bool advised = false;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_DEVICE_EVENT_CONNECTION_H_
