#include "methods/replies.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <utility>

#include "device/control_error.h"
#include "plugin/plugin_core.h"
#include "text/bstr_text.h"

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
  // The text needs 20 bytes with its NUL: 11 for " failed: 0x", 8 digits and the end.
  std::snprintf(code, sizeof(code), " failed: 0x%08lX", static_cast<unsigned long>(hr));
  std::string message = std::string(member) + code;
  try {
    const _bstr_t description = error.Description();
    const wchar_t* text = static_cast<const wchar_t*>(description);
    // A _bstr_t without a string converts to a null pointer, so an error with no description keeps
    // the short message.
    if (text != nullptr && description.length() > 0) {
      message += ' ';
      message += WideToUtf8(text, description.length());
    }
  } catch (...) {
    // The description is extra; the reply goes out without it.
  }
  MethodResultPtr answered = std::move(result);
  // As int32 the HRESULT is negative for failures: 0x80004005 arrives as -2147467259.
  answered->Error("com_error", message, EncodableValue(static_cast<int32_t>(hr)));
}

void ReplyInternalError(MethodResultPtr& result, const char* what) {
  MethodResultPtr answered = std::move(result);
  answered->Error("internal_error", what != nullptr ? what : "");
}

void ReplyCaughtFailure(MethodResultPtr& result, const char* name) {
  if (!result) return;
  try {
    // Throws the current exception again so that the clauses below can sort it; with no exception
    // in progress this would end the process. ControlError has to stand before _com_error, which
    // would otherwise catch it and lose the member's name.
    throw;
  } catch (const ControlError& error) {
    ReplyComError(result, error.member(), error);
  } catch (const _com_error& error) {
    ReplyComError(result, name, error);
  } catch (const std::exception& error) {
    ReplyInternalError(result, error.what());
  } catch (...) {
    ReplyInternalError(result, "unknown failure");
  }
}

void PluginCore::ReplyStatusMap(MethodResultPtr result, EncodableValue code,
                                   EncodableValue value, EncodableValue message) {
  try {
    EncodableMap map;
    map.emplace(EncodableValue("code"), std::move(code));
    map.emplace(EncodableValue("value"), std::move(value));
    map.emplace(EncodableValue("message"), std::move(message));
    result->Success(EncodableValue(std::move(map)));
  } catch (...) {
    ReplyCaughtFailure(result, "ReplyStatusMap");
  }
}

}  // namespace torvane
