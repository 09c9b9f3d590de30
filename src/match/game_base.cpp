#include "match/game_base.h"

#include <algorithm>

#include "game/game_logic.h"
#include "game/stat.h"

using game::GameLogic;
using game::SIDE;

GameBase::GameBase(const PlayerInfo& down, const PlayerInfo& up, const MatchServices& services,
                   IMatchDriver& driver)
    : _down(down), _up(up), _services(services.Resolved()), _driver(driver) {}

void GameBase::Start() {
  const size_t n = std::max(_down._unitInfos.size(), _up._unitInfos.size());
  // Unequal armies alternate until the shorter one runs out: three DOWN units and one UP unit are
  // queued as D0, U0, D1, D2.
  for (size_t i = 0; i < n; ++i) {
    if (i < _down._unitInfos.size()) {
      const UnitInfo& info = _down._unitInfos[i];
      GameLogic::EnqueueCreateUnit(info.uid, SIDE::DOWN, game::Stat::Get(info.uid), info.pos);
    }
    if (i < _up._unitInfos.size()) {
      const UnitInfo& info = _up._unitInfos[i];
      const d2::Vector mirrored(-info.pos._x, -info.pos._y);
      GameLogic::EnqueueCreateUnit(info.uid, SIDE::UP, game::Stat::Get(info.uid), mirrored);
    }
  }
  GameLogic::ProcessCreateUnitReqs();
  _introFrame = INTRO_FRAME;
  _mainLoop = [this] { IntroLoop(); };
  _services.screen->SetNation(_down._nation, _up._nation);
  _upCount = GameLogic::GetUnitCount(SIDE::UP);
  _downCount = GameLogic::GetUnitCount(SIDE::DOWN);
  _services.screen->SetScore(_downCount, _upCount);
}

void GameBase::Update() {
  if (_mainLoop) _mainLoop();
}

void GameBase::IntroLoop() {
  _introFrame -= 1;
  // The count is lowered first, so the index stays within 0 to 2: 74 / 25 = 2 shows "2", 49 gives
  // "1" and 24 gives "Start !". An undecremented 75 would give 3, past the end of the array.
  _services.screen->ShowMessage(_introStrings[_introFrame / 25]);
  if (_introFrame == 0) {
    _services.screen->HideMessage();
    _mainLoop = [this] { MainLoop(); };
    GameLogic::Start();
  }
}

void GameBase::MainLoop() {
  if (_services.timeSteps) {
    const auto start = std::chrono::steady_clock::now();
    GameLogic::Update();
    _elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                     .count();
  } else {
    GameLogic::Update();
  }
  _driver.DebugElapsedMs();
  _services.sound->Update();
  UpdateScore();
}

void GameBase::UpdateScore() {
  const int32_t up = GameLogic::GetUnitCount(SIDE::UP);
  const int32_t down = GameLogic::GetUnitCount(SIDE::DOWN);
  if (up != _upCount || down != _downCount) {
    _upCount = up;
    _downCount = down;
    _services.screen->SetScore(down, up);
  }
  // After the end only the score above is still refreshed. If both sides fall in the same frame, 0
  // against 0, _winSide stays NONE and the match is a draw.
  if (_matchEnd || (up > 0 && down > 0)) return;
  _winSide = SIDE::NONE;
  if (up > down) _winSide = SIDE::UP;
  if (up < down) _winSide = SIDE::DOWN;
  End();
}

void GameBase::End() { EndBase(); }

void GameBase::EndBase() {
  _matchEnd = true;
  _services.popup->OpenPopup();
  switch (_winSide) {
    case SIDE::UP:
      _services.screen->End("UP WIN");
      break;
    case SIDE::DOWN:
      _services.screen->End("DOWN WIN");
      break;
    default:
      _services.screen->End("DRAW");
      break;
  }
}

void GameBase::OnMessageDie(int32_t) {}

void GameLevel::End() {
  _matchEnd = true;
  _services.popup->OpenPopup();
  switch (_winSide) {
    case SIDE::UP:
      _services.screen->End("失败");
      break;
    case SIDE::DOWN: {
      _services.screen->End("胜利");
      IProgressStore& progress = *_services.progress;
      const int32_t last = progress.GetLastLevel();
      // Only a win on the newest level moves the limit: with current and last both 5, last becomes
      // 6; winning level 3 again leaves it at 5.
      if (progress.GetCurrentLevel() == last) progress.SetLastLevel(last + 1);
      break;
    }
    default:
      _services.screen->End("DRAW");
      break;
  }
  // Level and custom matches post this task; the modes that end through EndBase post none.
  _driver.PostGameTask(std::make_unique<GameTaskEnd>(_driver));
}

void GameCustom::End() {
  _matchEnd = true;
  _services.popup->OpenPopup();
  switch (_winSide) {
    case SIDE::UP:
      _services.screen->End("右边胜利");
      break;
    case SIDE::DOWN:
      _services.screen->End("左边胜利");
      break;
    default:
      _services.screen->End("DRAW");
      break;
  }
  _driver.PostGameTask(std::make_unique<GameTaskEnd>(_driver));
}

void GamePvP::End() { EndBase(); }

void GamePvP::OnMessageDie(int32_t) {}

std::unique_ptr<GameBase> CreateGame(GAME_MODE mode, const PlayerInfo& down, const PlayerInfo& up,
                                     const MatchServices& services, IMatchDriver& driver) {
  switch (mode) {
    case GAME_MODE::LEVEL:
      return std::make_unique<GameLevel>(down, up, services, driver);
    case GAME_MODE::CUSTOM:
      return std::make_unique<GameCustom>(down, up, services, driver);
    case GAME_MODE::PVP:
      return std::make_unique<GamePvP>(down, up, services, driver);
    case GAME_MODE::REPLAY:
      return std::make_unique<GameReplay>(down, up, services, driver);
    default:
      return nullptr;
  }
}
