// Writing the pipe's own answers.
#include "pipe/pipe_answers.h"

#include <nlohmann/json.hpp>

#include "sim_pipe.h"

namespace cash_changer_sim {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kShownActionLength = 32;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string FirstWord(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  // The limit counts bytes from the start of the word, so it can cut a multi-byte character in
  // half; Refusal's dump replaces such a fragment. A blank line gives an empty word.
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end]) && end - start < kShownActionLength) ++end;
  return std::string(line.substr(start, end - start));
}

std::string Refusal(std::string_view line, const std::string& error, bool unanswered) {
  // The ordered JSON type writes the keys in the order they are set here, so "sim" comes first.
  Json json;
  json["sim"] = FirstWord(line);
  json["ok"] = false;
  json["error"] = error;
  // The key is left out, not set to false, when it does not apply.
  if (unanswered) json["unanswered"] = true;
  // Junk in the echoed word is replaced, never thrown.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string TooLongAnswer(std::string_view start) {
  // The first bytes of the line are enough, since only its first word is echoed.
  return Refusal(start,
                 "expected a line of at most " + std::to_string(sim_pipe::kMaxRequestBytes) +
                     " bytes on the pipe; the rest of this line is skipped",
                 false);
}

std::string UnansweredAnswer(std::string_view line, const std::string& why) {
  return Refusal(line, why + "; the request was not carried out", true);
}

}  // namespace cash_changer_sim
