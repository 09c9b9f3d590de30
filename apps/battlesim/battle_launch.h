#pragma once
// Straight into a battle from the command line: --battle with two armies
// (or an army and a level's stage), or --replay with a saved battle file.
// The battle runs in the real "Game" scene; the player's stored progress is
// not touched (such runs keep their settings in memory), and --result gets
// the command line's one-line JSON result when the match ends.

#include <cstdint>
#include <string>

#include "app_options.h"
#include "match/battle_file.h"

namespace app {

// The result line of a replay: json with "sync" (true or false) and
// "outOfSyncFrame" (the first frame out of step, 0 in sync) added at its
// end, the fields the command line's "replay --json" gives.
std::string WithReplaySync(const std::string& json, const ReplayCheck& check);

class BattleSession {
 public:
  // Game-time seconds the scene runs on after the end of a headless
  // battle, so the result popup opens and pays before the program stops.
  static constexpr double kAfterEndSeconds = 2.5;
  // Frames after which an unfinished headless battle stops, as the command
  // line's battle does.
  static constexpr int32_t kMaxFrames = 25 * 60 * 10;
  // The frame time of a headless battle: the driver's five steps per frame.
  static constexpr double kFastFrameSeconds = 0.2;

  explicit BattleSession(const Options& options) : options_(options) {}

  // Whether the options ask for a battle at all.
  static bool Wanted(const Options& options) { return options.battle || !options.replay.empty(); }

  // Loads the tables, reads the armies, writes the match settings and loads
  // "Game". Call with the engine current and before its first frame. False
  // with a one-line error for a file that cannot be read or is malformed;
  // in the window a battle file that cannot be replayed is written to
  // standard error and shown by the battle scene instead, without a battle.
  bool Start(std::string& error);
  // After each frame: the headless run may stop (the battle ended and its
  // popup had time to open, or it ran out of frames).
  bool Done();
  // 0; 1 when the result file could not be written or a replay went out of
  // sync (as the command line's replay); 2 for a battle file the scene
  // refused.
  // Call while the battle scene is still loaded.
  int exitCode() const;

 private:
  void OnEnd(const std::string& json, const std::string& summary);

  const Options& options_;
  bool ended_ = false;
  bool refused_ = false;
  double endedAt_ = 0;
  int exitCode_ = 0;
};

}  // namespace app
