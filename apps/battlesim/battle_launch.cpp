#include "battle_launch.h"

#include <cstdio>
#include <memory>

#include "army_text.h"
#include "setup/challenge_code.h"
#include "fileio/safe_file.h"

#include "content/scenes/game_scene.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "game/game_logic.h"
#include "game/stat.h"
#include "game/state_hash.h"
#include "match/battle_file.h"
#include "match/game_manager.h"
#include "match/match_info.h"
#include "match/match_result.h"
#include "progress/game_data.h"
#include "progress/initializer.h"
#include "setup/stage_file.h"
#include "setup/user_stages.h"

namespace app {
namespace {

// No army or battle file comes near this; a wrong path (a device, a huge
// log) must not exhaust memory.
constexpr uintmax_t kMaxFileBytes = 16u << 20;

bool ReadFile(const std::string& path, std::string& text, std::string& error) {
  try {
    const std::vector<uint8_t> bytes = fileio::ReadRegularFile(path, kMaxFileBytes);
    text.assign(bytes.begin(), bytes.end());
  } catch (const fileio::FileError& e) {
    error = e.what();
    return false;
  }
  // A UTF-8 byte order mark is dropped so that the parsers see the first real character of the
  // text.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return true;
}

// Only the first problem is reported, as the error is a single line, and out receives units only
// if the whole file parsed without one.
bool ReadArmy(const std::string& path, std::vector<UnitInfo>& out, std::string& error) {
  std::string text;
  if (!ReadFile(path, text, error)) return false;
  cli::ProblemList problems;
  const std::vector<cli::ArmyUnit> units = cli::ParseArmy(path, text, true, problems);
  if (!problems.empty()) {
    error = problems.front();
    return false;
  }
  for (const cli::ArmyUnit& u : units) out.emplace_back(u.uid, d2::Vector(u.x, u.y));
  return true;
}

// A challenge code's army; a wrong code is its one sentence after option.
bool ReadArmyCode(const char* option, const std::string& code, std::vector<UnitInfo>& out, std::string& error) {
  const stage::ChallengeResult decoded = stage::DecodeChallenge(code);
  if (!decoded.error.empty()) {
    error = std::string(option) + ": " + decoded.error;
    return false;
  }
  for (const stage::ChallengeUnit& u : decoded.units) {
    const auto uid = static_cast<game::UID>(u.uid);
    if (game::Stat::Get(uid) == nullptr) {
      error = std::string(option) + ": This challenge code is unplayable here: " + game::ToString(uid) +
              " has no record in the balance table.";
      return false;
    }
    out.emplace_back(uid, d2::Vector(u.x, u.y));
  }
  return true;
}

bool ReadLevel(int level, std::vector<UnitInfo>& out, game::NATION& nation, std::string& error) {
  // The player's own stage of this number plays instead of the shipped one.
  std::vector<uint8_t> bytes;
  std::string path;
  bool own = false;
  if (!setup::UserStages::Read(level, bytes, path, own, error)) {
    error = "level " + std::to_string(level) + ": " + (own ? error : "no stage " + path);
    return false;
  }
  const std::vector<stage::Problem> problems = stage::CheckStage(bytes);
  if (!problems.empty()) {
    error = path + ": byte " + std::to_string(problems.front().offset) + ": " + problems.front().message;
    return false;
  }
  const stage::StageData data = stage::LoadStage(bytes);
  for (const stage::UnitInfo& u : data.unitInfos) {
    out.emplace_back(static_cast<game::UID>(u.uid), d2::Vector(u.x, u.y));
  }
  nation = static_cast<game::NATION>(data.nation);
  return true;
}

std::string Summary(const MatchOutcome& o) {
  return std::string("battlesim: winner ") + WinnerName(o.finished, o.winSide) + " at frame " +
         std::to_string(o.frame) + ", hash " + HashText(o.hash);
}

}  // namespace

std::string WithReplaySync(const std::string& json, const ReplayCheck& check) {
  const size_t close = json.rfind('}');
  if (close == std::string::npos) return json;
  return json.substr(0, close) + ", \"sync\": " + (check.inSync ? "true" : "false") +
         ", \"outOfSyncFrame\": " + std::to_string(check.outOfSyncFrame) + json.substr(close);
}

bool BattleSession::Start(std::string& error) {
  if (!Initializer::TryInit()) {
    error = "the game's tables could not be loaded (see the lines above)";
    return false;
  }
  content::GameSceneLaunch& launch = content::NextGameLaunch();
  launch = {};
  if (!options_.replay.empty()) {
    std::string text;
    std::shared_ptr<BattleRecord> record;
    if (ReadFile(options_.replay, text, error)) {
      try {
        record = std::make_shared<BattleRecord>(ParseBattle(options_.replay, text, GameManager::BuildVersion()));
      } catch (const BattleFileError& e) {
        error = e.what();
      }
    }
    if (!record) {
      if (options_.headless) return false;
      // In the window the battle scene says why, without a battle.
      std::fprintf(stderr, "battlesim: %s\n", error.c_str());
      refused_ = true;
      MatchInfo::Down().Init(PLAYER_MODE::REPLAY, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO,
                             game::NATION::NONE, {});
      MatchInfo::Up().Init(PLAYER_MODE::REPLAY, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::NONE,
                           {});
      MatchInfo::Setting(GAME_MODE::REPLAY, game::SIDE::DOWN);
      launch.refusal = error;
      engine::SceneManager::LoadScene("Game");
      return true;
    }
    FillPlayers(*record, MatchInfo::Down(), MatchInfo::Up());
    MatchInfo::Setting(GAME_MODE::REPLAY, game::SIDE::DOWN);
    if (record->level > 0) {
      GameData::SetLastLevel(record->level);
      GameData::SetCurrentLevel(record->level);
    }
    launch.replay = record;
  } else {
    std::vector<UnitInfo> down;
    std::vector<UnitInfo> up;
    game::NATION upNation = game::NATION::NONE;
    if (options_.army.empty() ? !ReadArmyCode("--army-code", options_.armyCode, down, error)
                              : !ReadArmy(options_.army, down, error)) {
      return false;
    }
    if (options_.level > 0) {
      if (!ReadLevel(options_.level, up, upNation, error)) return false;
    } else {
      if (options_.upArmy.empty() ? !ReadArmyCode("--up-army-code", options_.upArmyCode, up, error)
                                  : !ReadArmy(options_.upArmy, up, error)) {
        return false;
      }
      upNation = game::NationOf(up.front().uid);
    }
    MatchInfo::Down().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO,
                           game::NationOf(down.front().uid), down);
    MatchInfo::Up().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, upNation, up);
    if (options_.level > 0) {
      MatchInfo::Setting(GAME_MODE::LEVEL, game::SIDE::DOWN);
      GameData::SetLastLevel(options_.level);
      GameData::SetCurrentLevel(options_.level);
    } else {
      MatchInfo::Setting(GAME_MODE::CUSTOM, game::SIDE::DOWN);
    }
  }
  launch.onMatchEnd = [this](const MatchOutcome& o) { OnEnd(o.json, Summary(o)); };
  engine::Time::SetTimeScale(options_.speed);
  engine::SceneManager::LoadScene("Game");
  return true;
}

