// Loading DLLs for the command.
#include "dll_functions.h"

#include "message_text.h"

namespace torvane_cli {

// Loads the DLL and, when that fails, joins the path and the system's reason into one message for
// the user.
HMODULE LoadDll(const std::wstring& path, std::string* error) {
  HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) *error = sim_pipe::Utf8Text(path) + ": " + sim_pipe::SystemErrorText(::GetLastError());
  return module;
}

}  // namespace torvane_cli
