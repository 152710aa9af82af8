// Bringing the cash changer into service and out of it: "openCashChanger", "claimDevice",
// "closeCashChanger"; and "getPlatformVersion".
#include <iterator>
#include <string>
#include <utility>

#include "device/cash_changer_control.h"
#include "methods/device_commands.h"
#include "methods/method_table.h"
#include "methods/replies.h"
#include "methods/result_codes.h"
#include "text/bstr_text.h"
#include "text/unique_bstr.h"
#include "trace/trace.h"

namespace torvane {
namespace {

using flutter::EncodableValue;

// Serves as both trace line and message to the app, so a change to it shows on the app's side.
constexpr char kOpenFailed[] = "開局処理に失敗しました。接続状態を確認して下さい。";
constexpr char kAlreadyClaimed[] = "设备已被声明，设置属性";
// Claim timeouts are in milliseconds: 6 seconds while opening, 10 seconds for a separate
// "claimDevice".
constexpr long kOpenClaimTimeout = 6000;
constexpr long kClaimTimeout = 10000;

// Enables the device with its data events on and its events not frozen.
void EnableWithEvents(CashChangerControl& control) {
  // Both callers reach this with the device claimed, which OPOS requires before an exclusive-use
  // device can be enabled. DataEventEnabled has to be set here because the control delivers no
  // DataEvent while it is off.
  control.PutDeviceEnabled(VARIANT_TRUE);
  control.PutDataEventEnabled(VARIANT_TRUE);
  control.PutFreezeEvents(VARIANT_FALSE);
}

// Whether the running Windows (as the platform reports it to this process) is at least
// major.minor with at least that service pack.
bool IsWindowsAtLeast(DWORD major, DWORD minor, WORD service_pack) {
  OSVERSIONINFOEXW version = {};
  // VerifyVersionInfoW needs the structure's size filled in, or the call fails and the answer is
  // false.
  version.dwOSVersionInfoSize = sizeof(version);
  version.dwMajorVersion = major;
  version.dwMinorVersion = minor;
  version.wServicePackMajor = service_pack;
  DWORDLONG condition = 0;
  // Each call returns the mask with one more condition in it, so the result is fed into the next.
  // The service pack and minor version count only when the parts above them are equal: 10.0 passes
  // a test for 6.2 although its minor version is lower.
  condition = ::VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
  condition = ::VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
  condition = ::VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return ::VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                              condition) != FALSE;
}

void OpenCashChanger(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  TraceOut("IOPOSCashChanger_1_5 Open");
  long open_code = 0;
  {
    const _bstr_t device_name = StringToBstr("CashChanger");
    open_code = control.Open(device_name);
  }
  Trace("Open result 。。 ", open_code);
  // 106 means the control is open already, which is as good as opening it.
  if (open_code == kOposIllegal) open_code = kOposSuccess;
  if (open_code != kOposSuccess) {
    Trace(kOpenFailed);
    const long open_result = control.GetOpenResult();
    plugin.ReplyStatusMap(std::move(result), Int32Value(open_result), EncodableValue(0),
                          EncodableValue(kOpenFailed));
    try {
      Trace("Open 失败, 错误码：", control.GetOpenResult());
    } catch (const _com_error& error) {
      Trace("Open 失败, OpenResult read after the reply failed: ", error.Error());
    }
    return;
  }

  if (control.GetClaimed() != VARIANT_FALSE) {
    Trace(kAlreadyClaimed);
    EnableWithEvents(control);
    plugin.ReplyStatusMap(std::move(result), EncodableValue(0), EncodableValue(0),
                          EncodableValue(kAlreadyClaimed));
    return;
  }

  const long claim_code = control.ClaimDevice(kOpenClaimTimeout);
  Trace("ClaimDevice result lngRet = ", claim_code);
  if (claim_code != kOposSuccess) {
    Trace(kOpenFailed);
    Trace("ClaimDevice 失败，错误码：", claim_code);
    plugin.ReplyStatusMap(std::move(result), Int32Value(claim_code), EncodableValue(0),
                          EncodableValue("ClaimDevice 失败"));
    return;
  }
  Trace("ClaimDevice 成功");
  EnableWithEvents(control);

  UniqueBstr string(NewEmptyBstr());
  long data = 0;
  long direct_io_code = control.DirectIO(kAfterClaimCommand, &data, string.Out());
  if (direct_io_code == kOposExtended) direct_io_code = control.GetResultCodeExtended();
  Trace("DirectIO result 。。lngRet ", direct_io_code);
  string.Reset();
  plugin.ReplyStatusMap(std::move(result), Int32Value(direct_io_code), EncodableValue(0),
                        EncodableValue("success"));
}

void ClaimDevice(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const long claim_code = control.ClaimDevice(kClaimTimeout);
  Trace("ClaimDevice result 。。 ", claim_code);
  ReplyInteger(result, claim_code);
}

void CloseCashChanger(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  control.PutDeviceEnabled(VARIANT_FALSE);
  control.ReleaseDevice();
  const long close_code = control.Close();
  if (close_code != kOposSuccess) Trace("关闭设备失败，错误码：", close_code);
  ReplyInteger(result, close_code);
}

void GetPlatformVersion(PluginCore&, const MethodCall&, MethodResultPtr& result) {
  std::string version = "Windows ";
  if (IsWindowsAtLeast(10, 0, 0)) {
    version += "10+";
  } else if (IsWindowsAtLeast(6, 2, 0)) {
    version += "8";
  } else if (IsWindowsAtLeast(6, 1, 0)) {
    version += "7";
  }
  ReplyString(result, version);
}

using W = WithoutControl;
// "getPlatformVersion" asks the system and not the device, hence W::kRuns; its null trace line
// means that the dispatcher writes none for it.
constexpr MethodEntry kMethods[] = {
    {"openCashChanger", "openCashChange called 。。", W::kError, &OpenCashChanger},
    {"claimDevice", "claimDevice called 。。", W::kError, &ClaimDevice},
    {"closeCashChanger", "closeCashChanger called 。。", W::kError, &CloseCashChanger},
    {"getPlatformVersion", nullptr, W::kRuns, &GetPlatformVersion},
};

}  // namespace

const MethodGroup kOpeningMethods = {kMethods, std::size(kMethods)};

}  // namespace torvane
