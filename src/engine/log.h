#pragma once
// The engine's log: plain lines at three levels (log, warning, error).
//
// Lines go to standard error by default. A LogCapture installed by a test
// takes every line instead, so tests can assert on exact texts; captures nest
// (the innermost one receives). Main thread only, like the rest of the engine.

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
