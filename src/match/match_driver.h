#pragma once
// The engine-free core of the battle scene's driver: it picks the rules
// for the game mode, seeds and initialises the simulation with the view
// factory, receives ON_DIE on behalf of the rules, runs the rules' tasks and
// steps. The windowed driver adds the frame clock (FrameAccumulator), the
// engine's time and the views; the headless runner calls Step directly.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "game/game_logic.h"
#include "match/game_base.h"
#include "match/match_info.h"
#include "match/match_services.h"

class MatchDriver final : public IMatchDriver, public game::IReceiver {
 public:
  // Error lines ("invalid game type:", "invalid message type:") go here;
  // by default to standard error.
  using LogError = std::function<void(const std::string&)>;

  explicit MatchDriver(const MatchServices& services, LogError logError = nullptr);
  ~MatchDriver() override;
  MatchDriver(const MatchDriver&) = delete;
  MatchDriver& operator=(const MatchDriver&) = delete;

  // Scene start: sound Init, the rules for mode, GameLogic::Init with the
  // seed of the two armies, this driver as the second ON_DIE receiver, and
  // the rules' Start. For a mode without rules, logs "invalid game type:"
  // and returns false; no match runs. A loaded balance table that breaks
  // the value domains (game::CheckLoadedTable) is refused the same way, with
  // a line "the balance table cannot run a battle: " and its first problem.
  // down and up must outlive the driver.
  bool Setup(GAME_MODE mode, const PlayerInfo& down, const PlayerInfo& up,
             game::IUnitViewFactory* factory);
  // The same, from the match settings.
  bool Setup(game::IUnitViewFactory* factory);

  // Runs the first queued task, if any (at most one per rendered frame).
  void RunTask();
  // One fixed step of the rules.
  void Step();

  GameBase* Game() const { return _game.get(); }
  game::SIDE WinSide() const { return _game ? _game->WinSide() : game::SIDE::NONE; }
  bool IsMatchEnd() const { return _matchEnd; }
  int32_t Seed() const { return _seed; }
  int64_t ElapsedMs() const { return _elapsedMs; }
  int64_t ElapsedMsMax() const { return _elapsedMsMax; }
  size_t PendingTasks() const { return _taskQueue.size(); }
  // The frame-rate overlay's line, "cur N / max N / elapsed N / elapsedMax N":
  // bodies in the physics world now and at most so far, and the last and
  // longest step in milliseconds. Reading it updates the maximum.
  std::string DebugGetObjCountString();

  void DebugElapsedMs() override;
  void PostGameTask(std::unique_ptr<IGameTask> task) override;
  void SetMatchEnd() override;
  void OnMessage(game::MESSAGE_TYPE messageType, std::span<const int32_t> obj) override;

 private:
  MatchServices _services;
  LogError _logError;
  std::unique_ptr<GameBase> _game;
  std::deque<std::unique_ptr<IGameTask>> _taskQueue;
  bool _matchEnd = false;
  int32_t _seed = 0;
  int32_t _debugMaxObjCount = 0;
  int64_t _elapsedMs = 0;
  int64_t _elapsedMsMax = 0;
};
