/*
 * Narrows the method catalogue to the methods the fuzzers call, and judges whether a decoded reply
 * matches what the catalogue says its method can give. The list is built once and then only read,
 * so pointers from FindPluginMethod stay valid. CheckReplyForm sends a success to HasForm, which
 * tests the exact type held, and an error to IsComError or to a comparison with the method's own
 * codes. An empty string means that the reply fits.
 */
#include "method_catalogue.h"
#include "plugin_methods.h"

#include <cstdint>
#include <cstdlib>
#include <variant>

namespace reliability {
namespace {

using engine_driver::Describe;
using engine_driver::MethodReply;
using flutter::EncodableMap;
using flutter::EncodableValue;

bool IsStatusMap(const EncodableValue& value) {
  const auto* map = std::get_if<EncodableMap>(&value);
  // With exactly three entries and each of the three keys found below, no extra key can be
  // present.
  if (map == nullptr || map->size() != 3) return false;
  auto at = [map](const char* key) -> const EncodableValue* {
    auto found = map->find(EncodableValue(key));
    return found == map->end() ? nullptr : &found->second;
  };
  const EncodableValue* code = at("code");
  const EncodableValue* item = at("value");
  const EncodableValue* message = at("message");
  return code != nullptr && std::holds_alternative<int32_t>(*code) && item != nullptr &&
         (std::holds_alternative<int32_t>(*item) || std::holds_alternative<std::string>(*item)) &&
         message != nullptr && std::holds_alternative<std::string>(*message);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "<Member> failed: 0x<8 hex digits>" and an optional " <description>", with the HRESULT as details.
bool IsComError(const MethodReply& reply) {
  const std::string& message = reply.error_message;
  const std::string marker = " failed: 0x";
  // Text before the marker is required, so the member name cannot be missing. In "Open failed:
  // 0x80040154 text" the marker starts at 4 and is 11 characters long, so the digits are 15 to 22
  // and position 23 must be a blank. Both numbers are compared as uint32_t because this HRESULT is
  // the negative int32 -2147221164 in the details.
  const size_t at = message.find(marker);
  if (at == std::string::npos || at == 0) return false;
  const size_t digits = at + marker.size();
  if (message.size() < digits + 8) return false;
  for (size_t i = digits; i < digits + 8; ++i) {
    if (!IsHexDigit(message[i])) return false;
  }
  if (message.size() > digits + 8 && message[digits + 8] != ' ') return false;
  const auto hr = static_cast<uint32_t>(std::strtoul(message.substr(digits, 8).c_str(), nullptr, 16));
  const auto* details = std::get_if<int32_t>(&reply.error_details);
  return details != nullptr && static_cast<uint32_t>(*details) == hr;
}

bool HasForm(ReplyForm form, const EncodableValue& value) {
  switch (form) {
    case ReplyForm::kInteger:
      return std::holds_alternative<int32_t>(value);
    case ReplyForm::kStatusMap:
      return IsStatusMap(value);
    case ReplyForm::kString:
      return std::holds_alternative<std::string>(value);
    case ReplyForm::kPlatformVersion: {
      const auto* text = std::get_if<std::string>(&value);
      return text != nullptr && (*text == "Windows 10+" || *text == "Windows 8" ||
                                 *text == "Windows 7" || *text == "Windows ");
    }
    case ReplyForm::kEmpty:
      return value.IsNull();
  }
  return false;
}

}  // namespace

const std::vector<PluginMethod>& PluginMethods() {
  static const std::vector<PluginMethod> methods = [] {
    std::vector<PluginMethod> called;
    for (const catalogue::Method& method : catalogue::Methods()) {
      if (std::string(method.name) != catalogue::kUseDeviceThread) called.push_back(method);
    }
    return called;
  }();
  return methods;
}

const PluginMethod* FindPluginMethod(const std::string& name) {
  for (const PluginMethod& method : PluginMethods()) {
    if (name == method.name) return &method;
  }
  return nullptr;
}

std::string CheckReplyForm(const PluginMethod& method, const MethodReply& reply) {
  switch (reply.kind) {
    case MethodReply::Kind::kSuccess:
      if (HasForm(method.form, reply.value)) return "";
      break;
    case MethodReply::Kind::kError:
      if (method.com_errors && reply.error_code == "com_error" && IsComError(reply)) return "";
      // A method's own error carries its code alone: the message must be empty and the details
      // null, so a right code with extra text is still reported.
      for (const std::string& code : method.errors) {
        if (reply.error_code == code && reply.error_message.empty() &&
            reply.error_details.IsNull()) {
          return "";
        }
      }
      break;
    default:
      break;
  }
  return std::string("a reply that ") + method.name + " never gives: " + Describe(reply);
}

}  // namespace reliability
