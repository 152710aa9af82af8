// Building the current user's descriptor.
#include "pipe/pipe_security.h"

#include "current_user.h"
#include "sim_pipe.h"

namespace cash_changer_sim {

// The descriptor and attributes hold pointers into user_, acl_ and descriptor_, not copies, so
// these stay members and must not be resized afterwards.
bool PipeSecurity::Make() {
  user_ = sim_pipe::CurrentUserSid();
  if (user_.empty()) return false;
  PSID user = user_.data();
  // ACCESS_ALLOWED_ACE already counts the first DWORD of the SID, hence the subtraction: for a
  // 28-byte SID, 8 + 12 - 4 + 28 = 44 bytes.
  const DWORD acl_size = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) -
                                            sizeof(DWORD) + ::GetLengthSid(user));
  acl_.assign(acl_size, 0);
  PACL acl = reinterpret_cast<PACL>(acl_.data());
  if (!::InitializeAcl(acl, acl_size, ACL_REVISION) ||
      !::AddAccessAllowedAce(acl, ACL_REVISION, sim_pipe::kClientAccess, user) ||
      !::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorOwner(&descriptor_, user, FALSE) ||
      !::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE)) {
    return false;
  }
  attributes_.nLength = sizeof(attributes_);
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  return true;
}

}  // namespace cash_changer_sim
