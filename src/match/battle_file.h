#pragma once
// A finished battle as a small text file: both armies, the mode, the level,
// the game version that fought it, the state hash every 100 frames and the
// end. Replaying the file runs the same battle again and compares the hashes,
// so a change of the simulation shows up as the first frame that differs.
// The format is described in docs/battle-file.md.
//
// The recorder is fed by whoever steps the match (the battle scene's driver,
// the command line): after every simulation frame, then once at the end. Its
// hash list is reserved for the longest battle the drivers run, so recording
// allocates nothing while the battle goes on.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/enums.h"
#include "game/unit_view.h"
#include "match/match_info.h"

// A malformed battle file; what() is one line naming the file and the place.
class BattleFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A battle file written by another version of the game: its battle may
// legitimately play out differently, so it is refused rather than replayed.
class BattleVersionError : public BattleFileError {
 public:
  BattleVersionError(const std::string& message, std::string version)
      : BattleFileError(message), fileVersion(std::move(version)) {}
  // The version the file names.
  std::string fileVersion;
};

struct BattleRecord {
  static constexpr int32_t FORMAT = 1;
  static constexpr int32_t HASH_EVERY = 100;

  std::string version;  // the game version that fought it
  GAME_MODE mode = GAME_MODE::LEVEL;
  int32_t level = 0;  // 0 when the battle was not a level
  game::NATION downNation = game::NATION::NONE;
  game::NATION upNation = game::NATION::NONE;
  std::vector<UnitInfo> down;  // as stored in the match settings
  std::vector<UnitInfo> up;    // as stored: not yet mirrored
  // hashes[i] is the state hash after frame (i + 1) * HASH_EVERY.
  std::vector<uint64_t> hashes;
  bool finished = false;
  int32_t endFrame = 0;
  game::SIDE winner = game::SIDE::NONE;
  uint64_t endHash = 0;
};

std::string FormatBattle(const BattleRecord& record);
// Throws BattleVersionError when the file is of another game version than
// gameVersion, BattleFileError for anything else malformed (a broken hash
// stream included).
BattleRecord ParseBattle(const std::string& path, const std::string& text, const std::string& gameVersion);

// Records a battle while it is fought.
class BattleRecorder {
 public:
  // Frames of the longest battle a driver runs (the hash list's room).
  static constexpr int32_t MAX_FRAMES = 25 * 60 * 30;

  void Begin(const std::string& version, GAME_MODE mode, int32_t level, const PlayerInfo& down,
             const PlayerInfo& up);
  // After a simulation frame: keeps the hash on every HASH_EVERY-th frame.
  void AfterFrame(int32_t frame);
  // When the match is decided, after the deciding frame.
  void End(int32_t frame, game::SIDE winner);
  const BattleRecord& record() const { return _record; }
  bool recording() const { return _recording; }

 private:
  BattleRecord _record;
  bool _recording = false;
};

// The result of replaying a record against this build's simulation.
struct ReplayCheck {
  bool inSync = true;
  // The first frame whose hash or end disagrees; 0 when in sync.
  int32_t outOfSyncFrame = 0;
  bool finished = false;
  int32_t endFrame = 0;
  game::SIDE winner = game::SIDE::NONE;
  uint64_t endHash = 0;
};

// Compares one hash the replay reached with the record; called after each
// simulation frame. Returns false (and sets the frame) on the first mismatch.
bool CheckReplayFrame(const BattleRecord& record, int32_t frame, uint64_t hash, ReplayCheck& check);
// Compares the replay's end with the recorded one.
void CheckReplayEnd(const BattleRecord& record, bool finished, int32_t frame, game::SIDE winner, uint64_t hash,
                    ReplayCheck& check);

// Replays a record headless in its own mode, frame by frame against its
// hashes, up to its end frame. factory may be null.
ReplayCheck ReplayBattle(const BattleRecord& record, game::IUnitViewFactory* factory);

// The players of a record, for the match settings.
void FillPlayers(const BattleRecord& record, PlayerInfo& down, PlayerInfo& up);

// "out of sync at frame N" or "in sync".
std::string ReplayVerdict(const ReplayCheck& check);

// Writes text to path through fileio's safe write (a temporary file beside
// the target, synced, then renamed over it). False with the one-line reason
// on failure.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);
