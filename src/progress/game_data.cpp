#include "progress/game_data.h"

#include <algorithm>
#include <string_view>

#include "engine/log.h"
#include "engine/settings.h"
#include "view/view_constant.h"

int32_t GameData::GetLastLevel() { return engine::Settings::GetInt(LastLevel, 1); }

void GameData::SetLastLevel(int32_t level) {
  if (level > VIEW_CONSTANT::LAST_LEVEL) return;
  engine::Settings::SetInt(LastLevel, level);
}

int32_t GameData::GetCurrentLevel() { return engine::Settings::GetInt(CurrentLevel, 1); }

void GameData::SetCurrentLevel(int32_t level) {
  if (level > VIEW_CONSTANT::LAST_LEVEL) return;
  engine::Settings::SetInt(CurrentLevel, level);
}

std::string GameData::RatingKey(int32_t level) { return std::string(LevelRating) + std::to_string(level); }

std::string GameData::RatingText(int32_t rating) {
  rating = std::clamp(rating, 0, 3);
  if (rating == 0) return "";
  std::string text;
  for (int32_t i = 0; i < 3; ++i) text += i < rating ? "\u2605" : "\u2606";
  return text;
}

int32_t GameData::GetRating(int32_t level) { return engine::Settings::GetInt(RatingKey(level), 0); }

void GameData::SetRating(int32_t level, int32_t rating) {
  engine::Settings::SetInt(RatingKey(level), rating);
}

std::string GameData::StarsPaidKey(int32_t level) { return std::string(StarsPaid) + std::to_string(level); }

int32_t GameData::GetStarsPaid(int32_t level) {
  return std::clamp(engine::Settings::GetInt(StarsPaidKey(level), 0), 0, 3);
}

int32_t GameData::PayNewStars(int32_t level, int32_t stars, int32_t gemsPerStar) {
  stars = std::clamp(stars, 0, 3);
  const int32_t paid = GetStarsPaid(level);
  if (stars <= paid) return 0;
  const int32_t gems = (stars - paid) * gemsPerStar;
  engine::Settings::SetInt(StarsPaidKey(level), stars);
  AddGem(gems);
  return gems;
}

int32_t GameData::GetGem() { return engine::Settings::GetInt(Gem, 0); }

std::string GameData::GetGemStr() { return FormatGrouped(GetGem()); }

void GameData::AddGem(int32_t delta) {
  engine::Debug::Log(">>>>> rhs:" + std::to_string(delta));
  // In 64 bits: a large reward on a large balance must not wrap negative.
  const int64_t sum = static_cast<int64_t>(delta) + GetGem();
  // A balance of 5 with a delta of -8 sums to -3 and stores 0; a sum above INT32_MAX stores
  // INT32_MAX.
  const int32_t balance = sum < 0 ? 0 : sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
  engine::Debug::Log(">>>>> gem:" + std::to_string(balance));
  engine::Settings::SetInt(Gem, balance);
}

bool GameData::CheckUnitPurchased(game::UID uid) {
  const std::string list = engine::Settings::GetString(Unit, "");
  const std::string wanted = std::to_string(static_cast<int32_t>(uid));
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // Without a further comma, substr takes all that is left, so a last entry with no closing
    // comma is still compared. "21," gives "21" and then an empty rest, which ends the loop.
    const std::string_view entry = rest.substr(0, comma);
    if (entry == wanted) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

void GameData::AddUnitPurchased(game::UID uid) {
  const std::string list = engine::Settings::GetString(Unit, "");
  engine::Settings::SetString(Unit, list + std::to_string(static_cast<int32_t>(uid)) + ",");
}

std::string GameData::FormatGrouped(int32_t value) {
  const bool negative = value < 0;
  // Widened before negating, because the magnitude of INT32_MIN does not fit in 32 bits.
  const int64_t magnitude = negative ? -static_cast<int64_t>(value) : value;
  const std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (negative) out.push_back('-');
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left are a multiple of three: 1234567 gets one
    // at i = 1 (6 left) and i = 4 (3 left). The test on i keeps 123 from becoming ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}
