// The cash the changer holds: "getCashBalance" reads it, "collectAll" collects it.
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "device/cash_changer_control.h"
#include "methods/arguments.h"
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

// The inventory as the app receives it: the coin section, ",", the bill section. A text without
// ";" is all coins.
std::string InventoryValue(const std::string& cash_counts) {
  // Only the first ";" is replaced. "100:5,500:2;1000:3" becomes "100:5,500:2,1000:3", "100:5"
  // becomes "100:5,", and ";1000:3" becomes ",1000:3".
  const size_t separator = cash_counts.find(';');
  if (separator == std::string::npos) return cash_counts + ",";
  return cash_counts.substr(0, separator) + "," + cash_counts.substr(separator + 1);
}

void GetCashBalance(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  Trace("ReadCashCounts execute 。。");
  UniqueBstr counts;
  VARIANT_BOOL discrepancy = VARIANT_FALSE;
  const long read_code = control.ReadCashCounts(counts.Out(), &discrepancy);
  Trace("ReadCashCounts end 。。 ", read_code);
  if (read_code == kOposExtended) {
    Trace("ReadCashCounts failed with code: ", control.GetResultCodeExtended());
    const long code = FailureCode(control.GetResultCodeExtended(), read_code);
    plugin.ReplyStatusMap(std::move(result), Int32Value(code), EncodableValue(0),
                          EncodableValue("failured"));
    return;
  }
  if (read_code != kOposSuccess) {
    plugin.ReplyStatusMap(
        std::move(result), Int32Value(read_code), EncodableValue(0),
        EncodableValue("ReadCashCounts failed with code: " + std::to_string(read_code)));
    return;
  }
  const std::string cash_counts = BstrToString(std::move(counts));
  Trace("将 BSTR 转换为 string 。。");
  std::string inventory = InventoryValue(cash_counts);
  Trace("分割硬币和纸币信息 。。");
  plugin.ReplyStatusMap(std::move(result), EncodableValue(0), EncodableValue(std::move(inventory)),
                        EncodableValue("success"));
}

void CollectAll(PluginCore& plugin, const MethodCall& method_call, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  // The parameter lines are those of "endDeposit", as the app's side has always seen them.
  const Argument<int32_t> bill = ReadArgument<int32_t>(method_call, "Bill");
  if (bill.status != ArgumentStatus::kFound) {
    if (bill.status == ArgumentStatus::kNoArguments) {
      Trace("endDeposit param error 。。1");
    } else if (bill.status == ArgumentStatus::kWrongKind) {
      Trace("checkErrorCode param error 。。2");
    } else {
      Trace("endDeposit param error 。。2");
    }
    ReplyInteger(result, -1);
    return;
  }
  const Argument<int32_t> coin = ReadArgument<int32_t>(method_call, "Coin");
  if (coin.status != ArgumentStatus::kFound) {
    Trace("endDeposit param error 。。3");
    ReplyInteger(result, -1);
    return;
  }

  long selector = kCollectNothing;
  if (*bill.value == 1) {
    selector = kCollectBillsAndCoins;
  } else if (*coin.value == 1) {
    selector = kCollectCoins;
  }
  UniqueBstr string(NewEmptyBstr());
  control.DirectIO(kCollectCommand, &selector, string.Out());
  string.Reset();

  // The reply comes from ResultCode, not from what DirectIO returned.
  const long code = control.GetResultCode();
  if (code == kOposSuccess) {
    ReplyInteger(result, 0);
    return;
  }
  if (code == kOposExtended) {
    const long extended = control.GetResultCodeExtended();
    if (extended == kOverDispense || extended == kOver) {
      ReplyInteger(result, extended);
      return;
    }
  }
  ReplyInteger(result, FailureCode(control.GetResultCode(), code));
}

using W = WithoutControl;
// A missing control makes "collectAll" answer with an Error, although its own outcomes are
// integers.
constexpr MethodEntry kMethods[] = {
    {"getCashBalance", "getCashBalance called 。。", W::kStatusMap, &GetCashBalance},
    {"collectAll", "collectAll called 。。", W::kError, &CollectAll},
};

}  // namespace

const MethodGroup kInventoryMethods = {kMethods, std::size(kMethods)};

}  // namespace torvane
