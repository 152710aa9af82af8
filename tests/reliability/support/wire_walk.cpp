/*
 * Walks and writes bytes in Flutter's standard message codec without building values from what it
 * reads. Walker steps through one value after another, checks each length against the bytes left
 * and keeps the first reason for a failure; WalkValue and CheckReplyBytes wrap it for single
 * values and reply envelopes. ReadMethodName follows a more lenient reader, and AppWriter produces
 * the bytes of a call. Alignment counts from the start of the buffer, so buffers must begin where
 * the message begins.
 */
#include "wire_walk.h"

#include <cstring>
#include <string_view>
#include <variant>

#include "devkit_support/utf8_text.h"

namespace reliability {
namespace {

// Value() calls itself for nested items, so this bounds the stack that a deeply nested message can
// use. Depth 1000 itself is accepted.
constexpr int kMaxDepth = 1000;

class Walker {
 public:
  Walker(const uint8_t* bytes, size_t size, size_t offset, bool require_utf8, WireLayout* layout)
      : bytes_(bytes), size_(size), offset_(offset), require_utf8_(require_utf8), layout_(layout) {}

  bool Value(int depth) {
    if (depth > kMaxDepth) return Fail("nesting deeper than 1000");
    // Recorded before the tag is read, so a value cut off at its very start still leaves an entry,
    // equal to the size of the buffer.
    if (layout_ != nullptr) layout_->tags.push_back(offset_);
    uint8_t tag = 0;
    if (!Byte(&tag)) return Fail("no type tag");
    switch (tag) {
      case 0:
      case 1:
      case 2:
        return true;
      case 3:
        return Skip(4, "int32");
      case 4:
        return Skip(8, "int64");
      case 6:
        return Align(8) && Skip(8, "float64");
      case 5:
      case 7: {
        size_t length = 0;
        if (!Size(&length)) return false;
        // Must come before the UTF-8 test, which reads all `length` bytes.
        if (length > size_ - offset_) return Fail("string longer than the bytes left");
        if (require_utf8_ &&
            !devkit_support::IsUtf8(
                std::string_view(reinterpret_cast<const char*>(bytes_ + offset_), length))) {
          return Fail("string that is not UTF-8");
        }
        offset_ += length;
        return true;
      }
      case 8:
        return TypedList(1);
      case 9:
      case 14:
        return TypedList(4);
      case 10:
      case 11:
        return TypedList(8);
      case 12: {
        size_t count = 0;
        if (!Size(&count)) return false;
        // The count is not compared with the bytes left, but each item needs at least a tag byte.
        // A count of 4294967295 in a short message therefore ends at the first missing tag, and no
        // memory is reserved for it.
        for (size_t i = 0; i < count; ++i) {
          if (!Value(depth + 1)) return false;
        }
        return true;
      }
      case 13: {
        size_t count = 0;
        if (!Size(&count)) return false;
        for (size_t i = 0; i < count; ++i) {
          if (!Value(depth + 1) || !Value(depth + 1)) return false;
        }
        return true;
      }
      default:
        return Fail("unknown type tag " + std::to_string(tag));
    }
  }

  // Only peeks at the tag, since Value() reads it again; the null branch has to step over it
  // itself.
  bool String(bool allow_null) {
    if (offset_ >= size_) return Fail("no string");
    const uint8_t tag = bytes_[offset_];
    if (tag == 0 && allow_null) {
      ++offset_;
      return true;
    }
    if (tag != 7) return Fail("a value of tag " + std::to_string(tag) + " where a string belongs");
    return Value(0);
  }

  bool Byte(uint8_t* value) {
    if (offset_ >= size_) return false;
    *value = bytes_[offset_++];
    return true;
  }

  bool Fail(const std::string& why) {
    // The first reason wins, so callers can pass a failure outward without hiding where it began.
    if (why_.empty()) why_ = why + " at offset " + std::to_string(offset_);
    return false;
  }

  size_t offset() const { return offset_; }
  const std::string& why() const { return why_; }

 private:
  bool Skip(size_t count, const char* what) {
    if (count > size_ - offset_) return Fail(std::string(what) + " past the end");
    offset_ += count;
    return true;
  }

