// The program's folder, and texts for paths and system errors.
#include "module_path.h"

#include <windows.h>

#include <vector>

namespace torvane_cli {

std::wstring BesideProgram(const wchar_t* file_name) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return file_name;
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      size_t slash = path.find_last_of(L"\\/");
      return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + file_name;
    }
    if (buffer.size() >= 32768) return file_name;
    buffer.resize(buffer.size() * 2);
  }
}

std::string PathText(const std::wstring& path) {
  if (path.empty()) return std::string();
  int size = ::WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr,
                                   0, nullptr, nullptr);
  if (size <= 0) return "?";
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), &text[0], size,
                        nullptr, nullptr);
  return text;
}

std::string SystemErrorText(unsigned long error) {
  wchar_t* message = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length > 0 && message ? std::wstring(message, length) : std::wstring();
  if (message) ::LocalFree(message);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  std::string result = PathText(text);
  if (result.empty()) result = "system error";
  return result + " (error " + std::to_string(error) + ")";
}

}  // namespace torvane_cli
