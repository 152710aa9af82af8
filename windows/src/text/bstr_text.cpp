// The conversions between the channel's UTF-8 strings and the control's BSTRs.
#include "text/bstr_text.h"

#include <oleauto.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "trace/trace.h"

namespace torvane {
namespace {

// The HRESULT of the Win32 error that a failed conversion call left; never a success code.
HRESULT LastErrorResult() {
  // Has to be read straight after the failed call, since a later Win32 call may overwrite it.
  const DWORD error = ::GetLastError();
  // HRESULT_FROM_WIN32(0) would be S_OK, hence E_FAIL when no error was recorded.
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// UTF-16 into UTF-8; an unpaired surrogate becomes U+FFFD. False when a conversion call fails.
bool ToUtf8(const wchar_t* text, size_t length, std::string* utf8) {
  utf8->clear();
  // WideCharToMultiByte treats a zero length as an error, so empty text is answered before the
  // call.
  if (length == 0) return true;
  if (length > static_cast<size_t>(INT_MAX)) return false;
  const int wide_length = static_cast<int>(length);
  // The first call only measures. With an explicit length no terminator is counted: "é" is one
  // UTF-16 unit and gives a size of 2.
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text, wide_length, nullptr, 0, nullptr, nullptr);
  if (size < 1) return false;
  utf8->assign(static_cast<size_t>(size), '\0');
  return ::WideCharToMultiByte(CP_UTF8, 0, text, wide_length, utf8->data(), size, nullptr,
                               nullptr) == size;
}

}  // namespace

// The length comes from wcslen, so "AB", NUL, "C" gives "AB". Taking the holder by value frees the
// BSTR on return and also when the conversion raises.
std::string BstrToString(UniqueBstr text) {
  if (text.Get() == nullptr) return std::string();
  std::string utf8;
  if (!ToUtf8(text.Get(), std::wcslen(text.Get()), &utf8)) _com_issue_error(LastErrorResult());
  return utf8;
}

// strlen stops at the first NUL, and the bytes after it are never converted.
_bstr_t StringToBstr(const std::string& text) {
  const size_t length = std::strlen(text.c_str());
  if (length == 0) return _bstr_t(L"");
  if (length > static_cast<size_t>(INT_MAX)) _com_issue_error(E_INVALIDARG);
  const int byte_length = static_cast<int>(length);
  const int wide_length = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), byte_length, nullptr, 0);
  if (wide_length < 1) _com_issue_error(LastErrorResult());
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), byte_length, wide.data(), wide_length) !=
      wide_length) {
    _com_issue_error(LastErrorResult());
  }
  // A copy up to the first NUL; its failed allocation raises E_OUTOFMEMORY.
  return _bstr_t(wide.c_str());
}

// Works from size() instead of strlen, so "A", NUL, "B" becomes a BSTR of length 3. Conversion and
// BSTR allocation failures come back as a status with an empty holder.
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
  // The explicit length keeps embedded NULs, which SysAllocString would stop at.
  BSTR bstr = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  // Null counts as a failure only for non-empty text; for empty text it is returned with kOk, as
  // null stands for the empty string.
  if (bstr == nullptr && !wide.empty()) {
    Trace("SysAllocStringLen failed");
    return {Utf8ToBstrStatus::kAllocationFailed, UniqueBstr()};
  }
  return {Utf8ToBstrStatus::kOk, UniqueBstr(bstr)};
}

_bstr_t CopyUpToFirstNul(const UniqueBstr& text) {
  // This constructor copies, so `text` keeps its own BSTR and the two are freed separately.
  return _bstr_t(static_cast<const wchar_t*>(text.Get()));
}

// The caller owns the BSTR.
BSTR NewEmptyBstr() { return ::SysAllocString(L""); }

std::string WideToUtf8(const wchar_t* text, size_t length) {
  std::string utf8;
  // Unlike BstrToString, a failed conversion raises nothing and gives an empty string, just as
  // null does.
  if (text == nullptr || !ToUtf8(text, length, &utf8)) return std::string();
  return utf8;
}

}  // namespace torvane
