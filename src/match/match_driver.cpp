#include "match/match_driver.h"

#include <cstdio>

#include "core/physics.h"
#include "game/props_check.h"
#include "match/rand_seed.h"

MatchDriver::MatchDriver(const MatchServices& services, LogError logError)
    : _services(services.Resolved()), _logError(std::move(logError)) {
  if (!_logError) {
    _logError = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  }
}

MatchDriver::~MatchDriver() {
  // The simulation keeps a pointer to this receiver until its next Init; a
  // driver that goes away first must not be reached by a late ON_DIE.
  if (_game) {
    auto& receivers = game::GameLogic::_receivers[static_cast<size_t>(game::MESSAGE_TYPE::ON_DIE)];
    std::erase(receivers, static_cast<game::IReceiver*>(this));
  }
}

bool MatchDriver::Setup(GAME_MODE mode, const PlayerInfo& down, const PlayerInfo& up,
                        game::IUnitViewFactory* factory) {
  _matchEnd = false;
  // Values outside their domains would overflow or stall the battle; the
  // match does not start, and the line says which record and field.
  const std::vector<game::PropsProblem> problems = game::CheckLoadedTable(false);
  if (!problems.empty()) {
    _logError("the balance table cannot run a battle: " + game::ProblemSummary(problems));
    return false;
  }
  _services.sound->Init();
  _game = CreateGame(mode, down, up, _services, *this);
  if (!_game) {
    // As the enumeration prints: its member name, or the number of a value
    // outside it.
    const std::string name = mode == GAME_MODE::NONE ? "NONE" : std::to_string(static_cast<int32_t>(mode));
    _logError("invalid game type:" + name);
    return false;
  }
  _seed = GetRandSeed(down, up);
  game::GameLogic::Init(factory, _seed);
  game::GameLogic::AddReceiver(game::MESSAGE_TYPE::ON_DIE, this);
  _game->Start();
  return true;
}

bool MatchDriver::Setup(game::IUnitViewFactory* factory) {
  return Setup(MatchInfo::_gameMode, MatchInfo::Down(), MatchInfo::Up(), factory);
}

void MatchDriver::RunTask() {
  if (_taskQueue.empty()) return;
  std::unique_ptr<IGameTask> task = std::move(_taskQueue.front());
  _taskQueue.pop_front();
  task->Do();
}

void MatchDriver::Step() {
  if (_game) _game->Update();
}

void MatchDriver::DebugElapsedMs() {
  _elapsedMs = _game ? _game->ElapsedMilliseconds() : 0;
  if (_elapsedMs > _elapsedMsMax) _elapsedMsMax = _elapsedMs;
}

std::string MatchDriver::DebugGetObjCountString() {
  const auto count = static_cast<int32_t>(d2::Physics::_units.size());
  if (count > _debugMaxObjCount) _debugMaxObjCount = count;
  return "cur " + std::to_string(count) + " / max " + std::to_string(_debugMaxObjCount) + " / elapsed " +
         std::to_string(_elapsedMs) + " / elapsedMax " + std::to_string(_elapsedMsMax);
}

void MatchDriver::PostGameTask(std::unique_ptr<IGameTask> task) { _taskQueue.push_back(std::move(task)); }

void MatchDriver::SetMatchEnd() {
  if (_matchEnd) return;
  _matchEnd = true;
  _services.sound->Finish();
}

void MatchDriver::OnMessage(game::MESSAGE_TYPE messageType, std::span<const int32_t> obj) {
  if (messageType != game::MESSAGE_TYPE::ON_DIE) {
    _logError("invalid message type:" + std::to_string(static_cast<int32_t>(messageType)));
    return;
  }
  if (_game && !obj.empty()) _game->OnMessageDie(obj[0]);
}
