// Challenge codes: an army to a line of text and back, the same army every
// time, and every kind of wrong code refused with a sentence naming what is
// wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/unit_limits.h"
#include "setup/challenge_code.h"
#include "setup/stage_file.h"

namespace {

using stage::ChallengeUnit;
using stage::DecodeChallenge;
using stage::EncodeChallenge;

std::vector<ChallengeUnit> Army() {
  return {{1, -1350, -850}, {19, 0, -2000}, {3, 2600, 0}, {36, -2600, -4000}, {8, 17, -1}};
}

// A code for any bytes, with a right check: what a forger or a future
// version could write.
std::string Forge(std::vector<uint8_t> bytes, bool withCheck = true) {
  if (withCheck) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const uint8_t b : bytes) {
      crc ^= b;
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(crc >> shift));
  }
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out = "BS1-";
  uint32_t buffer = 0;
  int bits = 0;
  for (const uint8_t b : bytes) {
    buffer = (buffer << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(alphabet[(buffer >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(alphabet[(buffer << (6 - bits)) & 63]);
  return out;
}

std::vector<uint8_t> Payload(const std::vector<uint32_t>& units, int count = -1, uint8_t version = 1) {
  const size_t n = count < 0 ? units.size() : static_cast<size_t>(count);
  std::vector<uint8_t> bytes = {version, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)};
  for (const uint32_t v : units) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  return bytes;
}

uint32_t Packed(uint32_t uid, int32_t x, int32_t y) {
  return (uid << 25) | (static_cast<uint32_t>(x + 2600) << 12) | static_cast<uint32_t>(-y);
}

TEST(ChallengeCode, AnArmyComesBackAsItWentInOrderIncluded) {
  const std::string code = EncodeChallenge(Army());
  EXPECT_EQ(code.rfind("BS1-", 0), 0u);
  EXPECT_EQ(code.size(), 4u + ((3 + 4 * 5 + 4) * 8 + 5) / 6);
  const stage::ChallengeResult back = DecodeChallenge(code);
  EXPECT_EQ(back.error, "");
  EXPECT_EQ(back.units, Army());
  // The same army, the same code; the code decodes the same every time.
  EXPECT_EQ(EncodeChallenge(back.units), code);
  EXPECT_EQ(DecodeChallenge(code).units, back.units);
  // A pasted line break or blanks around it do not matter.
  EXPECT_EQ(DecodeChallenge("  " + code + "\r\n").units, Army());
  // Ten units are a short line.
  std::vector<ChallengeUnit> ten(10, {1, 0, -100});
  EXPECT_EQ(EncodeChallenge(ten).size(), 67u);
}

TEST(ChallengeCode, AFullSideFitsAndTheLongestCodeIsKnown) {
  std::vector<ChallengeUnit> full(static_cast<size_t>(game::MAX_UNITS_PER_SIDE), {1, 100, -100});
  const std::string code = EncodeChallenge(full);
  EXPECT_LE(code.size(), stage::MaxChallengeLength());
  EXPECT_EQ(DecodeChallenge(code).units.size(), full.size());
}

TEST(ChallengeCode, WrongCodesAreRefusedWithOneSentence) {
  const std::string good = EncodeChallenge(Army());
  std::string flipped = good;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  std::string lastChar = good;
  lastChar.back() = lastChar.back() == 'A' ? 'B' : 'A';
  const struct {
    const char* what;
    std::string code;
    std::string error;
  } cases[] = {
      {"empty", "", "The challenge code is empty."},
      {"a file name", "army.txt", "This is not a challenge code: a code starts with BS1-."},
      {"a web address", "https://example.org/?army=x", "This is not a challenge code: a code starts with BS1-."},
      {"another version", "BS2-AQAB", "This challenge code is of version 2; this game reads version 1."},
      {"truncated", good.substr(0, good.size() - 9), "This challenge code is cut short."},
      {"truncated to its prefix", "BS1-", "This challenge code is cut short."},
      {"truncated in its header", "BS1-AQ", "This challenge code is cut short."},
      {"altered", flipped, "This challenge code is damaged or was altered: its check does not match."},
      {"altered in its last character", lastChar, ""},
      {"a stray character", good.substr(0, 12) + "+" + good.substr(13),
       "This challenge code holds a character no code has (+)."},
      {"a blank inside", good.substr(0, 12) + " " + good.substr(12), "This challenge code has a blank in it."},
      {"too long", "BS1-" + Forge(Payload({Packed(1, 0, -100)})).substr(4) +
                       std::string(stage::MaxChallengeLength(), 'A'),
       "This challenge code is too long: a code holds at most " + std::to_string(stage::MaxChallengeLength()) +
           " characters."},
      {"longer than its units", Forge(Payload({Packed(1, 0, -100), Packed(1, 0, -100)}, 1)),
       "This challenge code is damaged or was altered: it runs on past its units."},
      {"a version byte unlike its prefix", Forge(Payload({Packed(1, 0, -100)}, -1, 2)),
       "This challenge code is damaged or was altered: its version byte does not match."},
      {"no units", Forge(Payload({})), "This challenge code holds no units."},
      {"more units than a side may field", Forge(Payload({Packed(1, 0, -100)}, game::MAX_UNITS_PER_SIDE + 1)),
       "This challenge code holds 2001 units, more than the 2000 a side may field."},
      {"a kind that cannot be deployed (a shell)", Forge(Payload({Packed(1, 0, -100), Packed(7, 0, -100)})),
       "This challenge code is unplayable: its unit 2 is of a kind that cannot be deployed (7)."},
      {"kind 0", Forge(Payload({Packed(0, 0, -100)})),
       "This challenge code is unplayable: its unit 1 is of a kind that cannot be deployed (0)."},
      {"a kind past the last", Forge(Payload({Packed(99, 0, -100)})),
       "This challenge code is unplayable: its unit 1 is of a kind that cannot be deployed (99)."},
      {"x off the half", Forge(Payload({Packed(1, 2601, -100)})),
       "This challenge code is unplayable: its unit 1 stands off the half (x 2601, y -100)."},
      {"y off the half", Forge(Payload({Packed(1, 0, -4001)})),
       "This challenge code is unplayable: its unit 1 stands off the half (x 0, y -4001)."},
  };
  for (const auto& c : cases) {
    const stage::ChallengeResult result = DecodeChallenge(c.code);
    if (c.error.empty()) {
      // The last character carries bits past the payload's end, or a bit of
      // the check: either way the code is refused.
      EXPECT_NE(result.error, "") << c.what;
    } else {
      EXPECT_EQ(result.error, c.error) << c.what;
    }
    EXPECT_TRUE(result.units.empty()) << c.what;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << c.what;
  }
}

TEST(ChallengeCode, EveryOneCharacterChangeIsCaught) {
  const std::string good = EncodeChallenge(Army());
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (size_t i = 4; i < good.size(); ++i) {
    for (const char c : alphabet) {
      if (c == good[i]) continue;
      std::string changed = good;
      changed[i] = c;
      EXPECT_NE(DecodeChallenge(changed).error, "") << "position " << i << " to " << c;
    }
  }
}

TEST(ChallengeCode, EncodingRefusesWhatDecodingWould) {
  EXPECT_THROW(EncodeChallenge({}), std::invalid_argument);
  EXPECT_THROW(EncodeChallenge({{7, 0, -100}}), std::invalid_argument);
  EXPECT_THROW(EncodeChallenge({{1, 0, 100}}), std::invalid_argument);
  EXPECT_THROW(EncodeChallenge(std::vector<ChallengeUnit>(game::MAX_UNITS_PER_SIDE + 1, {1, 0, -100})),
               std::invalid_argument);
}

TEST(ChallengeCode, APastedChallengeGivesItsCodeAndLevel) {
  const std::string code = EncodeChallenge(Army());
  const struct {
    std::string text;
    std::string code;
    std::optional<int32_t> level;
  } cases[] = {
      {stage::ChallengeText(code, 5), code, 5},
      {stage::ChallengeText(code, std::nullopt), code, std::nullopt},
      {code, code, std::nullopt},
      {"  " + code + "\n", code, std::nullopt},
      {"Beat this! Level 12, " + code + ".", code, 12},
      {"nothing here", "nothing here", std::nullopt},
  };
  for (const auto& c : cases) {
    const stage::PastedChallenge found = stage::FindChallenge(c.text);
    EXPECT_EQ(found.code, c.code) << c.text;
    EXPECT_EQ(found.level, c.level) << c.text;
  }
  EXPECT_EQ(DecodeChallenge(stage::FindChallenge(stage::ChallengeText(code, 5)).code).units, Army());
}

}  // namespace
