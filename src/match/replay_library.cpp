#include "match/replay_library.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/settings.h"
#include "game/enums.h"
#include "progress/lang.h"
#include "game/state_hash.h"
#include "match/headless_match.h"

namespace fs = std::filesystem;

std::string DefaultReplayFolder() {
  const std::string settings = engine::SettingsStore::DefaultPath();
  if (settings.empty()) return "replays";
  return (fs::path(settings).parent_path() / "replays").string();
}

namespace {

const char* ResultWord(const BattleRecord& r) {
  if (!r.finished) return "stopped";
  if (r.mode == GAME_MODE::LEVEL) {
    if (r.winner == game::SIDE::DOWN) return "victory";
    if (r.winner == game::SIDE::UP) return "defeat";
    return "draw";
  }
  if (r.winner == game::SIDE::DOWN) return "lower-wins";
  if (r.winner == game::SIDE::UP) return "upper-wins";
  return "draw";
}

// The result as the list shows it, through the language table.
std::string ResultText(const BattleRecord& r) {
  std::string word = ResultWord(r);
  std::replace(word.begin(), word.end(), '-', ' ');
  return Lang::Text(word);
}

}  // namespace

std::string ReplayFileName(const BattleRecord& record, std::time_t when) {
  char stamp[32];
  std::tm local{};
  localtime_r(&when, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  char level[16];
  std::snprintf(level, sizeof level, "level%02d", static_cast<int>(record.level));
  const std::string head = record.mode == GAME_MODE::LEVEL && record.level > 0 ? level : "custom";
  return head + "-" + stamp + "-" + ResultWord(record) + ".txt";
}

int32_t BattleSeconds(int32_t frames) { return (std::max(0, frames) + 12) / 25; }

std::string BattleLength(int32_t frames) {
  const int32_t seconds = BattleSeconds(frames);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

std::string ReplayReasonText(const ReplayEntry& entry) {
  if (entry.reasonKey.empty()) return entry.reason;
  return Lang::Format(entry.reasonKey, entry.reasonArgs);
}

std::string ReplaySummary(const BattleRecord& r) {
  const std::string where = r.mode == GAME_MODE::LEVEL && r.level > 0
                                ? Lang::Format("Level {0}", {std::to_string(r.level)})
                                : Lang::Text("Custom battle");
  return where + " - " + Lang::Text(game::ToString(r.downNation)) + " " + std::to_string(r.down.size()) + " " +
         Lang::Text("vs") + " " + Lang::Text(game::ToString(r.upNation)) + " " + std::to_string(r.up.size()) + " - " +
         ResultText(r) + " - " + BattleLength(r.endFrame);
}

std::vector<ReplayEntry> ListReplays(const std::string& folder, const std::string& gameVersion) {
  struct Found {
    fs::file_time_type written;
    ReplayEntry entry;
  };
  std::vector<Found> found;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return {};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path path = it->path();
    if (path.extension() != ".txt") continue;
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    Found f;
    f.written = it->last_write_time(fileEc);
    f.entry.path = path.string();
    f.entry.name = path.filename().string();
    const std::uintmax_t size = it->file_size(fileEc);
    auto refuse = [&f](std::string reason, std::string key, std::vector<std::string> args) {
      f.entry.reason = std::move(reason);
      f.entry.reasonKey = std::move(key);
      f.entry.reasonArgs = std::move(args);
    };
    if (fileEc) {
      refuse("cannot be read", "{0}: the file cannot be read", {f.entry.name});
    } else if (size > MAX_REPLAY_BYTES) {
      refuse("too large to be a battle file", "{0}: too large to be a battle file", {f.entry.name});
    } else {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      if (!in && !in.eof()) {
        refuse("cannot be read", "{0}: the file cannot be read", {f.entry.name});
      } else {
        try {
          f.entry.record = std::make_shared<BattleRecord>(ParseBattle(f.entry.name, text.str(), gameVersion));
        } catch (const BattleVersionError& e) {
          refuse(e.what(), "{0}: saved by game version '{1}', this is version {2}; it cannot be replayed",
                 {f.entry.name, e.fileVersion, gameVersion});
        } catch (const BattleFileError& e) {
          refuse(e.what(), "{0}: damaged, or not a battle file", {f.entry.name});
        }
      }
    }
    found.push_back(std::move(f));
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.written != b.written) return a.written > b.written;
    return a.entry.name > b.entry.name;
  });
  std::vector<ReplayEntry> out;
  out.reserve(found.size());
  for (Found& f : found) out.push_back(std::move(f.entry));
  return out;
}

bool DeleteReplay(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!fs::remove(path, ec)) {
    error = ec ? ec.message() : "no such file";
    return false;
  }
  return true;
}

std::vector<ValueSample> ReplaySeries(const BattleRecord& record, ReplayCheck& check) {
  PlayerInfo down;
  PlayerInfo up;
  FillPlayers(record, down, up);
  UnitWatch watch(nullptr);
  check = ReplayCheck{};
  HeadlessOptions options;
  options.maxFrames = record.endFrame;
  options.afterFrame = [&](int32_t frame) {
    watch.AfterFrame(frame);
    if (check.inSync && frame % BattleRecord::HASH_EVERY == 0) CheckReplayFrame(record, frame, game::StateHash(), check);
  };
  bool ok = false;
  const GAME_MODE mode = record.mode == GAME_MODE::CUSTOM ? GAME_MODE::CUSTOM : GAME_MODE::LEVEL;
  const HeadlessResult r = RunHeadlessMatch(mode, down, up, &watch, MatchServices{}, options, ok);
  CheckReplayEnd(record, r.finished, r.frame, r.winSide, game::StateHash(), check);
  watch.Finish(r.frame);
  return watch.Series();
}
