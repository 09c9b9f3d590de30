#include "cli_io.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "fileio/safe_file.h"

namespace cli {

namespace {

// Call it directly after the failed call, since a later library call may change errno.
std::string Reason() { return std::strerror(errno); }

}  // namespace

std::vector<uint8_t> ReadBytes(const std::string& path) {
  try {
    return fileio::ReadRegularFile(path, MAX_INPUT_BYTES);
  } catch (const fileio::FileError& e) {
    throw InputError(e.what());
  }
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  // Editors on some systems start UTF-8 files with a byte order mark.
  const size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

void WriteBytes(const std::string& path, std::span<const uint8_t> bytes) {
  if (path == "-") {
    // fwrite may only fill the buffer; the flush makes a full disk or a closed pipe show up here.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
      throw InputError("standard output: cannot write: " + Reason());
    }
    return;
  }
  try {
    fileio::WriteFileSafely(path, bytes);
  } catch (const fileio::FileError& e) {
    throw InputError(e.what());
  }
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void RefuseOutputClash(const std::vector<fileio::NamedPath>& inputs, const std::vector<fileio::NamedPath>& outputs) {
  const std::string clash = fileio::FindOutputClash(inputs, outputs);
  if (!clash.empty()) throw InputError(clash);
  for (const fileio::NamedPath& out : outputs) {
    if (out.path.empty() || out.path == "-") continue;
    const std::string problem = fileio::TargetProblem(out.path);
    if (!problem.empty()) throw InputError(fileio::ShownPath(out.path) + ": cannot write: " + problem);
  }
}

void ProblemList::Add(std::string line) {
  ++_count;
  // Lines over the limit are dropped but still counted, which lets Print say how many are missing.
  if (_lines.size() < MAX_PROBLEMS) _lines.push_back(std::move(line));
}

void ProblemList::clear() {
  _lines.clear();
  _count = 0;
}

void ProblemList::Print(std::FILE* stream, const char* prefix) const {
  for (const std::string& line : _lines) std::fprintf(stream, "%s%s\n", prefix, line.c_str());
  // With 5 problems counted and 3 kept, the last line says "... and 2 more problems".
  const size_t more = _count - _lines.size();
  if (more > 0) std::fprintf(stream, "%s... and %zu more problem%s\n", prefix, more, more == 1 ? "" : "s");
}

std::string AtLine(const std::string& path, int line, const std::string& message) {
  return fileio::ShownPath(path) + ":" + std::to_string(line) + ": " + message;
}

std::string AtByte(const std::string& path, size_t offset, const std::string& message) {
  return fileio::ShownPath(path) + ": byte " + std::to_string(offset) + ": " + message;
}

// Accepts the whole text or nothing: "12x", " 12" and "" fail. from_chars does not take a plus
// sign, so one is skipped first, and "+-5" is refused by hand because the rest would parse as -5.
// On false, value is not meaningful; "12x" has already stored 12.
bool ParseInt32(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first == last || *first == '-') return false;
  }
  if (first == last) return false;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last;
}

// Takes at most 40 bytes of the text and marks a cut with "...". A tab is shown as \t, which makes
// two characters out of one, so the result can be longer than the limit.
std::string Quoted(const std::string& text) {
  constexpr size_t MAX_QUOTED = 40;
  std::string out = "'";
  for (size_t i = 0; i < text.size() && i < MAX_QUOTED; ++i) {
    const char c = text[i];
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and
      // would turn into question marks.
      out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
  }
  return out + (text.size() > MAX_QUOTED ? "...'" : "'");
}

std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

// Looks at the form and not the size, so callers can tell a number that is too large from text
// that is no number. A sign alone is refused, as no digit follows it.
bool IsWholeNumber(const std::string& text) {
  const size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return start < text.size() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
}

std::string NotInt32(const std::string& text) {
  if (IsWholeNumber(text)) return Quoted(text) + " is out of range (-2147483648..2147483647)";
  return Quoted(text) + " is not a whole number";
}

}  // namespace cli
