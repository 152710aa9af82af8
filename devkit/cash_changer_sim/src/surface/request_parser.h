// Parsing one control-surface line into a Request (the grammar is in request.h). Pure: it
// touches no device, so that any input can be tried on it alone.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_SURFACE_REQUEST_PARSER_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_SURFACE_REQUEST_PARSER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "surface/request.h"

namespace cash_changer_sim {

inline constexpr size_t kMaxLineLength = 65536;
inline constexpr size_t kMaxStatusTextLength = 4096;

struct ParsedRequest {
  // The action's word as given (at most 32 bytes of it), for the answer's "sim" field.
  std::string action;
  std::optional<Request> request;
  // What was expected, when there is no request.
  std::string error;
};

ParsedRequest ParseRequest(std::string_view line);

// One usage line per action, as "help" lists them.
const std::vector<std::string>& UsageLines();

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_SURFACE_REQUEST_PARSER_H_
