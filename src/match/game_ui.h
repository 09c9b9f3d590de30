#pragma once
// The battle screen's overlay: both sides' flags and unit counts, the intro
// countdown, the result text, pause and continue, a speed control, and the
// result members (the reward video flag, the result popup, the buttons that
// leave the battle).
//
// The rules reach it as their IBattleScreen, the driver as its
// IBattleOverlay, and it reaches the result popup as an IResultView. Widgets are found by child path
// relative to the overlay when it is created: "Message", "Scores/DownScore",
// "Scores/UpScore", "Scores/DownImage", "Scores/UpImage"; the result text,
// the no-video popup, the speed label, the replay and diagnostics lines are
// set in the scene.
//
// Pause and speed act on the engine's time scale only: the driver turns
// scaled time into the same fixed steps at every speed, so the battle is the
// same battle at 0.5x or 4x. On the desktop: Escape pauses (or continues),
// Space toggles the pause without the ad, 1 to 4 choose 0.5x, 1x, 2x, 4x,
// + and - step through them, F3 shows the diagnostics line.

#include <array>
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "match/battle_overlay.h"
#include "view/scene_singleton.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class Notification;

class GameUI : public engine::ComponentOf<GameUI, SceneSingleton<GameUI>>, public IBattleOverlay {
 public:
  static constexpr std::array<float, 4> kSpeeds = {0.5f, 1.0f, 2.0f, 4.0f};

  // The size of a long message in the countdown's place (a refused replay),
  // canvas units; the countdown's own size is the label's.
  float _noticeFontSize = 48;
  engine::WeakRef<engine::Text> _message;
  engine::WeakRef<engine::Text> _downScore;
  engine::WeakRef<engine::Text> _upScore;
  engine::WeakRef<engine::Image> _downImage;
  engine::WeakRef<engine::Image> _upImage;
  // Set in the scene.
  engine::WeakRef<engine::Text> _endMessage;
  engine::WeakRef<engine::GameObject> _noAdPopup;
  engine::WeakRef<engine::Text> _speedText;
  engine::WeakRef<engine::Text> _replayText;
  engine::WeakRef<engine::Text> _debugText;
  engine::WeakRef<engine::GameObject> _pausedPanel;
  // The settings panel Escape opens over the battle (it holds the game
  // clock while shown); unset, Escape pauses and resumes.
  engine::WeakRef<engine::GameObject> _settingsPanel;

  // The language table's key of the end banner; empty before the end.
  std::string _endKey;
  // The replay's verdict as the log has it; empty when none was shown.
  std::string _replayStatus;
  void ShowReplayLine();

  bool _adMovieFlag = false;
  engine::WeakRef<engine::GameObject> _winPopup;
  // The popup's component; used only while _winPopup lives.
  IResultView* _winPopupView = nullptr;

  GameUI() = default;
  GameUI(const GameUI& other);
  ~GameUI() override;

  // IBattleScreen, called by the rules.
  void SetNation(game::NATION downNation, game::NATION upNation) override;
  void SetScore(int32_t downScore, int32_t upScore) override;
  void ShowMessage(const std::string& text) override;
  void HideMessage() override;
  void End(const std::string& text) override;
  // The end banner and the replay's line again in the language chosen
  // since they were shown.
  void Relocalize();

  // An interstitial ad, then time scale 0.
  void GameStop();
  // Time scale 1.
  void GameContinue();
  // The speed control: time scale speed (0 pauses, without the ad).
  void SetSpeed(float speed);
  void TogglePause();
  void Faster();
  void Slower();
  // "Paused", "0.5x", "1x", "2x", "4x".
  static std::string SpeedLabel(float timeScale);

  bool AdMovie() const { return _adMovieFlag; }
  // Latches: once true it stays true.
  void SetAdMovie(bool value) { _adMovieFlag = _adMovieFlag || value; }

  void BackToLobby();
  // The overlay's leave button: BackToLobby after a level or custom battle,
  // home after anything else (a replay), which has no lobby to go back to.
  void Leave();
  void GoToNextLevelIfWin();
  void BackToHome();
  void NextLevel();
  void RetryLevel();
  // After a custom battle: the same two armies fight again.
  void PlayAgain();
  // The win reward video: played by the host's ads platform when it has one
  // ready, else the no-video popup.
  void ViewAdMovie();
  void ShowNoAdsAlertPopup();
  void On_AdsManager_Ads_WatchFinished(Notification* notification);
  void SetWinPopup(engine::GameObject* popup, IResultView* view = nullptr);
  void EndAdMovie();

  // Writes the finished battle as a battle file into the user's replays
  // folder, named after level, date and result (ReplayFileName); the line
  // under the result says where, or why not.
  void SaveBattle();
  // The replay's state under the score ("in sync", "out of sync at frame N").
  void ShowReplayStatus(const std::string& text) override;
  // "Cannot replay this battle" in the centre and the reason under the
  // score, for a scene that runs no battle.
  void ShowRefusal(const std::string& reason) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void FindWidgets();
  void HandleKeys();
  IResultView* WinPopupView() const;
  bool registered_ = false;
};
