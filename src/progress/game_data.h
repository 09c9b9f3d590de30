#pragma once
// The player's progress between runs, read and written straight through the
// engine's stored settings on every call (nothing is cached here).
//
// The key texts are fixed: stores written by earlier versions must stay
// readable. A fresh store starts at level 1 unlocked and chosen, 0 gems and no
// purchased units.

#include <cstdint>
#include <string>

#include "game/enums.h"

class GameData {
 public:
  static constexpr const char* LastLevel = "1028457";
  static constexpr const char* CurrentLevel = "20852511";
  // The level number in decimal is appended directly.
  static constexpr const char* LevelRating = "22429717";
  static constexpr const char* Gem = "6989320";
  static constexpr const char* Unit = "4900906";
  // Stars of a level already paid in gems; the level number is appended.
  static constexpr const char* StarsPaid = "StarsPaid";

  // Keys of the system outside the progress proper.
  static constexpr const char* Mode = "Mode";  // "Level" or "Custom"
  static constexpr const char* OPTION_BGM = "OPTION_BGM";
  static constexpr const char* OPTION_EFFECT = "OPTION_EFFECT";

  // Highest unlocked level. Values above the last level are ignored; there is
  // no lower bound.
  static int32_t GetLastLevel();
  static void SetLastLevel(int32_t level);
  // Level the lobby plays; values above the last level are ignored.
  static int32_t GetCurrentLevel();
  static void SetCurrentLevel(int32_t level);
  static int32_t GetRating(int32_t level);
  static void SetRating(int32_t level, int32_t rating);
  static std::string RatingKey(int32_t level);
  // A rating as stars out of 3, "★★☆" for 2 (values outside 0..3 are
  // clamped); the empty text for 0.
  static std::string RatingText(int32_t rating);

  static std::string StarsPaidKey(int32_t level);
  static int32_t GetStarsPaid(int32_t level);
  // Pays gemsPerStar for each of stars (clamped to 0..3) above those already
  // paid for the level, and remembers them, so each star of each level pays
  // once however often the level is won. Returns the gems paid.
  static int32_t PayNewStars(int32_t level, int32_t stars, int32_t gemsPerStar);

  static int32_t GetGem();
  // The balance with thousands grouped ("#,##0"): 12345 shows as 12,345.
  static std::string GetGemStr();
  // Logs ">>>>> rhs:" delta, stores max(balance + delta, 0) and logs
  // ">>>>> gem:" and the new balance.
  static void AddGem(int32_t delta);

  // The purchased list holds uid as a whole entry (with 21 bought, 1 is not).
  static bool CheckUnitPurchased(game::UID uid);
  // Appends the decimal uid and a comma; no duplicate check.
  static void AddUnitPurchased(game::UID uid);

  // "#,##0" formatting of any int32.
  static std::string FormatGrouped(int32_t value);
};
