// PipeSecurity: the security descriptor of the device's pipe and of the claim of the shared name.
// Its owner is the current user (the process token's user), and its DACL has one entry, which
// grants that user sim_pipe::kClientAccess: no other account, not even for reading (a pipe made
// without a descriptor lets every account read it).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_SECURITY_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_SECURITY_H_

#include <windows.h>

#include <vector>

namespace cash_changer_sim {

class PipeSecurity {
 public:
  // False when the token's user could not be read or the descriptor not made.
  bool Make();

  // For CreateNamedPipeW and CreateFileMappingW; valid while this object lives and is not moved.
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  std::vector<BYTE> user_;
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_ = {};
  SECURITY_ATTRIBUTES attributes_ = {};
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_SECURITY_H_
