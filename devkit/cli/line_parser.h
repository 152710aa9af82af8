// The grammar of a session's lines, one line at a time:
//   METHOD [JSON]      a call on "torvane"; METHOD is letters, digits and '_' (not starting with a
//                      digit); JSON, when given, is the call's arguments (one JSON value)
//   send METHOD [JSON] the same call, posted without waiting for its reply
//   sim ACTION ...     an action on the simulated cash changer, handed to the simulator as it is
//   wait MS            pump the platform thread for MS milliseconds
//   wait EVENT [MS]    wait for an event named EVENT, at most MS milliseconds (default 10000);
//                      EVENT is one of the names the plugin sends (kEventNames)
//   help               the lines and the simulator's actions
//   quit               ends the session (the rest of the input is not read)
// Blank lines and lines whose first non-blank character is '#' are skipped; a line that starts with
// "##" is a heading, shown to a person (readable output) and left out of JSON. Words are separated
// by blanks or tabs.
#ifndef DEVKIT_CLI_LINE_PARSER_H_
#define DEVKIT_CLI_LINE_PARSER_H_

#include <flutter/encodable_value.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace torvane_cli {

constexpr uint32_t kDefaultWaitMs = 10000;
// The longest wait a line may ask for: an hour.
constexpr uint32_t kMaxWaitMs = 3600000;

// The events the plugin sends, the names a `wait EVENT` line may take.
inline constexpr const char* kEventNames[] = {"DataEvent", "DirectIOEvent", "StatusUpdateEvent"};

struct ParsedLine {
  enum class Kind { kSkip, kHeading, kCall, kSim, kWait, kHelp, kQuit, kError };
  Kind kind = Kind::kSkip;

  // kHeading: the text after "##", without the blanks around it.
  std::string heading;

  // kCall (also for a send line)
  bool send = false;
  std::string method;
  bool has_arguments = false;
  flutter::EncodableValue arguments;

  // kSim: the text after "sim", and its first word.
  std::string sim_request;
  std::string sim_action;

  // kWait: an event name, or empty to pump for wait_ms.
  std::string wait_event;
  uint32_t wait_ms = 0;

  // kError: what was wrong and what was expected.
  std::string error;
};

ParsedLine ParseLine(std::string_view line);

// Whether `name` is a method or event name: [A-Za-z_][A-Za-z0-9_]*.
bool IsName(std::string_view name);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_LINE_PARSER_H_
