// The C++ layer over the engine driver API.

#include "app_engine.h"

#include <cstdio>
#include <iomanip>
#include <memory>
#include <sstream>
#include <type_traits>
#include <utility>

namespace engine_driver {

namespace {

// Sends method calls to an engine through the EngineDriver C functions and turns the answers into
// MethodReply objects. A call is encoded to bytes and sent on a channel, which yields an id;
// WaitForReply pumps messages until that id has a reply, and ReplyTo decodes it. In the other
// direction, SentCalls decodes the messages the driver has recorded. The helpers in the unnamed
// namespace render values as text, and the Describe and PrintTo overloads build on them.
void AppendQuoted(const std::string& text, std::ostringstream& out) {
  out << '"';
  for (char c : text) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the `< 0x20` test
    // below, so the range check uses the unsigned value.
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\r':
        out << "\\r";
        break;
      case '\t':
        out << "\\t";
        break;
      default:
        // Other control bytes become a two-digit hex escape, so byte 1 prints as \x01. Bytes from
        // 0x80 up pass through unchanged, which keeps UTF-8 text intact.
        if (byte < 0x20 || byte == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
          out << escaped;
        } else {
          out << c;
        }
    }
  }
  out << '"';
}

// The shortest text that reads back as the same double.
void AppendDouble(double value, std::ostringstream& out) {
  // Tries growing precision until the text parses back to the same value: 0.5 stops at 1 digit,
  // and 100 also stops at 1, as 1e+02. Seventeen significant digits are enough for a double, and
  // that last round also ends the loop for NaN, which equals nothing.
  for (int precision = 1; precision <= 17; ++precision) {
    std::ostringstream attempt;
    attempt << std::setprecision(precision) << value;
    std::istringstream back(attempt.str());
    double read = 0;
    back >> read;
    if (read == value || precision == 17) {
      std::string text = attempt.str();
      // Marks whole numbers as doubles: 25 becomes 25.0, unlike the int32 25. The `n` in the set
      // keeps "inf" and "nan" free of the suffix.
      if (text.find_first_of(".eEn") == std::string::npos) {
        text += ".0";
      }
      out << text;
      return;
    }
  }
}

// Prints the element type before the brackets, as in int32[1, 2], so that lists of different types
// with equal numbers read differently. An empty list prints as int32[].
template <typename T>
void AppendTypedList(const char* name, const std::vector<T>& list, std::ostringstream& out) {
  out << name << '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) {
      out << ", ";
    }
    if constexpr (std::is_floating_point_v<T>) {
      // Floats are widened first, so the digits are those of the double: 0.1f prints as
      // 0.10000000149011612.
      AppendDouble(static_cast<double>(list[i]), out);
    } else {
      // Without the cast a uint8_t would be streamed as a character, 65 as A.
      out << static_cast<int64_t>(list[i]);
    }
  }
  out << ']';
}

// Recurses into lists and maps, so nested values come out in full. The case numbers must follow
// the order of the variant's alternatives: on a mismatch std::get throws std::bad_variant_access.
// An index with no case prints nothing.
void AppendValue(const flutter::EncodableValue& value, std::ostringstream& out) {
  switch (value.index()) {
    case 0:
      out << "null";
      break;
    case 1:
      out << (std::get<bool>(value) ? "true" : "false");
      break;
    case 2:
      out << std::get<int32_t>(value);
      break;
    case 3:
      // The suffix tells an int64 from an int32 of the same value: 5L against 5.
      out << std::get<int64_t>(value) << 'L';
      break;
    case 4:
      AppendDouble(std::get<double>(value), out);
      break;
    case 5:
      AppendQuoted(std::get<std::string>(value), out);
      break;
    case 6:
      AppendTypedList("uint8", std::get<std::vector<uint8_t>>(value), out);
      break;
    case 7:
      AppendTypedList("int32", std::get<std::vector<int32_t>>(value), out);
      break;
    case 8:
      AppendTypedList("int64", std::get<std::vector<int64_t>>(value), out);
      break;
    case 9:
      AppendTypedList("float64", std::get<std::vector<double>>(value), out);
      break;
    case 10: {
      const auto& list = std::get<flutter::EncodableList>(value);
      out << '[';
      for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
          out << ", ";
        }
        AppendValue(list[i], out);
      }
      out << ']';
      break;
    }
    case 11: {
      const auto& map = std::get<flutter::EncodableMap>(value);
      out << '{';
      bool first = true;
      for (const auto& pair : map) {
        if (!first) {
          out << ", ";
        }
        first = false;
        AppendValue(pair.first, out);
        out << ": ";
        AppendValue(pair.second, out);
      }
      out << '}';
      break;
    }
    case 12:
      out << "<custom>";
      break;
    case 13:
      AppendTypedList("float32", std::get<std::vector<float>>(value), out);
      break;
  }
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::ostringstream out;
  out << std::hex << std::setfill('0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      out << ' ';
    }
    // setw holds for one output only, so it is set again for each byte, while the hex base and the
    // fill stay. The bytes 0 and 10 give "00 0a".
    out << std::setw(2) << static_cast<int>(bytes[i]);
  }
  return out.str();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AppEngine.

