#include "setup/challenge_code.h"

#include <array>
#include <cctype>
#include <stdexcept>

#include "game/unit_limits.h"
#include "setup/stage_file.h"

namespace stage {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t kHeader = 3;
constexpr size_t kUnit = 4;
constexpr size_t kCheck = 4;

uint32_t Crc32(const std::vector<uint8_t>& bytes, size_t length) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  return (static_cast<uint32_t>(in[at]) << 24) | (static_cast<uint32_t>(in[at + 1]) << 16) |
         (static_cast<uint32_t>(in[at + 2]) << 8) | in[at + 3];
}

size_t EncodedLength(size_t bytes) { return (bytes * 8 + 5) / 6; }

std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (const uint8_t b : bytes) {
    buffer = (buffer << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(buffer >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 63]);
  return out;
}

// The English text of a refusal: its key with "{0}", "{1}", ... filled in.
std::string Fill(std::string text, const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string mark(1, '{');
    mark += std::to_string(i);
    mark += '}';
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), args[i]);
  }
  return text;
}

// The key of what is wrong with a unit ("" when nothing is), its arguments
// in args.
std::string UnitProblem(size_t index, const ChallengeUnit& u, std::vector<std::string>& args) {
  args = {std::to_string(index + 1)};
  if (!IsDeployable(u.uid)) {
    args.push_back(std::to_string(u.uid));
    return "This challenge code is unplayable: its unit {0} is of a kind that cannot be deployed ({1}).";
  }
  if (u.x < MIN_X || u.x > MAX_X || u.y < MIN_Y || u.y > MAX_Y) {
    args.push_back(std::to_string(u.x));
    args.push_back(std::to_string(u.y));
    return "This challenge code is unplayable: its unit {0} stands off the half (x {1}, y {2}).";
  }
  args.clear();
  return {};
}

ChallengeResult Refuse(std::string key, std::vector<std::string> args = {}) {
  ChallengeResult r;
  r.error = Fill(key, args);
  r.errorKey = std::move(key);
  r.errorArgs = std::move(args);
  return r;
}

}  // namespace

size_t MaxChallengeLength() {
  return CHALLENGE_PREFIX.size() +
         EncodedLength(kHeader + kUnit * static_cast<size_t>(game::MAX_UNITS_PER_SIDE) + kCheck);
}

std::string EncodeChallenge(const std::vector<ChallengeUnit>& units) {
  if (units.empty()) throw std::invalid_argument("an army without units has no challenge code");
  if (units.size() > static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
    throw std::invalid_argument("an army of " + std::to_string(units.size()) + " units is more than a side may field");
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(kHeader + kUnit * units.size() + kCheck);
  bytes.push_back(static_cast<uint8_t>(CHALLENGE_VERSION));
  bytes.push_back(static_cast<uint8_t>(units.size() >> 8));
  bytes.push_back(static_cast<uint8_t>(units.size() & 0xFF));
  for (size_t i = 0; i < units.size(); ++i) {
    const ChallengeUnit& u = units[i];
    if (!IsDeployable(u.uid)) {
      throw std::invalid_argument("unit " + std::to_string(i + 1) + " is of a kind that cannot be deployed (" +
                                  std::to_string(u.uid) + ")");
    }
    if (u.x < MIN_X || u.x > MAX_X || u.y < MIN_Y || u.y > MAX_Y) {
      throw std::invalid_argument("unit " + std::to_string(i + 1) + " stands off the half (x " + std::to_string(u.x) +
                                  ", y " + std::to_string(u.y) + ")");
    }
    Put32(bytes, (static_cast<uint32_t>(u.uid) << 25) | (static_cast<uint32_t>(u.x - MIN_X) << 12) |
                     static_cast<uint32_t>(-u.y));
  }
  Put32(bytes, Crc32(bytes, bytes.size()));
  return std::string(CHALLENGE_PREFIX) + Base64(bytes);
}

namespace {

// The bytes of a run of base64 characters, all from the alphabet; false when
// the bits after the last whole byte are not zero, as no code writes them.
bool Unbase64(std::string_view body, std::vector<uint8_t>& bytes) {
  bytes.clear();
  bytes.reserve(body.size() * 6 / 8 + 1);
  uint32_t buffer = 0;
  int bits = 0;
  for (const char c : body) {
    buffer = (buffer << 6) | static_cast<uint32_t>(kAlphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(buffer >> bits));
    }
  }
  return bits < 6 && (buffer & ((1u << bits) - 1)) == 0;
}

}  // namespace

