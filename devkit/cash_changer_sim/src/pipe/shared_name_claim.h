// SharedNameClaim: which process serves the shared pipe name, \\.\pipe\torvane-sim. The first
// process to start its device while no other holds the claim takes it and serves the name; the
// claim is a named section of the session (sim_pipe::kSharedPipeClaimName) that holds the
// process id, made with the pipe's descriptor. Creating a named object is atomic, so of two
// processes starting at once exactly one takes it. It is let go when the process stops serving.
//
// (The pipe's first instance is also made with FILE_FLAG_FIRST_PIPE_INSTANCE, which refuses a
// name that another process already serves; Wine does not check that flag, the claim works on
// both.)
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_SHARED_NAME_CLAIM_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_SHARED_NAME_CLAIM_H_

#include <windows.h>

namespace cash_changer_sim {

class SharedNameClaim {
 public:
  SharedNameClaim() = default;
  ~SharedNameClaim() { LetGo(); }
  SharedNameClaim(const SharedNameClaim&) = delete;
  SharedNameClaim& operator=(const SharedNameClaim&) = delete;

  // True when this process now holds the claim; false when another does (or it failed).
  bool Take(SECURITY_ATTRIBUTES* security);
  void LetGo();
  bool held() const { return section_ != nullptr; }

 private:
  HANDLE section_ = nullptr;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_SHARED_NAME_CLAIM_H_