AppEngine::AppEngine() : engine_(EngineDriverCreate()) {}

// The engine handle is owned here, from EngineDriverCreate in the constructor until this call.
AppEngine::~AppEngine() {
  EngineDriverDestroy(engine_);
}

FlutterDesktopPluginRegistrarRef AppEngine::registrar() const {
  return EngineDriverGetRegistrar(engine_);
}

HMODULE AppEngine::LoadPlugin(const wchar_t* dll, const char* register_function) {
  return EngineDriverLoadPlugin(engine_, dll, register_function);
}

MethodReply AppEngine::Call(const std::string& method,
                            const flutter::EncodableValue* arguments,
                            const std::string& channel) {
  return WaitForReply(StartCall(method, arguments, channel));
}

MethodReply AppEngine::Call(const std::string& method,
                            const flutter::EncodableValue& arguments,
                            const std::string& channel) {
  return Call(method, &arguments, channel);
}

// Sends without waiting. The returned id is what WaitForReply, HasReply and ReleaseReply take;
// WaitForReply treats a negative one as having no reply.
int64_t AppEngine::StartCall(const std::string& method,
                             const flutter::EncodableValue* arguments,
                             const std::string& channel) {
  std::vector<uint8_t> message = EncodeCall(method, arguments);
  return EngineDriverSendMessage(engine_, channel.c_str(), message.data(), message.size());
}

// Encodes like StartCall but goes through EngineDriverPostMessage, and likewise leaves it to the
// caller to collect the reply by id.
int64_t AppEngine::PostCall(const std::string& method,
                            const flutter::EncodableValue* arguments,
                            const std::string& channel) {
  std::vector<uint8_t> message = EncodeCall(method, arguments);
  return EngineDriverPostMessage(engine_, channel.c_str(), message.data(), message.size());
}

int64_t AppEngine::PostCall(const std::string& method,
                            const flutter::EncodableValue& arguments,
                            const std::string& channel) {
  return PostCall(method, &arguments, channel);
}

// Looks for the reply as soon as the send returns, with no pumping or waiting here. If there is
// none yet, the result is NoReply, and the caller gets no id to ask again with.
MethodReply AppEngine::CallNow(const std::string& method,
                               const flutter::EncodableValue* arguments,
                               const std::string& channel) {
  std::vector<uint8_t> message = EncodeCall(method, arguments);
  return ReplyTo(
      EngineDriverSendMessageNow(engine_, channel.c_str(), message.data(), message.size()));
}

MethodReply AppEngine::SendRaw(const std::string& channel, const std::vector<uint8_t>& bytes) {
  // data() of an empty vector may or may not be null, so an empty message is passed as nullptr
  // explicitly.
  return WaitForReply(EngineDriverSendMessage(engine_, channel.c_str(),
                                              bytes.empty() ? nullptr : bytes.data(),
                                              bytes.size()));
}

// Only tests for the reply: it asks for neither bytes nor size and releases nothing, so
// WaitForReply can poll with it before ReplyTo fetches the content.
bool AppEngine::HasReply(int64_t id) const {
  return EngineDriverGetReply(engine_, id, nullptr, nullptr);
}

uint64_t AppEngine::ReplySequence(int64_t id) const {
  return EngineDriverReplySequence(engine_, id);
}

MethodReply AppEngine::WaitForReply(int64_t id, DWORD milliseconds) {
  if (id < 0) {
    return MethodReply::NoReply();
  }
  // The deadline is fixed once, so messages that wake the loop don't extend the total wait.
  const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
  // A reply that is already there is returned without pumping. A null registrar ends the wait
  // early.
  while (!HasReply(id) && registrar() != nullptr) {
    EngineDriverPumpMessages();
    // Pumping can bring the reply or take the registrar away, so both are checked again before
    // blocking; otherwise the wait could run on with nothing left to wait for.
    if (HasReply(id) || registrar() == nullptr) {
      break;
    }
    const ULONGLONG now = ::GetTickCount64();
    // Tested after the pump, so a timeout of 0 still pumps once. It also keeps the subtraction
    // below from wrapping: with a deadline of 5000 and a time of 4200, the wait is at most 800 ms.
    if (now >= deadline) {
      break;
    }
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
  }
  // Also reached on timeout, where ReplyTo finds nothing and returns NoReply.
  return ReplyTo(id);
}

