// Reading the process token's user.
#include "current_user.h"

namespace sim_pipe {

// Copies the user's SID out of the process token and compares other SIDs with a fresh copy. The
// SID that TokenUser gives points into the buffer it was read into, so its bytes are copied before
// that buffer goes.
std::vector<BYTE> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  // The first call has no buffer and fails, but it sets size to the bytes needed.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  std::vector<BYTE> sid;
  if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (::IsValidSid(user)) {
      sid.resize(::GetLengthSid(user));
      if (!::CopySid(static_cast<DWORD>(sid.size()), sid.data(), user)) sid.clear();
    }
  }
  ::CloseHandle(token);
  return sid;
}

bool IsCurrentUser(PSID sid) {
  if (sid == nullptr || !::IsValidSid(sid)) return false;
  std::vector<BYTE> user = CurrentUserSid();
  // A token that could not be read matches nobody.
  return !user.empty() && ::EqualSid(sid, user.data()) != FALSE;
}

}  // namespace sim_pipe
