// The report's text helpers.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "report_sections.h"

namespace torvane_bench {

// Helpers the report's sections share: Format runs printf formatting twice, first to measure and
// then to write, and Number reads a figure, taking a missing or non-numeric one as 0.
std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // The measuring pass uses up its argument list, so the writing pass needs a copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text;
  if (length > 0) {
    // One more for the null vsnprintf writes, cut off again below.
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, again);
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}

double Number(const nlohmann::json& value, const char* key) {
  return value.contains(key) && value[key].is_number() ? value[key].get<double>() : 0;
}

}  // namespace torvane_bench
