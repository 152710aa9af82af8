// Reads and writes EncodableValues in the standard codec's binary format. Subclass it to support
// custom types (tags 128 and above).
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_STANDARD_CODEC_SERIALIZER_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_STANDARD_CODEC_SERIALIZER_H_

#include "byte_streams.h"
#include "encodable_value.h"

namespace flutter {

// The standard format: a type tag, then the value's payload.
class StandardCodecSerializer {
 public:
  virtual ~StandardCodecSerializer();

  StandardCodecSerializer(StandardCodecSerializer const&) = delete;
  StandardCodecSerializer& operator=(StandardCodecSerializer const&) = delete;

  // The serializer for the standard types only.
  static const StandardCodecSerializer& GetInstance();

  // Reads one value (its tag, then its payload).
  EncodableValue ReadValue(ByteStreamReader* stream) const;

  // Writes one value (its tag, then its payload).
  virtual void WriteValue(const EncodableValue& value, ByteStreamWriter* stream) const;

 protected:
  StandardCodecSerializer();

  // Reads the payload of a value whose tag `type` has just been read.
  virtual EncodableValue ReadValueOfType(uint8_t type, ByteStreamReader* stream) const;

  // Reads a size prefix.
  size_t ReadSize(ByteStreamReader* stream) const;

  // Writes a size prefix.
  void WriteSize(size_t size, ByteStreamWriter* stream) const;

 private:
  template <typename T>
  EncodableValue ReadVector(ByteStreamReader* stream) const;

  template <typename T>
  void WriteVector(const std::vector<T>& vector, ByteStreamWriter* stream) const;
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_STANDARD_CODEC_SERIALIZER_H_
