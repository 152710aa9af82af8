// Comparing names as the control compares them: the ASCII letters without regard to case, every
// other byte as it is.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_ASCII_CASE_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_ASCII_CASE_H_

#include <string_view>

namespace cash_changer_sim {

bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_ASCII_CASE_H_