  // At offset 1 the padding for 8 is 7, so the number starts at 8. The outer remainder turns a
  // padding of 8 into 0 when the offset is already aligned.
  bool Align(size_t alignment) {
    const size_t padding = (alignment - offset_ % alignment) % alignment;
    return Skip(padding, "padding");
  }

  // Bytes below 254 are the size itself; 254 announces two more bytes and 255 four. So 254, 0xE8,
  // 0x03 reads as 1000. `wide` starts at zero because a two-byte size fills only its low half. A
  // small size in a wide form is accepted.
  bool Size(size_t* value) {
    if (layout_ != nullptr) layout_->sizes.push_back(offset_);
    uint8_t first = 0;
    if (!Byte(&first)) return Fail("no size");
    if (first < 254) {
      *value = first;
      return true;
    }
    const size_t width = first == 254 ? 2 : 4;
    if (width > size_ - offset_) return Fail("size cut short");
    uint32_t wide = 0;
    std::memcpy(&wide, bytes_ + offset_, width);  // little-endian, as the host
    offset_ += width;
    *value = wide;
    return true;
  }

  bool TypedList(size_t element_size) {
    size_t count = 0;
    if (!Size(&count)) return false;
    if (count == 0) return true;  // the writer puts no padding after an empty list's count
    if (element_size > 1 && !Align(element_size)) return false;
    // Dividing the bytes left, not multiplying the count, keeps a huge count from overflowing the
    // comparison.
    if (count > (size_ - offset_) / element_size) return Fail("typed list past the end");
    offset_ += count * element_size;
    return true;
  }

  const uint8_t* bytes_;
  size_t size_;
  // Never exceeds size_: each move is checked first. The unsigned subtractions size_ - offset_
  // depend on this, so the starting offset must not lie past the end either.
  size_t offset_;
  bool require_utf8_;
  WireLayout* layout_;
  std::string why_;
};

WalkResult Ok() { return WalkResult{true, ""}; }
WalkResult NotOk(const std::string& why) { return WalkResult{false, why}; }

}  // namespace

// On failure `*offset` is also updated, to where the walk stopped. To walk several values in a
// row, keep the same `bytes` and pass the offset on.
WalkResult WalkValue(const uint8_t* bytes, size_t size, size_t* offset, bool require_utf8,
                     WireLayout* layout) {
  Walker walker(bytes, size, *offset, require_utf8, layout);
  const bool ok = walker.Value(0);
  *offset = walker.offset();
  return ok ? Ok() : NotOk(walker.why());
}

// An empty reply is the codec's "not implemented". Flag 0 is followed by one value, flag 1 by a
// code, a message or null, and details, and nothing may remain after them. The flag byte counts
// for alignment: a double's tag is at 1 and its number at 8.
WalkResult CheckReplyBytes(const uint8_t* bytes, size_t size, bool require_utf8) {
  if (size == 0) return Ok();
  Walker walker(bytes, size, 0, require_utf8, nullptr);
  uint8_t flag = 0;
  walker.Byte(&flag);
  bool ok = false;
  if (flag == 0) {
    ok = walker.Value(0);
  } else if (flag == 1) {
    ok = walker.String(false) && walker.String(true) && walker.Value(0);
  } else {
    return NotOk("envelope flag " + std::to_string(flag));
  }
  if (!ok) return NotOk(walker.why());
  if (walker.offset() != size) {
    return NotOk(std::to_string(size - walker.offset()) + " bytes after the envelope");
  }
  return Ok();
}

// A missing size byte is not an error here: the bytes 7, 254, 5 want a two-byte size but have one
// byte, so the length reads as 0 and the name is empty, not absent. A length beyond the bytes left
// gives no name, and bytes after the name are ignored.
std::optional<std::string> ReadMethodName(const uint8_t* bytes, size_t size) {
  if (size == 0) return std::nullopt;  // the tag read gives 0: null
  const uint8_t tag = bytes[0];
  if (tag != 7 && tag != 5) return std::nullopt;
  size_t offset = 1;
  // A read past the end gives zeros and leaves the reader at the end.
  auto read = [&](size_t width) -> uint32_t {
    if (width > size - offset) {
      offset = size;
      return 0;
    }
    uint32_t value = 0;
    std::memcpy(&value, bytes + offset, width);
    offset += width;
    return value;
  };
  const uint32_t first = read(1);
  size_t length = first;
  if (first == 254) length = read(2);
  if (first == 255) length = read(4);
  if (length > size - offset) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes + offset), length);
}

