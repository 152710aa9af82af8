// Text for a person: any bytes as a quoted, escaped string that is safe on a terminal, and channel
// values in a short form — {code: 0, message: "success", value: 0}, [1, 2], "text", null.
#ifndef DEVKIT_CLI_READABLE_TEXT_H_
#define DEVKIT_CLI_READABLE_TEXT_H_

#include <flutter/encodable_value.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace torvane_cli {

// `text` in double quotes: UTF-8 as it is, quotes and backslashes escaped, control characters as
// \n, \r, \t or \xNN, and bytes that are not UTF-8 as \xNN. Longer than `max_bytes`, it is cut at
// a character and ends in "…" (0: never cut).
std::string Printable(std::string_view text, size_t max_bytes = 60);

// The same without the quotes (and never cut): text to show as it is, made safe.
std::string PrintableBare(std::string_view text);

// A value in short form. Map keys that are names are written bare.
std::string Readable(const flutter::EncodableValue& value);

// A map in the same short form, each item written by `item_text` (key, item).
std::string ReadableMap(const flutter::EncodableMap& map,
                        const std::function<std::string(const flutter::EncodableValue&,
                                                        const flutter::EncodableValue&)>& item_text);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_READABLE_TEXT_H_
