/*
 * Judges what a message to the plugin left behind (reply bytes, process output, the fake's call
 * records) and returns the first fault as text, empty when there is none. The checks of one
 * delivery only read it. The closing checks drive the session themselves: they reset the control,
 * send more calls or destroy the plugin, so CheckStillAnswers has to run before
 * CheckReferencesBack. CheckSentEvents has to run before that one too, because messages still
 * stored in the engine would be taken for ones sent after the plugin went.
 */
#include "delivery_checks.h"
#include "method_catalogue.h"

#include <cstdint>
#include <variant>
#include <vector>

#include "bstr_content.h"
#include "control_script.h"
#include "devkit_support/utf8_text.h"
#include "wire_walk.h"

namespace reliability {
namespace {

using engine_driver::Describe;
using engine_driver::MethodReply;
using flutter::EncodableMap;
using flutter::EncodableValue;

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : "; ") + item;
  return text;
}

}  // namespace

// Returns the warning from its first word to the end of its line. Without a newline after it, npos
// minus `at` is still at least the rest of the text, so substr gives everything up to the end.
std::string WrapperWarning(const std::string& trace) {
  for (const char* warning : {"Failed to respond to a message", "Only one of Success, Error"}) {
    const size_t at = trace.find(warning);
    if (at != std::string::npos) return trace.substr(at, trace.find('\n', at) - at);
  }
  return "";
}

// Compares whole lines, leaving out a carriage return before the newline. For the trace
// "ab\r\nabc\n" and the line "ab", the first line shrinks from 3 characters to 2 and counts, the
// second has 3 and does not, so the result is 1. A last line without a newline is compared as
// well.
size_t CountLines(const std::string& trace, const std::string& line) {
  size_t count = 0;
  size_t start = 0;
  while (start < trace.size()) {
    size_t end = trace.find('\n', start);
    if (end == std::string::npos) end = trace.size();
    size_t length = end - start;
    // The length test keeps a blank line from reading the character before `start`.
    if (length > 0 && trace[start + length - 1] == '\r') --length;
    if (trace.compare(start, length, line) == 0 && length == line.size()) ++count;
    start = end + 1;
  }
  return count;
}

// Descends through lists and through both sides of map entries until one string fails. Null,
// numbers and typed arrays hold no text and give true, as do empty containers.
bool AllTextIsUtf8(const EncodableValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return devkit_support::IsUtf8(*text);
  }
  if (const auto* list = std::get_if<flutter::EncodableList>(&value)) {
    for (const EncodableValue& item : *list) {
      if (!AllTextIsUtf8(item)) return false;
    }
  }
  if (const auto* map = std::get_if<EncodableMap>(&value)) {
    for (const auto& entry : *map) {
      if (!AllTextIsUtf8(entry.first) || !AllTextIsUtf8(entry.second)) return false;
    }
  }
  return true;
}

std::string CheckCallDelivery(const PluginMethod* method, const Delivery& delivery,
                              bool call_text_is_utf8) {
  if (!delivery.answered) return "no reply";
  // The raw bytes are walked before DecodeReply sees them, so the checks below work on a reply
  // already known to be one envelope.
  const WalkResult bytes =
      CheckReplyBytes(delivery.reply.data(), delivery.reply.size(), call_text_is_utf8);
  if (!bytes.ok) return "reply bytes not one envelope: " + bytes.why;
  const MethodReply reply = engine_driver::DecodeReply(delivery.reply.data(), delivery.reply.size());
  // A null `method` stands for a name the plugin does not have.
  if (method == nullptr) {
    if (reply.kind != MethodReply::Kind::kNotImplemented) {
      return "a name that is none of the plugin's got " + Shortened(Describe(reply));
    }
    if (!delivery.calls.empty()) return "a name that is none of the plugin's reached the control";
  } else {
    const std::string form = CheckReplyForm(*method, reply);
    if (!form.empty()) return Shortened(form);
  }
  const std::string warning = WrapperWarning(delivery.trace);
  if (!warning.empty()) return "the wrapper warned: " + warning;
  // Send collects the output of one message, so the handler's line must be there exactly once: 0
  // means the call did not reach the handler, 2 that it was handled twice.
  const size_t dispatched = CountLines(delivery.trace, "TorvanePlugin::HandleMethodCall");
  if (dispatched != 1) return "dispatched " + std::to_string(dispatched) + " times";
  if (!delivery.rejections.empty()) return "control calls refused: " + Shortened(Joined(delivery.rejections));
  return "";
}

std::string CheckSentEvents(FuzzSession& session, size_t i, uint64_t* events) {
  std::string fault;
  for (const engine_driver::SentMethodCall& sent : session.engine(i).SentCalls()) {
    // Counting goes on after a fault, so *events covers all the messages while `fault` keeps the
    // first bad one.
    ++*events;
    const bool known = sent.method == "DataEvent" || sent.method == "DirectIOEvent" ||
                       sent.method == "StatusUpdateEvent";
    // `decoded` is tested first, so the other fields are not judged when decoding failed. The
    // argument must be held as int32_t; a 64-bit integer is a fault even when its value is small.
    if (fault.empty() &&
        (!sent.decoded || sent.channel != "torvane" || !known ||
         !std::holds_alternative<int32_t>(sent.arguments))) {
      fault = "the plugin sent the app " + Shortened(Describe(sent));
    }
  }
  session.engine(i).ClearSentCalls();
  return fault;
}

