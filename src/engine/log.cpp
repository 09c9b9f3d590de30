#include "engine/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

std::mutex g_mutex;  // guards everything below
LogCapture* g_capture = nullptr;
bool g_verbose = false;

struct FileSink {
  // -1 means no file is open, and AppendToFile then drops its line.
  int fd = -1;
  std::string path;
  // Bytes in the file as found at opening, plus those written since.
  std::size_t size = 0;
  std::size_t limit = LogFile::kDefaultLimit;
};
FileSink g_file;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
    case LogLevel::Log:
      break;
  }
  return "";
}

// Makes every missing directory of path owner-only; existing ones stay as
// they are but must be directories.
bool MakeDirectories(const std::string& path, std::string& error) {
  // The search starts at 1 to step over a leading slash: "/a/b" gives "/a", then "/a/b". A doubled
  // or trailing slash only names an existing directory again.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    struct stat st {};
    // mkdir also reports EEXIST for a plain file, so the kind is checked here; stat follows links,
    // so a link to a directory passes.
    if (!part.empty() && (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      error = part + " is not a directory";
      return false;
    }
    if (end == std::string::npos) return true;
  }
}

// The log file for appending: made owner-only when new; an existing name
// must be a regular file (a link is not followed, a FIFO not waited on).
int OpenForAppend(const std::string& path, std::size_t& size, std::string& error) {
  // O_NONBLOCK matters only while opening; the fcntl call below sets the flags again without it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  // Asking the descriptor, not the path, checks the very file that was opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + " is not a regular file";
    return -1;
  }
  ::fcntl(fd, F_SETFL, O_APPEND);
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

// If reopening fails, fd stays -1 and later lines skip the file until the next LogFile::Open.
void Rotate() {
  ::close(g_file.fd);
  g_file.fd = -1;
  const std::string old = g_file.path + ".1";
  ::rename(g_file.path.c_str(), old.c_str());
  std::string ignored;
  g_file.fd = OpenForAppend(g_file.path, g_file.size, ignored);
}

// One line into the file; a full disk or a failing file loses the line,
// never the game.
void AppendToFile(const char* prefix, std::string_view text) {
  if (g_file.fd < 0) return;
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  const std::size_t stampLength = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &utc);
  char newline = '\n';
  // iovec has no const pointer, hence the casts; writev only reads these buffers.
  iovec parts[] = {{stamp, stampLength},
                   {const_cast<char*>(prefix), std::strlen(prefix)},
                   {const_cast<char*>(text.data()), text.size()},
                   {&newline, 1}};
  std::size_t length = 0;
  for (const iovec& part : parts) length += part.iov_len;
  // With a limit of 100 and 90 bytes present, a 30-byte line rotates first, while a 10-byte one
  // still fits. An empty file is not rotated, so a line longer than the limit is written whole.
  if (g_file.size > 0 && g_file.size + length > g_file.limit) Rotate();
  if (g_file.fd < 0) return;
  // One call, so that lines of several processes on the same file do not mix.
  const ssize_t written = ::writev(g_file.fd, parts, 4);
  // Only the bytes that arrived are counted; a failed write returns -1 and leaves the size alone.
  if (written > 0) g_file.size += static_cast<std::size_t>(written);
}

}  // namespace

void Debug::Log(std::string_view text) { Write(LogLevel::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

void Debug::Write(LogLevel level, std::string_view text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_capture) {
    g_capture->lines_.push_back({level, std::string(text)});
    if (!g_capture->echo_) return;
  }
  if (level != LogLevel::Log || g_verbose) {
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
  }
  AppendToFile(Prefix(level), text);
}

void Debug::SetVerbose(bool verbose) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_verbose = verbose;
}

bool Debug::Verbose() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_verbose;
}

// Captures are bypassed, so a test does not see these lines.
void Debug::WriteToFileOnly(std::string_view text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  AppendToFile("", text);
}

std::string LogFile::DefaultDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/battlesim";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/battlesim";
  return {};
}

// Any file already open is closed first, so a failed call leaves none open. A limit of 0 selects
// the default.
bool LogFile::Open(const std::string& directory, std::string& error, std::size_t limit) {
  Close();
  if (directory.empty()) {
    error = "no directory for the log file";
    return false;
  }
  if (!MakeDirectories(directory, error)) return false;
  const std::string path = directory + (directory.back() == '/' ? "" : "/") + "battlesim.log";
  std::size_t size = 0;
  const int fd = OpenForAppend(path, size, error);
  if (fd < 0) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_file.fd = fd;
  g_file.path = path;
  g_file.size = size;
  g_file.limit = limit > 0 ? limit : kDefaultLimit;
  return true;
}

void LogFile::Close() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_file.fd >= 0) ::close(g_file.fd);
  // The reset also empties the path, which is how Path reports that no file is open.
  g_file = FileSink{};
}

std::string LogFile::Path() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_file.path;
}

// Captures form a chain through outer_ and must be destroyed in reverse order of creation;
// otherwise g_capture could be set back to one that is gone.
LogCapture::LogCapture(bool echo) : outer_(g_capture), echo_(echo) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_capture = outer_;
}

// With partial set, "full" matches the line "disk full"; without it the whole text must be equal.
// Levels are kept apart from the text, so no "error: " prefix belongs in it.
bool LogCapture::Has(std::string_view text, bool partial) const {
  for (const LogLine& line : lines_) {
    if (partial ? line.text.find(text) != std::string::npos : line.text == text) return true;
  }
  return false;
}

bool LogCapture::Has(LogLevel level, std::string_view text, bool partial) const {
  for (const LogLine& line : lines_) {
    if (line.level != level) continue;
    if (partial ? line.text.find(text) != std::string::npos : line.text == text) return true;
  }
  return false;
}

size_t LogCapture::Count(LogLevel level) const {
  size_t n = 0;
  for (const LogLine& line : lines_) n += line.level == level ? 1 : 0;
  return n;
}

// Uses the prefixes of standard error, without times; no lines give an empty string.
std::string LogCapture::Dump() const {
  std::string out;
  for (const LogLine& line : lines_) {
    out += Prefix(line.level);
    out += line.text;
    out += '\n';
  }
  return out;
}

}  // namespace engine
