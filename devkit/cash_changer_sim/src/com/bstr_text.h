// Text between the control's BSTRs and the device's UTF-8 (converted by devkit_support), and an
// owner for a BSTR.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_BSTR_TEXT_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_BSTR_TEXT_H_

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

namespace cash_changer_sim {

// Every character of `text` (SysStringLen of them, embedded NULs kept) in UTF-8; null is "".
// Unpaired surrogates become U+FFFD.
std::string Utf8FromBstr(BSTR text);

// One BSTR, freed with the owner unless released.
class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(BSTR value) : value_(value) {}
  ~UniqueBstr() { ::SysFreeString(value_); }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;

  // A new BSTR of the UTF-8 text; empty (null) when the allocation fails.
  static UniqueBstr FromUtf8(std::string_view text);

  BSTR get() const { return value_; }
  BSTR release() {
    BSTR value = value_;
    value_ = nullptr;
    return value;
  }

 private:
  BSTR value_ = nullptr;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_BSTR_TEXT_H_
