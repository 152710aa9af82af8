// The standard codec: the serializer, the message codec and the method codec, and the byte buffer
// streams they read and write with.
//
// Format: each value is a type tag byte and a payload, in host byte order. Sizes (string bytes,
// element and entry counts) are one byte below 254, 254 then a uint16, or 255 then a uint32.
// Doubles and the elements of typed lists are aligned to their size, counted from the start of the
// whole buffer.

#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "byte_buffer_streams.h"
#include "include/flutter/encodable_value.h"
#include "include/flutter/standard_codec_serializer.h"
#include "include/flutter/standard_message_codec.h"
#include "include/flutter/standard_method_codec.h"

namespace flutter {

// ---------------------------------------------------------------------------------------------
// Byte buffer streams.

namespace {

// The live buffer readers of this thread, most recent first. Readers are made on the stack by the
// codecs below, so they come and go in order.
thread_local ByteBufferStreamReader* readers_on_thread = nullptr;

// Nested lists and maps deeper than this are refused, so that a hostile message cannot exhaust
// the stack.
constexpr int kMaxNesting = 1000;

}  // namespace

// A null pointer counts as an empty buffer whatever size says, so the first read fails instead of
// touching memory.
ByteBufferStreamReader::ByteBufferStreamReader(const uint8_t* bytes, size_t size)
    : bytes_(bytes), size_(bytes ? size : 0), next_on_thread_(readers_on_thread) {
  // The serializer only gets a ByteStreamReader pointer. Being on this list is what lets
  // FindOnThisThread get back to the concrete reader, with its remaining bytes, failure flag and
  // nesting count.
  readers_on_thread = this;
}

// Unlinks through a pointer to the link, so the head and a reader further down are removed the
// same way. The list is thread_local, so a reader has to be destroyed on the thread that made it.
ByteBufferStreamReader::~ByteBufferStreamReader() {
  for (ByteBufferStreamReader** link = &readers_on_thread; *link; link = &(*link)->next_on_thread_) {
    if (*link == this) {
      *link = next_on_thread_;
      break;
    }
  }
}

// Recognises a reader by address, after the cast to the base class so that both sides are the same
// kind of pointer. A stream of another class, or one made on another thread, gives nullptr, and
// the callers then skip their checks.
ByteBufferStreamReader* ByteBufferStreamReader::FindOnThisThread(ByteStreamReader* stream) {
  for (ByteBufferStreamReader* reader = readers_on_thread; reader; reader = reader->next_on_thread_) {
    if (static_cast<ByteStreamReader*>(reader) == stream) {
      return reader;
    }
  }
  return nullptr;
}

// Moving to the end makes each later read of one or more bytes fail as well. Decoding therefore
// runs out quickly with zeros, and 0 is also the kNull tag, so values read after a failure come
// out as null.
void ByteBufferStreamReader::Fail() {
  std::cerr << "Invalid read in StandardCodecByteStreamReader" << std::endl;
  location_ = size_;
  failed_ = true;
}

uint8_t ByteBufferStreamReader::ReadByte() {
  if (location_ >= size_) {
    Fail();
    return 0;
  }
  return bytes_[location_++];
}

void ByteBufferStreamReader::ReadBytes(uint8_t* buffer, size_t length) {
  // location_ never passes size_, so the subtraction cannot wrap, while location_ + length could
  // for a huge length.
  if (length > size_ - location_) {
    Fail();
    // The caller gets zeros, never uninitialised memory, because it may use the buffer without
    // asking whether the read failed.
    std::memset(buffer, 0, length);
    return;
  }
  if (length > 0) {
    std::memcpy(buffer, &bytes_[location_], length);
  }
  location_ += length;
}

void ByteBufferStreamReader::ReadAlignment(uint8_t alignment) {
  if (alignment == 0) {
    return;
  }
  // At location 5 with alignment 8, mod is 5 and padding is 3, so the next read starts at 8. A
  // location that is already a multiple stays as it is.
  size_t mod = location_ % alignment;
  if (mod) {
    size_t padding = alignment - mod;
    // Padding that runs past the end leaves the reader at the end; the next read fails.
    location_ = padding > size_ - location_ ? size_ : location_ + padding;
  }
}

// The vector is borrowed and must outlive the writer. Padding is worked out from the vector's
// whole size, so it must be empty at the start for the offsets to agree with those of the reader.
ByteBufferStreamWriter::ByteBufferStreamWriter(std::vector<uint8_t>* buffer) : bytes_(buffer) {}

void ByteBufferStreamWriter::WriteByte(uint8_t byte) {
  bytes_->push_back(byte);
}

void ByteBufferStreamWriter::WriteBytes(const uint8_t* bytes, size_t length) {
  if (length > 0) {
    bytes_->insert(bytes_->end(), bytes, bytes + length);
  }
}

void ByteBufferStreamWriter::WriteAlignment(uint8_t alignment) {
  if (alignment == 0) {
    return;
  }
  // With 11 bytes written and alignment 8, mod is 3 and five zero bytes bring the size to 16.
  size_t mod = bytes_->size() % alignment;
  if (mod) {
    bytes_->insert(bytes_->end(), alignment - mod, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// StandardCodecSerializer.

namespace {

// The type tags.
enum class EncodedType : uint8_t {
  // These numbers are the wire format, counting up from 0 to kFloat32List at 14. Inserting or
  // reordering an entry would change the meaning of the tags after it.
  kNull = 0,
  kTrue,
  kFalse,
  kInt32,
  kInt64,
  kLargeInt,  // Never written; read like a string.
  kFloat64,
  kString,
  kUInt8List,
  kInt32List,
  kInt64List,
  kFloat64List,
  kList,
  kMap,
  kFloat32List,
};

// The tag for a value, from its alternative index.
EncodedType EncodedTypeForValue(const EncodableValue& value) {
  // A table is needed because indexes and tags drift apart: a bool has two tags and kLargeInt has
  // no index. A string, for example, is index 5 but tag 7.
  switch (value.index()) {
    case 0:
      return EncodedType::kNull;
    case 1:
      return std::get<bool>(value) ? EncodedType::kTrue : EncodedType::kFalse;
    case 2:
      return EncodedType::kInt32;
    case 3:
      return EncodedType::kInt64;
    case 4:
      return EncodedType::kFloat64;
    case 5:
      return EncodedType::kString;
    case 6:
      return EncodedType::kUInt8List;
    case 7:
      return EncodedType::kInt32List;
    case 8:
      return EncodedType::kInt64List;
    case 9:
      return EncodedType::kFloat64List;
    case 10:
      return EncodedType::kList;
    case 11:
      return EncodedType::kMap;
    case 13:
      return EncodedType::kFloat32List;
  }
  // A custom value (index 12) has no standard tag.
  return EncodedType::kNull;
}

// Whether `count` items of at least `item_size` bytes each can still be in `stream`. For a stream
// that is not one of our buffer readers this cannot be known, and the answer is yes.
bool CanHold(ByteStreamReader* stream, size_t count, size_t item_size) {
  ByteBufferStreamReader* reader = ByteBufferStreamReader::FindOnThisThread(stream);
  if (!reader) {
    return true;
  }
  // Dividing avoids the overflow that count * item_size could have. With 10 bytes left and items
  // of 4 bytes, 10 / 4 is 2, so a count of 2 passes and 3 fails the reader.
  if (count > reader->remaining() / item_size) {
    reader->Fail();
    return false;
  }
  return true;
}

// Whether reading from `stream` has already failed (only known for our buffer readers).
bool HasFailed(ByteStreamReader* stream) {
  ByteBufferStreamReader* reader = ByteBufferStreamReader::FindOnThisThread(stream);
  return reader && reader->failed();
}

// Counts one level of list or map nesting for our buffer readers, and refuses one too many.
class NestingLevel {
 public:
  // Made before the elements of a list or map are read and destroyed after them, so the count
  // equals the number of containers open at that moment.
  explicit NestingLevel(ByteStreamReader* stream)
      : reader_(ByteBufferStreamReader::FindOnThisThread(stream)) {
    if (!reader_) {
      return;
    }
    // The container that brings the count to 1000 is still accepted; one opened inside it is
    // refused.
    if (reader_->nesting() >= kMaxNesting) {
      reader_->Fail();
      refused_ = true;
      // A refused level was never added to the count, so the destructor must not take it off.
      reader_ = nullptr;
      return;
    }
    ++reader_->nesting();
  }
  ~NestingLevel() {
    if (reader_) {
      --reader_->nesting();
    }
  }
  // A copy would lower the count a second time when it is destroyed.
  NestingLevel(NestingLevel const&) = delete;
  NestingLevel& operator=(NestingLevel const&) = delete;

  bool refused() const { return refused_; }

 private:
  ByteBufferStreamReader* reader_;
  bool refused_ = false;
};

}  // namespace

StandardCodecSerializer::StandardCodecSerializer() = default;

StandardCodecSerializer::~StandardCodecSerializer() = default;

const StandardCodecSerializer& StandardCodecSerializer::GetInstance() {
  // Initialisation of a function-local static is thread-safe, so first use may come from several
  // threads at once.
  static StandardCodecSerializer sInstance;
  return sInstance;
}

// Lists and maps come back here for each element, key and value. For buffer readers that recursion
// is bounded by NestingLevel.
EncodableValue StandardCodecSerializer::ReadValue(ByteStreamReader* stream) const {
  uint8_t type = stream->ReadByte();
  return ReadValueOfType(type, stream);
}

void StandardCodecSerializer::WriteValue(const EncodableValue& value,
                                         ByteStreamWriter* stream) const {
  // The tag goes out before the payload, and the order of the writes below must mirror the order
  // of reads in ReadValueOfType.
  stream->WriteByte(static_cast<uint8_t>(EncodedTypeForValue(value)));
  switch (value.index()) {
    case 0:
    case 1:
      // Null and the bools are all tag.
      break;
    case 2:
      stream->WriteInt32(std::get<int32_t>(value));
      break;
    case 3:
      stream->WriteInt64(std::get<int64_t>(value));
      break;
    case 4:
      // The tag byte is already written, so a double on its own takes 16 bytes: the tag at 0,
      // seven bytes of padding, and the value from 8 to 15.
      stream->WriteAlignment(8);
      stream->WriteDouble(std::get<double>(value));
      break;
    case 5: {
      const auto& string_value = std::get<std::string>(value);
      // The size counts bytes, not characters, and no terminator is written.
      size_t size = string_value.size();
      WriteSize(size, stream);
      if (size > 0) {
        stream->WriteBytes(reinterpret_cast<const uint8_t*>(string_value.data()), size);
      }
      break;
    }
    case 6:
      WriteVector(std::get<std::vector<uint8_t>>(value), stream);
      break;
    case 7:
      WriteVector(std::get<std::vector<int32_t>>(value), stream);
      break;
    case 8:
      WriteVector(std::get<std::vector<int64_t>>(value), stream);
      break;
    case 9:
      WriteVector(std::get<std::vector<double>>(value), stream);
      break;
    case 10: {
      const auto& list = std::get<EncodableList>(value);
      WriteSize(list.size(), stream);
      // Each element carries its own tag, so a list can mix types, unlike the typed lists written
      // by WriteVector.
      for (const auto& item : list) {
        WriteValue(item, stream);
      }
      break;
    }
    case 11: {
      const auto& map = std::get<EncodableMap>(value);
      WriteSize(map.size(), stream);
      // Keys and values alternate after the entry count, each a full tagged value, so a key need
      // not be a string.
      for (const auto& pair : map) {
        WriteValue(pair.first, stream);
        WriteValue(pair.second, stream);
      }
      break;
    }
    case 12:
      // The null tag is already in the stream, so the output stays well formed and the value
      // decodes as null.
      std::cerr << "Unhandled custom type in StandardCodecSerializer::WriteValue. "
                << "Custom types require codec extensions." << std::endl;
      break;
    case 13:
      WriteVector(std::get<std::vector<float>>(value), stream);
      break;
  }
}

// Reads the payload for a tag that has already been consumed. Malformed input does not throw here:
// it gives null or a partly filled container, and a buffer reader also remembers the failure.
EncodableValue StandardCodecSerializer::ReadValueOfType(uint8_t type,
                                                        ByteStreamReader* stream) const {
  switch (static_cast<EncodedType>(type)) {
    case EncodedType::kNull:
      return EncodableValue();
    case EncodedType::kTrue:
      return EncodableValue(true);
    case EncodedType::kFalse:
      return EncodableValue(false);
    case EncodedType::kInt32:
      return EncodableValue(stream->ReadInt32());
    case EncodedType::kInt64:
      return EncodableValue(stream->ReadInt64());
    case EncodedType::kFloat64:
      stream->ReadAlignment(8);
      return EncodableValue(stream->ReadDouble());
    case EncodedType::kLargeInt:
    case EncodedType::kString: {
      size_t size = ReadSize(stream);
      // Checked before the resize, so a short message cannot cause a huge allocation. A tag, the
      // byte 255 and four bytes 0xff claim 4294967295 bytes with none left, and the result is
      // null.
      if (!CanHold(stream, size, 1)) {
        return EncodableValue();
      }
      std::string string_value;
      string_value.resize(size);
      if (size > 0) {
        stream->ReadBytes(reinterpret_cast<uint8_t*>(&string_value[0]), size);
      }
      EncodableValue result;
      result = std::move(string_value);
      return result;
    }
    case EncodedType::kUInt8List:
      return ReadVector<uint8_t>(stream);
    case EncodedType::kInt32List:
      return ReadVector<int32_t>(stream);
    case EncodedType::kInt64List:
      return ReadVector<int64_t>(stream);
    case EncodedType::kFloat64List:
      return ReadVector<double>(stream);
    case EncodedType::kList: {
      size_t length = ReadSize(stream);
      // Each element takes at least its tag byte.
      if (!CanHold(stream, length, 1)) {
        return EncodableValue();
      }
      // Lives until the end of this case, so it still counts while the elements are being read,
      // and it is released on each return path.
      NestingLevel level(stream);
      if (level.refused()) {
        return EncodableValue();
      }
      EncodableList list_value;
      list_value.reserve(length);
      // Stops at the first failure instead of adding a null for each remaining element. If the
      // second of three elements fails, the list comes back with two entries, the last being what
      // the failed read gave.
      for (size_t i = 0; i < length && !HasFailed(stream); ++i) {
        list_value.push_back(ReadValue(stream));
      }
      EncodableValue result;
      result = std::move(list_value);
      return result;
    }
    case EncodedType::kMap: {
      size_t length = ReadSize(stream);
      // Each entry takes at least two tag bytes.
      if (!CanHold(stream, length, 2)) {
        return EncodableValue();
      }
      NestingLevel level(stream);
      if (level.refused()) {
        return EncodableValue();
      }
      EncodableMap map_value;
      for (size_t i = 0; i < length && !HasFailed(stream); ++i) {
        // Key and value are read in separate statements because the evaluation order of function
        // arguments is not fixed, and the key comes first in the stream.
        EncodableValue key = ReadValue(stream);
        EncodableValue value = ReadValue(stream);
        // emplace does not overwrite, so when a key is repeated the first entry stays.
        map_value.emplace(std::move(key), std::move(value));
      }
      EncodableValue result;
      result = std::move(map_value);
      return result;
    }
    case EncodedType::kFloat32List:
      return ReadVector<float>(stream);
  }
  // The unknown payload's length cannot be known, so nothing is skipped: the stream stays just
  // after the tag.
  std::cerr << "Unknown type in StandardCodecSerializer::ReadValueOfType: "
            << static_cast<int>(type) << std::endl;
  return EncodableValue();
}

// The first byte is either the size itself or a marker for a wider field. On a little-endian host
// the bytes 254, 0x2c, 0x01 give 0x012c, which is 300.
size_t StandardCodecSerializer::ReadSize(ByteStreamReader* stream) const {
  uint8_t byte = stream->ReadByte();
  if (byte < 254) {
    return byte;
  }
  if (byte == 254) {
    // Starts at zero and is filled byte by byte from the stream, so no alignment is needed and a
    // failed read of a buffer gives size 0.
    uint16_t value = 0;
    stream->ReadBytes(reinterpret_cast<uint8_t*>(&value), 2);
    return value;
  }
  uint32_t value = 0;
  stream->ReadBytes(reinterpret_cast<uint8_t*>(&value), 4);
  return value;
}

void StandardCodecSerializer::WriteSize(size_t size, ByteStreamWriter* stream) const {
  // The values 254 and 255 are markers, so 253 is the largest size in a single byte. A size of 254
  // takes three bytes, 65535 still takes three, and 65536 takes five.
  if (size < 254) {
    stream->WriteByte(static_cast<uint8_t>(size));
  } else if (size <= 0xffff) {
    stream->WriteByte(254);
    uint16_t value = static_cast<uint16_t>(size);
    stream->WriteBytes(reinterpret_cast<const uint8_t*>(&value), 2);
  } else {
    stream->WriteByte(255);
    uint32_t value = static_cast<uint32_t>(size);
    stream->WriteBytes(reinterpret_cast<const uint8_t*>(&value), 4);
  }
}

// The order is count, padding, elements. Two int32 values at the start of a buffer have the tag at
// 0, the count at 1, padding at 2 and 3, and the elements from 4 to 11.
template <typename T>
EncodableValue StandardCodecSerializer::ReadVector(ByteStreamReader* stream) const {
  size_t count = ReadSize(stream);
  // The reader aligns even for an empty list (the writer does not).
  constexpr uint8_t kTypeSize = static_cast<uint8_t>(sizeof(T));
  if (kTypeSize > 1) {
    stream->ReadAlignment(kTypeSize);
  }
  // Comes after the alignment because padding uses up bytes that the elements cannot have. For a
  // buffer reader it also guarantees that count * kTypeSize below cannot overflow.
  if (!CanHold(stream, count, kTypeSize)) {
    return EncodableValue();
  }
  std::vector<T> vector(count);
  if (count > 0) {
    stream->ReadBytes(reinterpret_cast<uint8_t*>(vector.data()), count * kTypeSize);
  }
  EncodableValue result;
  result = std::move(vector);
  return result;
}

// The elements share the list's tag and go out as one block of memory, so T must be a plain number
// type whose size matches what ReadVector expects for that tag.
template <typename T>
void StandardCodecSerializer::WriteVector(const std::vector<T>& vector,
                                          ByteStreamWriter* stream) const {
  size_t count = vector.size();
  WriteSize(count, stream);
  // No padding after an empty list's count.
  if (count == 0) {
    return;
  }
  constexpr uint8_t kTypeSize = static_cast<uint8_t>(sizeof(T));
  if (kTypeSize > 1) {
    stream->WriteAlignment(kTypeSize);
  }
  stream->WriteBytes(reinterpret_cast<const uint8_t*>(vector.data()), count * kTypeSize);
}

// ---------------------------------------------------------------------------------------------
// The codecs' instances: one per serializer (null meaning the standard one), made on first use
// and never destroyed.

namespace {

// The static map belongs to one combination of Codec and Make, and each lambda has its own type.
// Each codec must therefore call this from a single place; a second call with another lambda would
// get its own map and its own instances.
template <typename Codec, typename Make>
const Codec& CodecFor(const StandardCodecSerializer* serializer, Make make) {
  // Replaced before the lookup, so that nullptr and the address of the standard serializer lead to
  // the same codec.
  if (!serializer) {
    serializer = &StandardCodecSerializer::GetInstance();
  }
  static auto* sInstances = new std::map<const StandardCodecSerializer*, std::unique_ptr<Codec>>;
  static auto* sMutex = new std::mutex;
  // Held over both the lookup and the insertion, so two threads asking for the same serializer
  // cannot each make a codec.
  std::lock_guard<std::mutex> lock(*sMutex);
  auto it = sInstances->find(serializer);
  if (it == sInstances->end()) {
    // The raw serializer pointer is the key and is also kept in the codec, so a custom serializer
    // must outlive all use of that codec.
    it = sInstances->emplace(serializer, std::unique_ptr<Codec>(make(serializer))).first;
  }
  // The reference stays valid after the lock is released: the codec sits on the heap behind a
  // unique_ptr, and entries are never removed.
  return *(it->second);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// StandardMessageCodec.

const StandardMessageCodec& StandardMessageCodec::GetInstance(
    const StandardCodecSerializer* serializer) {
  return CodecFor<StandardMessageCodec>(serializer, [](const StandardCodecSerializer* used) {
    return new StandardMessageCodec(used);  // the constructor is private: no make_unique
  });
}

StandardMessageCodec::StandardMessageCodec(const StandardCodecSerializer* serializer)
    : serializer_(serializer) {}

StandardMessageCodec::~StandardMessageCodec() = default;

std::unique_ptr<EncodableValue> StandardMessageCodec::DecodeMessageInternal(
    const uint8_t* binary_message,
    const size_t message_size) const {
  // No bytes stand for a null message. Returning early keeps this normal case from being logged as
  // an invalid read.
  if (!binary_message || message_size == 0) {
    return std::make_unique<EncodableValue>();
  }
  ByteBufferStreamReader stream(binary_message, message_size);
  // Exactly one value is read; bytes after it are ignored.
  return std::make_unique<EncodableValue>(serializer_->ReadValue(&stream));
}

std::unique_ptr<std::vector<uint8_t>> StandardMessageCodec::EncodeMessageInternal(
    const EncodableValue& message) const {
  // A fresh vector makes offset 0 the start of the message, which the alignment depends on.
  auto encoded = std::make_unique<std::vector<uint8_t>>();
  ByteBufferStreamWriter stream(encoded.get());
  serializer_->WriteValue(message, &stream);
  return encoded;
}

// ---------------------------------------------------------------------------------------------
// StandardMethodCodec.

const StandardMethodCodec& StandardMethodCodec::GetInstance(
    const StandardCodecSerializer* serializer) {
  return CodecFor<StandardMethodCodec>(serializer, [](const StandardCodecSerializer* used) {
    return new StandardMethodCodec(used);
  });
}

StandardMethodCodec::StandardMethodCodec(const StandardCodecSerializer* serializer)
    : serializer_(serializer) {}

StandardMethodCodec::~StandardMethodCodec() = default;

// Reads the name and the arguments from one stream, one after the other, since alignment is
// counted over the whole message.
std::unique_ptr<MethodCall<EncodableValue>> StandardMethodCodec::DecodeMethodCallInternal(
    const uint8_t* message,
    size_t message_size) const {
  ByteBufferStreamReader stream(message, message_size);
  EncodableValue method_name_value = serializer_->ReadValue(&stream);
  // Points into method_name_value, which must stay alive until the call object is built below.
  const auto* method_name = std::get_if<std::string>(&method_name_value);
  // An empty or null message ends here too: its first read fails and gives null, which is not a
  // string.
  if (!method_name) {
    std::cerr << "Invalid method call; method name is not a string." << std::endl;
    return nullptr;
  }
  // If the message ends after the name, this read fails and the arguments become a null value, so
  // a decoded call has an arguments object either way.
  auto arguments = std::make_unique<EncodableValue>(serializer_->ReadValue(&stream));
  return std::make_unique<MethodCall<EncodableValue>>(*method_name, std::move(arguments));
}

std::unique_ptr<std::vector<uint8_t>> StandardMethodCodec::EncodeMethodCallInternal(
    const MethodCall<EncodableValue>& method_call) const {
  auto encoded = std::make_unique<std::vector<uint8_t>>();
  ByteBufferStreamWriter stream(encoded.get());
  serializer_->WriteValue(EncodableValue(method_call.method_name()), &stream);
  if (method_call.arguments()) {
    serializer_->WriteValue(*method_call.arguments(), &stream);
  } else {
    // Missing arguments are written as null so that the message holds two values in each case. A
    // method named a with no arguments becomes the bytes 07 01 61 00.
    serializer_->WriteValue(EncodableValue(), &stream);
  }
  return encoded;
}

std::unique_ptr<std::vector<uint8_t>> StandardMethodCodec::EncodeSuccessEnvelopeInternal(
    const EncodableValue* result) const {
  auto encoded = std::make_unique<std::vector<uint8_t>>();
  ByteBufferStreamWriter stream(encoded.get());
  // The flag is written through the same stream, so it counts for alignment: a double result has
  // its tag at 1, six bytes of padding, and its value at 8.
  stream.WriteByte(0);
  if (result) {
    serializer_->WriteValue(*result, &stream);
  } else {
    serializer_->WriteValue(EncodableValue(), &stream);
  }
  return encoded;
}

// Writes four parts in each case, with null for what is absent, because the decoder reads code,
// message and details without any count. Code E with no message and no details gives 01 07 01 45
// 00 00.
std::unique_ptr<std::vector<uint8_t>> StandardMethodCodec::EncodeErrorEnvelopeInternal(
    const std::string& error_code,
    const std::string& error_message,
    const EncodableValue* error_details) const {
  auto encoded = std::make_unique<std::vector<uint8_t>>();
  ByteBufferStreamWriter stream(encoded.get());
  stream.WriteByte(1);
  serializer_->WriteValue(EncodableValue(error_code), &stream);
  // An empty message travels as null.
  if (error_message.empty()) {
    serializer_->WriteValue(EncodableValue(), &stream);
  } else {
    serializer_->WriteValue(EncodableValue(error_message), &stream);
  }
  if (error_details) {
    serializer_->WriteValue(*error_details, &stream);
  } else {
    serializer_->WriteValue(EncodableValue(), &stream);
  }
  return encoded;
}

// Calls one method of result and returns true, or returns false without calling it when the
// envelope cannot be understood.
bool StandardMethodCodec::DecodeAndProcessResponseEnvelopeInternal(
    const uint8_t* response,
    size_t response_size,
    MethodResult<EncodableValue>* result) const {
  ByteBufferStreamReader stream(response, response_size);
  uint8_t flag = stream.ReadByte();
  switch (flag) {
    case 0: {
      EncodableValue value = serializer_->ReadValue(&stream);
      // A null value is reported through the overload without an argument, so the receiver cannot
      // tell an absent result from an explicit null.
      if (value.IsNull()) {
        result->Success();
      } else {
        result->Success(value);
      }
      return true;
    }
    case 1: {
      // Three separate statements keep the reads in wire order. All three are done before any
      // check on their types.
      EncodableValue code = serializer_->ReadValue(&stream);
      EncodableValue message = serializer_->ReadValue(&stream);
      EncodableValue details = serializer_->ReadValue(&stream);
      const auto* code_string = std::get_if<std::string>(&code);
      const auto* message_string = std::get_if<std::string>(&message);
      // The code must be a string and the message a string or null.
      if (!code_string || (!message_string && !message.IsNull())) {
        return false;
      }
      // Undoes the encoder's step of sending an empty message as null.
      const std::string message_text = message_string ? *message_string : std::string();
      if (details.IsNull()) {
        result->Error(*code_string, message_text);
      } else {
        result->Error(*code_string, message_text, details);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace flutter
