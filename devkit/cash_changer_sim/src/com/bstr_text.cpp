// A BSTR's text in UTF-8, and a BSTR made from UTF-8.
#include "com/bstr_text.h"

#include "devkit_support/utf8_text.h"

namespace cash_changer_sim {

std::string Utf8FromBstr(BSTR text) {
  if (text == nullptr) return std::string();
  return devkit_support::Utf8FromWide(std::wstring_view(text, ::SysStringLen(text)));
}

UniqueBstr UniqueBstr::FromUtf8(std::string_view text) {
  const std::wstring wide = devkit_support::WideFromUtf8(text);
  return UniqueBstr(::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
}

}  // namespace cash_changer_sim
