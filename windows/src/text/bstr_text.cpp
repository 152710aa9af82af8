#include "text/bstr_text.h"

#include <oleauto.h>

#include <climits>

#include "trace/trace.h"

namespace torvane {

std::string BstrToString(UniqueBstr text) {
  // Attached, not copied: the holder frees the BSTR and its cached narrow copy when it goes.
  const bool empty = text.Get() == nullptr;
  _bstr_t holder(text.Release(), false);
  if (empty) return std::string();
  const char* narrow = static_cast<const char*>(holder);
  return narrow != nullptr ? std::string(narrow) : std::string();
}

_bstr_t StringToBstr(const std::string& text) { return _bstr_t(text.c_str()); }

Utf8ToBstrResult Utf8ToBstr(const std::string& text) {
  std::wstring wide;
  if (!text.empty()) {
    if (text.size() > static_cast<size_t>(INT_MAX)) {
      Trace("MultiByteToWideChar size query failed");
      return {Utf8ToBstrStatus::kSizeQueryFailed, UniqueBstr()};
    }
    const int byte_length = static_cast<int>(text.size());
    const int wide_length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), byte_length, nullptr, 0);
    if (wide_length < 1) {
      Trace("MultiByteToWideChar size query failed");
      return {Utf8ToBstrStatus::kSizeQueryFailed, UniqueBstr()};
    }
    wide.assign(static_cast<size_t>(wide_length), L'\0');
    const int converted = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), byte_length,
                                                wide.data(), wide_length);
    if (converted != wide_length) {
      Trace("MultiByteToWideChar convert failed");
      return {Utf8ToBstrStatus::kConversionFailed, UniqueBstr()};
    }
  }
  BSTR bstr = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (bstr == nullptr && !wide.empty()) {
    Trace("SysAllocStringLen failed");
    return {Utf8ToBstrStatus::kAllocationFailed, UniqueBstr()};
  }
  return {Utf8ToBstrStatus::kOk, UniqueBstr(bstr)};
}

_bstr_t CopyUpToFirstNul(const UniqueBstr& text) {
  return _bstr_t(static_cast<const wchar_t*>(text.Get()));
}

BSTR NewEmptyBstr() { return ::SysAllocString(L""); }

std::string WideToUtf8(const wchar_t* text, size_t length) {
  if (text == nullptr || length == 0 || length > static_cast<size_t>(INT_MAX)) {
    return std::string();
  }
  const int wide_length = static_cast<int>(length);
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text, wide_length, nullptr, 0, nullptr, nullptr);
  if (size < 1) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, wide_length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace torvane
