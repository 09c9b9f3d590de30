#pragma once
// What a launcher may hand to the next "Game" scene besides the match
// settings: a battle record to replay (with the mode REPLAY in MatchInfo),
// a callback for the match's end, and where saved battle files go. The
// lobby sets none of it; each Game scene takes the settings once.

#include <functional>
#include <memory>
#include <string>

struct BattleRecord;
struct MatchOutcome;

namespace content {

struct GameSceneLaunch {
  std::shared_ptr<const BattleRecord> replay;
  std::function<void(const MatchOutcome&)> onMatchEnd;
  std::string battleFolder;
  // The scene Leave and Home go back to from a replay; empty: "Home". The
  // Replays screen names itself, since the player chose the battle there.
  std::string backScene;
  // Set: no battle runs, the overlay shows why (a battle file that cannot
  // be replayed).
  std::string refusal;
};

// The settings the next Game scene reads; kept until replaced.
GameSceneLaunch& NextGameLaunch();

}  // namespace content
