// CashChangerControl: the plugin's one reference to the cash changer control, and the typed members
// through which every control call goes.
//
// The control is a dual interface whose vtable belongs to a type library we do not have, so each
// member is called late-bound through its IDispatch part, by name, and behaves as the type
// library's wrapper methods would: an empty control raises E_POINTER before anything else; each
// member's DISPID is looked up once and kept only when the lookup succeeds; a failed call raises
// ControlError with the control's HRESULT (for an exception, the one it reports) and its
// description; in/out arguments point at the caller's own variables, so a BSTR that the control
// replaces comes back to the caller, who then owns it. Methods return the OPOS result code.
#ifndef TORVANE_WINDOWS_SRC_DEVICE_CASH_CHANGER_CONTROL_H_
#define TORVANE_WINDOWS_SRC_DEVICE_CASH_CHANGER_CONTROL_H_

#include <windows.h>
#include <oaidl.h>

#include <wrl/client.h>

#include <array>
#include <utility>

#include "device/control_interfaces.h"
#include "device/control_members.h"

namespace torvane {

class CashChangerControl {
 public:
  // An empty control: every member raises E_POINTER.
  CashChangerControl() = default;
  ~CashChangerControl() = default;

  CashChangerControl(CashChangerControl&& other) noexcept = default;
  CashChangerControl& operator=(CashChangerControl&& other) noexcept = default;
  CashChangerControl(const CashChangerControl&) = delete;
  CashChangerControl& operator=(const CashChangerControl&) = delete;

  // Why creating the control failed: the step (its name, "CoCreateInstance", "OleRun" or
  // "QueryInterface") and the HRESULT it failed with.
  struct CreationFailure {
    const char* step = nullptr;
    HRESULT result = S_OK;
  };

  // Creates the control object: CoCreateInstance for IUnknown with CLSCTX_ALL, OleRun, then the
  // dual interface; the IUnknown is released. Any failure gives an empty control and, when
  // `failure` is given, what failed. COM must already be initialised on the calling thread.
  static CashChangerControl Create(CreationFailure* failure = nullptr);

  explicit operator bool() const { return control_ != nullptr; }

  // Releases the reference; the control is empty afterwards.
  void Reset();

  // QueryInterface on the control object (E_POINTER when empty).
  HRESULT QueryInterface(REFIID iid, void** object) const;

  // Properties.
  long GetOpenResult();
  VARIANT_BOOL GetClaimed();
  void PutDeviceEnabled(VARIANT_BOOL enabled);
  void PutFreezeEvents(VARIANT_BOOL frozen);
  void PutDataEventEnabled(VARIANT_BOOL enabled);
  long GetResultCode();
  long GetResultCodeExtended();
  void PutCurrentExit(long exit);
  long GetDepositAmount();
  // The control's state: 1 closed, 2 idle, 3 busy, 4 error.
  long GetState();

  // Methods.
  long Open(BSTR device_name);
  long ClaimDevice(long timeout);
  long ReleaseDevice();
  long Close();
  long CheckHealth(long level);
  // Writes the four DirectIO lines to standard output (command, data and text as passed in)
  // before the call.
  long DirectIO(long command, long* data, BSTR* string);
  long ReadCashCounts(BSTR* cash_counts, VARIANT_BOOL* discrepancy);
  long DispenseCash(BSTR cash_counts);
  long DispenseChange(long amount);
  long BeginDeposit();
  long FixDeposit();
  long ClearInput();
  long EndDeposit(long success);

 private:
  explicit CashChangerControl(Microsoft::WRL::ComPtr<IOPOSCashChanger> control)
      : control_(std::move(control)) {}

  void RequireControl(ControlMember member) const;
  DISPID Lookup(ControlMember member);
  // One Invoke with `arguments` already in reverse order; the result VARIANT goes to `result`
  // (null for a property put).
  void Invoke(ControlMember member, WORD flags, VARIANTARG* arguments, UINT count,
              VARIANT* result);
  long CallLong(ControlMember member, WORD flags, VARIANTARG* arguments, UINT count);
  void Put(ControlMember member, VARIANTARG value);

  Microsoft::WRL::ComPtr<IOPOSCashChanger> control_;
  std::array<DISPID, kControlMemberCount> dispids_{};
  std::array<bool, kControlMemberCount> looked_up_{};
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_DEVICE_CASH_CHANGER_CONTROL_H_
