// Text between the channel and the control. The channel carries std::string (UTF-8 as the codec
// delivers it); the control takes and gives BSTRs. Which code page each conversion uses, and who
// frees each BSTR, is part of the plugin's behaviour:
//   BstrToString  control -> channel, ANSI code page, takes the BSTR over;
//   StringToBstr  channel -> control, ANSI code page, the returned holder owns the BSTR;
//   Utf8ToBstr    channel -> control, UTF-8, the result owns the BSTR; failures are results;
//   NewEmptyBstr  the empty string that starts DirectIO's in/out string argument.
#ifndef TORVANE_WINDOWS_SRC_TEXT_BSTR_TEXT_H_
#define TORVANE_WINDOWS_SRC_TEXT_BSTR_TEXT_H_

#include <windows.h>
#include <comutil.h>

#include <string>

#include "text/unique_bstr.h"

namespace torvane {

// Takes over `text` (a BSTR the control returned; null stands for the empty string) and gives its
// text in the ANSI code page, up to its first NUL. The BSTR is freed before this returns.
// Raises _com_error when the conversion or an allocation fails.
std::string BstrToString(UniqueBstr text);

// The text up to its first NUL, converted from the ANSI code page into a new BSTR owned by the
// returned holder. Raises _com_error when the conversion or the allocation fails.
_bstr_t StringToBstr(const std::string& text);

enum class Utf8ToBstrStatus { kOk, kSizeQueryFailed, kConversionFailed, kAllocationFailed };

struct Utf8ToBstrResult {
  Utf8ToBstrStatus status;
  // The new BSTR; may be null for the empty text.
  UniqueBstr bstr;
};

// Converts every byte of `text` (embedded NULs included) from UTF-8 into a new BSTR. Invalid
// sequences are replaced, not rejected. Each failure writes its own trace line and is returned.
Utf8ToBstrResult Utf8ToBstr(const std::string& text);

// A copy of `text` up to its first NUL (SysAllocString), owned by the returned holder. Raises
// _com_error(E_OUTOFMEMORY) when the copy of a non-null text fails.
_bstr_t CopyUpToFirstNul(const UniqueBstr& text);

// SysAllocString of the empty wide string; null when the allocation fails.
BSTR NewEmptyBstr();

// Wide text into UTF-8 for the channel (error descriptions); invalid UTF-16 is replaced.
std::string WideToUtf8(const wchar_t* text, size_t length);

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_TEXT_BSTR_TEXT_H_
