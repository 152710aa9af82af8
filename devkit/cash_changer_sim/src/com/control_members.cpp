// The members of the control object: each one's checked arguments handed to the device and its
// answer written back into the caller's VARIANTs, BSTRs converted between UTF-16 and UTF-8. A
// ClaimDevice waits pumping its thread's messages with `pump on`.
#include "com/sim_control.h"

#include <oleauto.h>

#include "com/bstr_text.h"
#include "com/pumping_waiter.h"

namespace cash_changer_sim {
namespace {

// Frees the BSTR an in/out argument held and leaves the new one there.
HRESULT ReplaceBstr(BSTR* target, const std::string& text) {
  // The new string is made before the old one is freed, so a failed allocation leaves the caller's
  // BSTR as it was.
  UniqueBstr replacement = UniqueBstr::FromUtf8(text);
  // An empty text still gives a non-null BSTR of length 0, so null here means a failed allocation.
  if (replacement.get() == nullptr) return E_OUTOFMEMORY;
  ::SysFreeString(*target);
  *target = replacement.release();
  return S_OK;
}

}  // namespace

// The device's own result goes to `code`, a refusal included. The HRESULT fails only when a BSTR
// cannot be allocated or the member has no case here. `args` must have passed Check for this same
// member, since each accessor reads its argument without testing its type.
HRESULT SimControl::RunMethod(const MemberInfo& member, const CallArguments& args, long* code) {
  switch (member.member) {
    case Member::kOpen:
      *code = device_.Open(id_, Utf8FromBstr(args.Bstr(0)));
      return S_OK;
    case Member::kClose:
      *code = device_.Close(id_);
      return S_OK;
    case Member::kClaimDevice:
      // The setting is read once per claim, so switching it during a wait does not change that
      // wait. With the pumping waiter, other handlers of this thread can run before ClaimDevice
      // returns.
      if (device_.Pumping()) {
        PumpingWaiter waiter;
        *code = device_.ClaimDevice(id_, args.Long(0), waiter);
      } else {
        BlockingWaiter waiter;
        *code = device_.ClaimDevice(id_, args.Long(0), waiter);
      }
      return S_OK;
    case Member::kReleaseDevice:
      *code = device_.ReleaseDevice(id_);
      return S_OK;
    case Member::kCheckHealth:
      *code = device_.CheckHealth(id_, args.Long(0));
      return S_OK;
    case Member::kClearInput:
      *code = device_.ClearInput(id_);
      return S_OK;
    case Member::kDirectIO: {
      long* data = args.LongRef(1);
      BSTR* string = args.BstrRef(2);
      // Both in/out arguments are read before the call; a null string goes in as "". Afterwards
      // `data` is always overwritten, while the string is replaced only when the answer carries a
      // text.
      const DirectIOResult answer =
          device_.DirectIO(id_, args.Long(0), *data, Utf8FromBstr(*string));
      *data = answer.data;
      if (answer.text) {
        const HRESULT hr = ReplaceBstr(string, *answer.text);
        if (FAILED(hr)) return hr;
      }
      *code = answer.code;
      return S_OK;
    }
    case Member::kReadCashCounts: {
      const CashCountsResult answer = device_.ReadCashCounts(id_);
      // Counts and discrepancy are written only for code 0; after any other code the caller's
      // arguments keep what they held.
      if (answer.code == 0) {
        const HRESULT hr = ReplaceBstr(args.BstrRef(0), answer.counts);
        if (FAILED(hr)) return hr;
        *args.BoolRef(1) = answer.discrepancy ? VARIANT_TRUE : VARIANT_FALSE;
      }
      *code = answer.code;
      return S_OK;
    }
    case Member::kDispenseCash:
      *code = device_.DispenseCash(id_, Utf8FromBstr(args.Bstr(0)));
      return S_OK;
    case Member::kDispenseChange:
      *code = device_.DispenseChange(id_, args.Long(0));
      return S_OK;
    case Member::kBeginDeposit:
      *code = device_.BeginDeposit(id_);
      return S_OK;
    case Member::kEndDeposit:
      *code = device_.EndDeposit(id_, args.Long(0));
      return S_OK;
    case Member::kFixDeposit:
      *code = device_.FixDeposit(id_);
      return S_OK;
    case Member::kPauseDeposit:
      *code = device_.PauseDeposit(id_, args.Long(0));
      return S_OK;
    case Member::kAdjustCashCounts:
      *code = device_.AdjustCashCounts(id_, Utf8FromBstr(args.Bstr(0)));
      return S_OK;
    case Member::kCompareFirmwareVersion:
    case Member::kResetStatistics:
    case Member::kRetrieveStatistics:
    case Member::kUpdateFirmware:
    case Member::kUpdateStatistics:
      // Not supported: their in/out arguments are left as they came.
      *code = device_.UnsupportedMethod(id_);
      return S_OK;
    default:
      return E_UNEXPECTED;
  }
}

HRESULT SimControl::RunMember(const MemberInfo& member, const CallArguments& args,
                              VARIANT* result) {
  if (member.kind == MemberKind::kMethod) {
    long code = 0;
    // A device refusal is not a failure here: it reaches the caller as a VT_I4 code with S_OK.
    // Only a failing HRESULT returns early, with `result` untouched.
    const HRESULT hr = RunMethod(member, args, &code);
    if (FAILED(hr)) return hr;
    if (result != nullptr) {
      ::VariantInit(result);
      V_VT(result) = VT_I4;
      V_I4(result) = code;
    }
    return S_OK;
  }
  if (args.is_put()) {
    switch (member.type) {
      case ValueType::kBool:
        device_.Put(id_, member.member, args.Bool(0));
        return S_OK;
      case ValueType::kString:
        device_.Put(id_, member.member, Utf8FromBstr(args.Bstr(0)));
        return S_OK;
      // Types other than kBool and kString are read through V_I4, so Check must have coerced the
      // value to a long.
      default:
        device_.Put(id_, member.member, args.Long(0));
        return S_OK;
    }
  }
  // The device is asked before the null test, so a read whose value nobody wants still reaches it.
  const PropertyValue value = device_.Get(id_, member.member);
  if (result == nullptr) return S_OK;
  ::VariantInit(result);
  // The VARIANT's type follows the alternative the device returned, not `member.type`.
  if (const long* number = std::get_if<long>(&value)) {
    V_VT(result) = VT_I4;
    V_I4(result) = *number;
  } else if (const bool* flag = std::get_if<bool>(&value)) {
    V_VT(result) = VT_BOOL;
    V_BOOL(result) = *flag ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const std::string* text = std::get_if<std::string>(&value)) {
    UniqueBstr string = UniqueBstr::FromUtf8(*text);
    // The type is set only once the string exists, so a failed allocation leaves `result` as a
    // valid VT_EMPTY.
    if (string.get() == nullptr) return E_OUTOFMEMORY;
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = string.release();
  }
  return S_OK;
}

}  // namespace cash_changer_sim
