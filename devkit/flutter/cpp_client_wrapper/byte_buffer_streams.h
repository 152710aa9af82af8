// Byte streams over a buffer in memory, as the standard codecs use them.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_BYTE_BUFFER_STREAMS_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_BYTE_BUFFER_STREAMS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "include/flutter/byte_streams.h"

namespace flutter {

// Reads from a buffer it does not own. A read past the end prints
// "Invalid read in StandardCodecByteStreamReader" to std::cerr, yields zeros and leaves the reader
// at the end, failed: it never touches a byte outside the buffer.
//
// While it exists it is known to the standard serializer on the thread that made it (see
// FindOnThisThread), which lets the serializer refuse a size prefix larger than what is left
// instead of allocating it.
class ByteBufferStreamReader : public ByteStreamReader {
 public:
  ByteBufferStreamReader(const uint8_t* bytes, size_t size);
  virtual ~ByteBufferStreamReader();

  ByteBufferStreamReader(ByteBufferStreamReader const&) = delete;
  ByteBufferStreamReader& operator=(ByteBufferStreamReader const&) = delete;

  uint8_t ReadByte() override;
  void ReadBytes(uint8_t* buffer, size_t length) override;
  void ReadAlignment(uint8_t alignment) override;

  // The number of bytes not read yet.
  size_t remaining() const { return size_ - location_; }

  // Whether a read went past the end.
  bool failed() const { return failed_; }

  // Reports an invalid read and moves to the end.
  void Fail();

  // How deep in nested lists and maps the serializer is.
  int& nesting() { return nesting_; }

  // The live reader of this thread that `stream` is, or nullptr when it is some other stream.
  static ByteBufferStreamReader* FindOnThisThread(ByteStreamReader* stream);

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t location_ = 0;
  bool failed_ = false;
  int nesting_ = 0;
  ByteBufferStreamReader* next_on_thread_;
};

// Appends to a vector it does not own. Alignment is counted from the start of the vector.
class ByteBufferStreamWriter : public ByteStreamWriter {
 public:
  explicit ByteBufferStreamWriter(std::vector<uint8_t>* buffer);
  virtual ~ByteBufferStreamWriter() = default;

  ByteBufferStreamWriter(ByteBufferStreamWriter const&) = delete;
  ByteBufferStreamWriter& operator=(ByteBufferStreamWriter const&) = delete;

  void WriteByte(uint8_t byte) override;
  void WriteBytes(const uint8_t* bytes, size_t length) override;
  void WriteAlignment(uint8_t alignment) override;

 private:
  std::vector<uint8_t>* bytes_;
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_BYTE_BUFFER_STREAMS_H_
