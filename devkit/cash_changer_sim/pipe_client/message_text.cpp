// Converting to UTF-8, and asking the system for an error's words.
#include "message_text.h"

#include "devkit_support/utf8_text.h"

namespace sim_pipe {

// Makes UTF-8 message texts, where "?" marks a failed conversion so that it differs from an empty
// input.
std::string Utf8Text(const std::wstring& text) {
  if (text.empty()) return std::string();
  const std::string utf8 = devkit_support::Utf8FromWide(text);
  return utf8.empty() ? "?" : utf8;
}

std::string SystemErrorText(DWORD error) {
  wchar_t* message = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length > 0 && message != nullptr ? std::wstring(message, length) : L"";
  // The system allocated this buffer, and the text has been copied out of it by now.
  if (message != nullptr) ::LocalFree(message);
  // System messages usually end in a full stop and a line break, which would split the sentence:
  // "Access is denied.\r\n" for 5 becomes "Access is denied (error 5)".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  std::string result = Utf8Text(text);
  if (result.empty()) result = "system error";
  return result + " (error " + std::to_string(error) + ")";
}

}  // namespace sim_pipe