namespace {

class AppWriter {
 public:
  explicit AppWriter(std::vector<uint8_t>* bytes) : bytes_(bytes) {}

  // The held type alone picks the tag, so an int64 of 5 stays eight bytes wide. String bytes are
  // copied unchecked, so text that is not UTF-8 reaches the wire as it is.
  void Value(const flutter::EncodableValue& value) {
    if (value.IsNull()) return Byte(0);
    if (const auto* flag = std::get_if<bool>(&value)) return Byte(*flag ? 1 : 2);
    if (const auto* number = std::get_if<int32_t>(&value)) {
      Byte(3);
      return Raw(number, 4);
    }
    if (const auto* number = std::get_if<int64_t>(&value)) {
      Byte(4);
      return Raw(number, 8);
    }
    if (const auto* number = std::get_if<double>(&value)) {
      Byte(6);
      Align(8);
      return Raw(number, 8);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
      Byte(7);
      Size(text->size());
      return Raw(text->data(), text->size());
    }
    if (const auto* list = std::get_if<std::vector<uint8_t>>(&value)) return Typed(8, *list);
    if (const auto* list = std::get_if<std::vector<int32_t>>(&value)) return Typed(9, *list);
    if (const auto* list = std::get_if<std::vector<int64_t>>(&value)) return Typed(10, *list);
    if (const auto* list = std::get_if<std::vector<double>>(&value)) return Typed(11, *list);
    if (const auto* list = std::get_if<std::vector<float>>(&value)) return Typed(14, *list);
    if (const auto* list = std::get_if<flutter::EncodableList>(&value)) {
      Byte(12);
      Size(list->size());
      for (const flutter::EncodableValue& item : *list) Value(item);
      return;
    }
    if (const auto* map = std::get_if<flutter::EncodableMap>(&value)) {
      Byte(13);
      Size(map->size());
      for (const auto& entry : *map) {
        Value(entry.first);
        Value(entry.second);
      }
      return;
    }
    Byte(0);  // a custom value has no standard form
  }

 private:
  void Byte(uint8_t byte) { bytes_->push_back(byte); }
  void Raw(const void* data, size_t size) {
    const auto* start = static_cast<const uint8_t*>(data);
    bytes_->insert(bytes_->end(), start, start + size);
  }
  void Align(size_t alignment) {
    while (bytes_->size() % alignment != 0) Byte(0);
  }
  // Takes the shortest form: 253 is one byte, 254 becomes 254, 254, 0. Sizes must fit 32 bits.
  void Size(size_t size) {
    if (size < 254) return Byte(static_cast<uint8_t>(size));
    if (size <= 0xffff) {
      Byte(254);
      const auto narrow = static_cast<uint16_t>(size);
      return Raw(&narrow, 2);
    }
    Byte(255);
    const auto wide = static_cast<uint32_t>(size);
    Raw(&wide, 4);
  }
  template <typename T>
  void Typed(uint8_t tag, const std::vector<T>& list) {
    Byte(tag);
    Size(list.size());
    // Padding is written for an empty list too, whereas Walker::TypedList ends at a zero count.
    if (sizeof(T) > 1) Align(sizeof(T));
    Raw(list.data(), list.size() * sizeof(T));
  }

  std::vector<uint8_t>* bytes_;
};

}  // namespace

std::vector<uint8_t> EncodeCallAsApp(const std::string& method,
                                     const flutter::EncodableValue* arguments) {
  std::vector<uint8_t> bytes;
  AppWriter writer(&bytes);
  // Both values go through one writer into one buffer, so the arguments are aligned from the start
  // of the call. After "open" (6 bytes) a double has its tag at 6, one padding byte and its number
  // at 8.
  writer.Value(flutter::EncodableValue(method));
  writer.Value(arguments != nullptr ? *arguments : flutter::EncodableValue());
  return bytes;
}

}  // namespace reliability
