#pragma once
// Little-endian reading and writing of the binary resources: 32-bit signed
// integers, and texts as an int32 byte count followed by that many bytes of
// UTF-8 without terminator.
//
// The reader never reads past its buffer. Running out of data, including a
// text length that is negative or larger than what remains, throws
// EndOfDataError naming the byte offset at which the missing value starts.
// Loaders report other malformed content as DataError.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class DataError : public std::runtime_error {
 public:
  DataError(const std::string& what, size_t offset) : std::runtime_error(what), _offset(offset) {}
  // Byte offset of the value that could not be read or is wrong.
  size_t Offset() const { return _offset; }

 private:
  size_t _offset;
};

class EndOfDataError : public DataError {
 public:
  using DataError::DataError;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : _bytes(bytes) {}

  int32_t ReadInt32();
  std::string ReadString();

  size_t Offset() const { return _offset; }
  size_t Remaining() const { return _bytes.size() - _offset; }

 private:
  [[noreturn]] void Fail(size_t at, size_t needed, const char* what) const;

  std::span<const uint8_t> _bytes;
  size_t _offset = 0;
};

class ByteWriter {
 public:
  void WriteInt32(int32_t value);
  // A text longer than an int32 count can hold is refused with
  // std::length_error.
  void WriteString(std::string_view text);

  const std::vector<uint8_t>& Bytes() const { return _bytes; }
  std::vector<uint8_t> Take() { return std::move(_bytes); }

 private:
  std::vector<uint8_t> _bytes;
};

}  // namespace game
