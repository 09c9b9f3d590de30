#include "script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace app {
namespace {

using engine::Key;

// Longest wait or until, and most repeat rounds: a day of game time and a
// million rounds are far past any test, small enough that frame counts fit.
constexpr double kMaxSeconds = 86400;
constexpr int kMaxRounds = 1000000;
constexpr int kMaxNotches = 100;
// Window pixels a point may name; the run checks it against the real window.
constexpr float kMaxCoordinate = 16384;

struct KeyName {
  const char* name;
  Key key;
};

constexpr KeyName kKeyNames[] = {
    {"Escape", Key::Escape},       {"Esc", Key::Escape},       {"Return", Key::Return},
    {"Enter", Key::Return},        {"Tab", Key::Tab},          {"Space", Key::Space},
    {"Backspace", Key::Backspace}, {"Delete", Key::Delete},    {"Home", Key::Home},
    {"End", Key::End},             {"Left", Key::Left},        {"Right", Key::Right},
    {"Up", Key::Up},               {"Down", Key::Down},        {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},   {"Plus", Key::Plus},        {"Minus", Key::Minus},
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The text argument: the rest of the line, without one pair of enclosing
// double quotes.
std::string TextArgument(std::string_view rest) {
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
  return std::string(rest);
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// A plain decimal number (digits, one optional point, an optional sign):
// no exponents, hexadecimal, infinities or NaN. strtod rather than
// from_chars, which the browser build's C++ library lacks for floating point.
bool ParseNumber(std::string_view word, double low, double high, double& out) {
  std::size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
  bool digit = false, point = false;
  for (; i < word.size(); ++i) {
    if (word[i] >= '0' && word[i] <= '9') {
      digit = true;
    } else if (word[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  const std::string copy(word);
  const double value = std::strtod(copy.c_str(), nullptr);
  if (!(value >= low && value <= high)) return false;
  out = value;
  return true;
}

bool ParseWhole(std::string_view word, int low, int high, int& out) {
  double value = 0;
  if (word.find('.') != std::string_view::npos || !ParseNumber(word, low, high, value)) return false;
  out = static_cast<int>(value);
  return true;
}

// Bad UTF-8 or a NUL byte: the offset of the first bad byte, or npos.
std::size_t FirstBinaryByte(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) return i;
    int more = 0;
    if (c < 0x80) {
      more = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
    } else {
      return i;
    }
    if (i + static_cast<std::size_t>(more) >= text.size() + (more == 0 ? 1 : 0)) return i;
    if (more > 0) {
      // Overlong forms, surrogates and code points past U+10FFFF.
      const unsigned char n = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xE0 && n < 0xA0) || (c == 0xED && n >= 0xA0) || (c == 0xF0 && n < 0x90) || (c == 0xF4 && n >= 0x90)) {
        return i;
      }
    }
    for (int k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return i;
    }
    i += static_cast<std::size_t>(more) + 1;
  }
  return std::string_view::npos;
}

class LineParser {
 public:
  LineParser(const std::string& file, int line, std::string& error) : file_(file), line_(line), error_(error) {}

  bool Fail(const std::string& reason) {
    error_ = file_ + ":" + std::to_string(line_) + ": " + reason;
    return false;
  }

  // One non-blank, non-comment line.
  bool Parse(std::string_view content, ScriptStep& step) {
    step.line = line_;
    std::size_t cut = 0;
    while (cut < content.size() && !IsBlank(content[cut])) ++cut;
    const std::string_view name = content.substr(0, cut);
    const std::string_view rest = Trim(content.substr(cut));
    const std::vector<std::string_view> words = Words(rest);
    const std::string what(name);

    if (name == "press" || name == "type" || name == "expect" || name == "expect-not" || name == "shot") {
      step.kind = name == "press"    ? StepKind::Press
                  : name == "type"   ? StepKind::Type
                  : name == "expect" ? StepKind::Expect
                  : name == "shot"   ? StepKind::Shot
                                     : StepKind::ExpectNot;
      step.text = TextArgument(rest);
      if (step.text.empty()) return Fail(what + (name == "shot" ? " needs a file name" : " needs a text"));
      return true;
    }
    if (name == "tap" || name == "drag") {
      const std::size_t want = name == "tap" ? 2 : 4;
      step.kind = name == "tap" ? StepKind::Tap : StepKind::Drag;
      if (words.size() != want) {
        return Fail(what + (name == "tap" ? " needs X Y" : " needs X1 Y1 X2 Y2") + " (window pixels from the top left)");
      }
      for (std::size_t i = 0; i < want; ++i) {
        if (!Coordinate(what, words[i], step.numbers[i])) return false;
      }
      return true;
    }
    if (name == "wheel") {
      step.kind = StepKind::Wheel;
      if (words.size() != 1 && words.size() != 3) return Fail("wheel needs N, or N X Y");
      if (!ParseWhole(words[0], -kMaxNotches, kMaxNotches, step.count) || step.count == 0) {
        return Fail("wheel needs a whole number of notches from -100 to 100 other than 0, not '" +
                    std::string(words[0]) + "'");
      }
      if (words.size() == 3) {
        step.hasPoint = true;
        if (!Coordinate(what, words[1], step.numbers[0]) || !Coordinate(what, words[2], step.numbers[1])) return false;
      }
      return true;
    }
    if (name == "key") {
      step.kind = StepKind::Key;
      if (words.size() != 1) return Fail("key needs one key name, such as Escape, F1 or Ctrl+Z");
      return KeyCombination(words[0], step);
    }
    if (name == "wait") {
      step.kind = StepKind::Wait;
      if (words.size() != 1) return Fail("wait needs SECONDS");
      return Seconds(what, words[0], step.seconds);
    }
    if (name == "until") {
      step.kind = StepKind::Until;
      if (words.size() < 2) return Fail("until needs TEXT SECONDS");
      const std::string_view last = words.back();
      if (!Seconds(what, last, step.seconds)) return false;
      step.text = TextArgument(Trim(rest.substr(0, rest.size() - last.size())));
      if (step.text.empty()) return Fail("until needs TEXT SECONDS");
      return true;
    }
    if (name == "repeat") {
      step.kind = StepKind::Repeat;
      if (words.size() != 1 || !ParseWhole(words[0], 1, kMaxRounds, step.count)) {
        return Fail("repeat needs a whole number of rounds from 1 to " + std::to_string(kMaxRounds));
      }
      return true;
    }
    if (name == "end") {
      step.kind = StepKind::End;
      if (!words.empty()) return Fail("end takes nothing after it");
      return true;
    }
    return Fail("unknown step '" + what +
                "' (the steps: press, tap, drag, wheel, key, type, wait, until, expect, expect-not, shot, "
                "repeat, end)");
  }

 private:
  bool Coordinate(const std::string& what, std::string_view word, float& out) {
    double value = 0;
    if (!ParseNumber(word, 0, kMaxCoordinate, value)) {
      return Fail(what + " needs window pixels from 0 to 16384, not '" + std::string(word) + "'");
    }
    out = static_cast<float>(value);
    return true;
  }

  bool Seconds(const std::string& what, std::string_view word, double& out) {
    if (!ParseNumber(word, 0, kMaxSeconds, out)) {
      return Fail(what + " needs seconds from 0 to 86400, not '" + std::string(word) + "'");
    }
    return true;
  }

  bool KeyCombination(std::string_view word, ScriptStep& step) {
    std::string_view rest = word;
    for (;;) {
      const std::size_t plus = rest.find('+');
      // A lone "+" or a trailing "+" names the plus key itself.
      if (plus == std::string_view::npos || plus + 1 >= rest.size() || plus == 0) break;
      const std::string_view modifier = rest.substr(0, plus);
      if (EqualNoCase(modifier, "Ctrl") || EqualNoCase(modifier, "Control")) {
        step.modifiers.push_back(Key::LeftControl);
      } else if (EqualNoCase(modifier, "Shift")) {
        step.modifiers.push_back(Key::LeftShift);
      } else {
        return Fail("key: unknown modifier '" + std::string(modifier) + "' (Ctrl or Shift)");
      }
      rest = rest.substr(plus + 1);
    }
    step.key = rest == "+" ? Key::Plus : KeyFromName(rest);
    if (step.key == Key::Unknown) {
      return Fail("key: unknown key '" + std::string(rest) +
                  "' (letters, digits, F1 to F12, Escape, Return, Tab, Space, Backspace, Delete, Home, End, "
                  "arrows Left Right Up Down, PageUp, PageDown, Plus, Minus)");
    }
    return true;
  }

  const std::string& file_;
  int line_;
  std::string& error_;
};

}  // namespace

const char* StepName(StepKind kind) {
  switch (kind) {
    case StepKind::Press: return "press";
    case StepKind::Tap: return "tap";
    case StepKind::Drag: return "drag";
    case StepKind::Wheel: return "wheel";
    case StepKind::Key: return "key";
    case StepKind::Type: return "type";
    case StepKind::Wait: return "wait";
    case StepKind::Until: return "until";
    case StepKind::Expect: return "expect";
    case StepKind::ExpectNot: return "expect-not";
    case StepKind::Shot: return "shot";
    case StepKind::Repeat: return "repeat";
    case StepKind::End: return "end";
  }
  return "?";
}

engine::Key KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    if (c == '-') return Key::Minus;
    return Key::Unknown;
  }
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    int n = 0;
    if (ParseWhole(name.substr(1), 1, 12, n) && name[1] != '+' && name[1] != '-') {
      return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
    }
  }
  for (const KeyName& k : kKeyNames) {
    if (EqualNoCase(name, k.name)) return k.key;
  }
  return Key::Unknown;
}

