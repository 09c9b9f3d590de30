#include "engine/log.h"

#include <cstdio>

namespace engine {
namespace {
LogCapture* g_capture = nullptr;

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
}  // namespace

void Debug::Log(std::string_view text) { Write(LogLevel::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

void Debug::Write(LogLevel level, std::string_view text) {
  if (g_capture) {
    g_capture->lines_.push_back({level, std::string(text)});
    if (!g_capture->echo_) return;
  }
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

LogCapture::LogCapture(bool echo) : outer_(g_capture), echo_(echo) { g_capture = this; }

LogCapture::~LogCapture() { g_capture = outer_; }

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
