#pragma once
// The battle scene's driver: the component on the scene object
// "GameManager" that runs a battle. It wraps the engine-free MatchDriver
// (rules, seed, ON_DIE, tasks) and adds what needs the engine: the frame
// clock that turns scaled frame time into fixed 40 ms steps (at most five per
// rendered frame, backlog capped at 0.2 s), one queued task per rendered
// frame, the steps-per-second counter, and the unit views, copies of the
// resource catalogue's templates from the scene's pool.
//
// Around the driver, without touching the battle: the statistics of the
// result popup (BattleStats sits between the simulation and the views), what
// the watcher sees of each unit (UnitWatch, likewise between them), the
// battle record for a replay file (a state hash every 100 frames), the check
// of a replayed battle against its record, and the result as the command
// line prints it, taken right after the deciding frame.
//
// The match starts in Start, reading the match settings (MatchInfo), so the
// scene's other components (the overlay, the popup opener) must exist by
// then; they are looked up once, there.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "game/game_logic.h"
#include "game/unit_view.h"
#include "match/battle_file.h"
#include "match/battle_stats.h"
#include "match/frame_clock.h"
#include "match/match_driver.h"
#include "match/match_services.h"
#include "match/unit_watch.h"
#include "view/unit_view_factory.h"

class ISoundManager;

// What the match ended with, as the command line reports it.
struct MatchOutcome {
  bool finished = false;
  game::SIDE winSide = game::SIDE::NONE;
  int32_t frame = 0;
  int32_t seed = 0;
  uint64_t hash = 0;
  // MatchResultJson of the deciding frame.
  std::string json;
};

class GameManager : public engine::ComponentOf<GameManager>,
                    public game::IUnitViewFactory,
                    public game::IReceiver {
 public:
  static constexpr int _terrainLayer = 8;

  // Settings of the scene, read in Start.
  // The sound manager the rules call; null: none.
  ISoundManager* soundManager = nullptr;
  // The version written into battle records and required of replays; the
  // build's own by default.
  std::string gameVersion = BuildVersion();
  // The level a record names (the lobby's current level for level matches).
  int32_t recordLevel = 0;
  // Set for a replay (mode REPLAY): the record it is checked against.
  std::shared_ptr<const BattleRecord> replay;
  // Where saved battle files go; empty: the replays folder next to the
  // settings (DefaultReplayFolder).
  std::string battleFolder;
  // For a replay: the scene Leave and Home go back to; empty: "Home".
  std::string backScene;
  // Set: no match runs and the overlay shows this reason instead.
  std::string refusal;
  // The last battle file written for this match.
  std::string savedBattle;
  // Called once, right after the deciding frame.
  std::function<void(const MatchOutcome&)> onMatchEnd;

  GameManager() = default;
  GameManager(const GameManager& other);
  ~GameManager() override;

  // The version of this build of the game.
  static std::string BuildVersion();

  // The running driver of the battle scene; null outside it.
  static GameManager* Instance();

  float MinZ() const { return _minZ; }
  float MaxZ() const { return _maxZ; }
  float MinX() const { return _minX; }
  float MaxX() const { return _maxX; }
  game::SIDE WinSide() const { return _driver ? _driver->WinSide() : game::SIDE::NONE; }

  void PostGameTask(std::unique_ptr<IGameTask> task);
  void SetMatchEnd();
  bool IsMatchEnd() const { return _driver && _driver->IsMatchEnd(); }

  // The component's named messages stay callable beside the rules' one.
  using engine::Component::OnMessage;
  // ON_DIE on behalf of the rules; other types are logged as invalid.
  void OnMessage(game::MESSAGE_TYPE messageType, std::span<const int32_t> obj) override;
  // A pooled copy of the unit's template and its UnitController; null (the
  // simulation then uses its null view) when the kind has no template or no
  // controller, reported once per kind.
  game::IUnitView* OnCreate(game::UID uid) override;

  int32_t GetFps() const { return _fpsCounter.GetFps(); }
  void DebugElapsedMs();
  // "cur N / max N / elapsed N / elapsedMax N".
  std::string DebugGetObjCountString();

  MatchDriver* driver() const { return _driver.get(); }
  GameBase* game() const { return _driver ? _driver->Game() : nullptr; }
  const BattleStats& stats() const { return _stats; }
  // What a watcher may know of each unit, and the standing army values.
  const UnitWatch& watch() const { return _watch; }
  const BattleRecorder& recorder() const { return _recorder; }
  const std::optional<MatchOutcome>& outcome() const { return _outcome; }
  // For a replay: in sync so far, or the frame where it left its record.
  const ReplayCheck& replayCheck() const { return _replayCheck; }
  float accumulatedTime() const { return _accumulator.accumulatedTime(); }
  // Simulation steps run so far (intro steps included).
  int64_t stepCount() const { return _steps; }
  // Whether Start found a match to run.
  bool running() const { return _driver && _driver->Game(); }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void AfterStep();

  float _minZ = 0;
  float _maxZ = 0;
  float _minX = 0;
  float _maxX = 0;
  FrameAccumulator _accumulator;
  FpsCounter _fpsCounter;
  std::unique_ptr<MatchDriver> _driver;
  UnitWatch _watch{this};
  BattleStats _stats{&_watch};
  BattleRecorder _recorder;
  ReplayCheck _replayCheck;
  std::optional<MatchOutcome> _outcome;
  // A replay that reached the end of a battle stopped undecided goes no
  // further.
  bool _halted = false;
  int32_t _lastFrame = 0;
  int64_t _steps = 0;
  PooledViewFactory _views;

  static inline engine::WeakRef<GameManager> _instance;
};
