// Taking and letting go of the claim of the shared name.
#include "pipe/shared_name_claim.h"

#include "sim_pipe.h"

namespace cash_changer_sim {

bool SharedNameClaim::Take(SECURITY_ATTRIBUTES* security) {
  if (section_ != nullptr) return true;
  HANDLE section = ::CreateFileMappingW(INVALID_HANDLE_VALUE, security, PAGE_READWRITE, 0,
                                        sizeof(DWORD), sim_pipe::kSharedPipeClaimName);
  if (section == nullptr) return false;
  // For a name already in use the call still succeeds, with a handle to the existing section. Only
  // the last error tells the two apart, so it is read before any other system call.
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(section);
    return false;
  }
  void* view = ::MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
  if (view == nullptr) {
    ::CloseHandle(section);
    return false;
  }
  *static_cast<volatile DWORD*>(view) = ::GetCurrentProcessId();
  ::UnmapViewOfFile(view);
  // The open handle, not the view, keeps the name taken until LetGo closes it.
  section_ = section;
  return true;
}

void SharedNameClaim::LetGo() {
  if (section_ != nullptr) ::CloseHandle(section_);
  section_ = nullptr;
}

}  // namespace cash_changer_sim
