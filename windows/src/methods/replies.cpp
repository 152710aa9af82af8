#include "methods/replies.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "text/bstr_text.h"
#include "torvane_plugin.h"

namespace torvane {

using flutter::EncodableMap;
using flutter::EncodableValue;

void ReplyInteger(MethodResultPtr& result, long value) {
  MethodResultPtr answered = std::move(result);
  answered->Success(EncodableValue(static_cast<int32_t>(value)));
}

void ReplyString(MethodResultPtr& result, const std::string& value) {
  MethodResultPtr answered = std::move(result);
  answered->Success(EncodableValue(value));
}

void ReplyEmpty(MethodResultPtr& result) {
  MethodResultPtr answered = std::move(result);
  answered->Success();
}

void ReplyError(MethodResultPtr& result, const std::string& code) {
  MethodResultPtr answered = std::move(result);
  answered->Error(code, "");
}

void ReplyNotImplemented(MethodResultPtr& result) {
  MethodResultPtr answered = std::move(result);
  answered->NotImplemented();
}

void ReplyComError(MethodResultPtr& result, const char* member, const _com_error& error) {
  const HRESULT hr = error.Error();
  char code[32];
  std::snprintf(code, sizeof(code), " failed: 0x%08lX", static_cast<unsigned long>(hr));
  std::string message = std::string(member) + code;
  try {
    const _bstr_t description = error.Description();
    const wchar_t* text = static_cast<const wchar_t*>(description);
    if (text != nullptr && description.length() > 0) {
      message += ' ';
      message += WideToUtf8(text, description.length());
    }
  } catch (...) {
    // The description is extra; the reply goes out without it.
  }
  MethodResultPtr answered = std::move(result);
  answered->Error("com_error", message, EncodableValue(static_cast<int32_t>(hr)));
}

void ReplyInternalError(MethodResultPtr& result, const char* what) {
  MethodResultPtr answered = std::move(result);
  answered->Error("internal_error", what != nullptr ? what : "");
}

void TorvanePlugin::ReplyStatusMap(MethodResultPtr result, EncodableValue code,
                                   EncodableValue value, EncodableValue message) {
  try {
    EncodableMap map;
    map.emplace(EncodableValue("code"), std::move(code));
    map.emplace(EncodableValue("value"), std::move(value));
    map.emplace(EncodableValue("message"), std::move(message));
    result->Success(EncodableValue(std::move(map)));
  } catch (const std::exception& error) {
    if (result) ReplyInternalError(result, error.what());
  } catch (...) {
    if (result) ReplyInternalError(result, "unknown failure");
  }
}

}  // namespace torvane