ChallengeResult DecodeChallenge(std::string_view code) {
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.front()))) code.remove_prefix(1);
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back()))) code.remove_suffix(1);
  if (code.empty()) return Refuse("The challenge code is empty.");
  const size_t dash = code.find('-');
  if (code.size() < 3 || code[0] != 'B' || code[1] != 'S' || dash == std::string_view::npos || dash < 3) {
    return Refuse("This is not a challenge code: a code starts with {0}.", {std::string(CHALLENGE_PREFIX)});
  }
  const std::string_view version = code.substr(2, dash - 2);
  for (const char c : version) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      return Refuse("This is not a challenge code: a code starts with {0}.", {std::string(CHALLENGE_PREFIX)});
    }
  }
  if (version != std::to_string(CHALLENGE_VERSION)) {
    return Refuse("This challenge code is of version {0}; this game reads version {1}.",
                  {std::string(version.substr(0, 6)), std::to_string(CHALLENGE_VERSION)});
  }
  const std::string_view body = code.substr(dash + 1);
  for (const char c : body) {
    if (kAlphabet.find(c) != std::string_view::npos) continue;
    if (std::isspace(static_cast<unsigned char>(c))) return Refuse("This challenge code has a blank in it.");
    if (std::isprint(static_cast<unsigned char>(c))) {
      return Refuse("This challenge code holds a character no code has ({0}).", {std::string(1, c)});
    }
    return Refuse("This challenge code holds a byte no code has.");
  }
  std::vector<uint8_t> bytes;
  if (body.size() < EncodedLength(kHeader)) return Refuse("This challenge code is cut short.");
  Unbase64(body.substr(0, 4), bytes);
  if (bytes[0] != CHALLENGE_VERSION) {
    return Refuse("This challenge code is damaged or was altered: its version byte does not match.");
  }
  const size_t count = (static_cast<size_t>(bytes[1]) << 8) | bytes[2];
  if (count > static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
    return Refuse("This challenge code holds {0} units, more than the {1} a side may field.",
                  {std::to_string(count), std::to_string(game::MAX_UNITS_PER_SIDE)});
  }
  if (code.size() > MaxChallengeLength()) {
    return Refuse("This challenge code is too long: a code holds at most {0} characters.",
                  {std::to_string(MaxChallengeLength())});
  }
  const bool clean = Unbase64(body, bytes);
  const size_t expected = kHeader + kUnit * count + kCheck;
  if (bytes.size() < expected) return Refuse("This challenge code is cut short.");
  if (bytes.size() > expected || !clean) {
    return Refuse("This challenge code is damaged or was altered: it runs on past its units.");
  }
  if (Crc32(bytes, bytes.size() - kCheck) != Get32(bytes, bytes.size() - kCheck)) {
    return Refuse("This challenge code is damaged or was altered: its check does not match.");
  }
  if (count == 0) return Refuse("This challenge code holds no units.");
  ChallengeResult result;
  result.units.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = Get32(bytes, kHeader + kUnit * i);
    ChallengeUnit u;
    u.uid = static_cast<int32_t>(v >> 25);
    u.x = static_cast<int32_t>((v >> 12) & 0x1FFF) + MIN_X;
    u.y = -static_cast<int32_t>(v & 0xFFF);
    std::vector<std::string> args;
    if (const std::string problem = UnitProblem(i, u, args); !problem.empty()) return Refuse(problem, args);
    result.units.push_back(u);
  }
  return result;
}

PastedChallenge FindChallenge(std::string_view text) {
  PastedChallenge found;
  size_t i = 0;
  auto word_at = [&](size_t at) {
    size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    return text.substr(at, end - at);
  };
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string_view word = word_at(i);
    i += word.size();
    while (!word.empty() && (word.back() == ',' || word.back() == ':' || word.back() == '.')) word.remove_suffix(1);
    std::string lower;
    for (const char c : word) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (!found.level && lower == "level") {
      size_t j = i;
      while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
      int32_t n = 0;
      size_t digits = 0;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && digits < 6) {
        n = n * 10 + (text[j] - '0');
        ++j;
        ++digits;
      }
      if (digits > 0 && digits < 6) found.level = n;
    } else if (found.code.empty() && word.size() >= 3 && word[0] == 'B' && word[1] == 'S' &&
               std::isdigit(static_cast<unsigned char>(word[2]))) {
      found.code = std::string(word);
    }
  }
  if (found.code.empty()) {
    std::string_view t = text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    found.code = std::string(t);
  }
  return found;
}

std::string ChallengeText(const std::string& code, std::optional<int32_t> level) {
  if (level) return "battlesim challenge, level " + std::to_string(*level) + ": " + code;
  return "battlesim challenge: " + code;
}

}  // namespace stage
