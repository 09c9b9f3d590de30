#pragma once
// The engine's log: plain lines at three levels (log, warning, error).
//
// Every line goes to the log file once a program opens one. Warnings and
// errors also go to standard error (never to standard output, which tools
// keep for their results); plain log lines (traces, debug notes) go there
// only when the program is verbose (the game's --verbose), so that the
// terminal shows what needs attention and the file keeps the rest. A
// LogCapture installed by a test takes every line instead, so tests can
// assert on exact texts; captures nest (the innermost one receives). Lines
// may come from any thread (libraries report from their own); captures are
// installed on the main thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Log, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Debug {
 public:
  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);
  static void Write(LogLevel level, std::string_view text);
  // A line for the log file only: what libraries say on their own (sound
  // and display back ends probing for devices) helps when something does
  // not work, and is noise on the terminal when all is as it should be.
  static void WriteToFileOnly(std::string_view text);
  // Whether plain log lines are also written to standard error; off at
  // start.
  static void SetVerbose(bool verbose);
  static bool Verbose();
};

// The game's log file, battlesim.log in the directory given: every line of
// the log goes there too, with the time (UTC) in front. Directories are made
// owner-only (0700), the file owner-read-write (0600); an existing name is
// used only when it is a regular file, never through a symbolic link. When
// the file would grow past its limit it becomes battlesim.log.1 (replacing
// the one before) and a new one is begun, so the two never take more than
// twice the limit.
class LogFile {
 public:
  static constexpr std::size_t kDefaultLimit = 4u << 20;

  // $XDG_STATE_HOME/battlesim (~/.local/state/battlesim when the variable is
  // unset or not absolute); empty when neither it nor HOME gives one.
  static std::string DefaultDirectory();
  // False with the reason when the file cannot be opened; lines then go to
  // standard error only.
  static bool Open(const std::string& directory, std::string& error, std::size_t limit = kDefaultLimit);
  static void Close();
  // The open file's path; empty when none is open.
  static std::string Path();
};

// Collects log lines while alive. Nothing is written to standard error in the
// meantime unless echo is requested.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Whether some line of that level (any level when none is given) equals
  // the text exactly, or contains it when partial is set.
  bool Has(std::string_view text, bool partial = false) const;
  bool Has(LogLevel level, std::string_view text, bool partial = false) const;
  size_t Count(LogLevel level) const;
  // All lines joined, one per line, for failure messages.
  std::string Dump() const;

 private:
  friend class Debug;
  std::vector<LogLine> lines_;
  LogCapture* outer_;
  bool echo_;
};

}  // namespace engine
