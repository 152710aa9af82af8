// Short names of the result codes a reply carries, for the readable form: "106 (illegal)". Which
// methods answer a result code as their integer reply (the others answer an amount or a value).
#ifndef DEVKIT_CLI_RESULT_NAMES_H_
#define DEVKIT_CLI_RESULT_NAMES_H_

#include <cstdint>
#include <string>

namespace torvane_cli {

// The name of a known non-zero result code ("closed", "over-dispense", "cash box out"), or null.
const char* ResultName(int64_t code);

// Whether `method`'s integer reply is a result code.
bool RepliesWithResultCode(const std::string& method);

// `code` with its name in parentheses when it has one: "112 (timeout)", "0", "-1".
std::string CodeText(int64_t code);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_RESULT_NAMES_H_
