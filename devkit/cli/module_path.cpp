// The program's folder.
#include "module_path.h"

#include "devkit_support/module_path.h"

namespace torvane_cli {

std::wstring BesideProgram(const wchar_t* file_name) {
  const std::wstring path = devkit_support::ModuleFilePath(nullptr);
  // With no path the bare name is returned. Otherwise slash + 1 keeps the separator: `C:\t\a.exe`
  // and `x.dll` give `C:\t\x.dll`.
  if (path.empty()) return file_name;
  const size_t slash = path.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + file_name;
}

}  // namespace torvane_cli
