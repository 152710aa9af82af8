/*
 * Every overload turns its value into text and passes it to one helper, which joins the pieces in
 * a single buffer and writes them to the chosen stream.
 */
#include "trace/trace.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace torvane {
namespace {

void WriteLine(std::FILE* stream, std::string_view text, std::string_view more) {
  std::string line;
  line.reserve(text.size() + more.size() + 1);
  line.append(text).append(more).push_back('\n');
  // Writing by length keeps any zero bytes inside the text.
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace

void Trace(std::string_view text) { WriteLine(stderr, text, {}); }

void Trace(std::string_view text, long number) {
  // The temporary string lives until the call returns, so the view of it stays valid.
  WriteLine(stderr, text, std::to_string(number));
}

void Trace(std::string_view text, std::string_view more) {
  WriteLine(stderr, text, more);
}

void TraceHex(std::string_view text, long code) {
  char digits[16];
  // Where long is wider than 32 bits, the mask drops the sign extension: -1 gives 0xFFFFFFFF,
  // which takes 11 of the 16 bytes with its terminator.
  std::snprintf(digits, sizeof(digits), "0x%08lX", static_cast<unsigned long>(code) & 0xFFFFFFFFUL);
  WriteLine(stderr, text, digits);
}

void TraceAddress(std::string_view text, const void* address) {
  std::ostringstream printed;
  printed << address;
  WriteLine(stderr, text, printed.str());
}

void TraceOut(std::string_view text) { WriteLine(stdout, text, {}); }

void TraceOut(std::string_view text, long number) {
  WriteLine(stdout, text, std::to_string(number));
}

void TraceOut(std::string_view text, std::string_view more) { WriteLine(stdout, text, more); }

}  // namespace torvane
