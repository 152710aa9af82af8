// The seeded fuzzer of raw message bytes: valid method calls, mutated (cut short, wrong type tags,
// huge size prefixes, deep nesting, random bytes, junk after the call, flipped bits, bytes put in
// or taken out, a first value that is not a string), delivered on the channel "torvane" straight
// from a buffer that touches an inaccessible page (after its end or before its start, in turn), so
// that any read outside the message faults and is reported with its case.
//
// What the wrapper documents (devkit/flutter/README.md) is asserted exactly:
//   - a message whose first value is not a string cannot be a method call: it is answered with the
//     empty reply (not implemented), the wrapper writes "Unable to construct method call from
//     message on channel torvane", and the plugin is not called;
//   - any other message is a method call, decoded as the reader documents (a read past the end
//     gives zeros, a size larger than what is left gives null, nesting past 1000 is refused, bytes
//     after the arguments are ignored): the plugin handles exactly that call. A second engine with
//     its own plugin and fake, scripted alike, gets the call as a valid message laid out as the
//     app's side writes it (for junk after a valid call: that call itself), and both must give the
//     same reply bytes and the same control calls.
//
//   message_fuzz_test [--count N] [--seed S]     (N messages; default 20000; S replays a run)
#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/standard_method_codec.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "control_script.h"
#include "crash_report.h"
#include "delivery_checks.h"
#include "devkit_runner/trace_file.h"
#include "fuzz_session.h"
#include "guarded_buffer.h"
#include "message_mutator.h"
#include "plugin_methods.h"
#include "random.h"
#include "run_options.h"
#include "run_record.h"
#include "value_generator.h"
#include "wire_walk.h"

namespace reliability {
namespace {

using flutter::EncodableValue;

constexpr uint64_t kDefaultMessages = 20000;
constexpr uint64_t kCheckEvery = 1000;
constexpr size_t kLargestMessage = 4 << 20;
constexpr char kUndecodableLine[] =
    "Unable to construct method call from message on channel torvane";
constexpr size_t kMessenger = 0;  // gets the malformed messages
constexpr size_t kReference = 1;  // gets the calls they decode to

std::unique_ptr<flutter::MethodCall<EncodableValue>> Decode(const uint8_t* bytes, size_t size) {
  return flutter::StandardMethodCodec::GetInstance().DecodeMethodCall(bytes, size);
}

std::vector<uint8_t> Encode(const flutter::MethodCall<EncodableValue>& call) {
  return *flutter::StandardMethodCodec::GetInstance().EncodeMethodCall(call);
}

// Whether `bytes` decode to a call that encodes back to exactly `bytes`: then the reader read
// every byte as the writer laid it out, and stopped at the end (the C++ writer's empty typed list
// before more data is read otherwise).
bool RoundTrips(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<flutter::MethodCall<EncodableValue>> call = Decode(bytes.data(), bytes.size());
  return call != nullptr && Encode(*call) == bytes;
}

std::string Hex(const std::vector<uint8_t>& bytes, size_t limit = 48) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    if (i > 0) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  if (bytes.size() > limit) text += " … (" + std::to_string(bytes.size()) + " bytes)";
  return text;
}

class MessageRun {
 public:
  MessageRun(RunRecord& record, FuzzSession& session) : record_(record), session_(session) {}

  void Check(uint64_t index, const MutatedMessage& message, const uint8_t* placed,
             const std::vector<uint8_t>& clean) {
    const std::string where = std::string(MutationName(message.mutation)) + " [" + Hex(message.bytes) + "]";
    const std::optional<std::string> name = ReadMethodName(placed, message.bytes.size());
    // The test's own copy of the codec reads the guarded bytes too.
    const std::unique_ptr<flutter::MethodCall<EncodableValue>> decoded =
        Decode(placed, message.bytes.size());
    const Delivery delivery = session_.Send(kMessenger, placed, message.bytes.size());
    // The reference plugin handles every call the messenger's plugin handled, so that both fakes'
    // scripts (sequences, one-call failures) stay in step.
    std::optional<Delivery> expected;
    if (decoded != nullptr) {
      std::vector<uint8_t> reference;
      if (message.mutation == Mutation::kTrailingJunk && RoundTrips(clean)) {
        reference = clean;
        record_.Count("junk_after_a_call");
      } else {
        reference = EncodeCallAsApp(decoded->method_name(), decoded->arguments());
      }
      expected = session_.Send(kReference, reference);
    }

    if (name.has_value() != (decoded != nullptr) ||
        (decoded != nullptr && decoded->method_name() != *name)) {
      return Fail(index, where, "the reader took a method name other than its documentation says");
    }
    if (!delivery.answered) return Fail(index, where, "no reply");
    record_.Count("replies");
    const std::string warning = WrapperWarning(delivery.trace);
    if (!warning.empty()) return Fail(index, where, "the wrapper warned: " + warning);

    if (!name.has_value()) {
      record_.Count("undecodable");
      if (!delivery.reply.empty()) return Fail(index, where, "not answered with the empty reply");
      if (CountLines(delivery.trace, kUndecodableLine) != 1) {
        return Fail(index, where, "the wrapper did not say once that it cannot decode it");
      }
      if (CountLines(delivery.trace, "TorvanePlugin::HandleMethodCall") != 0 ||
          !delivery.calls.empty()) {
        return Fail(index, where, "the plugin was called");
      }
      return;
    }

    record_.Count("decodable");
    if (CountLines(delivery.trace, kUndecodableLine) != 0) {
      return Fail(index, where, "a decodable call was reported as undecodable");
    }
    const PluginMethod* method = FindPluginMethod(*name);
    const bool utf8 = decoded->arguments() == nullptr || AllTextIsUtf8(*decoded->arguments());
    const std::string fault = CheckCallDelivery(method, delivery, utf8);
    if (!fault.empty()) return Fail(index, where, fault);
    if (delivery.reply != expected->reply || delivery.calls != expected->calls) {
      return Fail(index, where,
                  "handled otherwise than the call it decodes to: reply " +
                      Shortened(engine_driver::Describe(
                          engine_driver::DecodeReply(delivery.reply.data(), delivery.reply.size()))) +
                      " against " +
                      Shortened(engine_driver::Describe(engine_driver::DecodeReply(
                          expected->reply.data(), expected->reply.size()))));
    }
    record_.Count("compared");
  }

