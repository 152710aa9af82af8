// TorvanePlugin: the one object that each registration creates. It owns the cash changer control
// for its whole life, connects the event sink to the control, forwards the device's events to the
// app, and answers every method call on the channel "torvane".
//
// Its members are defined by area: registration in host/, the device connection and the events in
// device/, the dispatcher, the reply forms and the method groups in methods/.
#ifndef TORVANE_WINDOWS_SRC_TORVANE_PLUGIN_H_
#define TORVANE_WINDOWS_SRC_TORVANE_PLUGIN_H_

#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <flutter/binary_messenger.h>
#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/plugin_registrar_windows.h>

#include <memory>
#include <string>

#include "device/cash_changer_control.h"
#include "device/cash_changer_events.h"
#include "device/event_queue.h"
#include "methods/channel_types.h"

namespace torvane {

class TorvanePlugin : public flutter::Plugin, public ICashChangerEventsDelegate {
 public:
  static void RegisterWithRegistrar(flutter::PluginRegistrarWindows* registrar);

  // Creates the control and, when that worked, connects the event sink.
  TorvanePlugin();
  // Disconnects the sink and releases every COM reference, in a fixed order. It makes no call
  // that would change the device's state: the device is not disabled, released or closed.
  virtual ~TorvanePlugin();

  // Disallow copy and move.
  TorvanePlugin(const TorvanePlugin&) = delete;
  TorvanePlugin& operator=(const TorvanePlugin&) = delete;

  // Sends the device's events to the app on `messenger`, the messenger of this plugin's own
  // engine (valid for the plugin's whole life: the registrar destroys its plugins first).
  void SendEventsTo(flutter::BinaryMessenger* messenger);

  // Answers one method call; exactly one reply goes out through `result`.
  void HandleMethodCall(const MethodCall& method_call, MethodResultPtr result);

  // The status map reply {"code", "value", "message"}. Takes the result over and answers it.
  void ReplyStatusMap(MethodResultPtr result, flutter::EncodableValue code,
                      flutter::EncodableValue value, flutter::EncodableValue message);

  // Runs one vendor DirectIO command and answers with its integer reply. Takes over the result
  // and the BSTR `string` (null stands for the empty string).
  void DirectIOMethod(MethodResultPtr result, int32_t command, int32_t data, BSTR string);

  // Connects the event sink, or the steps of it that are still missing.
  void InitCashChangerEvents();

  // ICashChangerEventsDelegate
  void DataEvent(long Status) override;
  void DirectIOEvent(long EventNumber, long* pData, BSTR* pString) override;
  void StatusUpdateEvent(long Data) override;

 private:
  // A method of the channel. `result` is the dispatcher's holder: a reply takes the result out of
  // it, so a holder that still holds one after a failure has not been answered yet.
  using Handler = void (TorvanePlugin::*)(const MethodCall& method_call,
                                           MethodResultPtr& result);
  struct MethodEntry;
  // The method table entry for `name`, matched byte for byte; null for a name not in the table.
  static const MethodEntry* FindMethod(const std::string& name);

  // Events and listener (device/).
  void SetEventsListener(const MethodCall& method_call, MethodResultPtr& result);
  void RemoveEventsListener(const MethodCall& method_call, MethodResultPtr& result);
  void DisconnectCashChangerEvents();
  void Forward(const DeviceEvent& event);
  void Deliver(const DeviceEvent& event);
  void SendEvent(const char* method, long argument);

  // Opening and closing (methods/opening.cpp).
  void OpenCashChanger(const MethodCall& method_call, MethodResultPtr& result);
  void ClaimDevice(const MethodCall& method_call, MethodResultPtr& result);
  void CloseCashChanger(const MethodCall& method_call, MethodResultPtr& result);
  void GetPlatformVersion(const MethodCall& method_call, MethodResultPtr& result);
  // Deposit (methods/deposit.cpp).
  void StartDeposit(const MethodCall& method_call, MethodResultPtr& result);
  void DepositAmount(const MethodCall& method_call, MethodResultPtr& result);
  void FixDeposit(const MethodCall& method_call, MethodResultPtr& result);
  void EndDeposit(const MethodCall& method_call, MethodResultPtr& result);
  void DepositRepay(const MethodCall& method_call, MethodResultPtr& result);
  // Dispense (methods/dispense.cpp).
  void DispenseChange(const MethodCall& method_call, MethodResultPtr& result);
  void DispenseCash(const MethodCall& method_call, MethodResultPtr& result);
  // Inventory (methods/inventory.cpp).
  void GetCashBalance(const MethodCall& method_call, MethodResultPtr& result);
  void CollectAll(const MethodCall& method_call, MethodResultPtr& result);
  // Status and supply (methods/status.cpp).
  void CheckChangerStatus(const MethodCall& method_call, MethodResultPtr& result);
  void ChangerDiStatus(const MethodCall& method_call, MethodResultPtr& result);
  void StartSupply(const MethodCall& method_call, MethodResultPtr& result);
  void SupplyCounts(const MethodCall& method_call, MethodResultPtr& result);
  void CountClear(const MethodCall& method_call, MethodResultPtr& result);
  void Reset(const MethodCall& method_call, MethodResultPtr& result);
  void ErrorRestore(const MethodCall& method_call, MethodResultPtr& result);
  // DirectIO and outside mode (methods/direct_io.cpp).
  void BeginDepositOutside(const MethodCall& method_call, MethodResultPtr& result);
  void DispenseCashOutside(const MethodCall& method_call, MethodResultPtr& result);
  void DispenseChangeOutside(const MethodCall& method_call, MethodResultPtr& result);
  void BeginCashReturn(const MethodCall& method_call, MethodResultPtr& result);

  // The device connection, in this order.
  CashChangerControl control;
  Microsoft::WRL::ComPtr<IConnectionPointContainer> connectionPointContainer;
  Microsoft::WRL::ComPtr<IConnectionPoint> connectionPoint;
  Microsoft::WRL::ComPtr<_IOPOSCashChangerEvents> sinkInterface;
  Microsoft::WRL::ComPtr<CashChangerEvents> sink;
  DWORD adviseCookie = 0;
  bool advised = false;

  // Event delivery: the platform thread, the queue that brings other threads' events to it, and
  // the channel of this plugin's engine on which they go out.
  DWORD platform_thread_;
  std::unique_ptr<EventQueue> event_queue_;
  std::unique_ptr<flutter::MethodChannel<flutter::EncodableValue>> event_channel_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_TORVANE_PLUGIN_H_
