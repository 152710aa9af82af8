// The dispatcher: every method call on the channel "torvane" enters here, is traced, and goes to
// the method of the same name in the method table, which answers it.
#include <utility>

#include "methods/method_table.h"
#include "methods/replies.h"
#include "plugin/plugin_core.h"
#include "trace/trace.h"

namespace torvane {
namespace {

// The reply of a method that needs the control, when the plugin holds none.
void ReplyWithoutControl(PluginCore& plugin, WithoutControl without_control,
                         MethodResultPtr& result) {
  switch (without_control) {
    case WithoutControl::kStatusMap:
      plugin.ReplyStatusMap(std::move(result), flutter::EncodableValue(-1),
                            flutter::EncodableValue(0), flutter::EncodableValue(kNotInitialized));
      return;
    case WithoutControl::kTracedInteger:
      Trace(kNotInitialized);
      ReplyInteger(result, -1);
      return;
    case WithoutControl::kInteger:
      ReplyInteger(result, -1);
      return;
    default:
      ReplyError(result, kNotInitialized);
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
      ReplyWithoutControl(*this, method->without_control, result);
      return;
    }
    method->handler(*this, method_call, result);
    // Every method answers; should one ever end without doing so, the app still gets a reply.
    if (result) ReplyInternalError(result, "no reply");
  } catch (...) {
    ReplyCaughtFailure(result, method->name);
  }
}

}  // namespace torvane