 private:
  void Fail(uint64_t index, const std::string& where, const std::string& what) {
    record_.Fail(index, where + ": " + what);
  }

  RunRecord& record_;
  FuzzSession& session_;
};

TEST(MessageFuzz, MalformedMessagesGetTheWrappersAnswerAndNoReadLeavesTheMessage) {
  const run_support::RunOptions options = run_support::ReadRunOptions(kDefaultMessages);
  RunRecord record("message_fuzz", options);
  record.SetCases(options.count);
  run_support::Random random(options.seed);
  ValueGenerator values(random, /*huge_strings=*/false);
  ControlScripter scripter(random);
  MessageMutator mutator(random);
  GuardedBuffer buffer(kLargestMessage);
  {
    devkit_runner::TraceFile trace(L"reliability_message_fuzz.trace");
    const HANDLE console = trace.console();
    devkit_runner::WriteConsoleLine(
        console, "[reliability] message_fuzz seed=" + std::to_string(options.seed) +
                     " messages=" + std::to_string(options.count));
    CrashReport crash("message_fuzz", options.seed, console, &buffer);
    FuzzSession session(trace, 2);
    MessageRun run(record, session);
    uint64_t events = 0;

    for (uint64_t i = 0; i < options.count; ++i) {
      CrashReport::SetCase(i);
      // Both fakes count their calls from here, so that a failure scripted for the n-th call
      // strikes the same call on both, though a message that decodes to no call reaches only the
      // first engine.
      session.control(kMessenger).ClearCalls();
      session.control(kReference).ClearCalls();
      const std::vector<ScriptAction> actions = scripter.Next();
      if (!actions.empty()) {
        ControlScripter::Apply(actions, session.control(kMessenger));
        ControlScripter::Apply(actions, session.control(kReference));
        const std::string warning = WrapperWarning(trace.TakeNew());
        if (!warning.empty()) record.Fail(i, "an event made the wrapper warn: " + warning);
      }
      const std::string name = values.MethodName();
      const std::vector<uint8_t> clean = EncodeCall(name, values.Arguments(FindPluginMethod(name)));
      const MutatedMessage message = mutator.Mutate(clean);
      record.Count(MutationName(message.mutation));
      const GuardedBuffer::Edge edge = i % 2 == 0 ? GuardedBuffer::Edge::kEnd : GuardedBuffer::Edge::kStart;
      const uint8_t* placed = buffer.Place(message.bytes, edge);
      if (placed == nullptr) {
        record.Count("too_large_to_place");
        continue;
      }
      run.Check(i, message, placed, clean);

      if ((i + 1) % kCheckEvery == 0 || i + 1 == options.count) {
        const std::string warning = WrapperWarning(session.Pump());
        if (!warning.empty()) record.Fail(i, "pumping made the wrapper warn: " + warning);
        for (size_t engine = 0; engine < session.engine_count(); ++engine) {
          const std::string sent = CheckSentEvents(session, engine, &events);
          if (!sent.empty()) record.Fail(i, sent);
        }
        trace.Empty();
      }
    }
    record.Count("events_sent", events);

    const std::string answers = CheckStillAnswers(session, kMessenger);
    if (!answers.empty()) record.Fail(options.count, answers);
    RecordReferencesBack(session, kMessenger, options.count, record);
  }
  record.Report();
}

}  // namespace
}  // namespace reliability
