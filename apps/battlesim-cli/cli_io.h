#pragma once
// File access and error reporting of the command-line tools.
//
// Every failure a user can cause (a missing or unreadable path, a malformed
// file, a bad argument) is an InputError carrying one line that names the
// file and the place; main prints it and exits with status 2.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Inputs larger than this are refused rather than read: no source or binary
// file of the game comes near it, and a wrong path (a device, a huge log)
// must not exhaust memory.
inline constexpr uintmax_t MAX_INPUT_BYTES = 64u << 20;

std::vector<uint8_t> ReadBytes(const std::string& path);
// UTF-8 text; a leading byte order mark is dropped.
std::string ReadText(const std::string& path);
// "-" writes to standard output.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);

// path + ":" + line + ": " + message.
std::string AtLine(const std::string& path, int line, const std::string& message);
// path + ": byte " + offset + ": " + message.
std::string AtByte(const std::string& path, size_t offset, const std::string& message);

// Parses a whole decimal int32 ("-150", "+3"); false for anything else,
// out-of-range values included.
bool ParseInt32(const std::string& text, int32_t& value);

// text in single quotes for a message; a text longer than 40 characters is
// cut there and marked with "...", so that one bad token cannot turn an
// error into a screenful.
std::string Quoted(const std::string& text);
// An optional sign and one or more decimal digits, of any length.
bool IsWholeNumber(const std::string& text);
// Why ParseInt32 refused text: "'1e3' is not a whole number", or for a
// whole number beyond int32 "'99999999999' is out of range
// (-2147483648..2147483647)".
std::string NotInt32(const std::string& text);

}  // namespace cli
