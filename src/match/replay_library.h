#pragma once
// The player's saved battles: the replays folder ("replays" next to the
// stored settings, $XDG_DATA_HOME/battlesim/replays/), the name a saved
// battle gets (level, date and result: "level05-20270103-071502-victory.txt",
// "custom-20270103-071502-lower-wins.txt"), and the folder listed for the
// Replays screen, newest first.
//
// Every file is read and checked as a replay would be: a file that is not a
// battle file, is damaged or is too large, or was fought by another version
// of the game is listed as unreadable with its reason and is never opened as
// a battle.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "match/battle_file.h"
#include "match/unit_watch.h"

// The largest battle file listed: a full battle of two full sides is a
// fraction of it.
inline constexpr std::uintmax_t MAX_REPLAY_BYTES = 4u << 20;

std::string DefaultReplayFolder();

// "level05-YYYYMMDD-HHMMSS-victory.txt" for a level (victory, defeat, draw,
// stopped), "custom-...-lower-wins.txt" otherwise; local time.
std::string ReplayFileName(const BattleRecord& record, std::time_t when);

struct ReplayEntry {
  std::string path;
  std::string name;  // the file name
  // Set when the file reads as a battle of this version.
  std::shared_ptr<const BattleRecord> record;
  // Why not, in one English line (for the log), when record is null.
  std::string reason;
  // The same for the player: a language table key and its "{0}", "{1}", ...
  // The parser's detail (line and fault) stays in reason.
  std::string reasonKey;
  std::vector<std::string> reasonArgs;
};

// The battle files (*.txt) of folder, newest first (by the time the file
// was written, then by name). A folder that does not exist lists nothing.
std::vector<ReplayEntry> ListReplays(const std::string& folder, const std::string& gameVersion);

// Why an unreadable entry is refused, in the player's language.
std::string ReplayReasonText(const ReplayEntry& entry);

// One line for the list: "Level 5 - USA 12 vs GER 9 - victory - 1:02".
std::string ReplaySummary(const BattleRecord& record);
// A battle's length in whole seconds: simulation frames (25 a second) to the
// nearest second, halves up. The result's line, the Replays list and the
// chart all tell a length by it, so one battle reads the same everywhere.
int32_t BattleSeconds(int32_t frames);
// BattleSeconds as minutes and seconds ("1:02").
std::string BattleLength(int32_t frames);

// Removes the file; false with the reason when it could not.
bool DeleteReplay(const std::string& path, std::string& error);

// Fights the battle again without presentation, as a replay is checked:
// the standing army values over its time (for the chart) and whether it
// kept to its record.
std::vector<ValueSample> ReplaySeries(const BattleRecord& record, ReplayCheck& check);
