// Text between the channel and the control. The channel carries std::string, always UTF-8 (the
// codec's strings are, and the app's side rejects anything else); the control takes and gives
// BSTRs (UTF-16). The ANSI code page never touches channel text. Who frees each BSTR is part of
// the plugin's behaviour:
//   BstrToString  control -> channel, up to the first NUL, takes the BSTR over;
//   StringToBstr  channel -> control, up to the first NUL, the returned holder owns the BSTR;
//   Utf8ToBstr    channel -> control, every byte, the result owns the BSTR; failures are results;
//   NewEmptyBstr  the empty string that starts DirectIO's in/out string argument.
// Malformed input is replaced, never refused: an unpaired surrogate from the control and invalid
// UTF-8 from the channel become U+FFFD.
#ifndef TORVANE_WINDOWS_SRC_TEXT_BSTR_TEXT_H_
#define TORVANE_WINDOWS_SRC_TEXT_BSTR_TEXT_H_

#include <windows.h>
#include <comutil.h>

#include <string>

#include "text/unique_bstr.h"

namespace torvane {

// Takes over `text` (a BSTR the control returned; null stands for the empty string) and gives its
// text in UTF-8, up to its first NUL. The BSTR is freed before this returns. Raises _com_error
// when the conversion fails.
std::string BstrToString(UniqueBstr text);

// The text up to its first NUL, converted from UTF-8 into a new BSTR owned by the returned holder.
// Raises _com_error when the conversion or the allocation fails.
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
