// Abstract byte streams that the standard codec reads values from and writes values to.
//
// Like the Flutter SDK's header this one includes nothing: uint8_t and size_t must already be declared
// where it is included.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_BYTE_STREAMS_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_BYTE_STREAMS_H_

namespace flutter {

// A stream of bytes to decode from.
class ByteStreamReader {
 public:
  explicit ByteStreamReader() = default;
  virtual ~ByteStreamReader() = default;

  // Reads and returns the next byte.
  virtual uint8_t ReadByte() = 0;

  // Reads the next `length` bytes into `buffer`, which must hold at least that many.
  virtual void ReadBytes(uint8_t* buffer, size_t length) = 0;

  // Skips ahead to the next multiple of `alignment`, counted from the start of the stream.
  virtual void ReadAlignment(uint8_t alignment) = 0;

  // Reads a 32-bit integer in host byte order.
  int32_t ReadInt32() {
    int32_t value = 0;
    ReadBytes(reinterpret_cast<uint8_t*>(&value), 4);
    return value;
  }

  // Reads a 64-bit integer in host byte order.
  int64_t ReadInt64() {
    int64_t value = 0;
    ReadBytes(reinterpret_cast<uint8_t*>(&value), 8);
    return value;
  }

  // Reads a 64-bit floating-point number in host byte order.
  double ReadDouble() {
    double value = 0;
    ReadBytes(reinterpret_cast<uint8_t*>(&value), 8);
    return value;
  }
};

// A stream of bytes to encode into.
class ByteStreamWriter {
 public:
  explicit ByteStreamWriter() = default;
  virtual ~ByteStreamWriter() = default;

  // Writes one byte.
  virtual void WriteByte(uint8_t byte) = 0;

  // Writes `length` bytes from `bytes`.
  virtual void WriteBytes(const uint8_t* bytes, size_t length) = 0;

  // Pads with zero bytes up to the next multiple of `alignment`, counted from the start of the
  // stream.
  virtual void WriteAlignment(uint8_t alignment) = 0;

  // Writes a 32-bit integer in host byte order.
  void WriteInt32(int32_t value) {
    WriteBytes(reinterpret_cast<const uint8_t*>(&value), 4);
  }

  // Writes a 64-bit integer in host byte order.
  void WriteInt64(int64_t value) {
    WriteBytes(reinterpret_cast<const uint8_t*>(&value), 8);
  }

  // Writes a 64-bit floating-point number in host byte order.
  void WriteDouble(double value) {
    WriteBytes(reinterpret_cast<const uint8_t*>(&value), 8);
  }
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_BYTE_STREAMS_H_
