/*
 * Converts integers and texts to bytes and back, with the text methods built on the integer ones.
 * A read checks what remains before it touches the buffer, and a failed read leaves _offset where
 * it began.
 */
#include "game/byte_io.h"

#include <limits>

namespace game {

void ByteReader::Fail(size_t at, size_t needed, const char* what) const {
  throw EndOfDataError("unexpected end of data at byte " + std::to_string(at) + ": " + what + " needs " +
                           std::to_string(needed) + " bytes, " + std::to_string(_bytes.size() - at) +
                           " left",
                       at);
}

int32_t ByteReader::ReadInt32() {
  if (Remaining() < 4) Fail(_offset, 4, "an integer");
  // Widening to unsigned first keeps the shift by 24 defined. Bytes 1, 2, 0, 0 give 1 + 2 * 256 =
  // 513.
  const uint32_t v = static_cast<uint32_t>(_bytes[_offset]) | (static_cast<uint32_t>(_bytes[_offset + 1]) << 8) |
                     (static_cast<uint32_t>(_bytes[_offset + 2]) << 16) |
                     (static_cast<uint32_t>(_bytes[_offset + 3]) << 24);
  _offset += 4;
  return static_cast<int32_t>(v);
}

std::string ByteReader::ReadString() {
  const size_t start = _offset;
  const int32_t length = ReadInt32();
  if (length < 0) {
    _offset = start;
    throw EndOfDataError("unexpected end of data at byte " + std::to_string(start) +
                             ": text length " + std::to_string(length) + " is negative",
                         start);
  }
  if (static_cast<size_t>(length) > Remaining()) {
    // The error names the first byte of the text, while the cursor goes back to its length; Fail
    // therefore counts the bytes left from at.
    const size_t at = _offset;
    _offset = start;
    Fail(at, static_cast<size_t>(length), "a text");
  }
  std::string text(reinterpret_cast<const char*>(_bytes.data() + _offset), static_cast<size_t>(length));
  _offset += static_cast<size_t>(length);
  return text;
}

void ByteWriter::WriteInt32(int32_t value) {
  // Unsigned shifts give the two's complement bytes: -2 becomes FE FF FF FF.
  const uint32_t v = static_cast<uint32_t>(value);
  _bytes.push_back(static_cast<uint8_t>(v));
  _bytes.push_back(static_cast<uint8_t>(v >> 8));
  _bytes.push_back(static_cast<uint8_t>(v >> 16));
  _bytes.push_back(static_cast<uint8_t>(v >> 24));
}

void ByteWriter::WriteString(std::string_view text) {
  // Checked before the length is written, so a refused text leaves the buffer unchanged.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::length_error("text too long for a 32-bit length");
  }
  WriteInt32(static_cast<int32_t>(text.size()));
  _bytes.insert(_bytes.end(), text.begin(), text.end());
}

}  // namespace game