// Resets the control first, so that a scripted result or failure cannot be mistaken for damage to
// the plugin. The first call checks that the plugin replies at all, the second that a call still
// gets through to the control and back.
std::string CheckStillAnswers(FuzzSession& session, size_t i) {
  fake::FakeCashChanger& control = session.control(i);
  ControlScripter::Reset(control);
  // Whatever one-call failure is still waiting goes with two full openings (each makes more member
  // calls than any such failure waits for).
  for (int drain = 0; drain < 2; ++drain) {
    session.Send(i, EncodeCall(catalogue::kOpenCashChanger, EncodableValue()));
  }
  session.Pump();

  const Delivery version =
      session.Send(i, EncodeCall(catalogue::kGetPlatformVersion, EncodableValue()));
  const MethodReply version_reply = engine_driver::DecodeReply(version.reply.data(), version.reply.size());
  // `text` is null when the value is not a string. Eight characters are compared, the space
  // included: "Windows 10" passes, a bare "Windows" does not.
  const auto* text = std::get_if<std::string>(&version_reply.value);
  if (!version.answered || version_reply.kind != MethodReply::Kind::kSuccess || text == nullptr ||
      text->compare(0, 8, "Windows ") != 0) {
    return "getPlatformVersion afterwards gave " + Describe(version_reply);
  }

  const EncodableValue arguments(EncodableMap{{EncodableValue("dispense"), EncodableValue(1500)}});
  const Delivery dispense = session.Send(i, EncodeCall(catalogue::kDispenseChange, arguments));
  const MethodReply dispense_reply =
      engine_driver::DecodeReply(dispense.reply.data(), dispense.reply.size());
  const MethodReply expected = MethodReply::Success(EncodableValue(EncodableMap{
      {EncodableValue("code"), EncodableValue(0)},
      {EncodableValue("value"), EncodableValue(1500)},
      {EncodableValue("message"), EncodableValue("success")},
  }));
  // Send clears the fake's record beforehand, so these are the calls of this dispense alone. The
  // vectors are compared whole: a missing, extra or reordered call is a fault.
  const std::vector<std::string> expected_calls = {"CurrentExit=1", "DispenseChange(1500)"};
  if (!dispense.answered || dispense_reply != expected || dispense.calls != expected_calls) {
    return "dispenseChange(1500) afterwards gave " + Describe(dispense_reply) + " with control calls " +
           Joined(dispense.calls);
  }
  return "";
}

std::string CheckReferencesBack(FuzzSession& session, size_t i, unsigned long* references,
                                size_t* sinks_left) {
  fake::FakeCashChanger& control = session.control(i);
  // Resetting before the plugin is destroyed lets its teardown meet a control that answers
  // success, so a scripted failure does not leave a sink behind at this point.
  ControlScripter::Reset(control);
  session.DestroyPlugin(i);
  // Messages already queued are handled before the counts are read. Both figures are stored ahead
  // of the first return, so the caller has them even when a fault is reported.
  session.Pump();
  *references = control.ExternalRefCount();
  *sinks_left = control.AdvisedSinkCount();
  if (*references != 1) {
    return "after the plugin went the fake had " + std::to_string(*references) +
           " references (1 is the registration's)";
  }
  // One event of each kind goes to whatever sinks are still advised; with none left, nothing
  // receives them.
  control.FireDataEvent(0);
  control.FireStatusUpdateEvent(11);
  long data = 0;
  torvane_test::OwnedBstr text(L"");
  control.FireDirectIOEvent(1, &data, text.address());
  // Pumping gives anything the events posted a chance to run, and collects the output in which a
  // warning would appear.
  const std::string after = session.Pump();
  const std::string warning = WrapperWarning(after);
  if (!warning.empty()) return "an event after the plugin went made the wrapper warn: " + warning;
  if (!session.engine(i).SentCalls().empty()) return "an event after the plugin went was sent";
  return "";
}

void RecordReferencesBack(FuzzSession& session, size_t i, uint64_t case_index, RunRecord& record,
                          bool refused_unadvise) {
  unsigned long references = 0;
  size_t sinks_left = 0;
  // The figures are recorded whether or not there was a fault, and a run can record both faults
  // under the same case.
  const std::string back = CheckReferencesBack(session, i, &references, &sinks_left);
  if (!back.empty()) record.Fail(case_index, back);
  if (!refused_unadvise && sinks_left != 0) {
    record.Fail(case_index, std::to_string(sinks_left) +
                                " event sinks still advised though no Unadvise was refused");
  }
  record.Set("references_after", std::to_string(references));
  record.Set("sinks_left_by_refused_unadvise", std::to_string(sinks_left));
}

}  // namespace reliability
