/*
 * Builds the result text in two steps: a formatted head with the winner, timing, seed, hash and
 * unit counts, then one survivors object per side, counted from the live unit lists.
 * MatchResultJson joins them and closes the two braces the head leaves open. Survivor keys follow
 * the numeric unit id, so the order of a unit list does not affect the text.
 */
#include "match/match_result.h"

#include <cinttypes>
#include <cstdio>
#include <map>

#include "game/base_unit.h"
#include "game/game_logic.h"

using game::GameLogic;
using game::SIDE;

namespace {

std::string SurvivorsJson(SIDE side) {
  std::map<int32_t, int> byKind;
  for (const game::BaseUnit* unit : GameLogic::GetUnitList(side)) ++byKind[static_cast<int32_t>(unit->Uid())];
  std::string out = "{";
  bool first = true;
  for (const auto& [uid, n] : byKind) {
    out += (first ? "\"" : ", \"") + game::ToString(static_cast<game::UID>(uid)) + "\": " + std::to_string(n);
    first = false;
  }
  return out + "}";
}

}  // namespace

const char* WinnerName(bool finished, SIDE winSide) {
  if (!finished) return "UNFINISHED";
  switch (winSide) {
    case SIDE::UP:
      return "UP";
    case SIDE::DOWN:
      return "DOWN";
    default:
      return "NONE";
  }
}

std::string HashText(uint64_t hash) {
  // Sixteen digits plus the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

std::string MatchResultJson(bool finished, SIDE winSide, int32_t frame, int32_t seed, uint64_t hash) {
  char head[256];
  // HashText's temporary string lives until this call ends, so its c_str() stays valid. At 25
  // frames a second, frame 812 gives 32.48.
  std::snprintf(head, sizeof head,
                "{\"winner\": \"%s\", \"frame\": %" PRId32 ", \"seconds\": %.2f, \"seed\": %" PRId32
                ", \"hash\": \"%s\", \"up\": %" PRId32 ", \"down\": %" PRId32 ", \"survivors\": {\"UP\": ",
                WinnerName(finished, winSide), frame, frame / 25.0, seed, HashText(hash).c_str(),
                GameLogic::GetUnitCount(SIDE::UP), GameLogic::GetUnitCount(SIDE::DOWN));
  return head + SurvivorsJson(SIDE::UP) + ", \"DOWN\": " + SurvivorsJson(SIDE::DOWN) + "}}";
}
