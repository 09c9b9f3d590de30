#pragma once
// Challenge codes: an army as a short line of text a player can paste into a
// message, and back. The same army always gives the same code and a code
// always decodes to the same army, in the same unit order (the order decides
// the battle).
//
// Form: "BS1-" and then the payload in the URL-safe base64 alphabet
// (A-Z a-z 0-9 - _), without padding. The 1 is the format version, repeated
// as the payload's first byte. The payload:
//   byte     version (1)
//   2 bytes  number of units, big-endian
//   4 bytes  per unit, big-endian: kind (6 bits), x + 2600 (13 bits),
//            -y (12 bits), the top bit 0; positions are the stored
//            bottom-half positions in hundredths (x -2600..2600, y -4000..0)
//   4 bytes  CRC-32 (IEEE) of everything before it
// Ten units make a code of 67 characters.
//
// Decoding checks a code as the stage reader checks an army: a code that is
// not one, of another version, cut short, altered (checksum, stray bits),
// too long, without units or with more than a side may field, with a kind
// the player cannot deploy or a position off the half is refused with one
// sentence naming what is wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

struct ChallengeUnit {
  int32_t uid = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const ChallengeUnit&) const = default;
};

inline constexpr int CHALLENGE_VERSION = 1;
inline constexpr std::string_view CHALLENGE_PREFIX = "BS1-";

// The longest code there can be: a full side.
size_t MaxChallengeLength();

// The code of an army; units must be deployable kinds on the half (what
// DecodeChallenge accepts), else std::invalid_argument naming the unit.
std::string EncodeChallenge(const std::vector<ChallengeUnit>& units);

struct ChallengeResult {
  std::vector<ChallengeUnit> units;
  // Empty when the code is sound; else one English sentence ("This
  // challenge code is cut short.") and no units.
  std::string error;
  // The same sentence for the language table: its key, whose English text
  // is error with "{0}", "{1}", ... in place of errorArgs.
  std::string errorKey;
  std::vector<std::string> errorArgs;
};
// Blanks around the code (a pasted line break) are ignored.
ChallengeResult DecodeChallenge(std::string_view code);

// What a player pastes: the clipboard text of "Copy challenge" ("battlesim
// challenge, level 5: BS1-..."), or the code alone. The code is the first
// word that starts with "BS" followed by a digit; the level, when the text
// names one ("level N"), comes with it.
struct PastedChallenge {
  std::string code;
  std::optional<int32_t> level;
};
PastedChallenge FindChallenge(std::string_view text);
// The clipboard text of a challenge.
std::string ChallengeText(const std::string& code, std::optional<int32_t> level);

}  // namespace stage
