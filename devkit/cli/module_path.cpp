// The program's folder.
#include "module_path.h"

#include <windows.h>

#include <vector>

namespace torvane_cli {

std::wstring BesideProgram(const wchar_t* file_name) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return file_name;
    // A length equal to the buffer size means the path was cut, so the buffer doubles, from 260 to
    // 520 and on, and the call is repeated.
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      size_t slash = path.find_last_of(L"\\/");
      // The slash is kept, so the name can be appended directly.
      return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + file_name;
    }
    if (buffer.size() >= 32768) return file_name;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace torvane_cli
