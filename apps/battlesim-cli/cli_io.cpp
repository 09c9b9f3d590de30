#include "cli_io.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace cli {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Reason() { return std::strerror(errno); }

}  // namespace

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) throw InputError(path + ": cannot read: " + ec.message());
  if (std::filesystem::is_directory(status)) throw InputError(path + ": cannot read: is a directory");
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw InputError(path + ": cannot read: " + Reason());
  std::vector<uint8_t> bytes;
  uint8_t buffer[1 << 16];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    if (n > 0) {
      if (bytes.size() + n > MAX_INPUT_BYTES) {
        throw InputError(path + ": cannot read: file is larger than " +
                         std::to_string(MAX_INPUT_BYTES >> 20) + " MiB");
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (n < sizeof buffer) {
      if (std::ferror(file.get())) throw InputError(path + ": cannot read: " + Reason());
      break;
    }
  }
  return bytes;
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  // Editors on some systems start UTF-8 files with a byte order mark.
  const size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (path == "-") {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
      throw InputError("standard output: cannot write: " + Reason());
    }
    return;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw InputError(path + ": cannot write: " + Reason());
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    throw InputError(path + ": cannot write: " + Reason());
  }
  if (std::fclose(file.release()) != 0) throw InputError(path + ": cannot write: " + Reason());
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string AtLine(const std::string& path, int line, const std::string& message) {
  return path + ":" + std::to_string(line) + ": " + message;
}

std::string AtByte(const std::string& path, size_t offset, const std::string& message) {
  return path + ": byte " + std::to_string(offset) + ": " + message;
}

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

std::string Quoted(const std::string& text) {
  constexpr size_t MAX_QUOTED = 40;
  if (text.size() <= MAX_QUOTED) return "'" + text + "'";
  return "'" + text.substr(0, MAX_QUOTED) + "...'";
}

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
