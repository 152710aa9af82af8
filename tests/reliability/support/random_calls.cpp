/*
 * Drives the plugin with random calls against a scripted fake control and records failures and how
 * often each outcome occurs. Step applies a script first, so that the call after it meets the
 * changed control, then sends the call and passes the delivery to CheckCallDelivery and
 * CountReply. Checkpoint runs between stretches of steps and checks the events sent in them. A
 * failure is recorded under the step's index, and the step goes on.
 */
#include "random_calls.h"

#include "delivery_checks.h"
#include "plugin_methods.h"

namespace reliability {

using engine_driver::MethodReply;
using flutter::EncodableValue;

RandomCalls::RandomCalls(run_support::Random& random, FuzzSession& session,
                         devkit_runner::TraceFile& trace, RunRecord& record, bool huge_strings,
                         bool refused_unadvise)
    : values_(random, huge_strings),
      scripter_(random, refused_unadvise),
      session_(session),
      trace_(trace),
      record_(record) {}

void RandomCalls::Step(uint64_t index) {
  fake::FakeCashChanger& control = session_.control();
  const std::vector<ScriptAction> actions = scripter_.Next();
  if (!actions.empty()) {
    ControlScripter::Apply(actions, control);
    for (const ScriptAction& action : actions) {
      if (action.kind != ScriptAction::Kind::kFireEvent) continue;
      record_.Count("events_fired");
      ++events_fired_;
    }
    // The trace is read before the call is made, so a warning found here belongs to the script
    // just applied and not to the call.
    const std::string warning = WrapperWarning(trace_.TakeNew());
    if (!warning.empty()) record_.Fail(index, "an event made the wrapper warn: " + warning);
    record_.Count("scripted");
  }
  const std::string name = values_.MethodName();
  const PluginMethod* method = FindPluginMethod(name);
  record_.Count(method != nullptr ? "plugin_names" : "other_names");
  const EncodableValue arguments = values_.Arguments(method);
  // Tested on the finished value, because Text() mixes valid strings, broken ones and random bytes
  // that may turn out either way.
  const bool utf8 = AllTextIsUtf8(arguments);
  if (!utf8) record_.Count("calls_with_text_not_utf8");
  record_.Count("calls");
  const Delivery delivery = session_.Send(0, EncodeCall(name, arguments));
  const std::string fault = CheckCallDelivery(method, delivery, utf8);
  if (!fault.empty()) {
    record_.Fail(index, "call " + Shortened(engine_driver::Describe(EncodableValue(name)), 100) +
                            "(" + Shortened(engine_driver::Describe(arguments)) + "): " + fault);
  }
  CountReply(delivery);
}

void RandomCalls::Checkpoint(uint64_t index) {
  const std::string warning = WrapperWarning(session_.Pump());
  if (!warning.empty()) record_.Fail(index, "pumping made the wrapper warn: " + warning);
  const std::string sent = CheckSentEvents(session_, 0, &events_sent_);
  if (!sent.empty()) record_.Fail(index, sent);
  // Discarded last, once the warnings and the sent events of the stretch have been checked.
  session_.control().ClearReleaseLog();
  trace_.Empty();
}

void RandomCalls::CountReply(const Delivery& delivery) {
  if (delivery.answered) record_.Count("replies");
  // Decoded even when no answer came; a kind not named below adds to no outcome counter.
  const MethodReply reply = engine_driver::DecodeReply(delivery.reply.data(), delivery.reply.size());
  switch (reply.kind) {
    case MethodReply::Kind::kSuccess:
      record_.Count("success");
      break;
    case MethodReply::Kind::kError:
      record_.Count(reply.error_code == "com_error" ? "com_error" : "other_error");
      break;
    case MethodReply::Kind::kNotImplemented:
      record_.Count("not_implemented");
      break;
    default:
      break;
  }
  if (!delivery.calls.empty()) record_.Count("reached_control");
}

}  // namespace reliability
