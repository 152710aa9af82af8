// Telling the null handler which reply to give.
#include "null_handler.h"

namespace torvane_bench {

using engine_driver::AppEngine;
using engine_driver::MethodReply;
using flutter::EncodableMap;
using flutter::EncodableValue;

// Packs a reply into one map under a single outcome key ("error", "notImplemented" or "reply")
// beside the method name, and sends it to the null handler as its "remember" call.
void RememberReply(AppEngine& engine, const std::string& method, const MethodReply& reply) {
  EncodableMap remember{{EncodableValue("method"), EncodableValue(method)}};
  switch (reply.kind) {
    case MethodReply::Kind::kError:
      remember[EncodableValue("error")] = EncodableValue(reply.error_code);
      remember[EncodableValue("message")] = EncodableValue(reply.error_message);
      // Without the key the null handler sends its error without details, as the plugin did.
      if (!reply.error_details.IsNull()) {
        remember[EncodableValue("details")] = reply.error_details;
      }
      break;
    case MethodReply::Kind::kNotImplemented:
      remember[EncodableValue("notImplemented")] = EncodableValue(true);
      break;
    case MethodReply::Kind::kSuccess:
      remember[EncodableValue("reply")] = reply.value;
      break;
    default:
      // The key is set even though its value is null: "remember" ignores a map with no outcome
      // key, and an earlier reply would stay in force.
      remember[EncodableValue("reply")] = EncodableValue();
      break;
  }
  engine.Call("remember", EncodableValue(std::move(remember)), kNullChannel);
}

}  // namespace torvane_bench
