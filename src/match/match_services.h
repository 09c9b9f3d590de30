#pragma once
// What the match rules ask of the world around them, as narrow interfaces:
// the battle screen, the result popup, the stored progress, the sound
// manager and the match driver. The battle scene implements them with its
// components; headless runs and tests use the no-op defaults or fakes.

#include <cstdint>
#include <memory>
#include <string>

#include "game/enums.h"

// The battle screen's overlay.
class IBattleScreen {
 public:
  virtual ~IBattleScreen() = default;
  virtual void SetNation(game::NATION downNation, game::NATION upNation) = 0;
  virtual void SetScore(int32_t downScore, int32_t upScore) = 0;
  // The centre message of the intro countdown.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void HideMessage() = 0;
  // The result text.
  virtual void End(const std::string& text) = 0;
};

class IResultPopup {
 public:
  virtual ~IResultPopup() = default;
  virtual void OpenPopup() = 0;
};

// The player's stored level progress.
class IProgressStore {
 public:
  virtual ~IProgressStore() = default;
  virtual int32_t GetCurrentLevel() = 0;
  virtual int32_t GetLastLevel() = 0;
  // The store keeps no level above the last one of the campaign.
  virtual void SetLastLevel(int32_t level) = 0;
};

class ISoundManager {
 public:
  virtual ~ISoundManager() = default;
  // When the battle scene starts.
  virtual void Init() = 0;
  // Once per simulation frame, after the frame.
  virtual void Update() = 0;
  // When the match is over.
  virtual void Finish() = 0;
};

// A task the rules post to the driver, run on a later rendered frame.
class IGameTask {
 public:
  virtual ~IGameTask() = default;
  virtual void Do() = 0;
};

// The driver as the rules see it.
class IMatchDriver {
 public:
  virtual ~IMatchDriver() = default;
  // Reads the rules' measurement of the last simulation step.
  virtual void DebugElapsedMs() = 0;
  virtual void PostGameTask(std::unique_ptr<IGameTask> task) = 0;
  // Marks the match ended; only the first call has an effect.
  virtual void SetMatchEnd() = 0;
};

// The end-of-match task: marks the match ended on the driver.
class GameTaskEnd final : public IGameTask {
 public:
  explicit GameTaskEnd(IMatchDriver& driver) : _driver(driver) {}
  void Do() override { _driver.SetMatchEnd(); }

 private:
  IMatchDriver& _driver;
};

// The services a match runs with; a null entry is served by a no-op that
// answers level 1 for the progress store.
struct MatchServices {
  IBattleScreen* screen = nullptr;
  IResultPopup* popup = nullptr;
  IProgressStore* progress = nullptr;
  ISoundManager* sound = nullptr;
  // Whether each step's wall time is measured, for the debug overlay; a
  // match without a screen to show it on skips the two clock reads a step.
  bool timeSteps = true;

  // This set with every null entry replaced by the shared no-op.
  MatchServices Resolved() const;
};
