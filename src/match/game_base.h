#pragma once
// The match rules: they create both armies, play the 75-step intro
// countdown, then step the simulation once per fixed step, keep the score
// on the battle screen, and end the match after the first frame that leaves a
// side without fighting units, with a result that depends on the mode.
//
// The rules read the two armies they are given (the match settings'
// players), and talk to the battle screen, the result popup, the progress
// store, the sound manager and the driver only through the interfaces of
// match_services.h, so the same rules run in the battle scene and headless.
//
// After the end the main loop keeps running: the simulation goes on, the
// survivors stand, the score still updates, and End is not called again.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/enums.h"
#include "match/match_info.h"
#include "match/match_services.h"

class GameBase {
 public:
  using MAIN_LOOP = std::function<void()>;

  static constexpr int32_t INTRO_FRAME = 75;

  // The armies are read in Start; down, up and driver must outlive the rules.
  GameBase(const PlayerInfo& down, const PlayerInfo& up, const MatchServices& services,
           IMatchDriver& driver);
  virtual ~GameBase() = default;
  GameBase(const GameBase&) = delete;
  GameBase& operator=(const GameBase&) = delete;

  // Queues both armies alternating DOWN and UP (UP mirrored to (-x, -y)),
  // creates them, and begins the countdown.
  virtual void Start();
  // One fixed step: the current main-loop routine.
  virtual void Update();
  // Called once, when the match is decided.
  virtual void End();
  // Every ON_DIE, by the driver. Does nothing in every mode.
  virtual void OnMessageDie(int32_t unitId);

  void SetMainLoop(MAIN_LOOP mainLoop) { _mainLoop = std::move(mainLoop); }

  // One countdown step: "2", "1", "Start !" by whole seconds left; the last
  // step hides the message, switches to MainLoop and starts the units.
  void IntroLoop();
  // One simulation frame, the driver's timing read-out, the sound manager's
  // per-frame update, then the score check.
  void MainLoop();
  void UpdateScore();

  game::SIDE WinSide() const { return _winSide; }
  bool MatchEnd() const { return _matchEnd; }
  int32_t IntroFrame() const { return _introFrame; }
  int64_t ElapsedMilliseconds() const { return _elapsedMs; }

 protected:
  // End of GameBase: _matchEnd, popup, "UP WIN" / "DOWN WIN" / "DRAW".
  void EndBase();

  const PlayerInfo& _down;
  const PlayerInfo& _up;
  MatchServices _services;  // resolved: no null entry
  IMatchDriver& _driver;

  MAIN_LOOP _mainLoop;
  int32_t _introFrame = 0;
  game::SIDE _winSide = game::SIDE::NONE;
  bool _matchEnd = false;
  const std::string _introStrings[3] = {"Start !", "1", "2"};
  int32_t _upCount = 0;
  int32_t _downCount = 0;
  int64_t _elapsedMs = 0;
};

// A campaign level: the player is DOWN. A win of the newest unlocked level
// unlocks the next one.
class GameLevel final : public GameBase {
 public:
  using GameBase::GameBase;
  void End() override;
};

// Both armies placed by the player; pays nothing.
class GameCustom final : public GameBase {
 public:
  using GameBase::GameBase;
  void End() override;
};

// Nothing starts these two modes: there is no network play and no
// recording. They keep the base rules.
class GamePvP final : public GameBase {
 public:
  using GameBase::GameBase;
  void End() override;
  void OnMessageDie(int32_t unitId) override;
};

class GameReplay final : public GameBase {
 public:
  using GameBase::GameBase;
};

// The rules object of a mode, or null for NONE and values outside the
// enumeration.
std::unique_ptr<GameBase> CreateGame(GAME_MODE mode, const PlayerInfo& down, const PlayerInfo& up,
                                     const MatchServices& services, IMatchDriver& driver);
