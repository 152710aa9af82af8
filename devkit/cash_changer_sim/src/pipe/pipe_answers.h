// The pipe's own answers, for the lines it cannot hand to the device: a line too long, and a
// request that no control's thread carried out. Both have the control surface's form of a refusal,
// {"sim":ACTION,"ok":false,"error":TEXT}, ACTION the line's first word (at most 32 bytes of it);
// the second adds "unanswered":true, which tells that the device never saw the request.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_ANSWERS_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_ANSWERS_H_

#include <string>
#include <string_view>

namespace cash_changer_sim {

// For a line whose first bytes are `start`.
std::string TooLongAnswer(std::string_view start);

// For `line`, not carried out because of `why`.
std::string UnansweredAnswer(std::string_view line, const std::string& why);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_ANSWERS_H_
