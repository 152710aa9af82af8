// The dispatcher: every method call on the channel "torvane" enters here, is traced, and goes to
// the method of the same name in the method table, which answers it.
#include <string>
#include <utility>

#include "methods/method_table.h"
#include "methods/replies.h"
#include "plugin/plugin_core.h"
#include "trace/trace.h"

namespace torvane {
namespace {

// The not-initialized replies are the same for every call: their values are made once.
const std::string& NotInitializedText() {
  static const std::string text(kNotInitialized);
  return text;
}

const flutter::EncodableValue& NotInitializedStatusMap() {
  static const flutter::EncodableValue map(flutter::EncodableMap{
      {flutter::EncodableValue("code"), flutter::EncodableValue(-1)},
      {flutter::EncodableValue("value"), flutter::EncodableValue(0)},
      {flutter::EncodableValue("message"), flutter::EncodableValue(NotInitializedText())},
  });
  return map;
}

// The reply of a method that needs the control, when the plugin holds none.
void ReplyWithoutControl(WithoutControl without_control, MethodResultPtr& result) {
  switch (without_control) {
    case WithoutControl::kStatusMap: {
      // As PluginCore::ReplyStatusMap answers: the result taken over, a failure answered.
      MethodResultPtr answered = std::move(result);
      try {
        answered->Success(NotInitializedStatusMap());
      } catch (...) {
        ReplyCaughtFailure(answered, "ReplyStatusMap");
      }
      return;
    }
    case WithoutControl::kTracedInteger:
      Trace(kNotInitialized);
      ReplyInteger(result, -1);
      return;
    case WithoutControl::kInteger:
      ReplyInteger(result, -1);
      return;
    default:
      ReplyError(result, NotInitializedText());
      return;
  }
}

}  // namespace

void PluginCore::RunMethodCall(const MethodCall& method_call, MethodResultPtr result) {
  Trace("TorvanePlugin::HandleMethodCall");
  Trace("method_call.method_name() = ", method_call.method_name());
  const MethodEntry* method = FindMethod(method_call.method_name());
  if (method == nullptr) {
    ReplyNotImplemented(result);
    return;
  }
  // A method answers its own outcomes; what escapes it is answered here, unless the method (or a
  // routine it handed the result to) has answered already.
  try {
    if (method->called_line != nullptr) Trace(method->called_line);
    if (method->without_control != WithoutControl::kRuns && !control) {
      ReplyWithoutControl(method->without_control, result);
      return;
    }
    GateResult(result);
    method->handler(*this, method_call, result);
    // Every method answers; should one ever end without doing so, the app still gets a reply.
    if (result) ReplyInternalError(result, "no reply");
  } catch (...) {
    ReplyCaughtFailure(result, method->name);
  }
}

}  // namespace torvane