void BattleSession::OnEnd(const std::string& json, const std::string& summary) {
  if (ended_) return;
  ended_ = true;
  endedAt_ = engine::Time::timeAsDouble();
  std::printf("%s\n", summary.c_str());
  std::string line = json;
  if (GameManager* manager = GameManager::Instance(); manager && manager->replay) {
    const ReplayCheck& check = manager->replayCheck();
    std::printf("battlesim: replay %s\n", ReplayVerdict(check).c_str());
    line = WithReplaySync(json, check);
  }
  std::fflush(stdout);
  if (options_.result.empty()) return;
  std::string error;
  if (!WriteFileAtomically(options_.result, line + "\n", error)) {
    std::fprintf(stderr, "battlesim: %s\n", error.c_str());
    exitCode_ = 1;
  }
}

bool BattleSession::Done() {
  // The limit is 25 * 60 * 10 = 15000 frames. OnEnd then records a result without a winner, and
  // the run stops at once instead of waiting out kAfterEndSeconds. The seed is given as 0 if there
  // is no driver to ask.
  if (!ended_ && game::GameLogic::Frame() >= kMaxFrames) {
    const GameManager* manager = GameManager::Instance();
    const int32_t seed = manager && manager->driver() ? manager->driver()->Seed() : 0;
    const uint64_t hash = game::StateHash();
    OnEnd(MatchResultJson(false, game::SIDE::NONE, game::GameLogic::Frame(), seed, hash),
          "battlesim: no winner after " + std::to_string(kMaxFrames) + " frames, hash " + HashText(hash));
    return true;
  }
  if (!ended_) {
    // A scene without a match (no rules for the mode) never ends.
    const GameManager* manager = GameManager::Instance();
    // During the first second a manager that is not running is tolerated, as the match may still
    // be about to start; after that it counts as a failure with exit code 1.
    if (manager && !manager->running() && engine::Time::timeAsDouble() > 1.0) {
      exitCode_ = 1;
      return true;
    }
    return false;
  }
  // With an end at 40.0 seconds of game time, this turns true from 42.5 on.
  return engine::Time::timeAsDouble() - endedAt_ >= kAfterEndSeconds;
}

int BattleSession::exitCode() const {
  if (refused_) return 2;
  // A replay that left its record is a failed check, as for the command
  // line's replay, also when the run stops before the match ends.
  const GameManager* manager = GameManager::Instance();
  if (manager && manager->replay && !manager->replayCheck().inSync) return 1;
  return exitCode_;
}

}  // namespace app
