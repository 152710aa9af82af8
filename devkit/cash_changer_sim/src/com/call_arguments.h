// The checks a type library's IDispatch::Invoke makes before a member runs, and the arguments it
// hands the member: the right flags for the member's kind, the DISPID_PROPERTYPUT named argument
// of a put and no other named argument, the member's exact argument count, each by-value argument
// coerced to its parameter's type (VariantChangeType; what cannot be coerced is a type mismatch),
// and each in/out argument passed by reference with exactly its parameter's type.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_CALL_ARGUMENTS_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_CALL_ARGUMENTS_H_

#include <windows.h>
#include <oaidl.h>

#include <array>
#include <cstddef>

#include "model/members.h"

namespace cash_changer_sim {

class CallArguments {
 public:
  static constexpr size_t kMaxParams = 3;

  CallArguments();
  ~CallArguments();
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  // S_OK when `member` may run with `params`; otherwise the HRESULT Invoke answers, with
  // *arg_error (when not null) set to the rgvarg index of a mismatched argument.
  HRESULT Check(const MemberInfo& member, WORD flags, const DISPPARAMS* params, UINT* arg_error);

  // A property write (the value is parameter 0).
  bool is_put() const { return is_put_; }

  // Parameter `i` (0 = the first), of the type the member declares.
  long Long(size_t i) const { return V_I4(&values_[i]); }
  bool Bool(size_t i) const { return V_BOOL(&values_[i]) != VARIANT_FALSE; }
  BSTR Bstr(size_t i) const { return V_BSTR(&values_[i]); }
  long* LongRef(size_t i) const { return V_I4REF(references_[i]); }
  BSTR* BstrRef(size_t i) const { return V_BSTRREF(references_[i]); }
  VARIANT_BOOL* BoolRef(size_t i) const { return V_BOOLREF(references_[i]); }

 private:
  HRESULT Take(ValueType type, size_t param, VARIANTARG* arg, UINT index, UINT* arg_error);

  bool is_put_ = false;
  std::array<VARIANT, kMaxParams> values_;            // coerced by-value arguments, owned
  std::array<VARIANTARG*, kMaxParams> references_{};  // the caller's by-reference arguments
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_CALL_ARGUMENTS_H_
