// The names of the results, as the README's table of codes lists them.
#include "result_names.h"


namespace torvane_cli {
namespace {

struct Named {
  int64_t code;
  const char* name;
};

constexpr Named kNames[] = {
    {101, "closed"},
    {102, "claimed"},
    {103, "not claimed"},
    {104, "no service"},
    {105, "disabled"},
    {106, "illegal"},
    {107, "no hardware"},
    {108, "offline"},
    {109, "no such device"},
    {111, "failure"},
    {112, "timeout"},
    {113, "busy"},
    {114, "extended"},
    {201, "over-dispense"},
    {204, "over"},
    {206, "set error"},
    {207, "set error"},
    {215, "set error"},
    {225, "clear-input error"},
    {1001, "cash box out"},
};

// The methods whose integer reply is a result code: the deposit's steps, claiming and closing,
// the health check, collecting, restoring, and every DirectIO reply.
constexpr const char* kCodeMethods[] = {
    "claimDevice",         "closeCashChanger",   "fixDeposit",
    "endDeposit",          "depositRepay",       "collectAll",
    "checkChangerStatus",  "errorRestore",       "startSupply",
    "countClear",          "reset",              "beginDepositOutside",
    "dispenseChangeOutside", "dispenseCashOutside", "beginCashReturn",
};

}  // namespace

const char* ResultName(int64_t code) {
  for (const Named& named : kNames) {
    if (named.code == code) return named.name;
  }
  return nullptr;
}

bool RepliesWithResultCode(const std::string& method) {
  for (const char* name : kCodeMethods) {
    if (method == name) return true;
  }
  return false;
}

std::string CodeText(int64_t code) {
  std::string text = std::to_string(code);
  const char* name = ResultName(code);
  if (name != nullptr) text += std::string(" (") + name + ")";
  return text;
}

}  // namespace torvane_cli
