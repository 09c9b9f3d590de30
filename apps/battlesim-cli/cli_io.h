#pragma once
// File access and error reporting of the command-line tools.
//
// Every failure a user can cause (a missing or unreadable path, a malformed
// file, a bad argument) is an InputError carrying one line that names the
// file and the place; main prints it and exits with status 2.

#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "fileio/output_clash.h"

namespace cli {

class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Inputs larger than this are refused rather than read: no source or binary
// file of the game comes near it, and a wrong path (a device, a huge log)
// must not exhaust memory.
inline constexpr uintmax_t MAX_INPUT_BYTES = 64u << 20;

// A regular file's content; a directory, pipe or device is refused at once
// (fileio::ReadRegularFile).
std::vector<uint8_t> ReadBytes(const std::string& path);
// UTF-8 text; a leading byte order mark is dropped.
std::string ReadText(const std::string& path);
// "-" writes to standard output; any other path is replaced only once the
// whole content is on the disk (fileio::WriteFileSafely), so a failed write
// keeps the previous file.
void WriteBytes(const std::string& path, std::span<const uint8_t> bytes);
void WriteText(const std::string& path, const std::string& text);
// An InputError, before anything is read or written, when an output names
// the same file as an input or as another output (fileio::FindOutputClash).
// Each path comes with the option or argument that named it. An output the
// safe writer would refuse (a directory, a pipe, a device) is refused here
// too, so that a long command fails before its work, not after.
void RefuseOutputClash(const std::vector<fileio::NamedPath>& inputs, const std::vector<fileio::NamedPath>& outputs);

// The problems a command found, one line each. The first MAX_PROBLEMS are
// kept and the rest only counted, so that a file of a million malformed
// lines costs no more memory than a short one and is reported in a screenful.
class ProblemList {
 public:
  static constexpr size_t MAX_PROBLEMS = 100;

  void Add(std::string line);
  // n problems that were found but not written out.
  void Count(size_t n) { _count += n; }
  // Every problem added, kept or only counted.
  size_t size() const { return _count; }
  bool empty() const { return _count == 0; }
  void clear();
  const std::string& front() const { return _lines.front(); }
  const std::string& operator[](size_t i) const { return _lines[i]; }
  // The kept lines.
  const std::vector<std::string>& lines() const { return _lines; }
  operator const std::vector<std::string>&() const { return _lines; }
  std::vector<std::string>::const_iterator begin() const { return _lines.begin(); }
  std::vector<std::string>::const_iterator end() const { return _lines.end(); }
  // The kept lines, each after prefix, then "... and N more problems" when
  // some were only counted.
  void Print(std::FILE* stream, const char* prefix = "") const;

 private:
  std::vector<std::string> _lines;
  size_t _count = 0;
};

// path + ":" + line + ": " + message, the path cut to a readable length
// (fileio::ShownPath).
std::string AtLine(const std::string& path, int line, const std::string& message);
// path + ": byte " + offset + ": " + message.
std::string AtByte(const std::string& path, size_t offset, const std::string& message);

// Parses a whole decimal int32 ("-150", "+3"); false for anything else,
// out-of-range values included.
bool ParseInt32(const std::string& text, int32_t& value);

// text in single quotes for a message; a text longer than 40 characters is
// cut there and marked with "...", so that one bad token cannot turn an
// error into a screenful, and tabs and line breaks are shown as \t, \n and
// \r (other control characters as '?'), so that the message stays one line.
std::string Quoted(const std::string& text);
// text with every control character (line breaks, tabs) replaced by '?',
// for a path written into a comment line of a text source.
std::string OneLine(const std::string& text);
// An optional sign and one or more decimal digits, of any length.
bool IsWholeNumber(const std::string& text);
// Why ParseInt32 refused text: "'1e3' is not a whole number", or for a
// whole number beyond int32 "'99999999999' is out of range
// (-2147483648..2147483647)".
std::string NotInt32(const std::string& text);

}  // namespace cli
