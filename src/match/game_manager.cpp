#include "match/game_manager.h"

#include <cmath>
#include <stdexcept>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "game/state_hash.h"
#include "match/battle_overlay.h"
#include "match/match_info.h"
#include "match/match_result.h"
#include "match/result_popup_opener.h"
#include "progress/game_data.h"

namespace {

// The stored progress as the rules ask for it.
class GameDataProgress final : public IProgressStore {
 public:
  int32_t GetCurrentLevel() override { return GameData::GetCurrentLevel(); }
  int32_t GetLastLevel() override { return GameData::GetLastLevel(); }
  void SetLastLevel(int32_t level) override { GameData::SetLastLevel(level); }
};

GameDataProgress gameDataProgress;

}  // namespace

// Takes over the settings only; the driver, the recording, the clock and the outcome belong to one
// running match and are not copied.
GameManager::GameManager(const GameManager& other)
    : ComponentOf(other),
      soundManager(other.soundManager),
      gameVersion(other.gameVersion),
      recordLevel(other.recordLevel),
      replay(other.replay),
      battleFolder(other.battleFolder),
      refusal(other.refusal),
      onMatchEnd(other.onMatchEnd) {}

GameManager::~GameManager() = default;

std::string GameManager::BuildVersion() { return BS_VERSION; }

GameManager* GameManager::Instance() { return _instance.Get(); }

void GameManager::Start() {
  _instance = this;
  _minZ = -4000 / 100.0f;
  _maxZ = 4000 / 100.0f;
  _minX = -2600 / 100.0f;
  _maxX = 2600 / 100.0f;

  if (!refusal.empty()) {
    if (IBattleOverlay* ui = IBattleOverlay::Current()) ui->ShowRefusal(refusal);
    return;
  }
  MatchServices services;
  services.screen = IBattleOverlay::Current();
  services.popup = gameObject().GetComponent<ResultPopupOpener>();
  services.progress = &gameDataProgress;
  services.sound = soundManager;
  _driver = std::make_unique<MatchDriver>(services, [](const std::string& line) { engine::Debug::LogError(line); });

  const GAME_MODE mode = MatchInfo::_gameMode;
  if (mode == GAME_MODE::REPLAY && !replay) {
    engine::Debug::LogError("replay without a battle record; no match runs");
  }
  const int32_t level = mode == GAME_MODE::LEVEL ? GameData::GetCurrentLevel() : recordLevel;
  if (mode != GAME_MODE::REPLAY) _recorder.Begin(gameVersion, mode, level, MatchInfo::Down(), MatchInfo::Up());
  if (!_driver->Setup(&_stats)) _recorder = BattleRecorder{};
  engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
}

void GameManager::Update() {
  if (!_driver || _halted) return;
  _driver->RunTask();
  const int steps = _accumulator.Advance(engine::Time::deltaTime());
  for (int i = 0; i < steps && !_halted; ++i) {
    _driver->Step();
    _fpsCounter.AddFps(static_cast<int>(std::floor(engine::Time::time())));
    ++_steps;
    AfterStep();
  }
}

void GameManager::AfterStep() {
  GameBase* rules = _driver->Game();
  if (!rules) return;
  const int32_t frame = game::GameLogic::Frame();
  if (frame == _lastFrame) return;
  _lastFrame = frame;
  _recorder.AfterFrame(frame);
  _watch.AfterFrame(frame);
  if (replay && _replayCheck.inSync && frame % BattleRecord::HASH_EVERY == 0) {
    if (!CheckReplayFrame(*replay, frame, game::StateHash(), _replayCheck)) {
      if (IBattleOverlay* ui = IBattleOverlay::Current()) ui->ShowReplayStatus(ReplayVerdict(_replayCheck));
    }
  }
  // A battle that was stopped undecided (the command line's --max-frames)
  // is replayed as far as it went, and judged at its end frame like one
  // that ended.
  const bool stopped = replay && !replay->finished && frame >= replay->endFrame;
  if (_outcome || (!rules->MatchEnd() && !stopped)) return;
  MatchOutcome outcome;
  outcome.finished = rules->MatchEnd();
  outcome.winSide = outcome.finished ? rules->WinSide() : game::SIDE::NONE;
  outcome.frame = frame;
  outcome.seed = _driver->Seed();
  outcome.hash = game::StateHash();
  outcome.json = MatchResultJson(outcome.finished, outcome.winSide, frame, outcome.seed, outcome.hash);
  _recorder.End(frame, outcome.winSide);
  _halted = !outcome.finished;
  _watch.Finish(frame);
  if (replay) {
    CheckReplayEnd(*replay, outcome.finished, frame, outcome.winSide, outcome.hash, _replayCheck);
    if (IBattleOverlay* ui = IBattleOverlay::Current()) ui->ShowReplayStatus(ReplayVerdict(_replayCheck));
  }
  _outcome = outcome;
  if (onMatchEnd) onMatchEnd(*_outcome);
}

void GameManager::OnDestroy() {
  // The simulation keeps its view factory until the next match; the views
  // go with this scene, so nothing may reach them through it afterwards.
  _driver.reset();
  // Cleared only while it still points at these statistics; a factory set by someone else stays.
  if (game::GameLogic::_factory == &_stats) game::GameLogic::_factory = nullptr;
}

void GameManager::PostGameTask(std::unique_ptr<IGameTask> task) {
  // Without a driver the task is destroyed on return, since the parameter owns it.
  if (_driver) _driver->PostGameTask(std::move(task));
}

void GameManager::SetMatchEnd() {
  if (_driver) _driver->SetMatchEnd();
}

void GameManager::OnMessage(game::MESSAGE_TYPE messageType, std::span<const int32_t> obj) {
  if (_driver) _driver->OnMessage(messageType, obj);
}

game::IUnitView* GameManager::OnCreate(game::UID uid) { return _views.OnCreate(uid); }

void GameManager::DebugElapsedMs() {
  if (_driver) _driver->DebugElapsedMs();
}

std::string GameManager::DebugGetObjCountString() { return _driver ? _driver->DebugGetObjCountString() : ""; }
