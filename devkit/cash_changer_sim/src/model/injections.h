// What a test injects into the simulated device: the next call of a member failing (with an OPOS
// result, or at the COM level) and delays per member. Not locked: the device guards it.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_INJECTIONS_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_INJECTIONS_H_

#include <array>
#include <optional>
#include <string>

#include "model/members.h"

namespace cash_changer_sim {

struct Fault {
  enum class Kind {
    kOpos,  // the call answers `code` and `extended` as its OPOS result, without effect
    kCom,   // the call fails at the COM level with `hresult`
  };
  Kind kind = Kind::kOpos;
  long code = 0;
  long extended = 0;
  long hresult = 0;
  // A COM failure returned by Invoke itself, with an error object, instead of DISP_E_EXCEPTION
  // with the HRESULT in the EXCEPINFO.
  bool direct = false;
};

inline constexpr long kMaxDelayMs = 60000;

class Injections {
 public:
  // Arms a fault for the next call of `member`; an error text when the fault cannot apply to it
  // (an OPOS result for a read-only property, which has no result code).
  std::string SetFault(Member member, const Fault& fault);
  // The fault armed for this call of `member`, disarmed. A COM fault applies to any call; an OPOS
  // fault only to a call that has a result code (a method, a property put), so a read of a
  // read-write property leaves it armed for the next put.
  std::optional<Fault> TakeFault(Member member, bool call_has_result_code);
  void ClearFaults();

  // 0 to kMaxDelayMs.
  std::string SetDelay(Member member, long milliseconds);
  long Delay(Member member) const;
  // Seconds for a dispense, the enabling of the device, the deposit steps and the health check;
  // zero for the rest.
  void SetRealisticDelays();
  void ZeroDelays();

 private:
  std::array<std::optional<Fault>, kMemberCount> faults_{};
  std::array<long, kMemberCount> delays_{};
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_INJECTIONS_H_