bool AppEngine::PostClose() {
  return EngineDriverPostClose(engine_);
}

MethodReply AppEngine::ReplyTo(int64_t id) const {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  if (!EngineDriverGetReply(engine_, id, &bytes, &size)) {
    return MethodReply::NoReply();
  }
  MethodReply reply = DecodeReply(bytes, size);
  // With keeps_replies_ set, the driver's reply is left in place and releasing it is up to the
  // caller, through ReleaseReply.
  if (!keeps_replies_) {
    // The reply holds its own copy of the bytes.
    EngineDriverReleaseReply(engine_, id);
  }
  return reply;
}

bool AppEngine::ReleaseReply(int64_t id) {
  return EngineDriverReleaseReply(engine_, id);
}

// Builds a new list on each call, in the driver's index order, and leaves the driver's record in
// place; ClearSentCalls is the separate step for emptying it.
std::vector<SentMethodCall> AppEngine::SentCalls() const {
  std::vector<SentMethodCall> calls;
  const size_t count = EngineDriverSentMessageCount(engine_);
  for (size_t i = 0; i < count; ++i) {
    const char* channel = nullptr;
    const uint8_t* message = nullptr;
    size_t message_size = 0;
    DWORD thread_id = 0;
    // A failed lookup ends the loop, and the calls gathered so far are still returned.
    if (!EngineDriverGetSentMessage(engine_, i, &channel, &message, &message_size, &thread_id)) {
      break;
    }
    SentMethodCall call;
    // Building a std::string from a null pointer is undefined, so a null channel becomes an empty
    // name.
    call.channel = channel ? channel : "";
    call.thread_id = thread_id;
    call.sequence = EngineDriverSentMessageSequence(engine_, i);
    DecodeSentCall(message, message_size, &call);
    calls.push_back(std::move(call));
  }
  return calls;
}

void AppEngine::ClearSentCalls() {
  EngineDriverClearSentMessages(engine_);
}

void AppEngine::DestroyRegistrar() {
  EngineDriverDestroyRegistrar(engine_);
}

size_t AppEngine::PumpMessages() {
  return EngineDriverPumpMessages();
}

void AppEngine::PumpMessagesFor(DWORD milliseconds) {
  EngineDriverPumpMessagesFor(milliseconds);
}

// ---------------------------------------------------------------------------------------------
// Text.

std::string Describe(const flutter::EncodableValue& value) {
  std::ostringstream out;
  AppendValue(value, out);
  return out.str();
}

// Each kind has its own form, for example error("E", "bad", null). Only an undecodable reply shows
// its raw bytes, in hex.
std::string Describe(const MethodReply& reply) {
  std::ostringstream out;
  switch (reply.kind) {
    case MethodReply::Kind::kNoReply:
      out << "no reply";
      break;
    case MethodReply::Kind::kNotImplemented:
      out << "not implemented";
      break;
    case MethodReply::Kind::kSuccess:
      out << "success ";
      AppendValue(reply.value, out);
      break;
    case MethodReply::Kind::kError:
      out << "error(";
      AppendQuoted(reply.error_code, out);
      out << ", ";
      AppendQuoted(reply.error_message, out);
      out << ", ";
      AppendValue(reply.error_details, out);
      out << ')';
      break;
    case MethodReply::Kind::kUndecodable:
      out << "undecodable [" << Hex(reply.bytes) << ']';
      break;
  }
  return out.str();
}

// A decoded call reads like "ch".open(null) from thread 12. The channel is quoted and escaped, the
// method name is written as it is.
std::string Describe(const SentMethodCall& call) {
  std::ostringstream out;
  AppendQuoted(call.channel, out);
  if (call.decoded) {
    out << '.' << call.method << '(';
    AppendValue(call.arguments, out);
    out << ')';
  } else {
    out << " undecodable [" << Hex(call.bytes) << ']';
  }
  out << " from thread " << call.thread_id;
  return out.str();
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// the type it prints.
void PrintTo(const MethodReply& reply, std::ostream* os) {
  *os << Describe(reply);
}

void PrintTo(const SentMethodCall& call, std::ostream* os) {
  *os << Describe(call);
}

}  // namespace engine_driver

namespace flutter {

// Placed in flutter, the namespace of EncodableValue, for the same lookup; in engine_driver it
// would not be found for this type.
void PrintTo(const EncodableValue& value, std::ostream* os) {
  *os << engine_driver::Describe(value);
}

}  // namespace flutter
