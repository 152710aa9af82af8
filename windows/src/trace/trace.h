// Trace lines: the plugin's only output besides its replies. Every line goes through these
// functions: one write of the text and its value, a line end, and a flush, so that the exact texts
// stay easy to find and to test. Lines go to standard error unless they are named *Out, which go to
// standard output.
//
// The texts of the trace lines are kept exactly as they are, on purpose, quirks included: their
// spellings, their full-width "。。", their mix of English, Chinese and Japanese. Apps, support
// scripts and log readers at tills search for them. Never "fix" one; a new line may be worded
// freely.
#ifndef TORVANE_WINDOWS_SRC_TRACE_TRACE_H_
#define TORVANE_WINDOWS_SRC_TRACE_TRACE_H_

#include <string_view>

namespace torvane {

// "text"
void Trace(std::string_view text);
// "text" followed at once by the number in signed decimal.
void Trace(std::string_view text, long number);
// "text" followed at once by more text, byte for byte.
void Trace(std::string_view text, std::string_view more);
// "text" followed at once by a 32-bit code (an HRESULT) as "0x" and 8 upper-case hex digits.
void TraceHex(std::string_view text, long code);
// "text" followed at once by an address, printed as the standard stream prints a pointer value.
void TraceAddress(std::string_view text, const void* address);

// The same, on standard output.
void TraceOut(std::string_view text);
void TraceOut(std::string_view text, long number);
void TraceOut(std::string_view text, std::string_view more);

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_TRACE_TRACE_H_