namespace {

bool ParseLines(std::string_view text, const std::string& file, Script& out, std::string& error) {
  const std::size_t bad = FirstBinaryByte(text);
  const auto lineAt = [&](std::size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
  };
  if (bad != std::string_view::npos) {
    error = file + ":" + std::to_string(lineAt(bad)) + ": not a script: binary data (a NUL byte or bytes that are not UTF-8)";
    return false;
  }
  // A UTF-8 byte-order mark, as some editors write, is not part of the first step.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::size_t> open;
  int line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    const std::string_view content = Trim(text.substr(start, end - start));
    start = end + 1;
    if (content.empty() || content[0] == '#') continue;
    ScriptStep step;
    if (!LineParser(file, line, error).Parse(content, step)) return false;
    if (step.kind == StepKind::Repeat) {
      open.push_back(out.steps.size());
    } else if (step.kind == StepKind::End) {
      if (open.empty()) {
        error = file + ":" + std::to_string(line) + ": end without a repeat";
        return false;
      }
      step.match = static_cast<int>(open.back());
      out.steps[open.back()].match = static_cast<int>(out.steps.size());
      open.pop_back();
    }
    out.steps.push_back(std::move(step));
  }
  if (!open.empty()) {
    error = file + ":" + std::to_string(out.steps[open.back()].line) + ": repeat without an end";
    return false;
  }
  return true;
}

}  // namespace

bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string& error) {
  out = Script{};
  out.file = file;
  if (ParseLines(text, file, out, error)) return true;
  out.steps.clear();
  return false;
}

bool LoadScript(const std::string& path, Script& out, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    error = "cannot read script '" + path + "': no such file";
    return false;
  }
  if (!fs::is_regular_file(status)) {
    error = "cannot read script '" + path + "': not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read script '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::string text;
  text.resize(kMaxScriptBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    error = "cannot read script '" + path + "': read error";
    return false;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes) {
    error = "cannot read script '" + path + "': larger than 1 MiB";
    return false;
  }
  return ParseScript(text, path, out, error);
}

}  // namespace app
