#include "match/game_ui.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "match/replay_library.h"
#include "match/gem_table.h"
#include "match/match_info.h"
#include "match/side_names.h"
#include "messaging/ads.h"
#include "messaging/android_tool.h"
#include "messaging/native_host.h"
#include "messaging/notification.h"
#include "messaging/notification_center.h"
#include "progress/game_data.h"
#include "progress/lang.h"
#include "view/res.h"

namespace {

template <typename T>
T* FindChild(const engine::Component& owner, const char* path) {
  engine::Transform* child = owner.transform().Find(path);
  return child ? child->gameObject().GetComponent<T>() : nullptr;
}

void SetText(const engine::WeakRef<engine::Text>& text, const std::string& value) {
  if (engine::Text* t = text.Get()) t->text = value;
}

}  // namespace

GameUI::GameUI(const GameUI& other)
    : ComponentOf(other),
      _endMessage(other._endMessage),
      _noAdPopup(other._noAdPopup),
      _speedText(other._speedText),
      _replayText(other._replayText),
      _debugText(other._debugText),
      _pausedPanel(other._pausedPanel),
      _endKey(other._endKey),
      _replayStatus(other._replayStatus) {}

GameUI::~GameUI() = default;

void GameUI::Awake() {
  FindWidgets();
  SetCurrent(*this, *this);
  if (NotificationCenter* center = NotificationCenter::Instance()) {
    center->AddObserver(NotificationCenter::Observer::Bind<&GameUI::On_AdsManager_Ads_WatchFinished>(this),
                        Message::AdsManager_Ads_WatchFinished, {});
    registered_ = true;
  }
}

void GameUI::OnDestroy() {
  if (!registered_) return;
  if (NotificationCenter* center = NotificationCenter::Instance()) {
    center->RemoveObserver(NotificationCenter::Observer::Bind<&GameUI::On_AdsManager_Ads_WatchFinished>(this));
  }
}

void GameUI::FindWidgets() {
  _message = FindChild<engine::Text>(*this, "Message");
  _downScore = FindChild<engine::Text>(*this, "Scores/DownScore");
  _upScore = FindChild<engine::Text>(*this, "Scores/UpScore");
  _downImage = FindChild<engine::Image>(*this, "Scores/DownImage");
  _upImage = FindChild<engine::Image>(*this, "Scores/UpImage");
}

namespace {

// A flag without its sprite shows nothing rather than a white box.
void ShowFlag(engine::Image* image, const std::string& name) {
  if (!image) return;
  image->sprite = Res::GetSprite(name);
  image->color = image->sprite ? engine::Color::White() : engine::Color(0, 0, 0, 0);
}

}  // namespace

void GameUI::SetNation(game::NATION downNation, game::NATION upNation) {
  ShowFlag(_downImage.Get(), game::ToString(downNation) + "_DOWN");
  ShowFlag(_upImage.Get(), game::ToString(upNation) + "_UP");
}

void GameUI::SetScore(int32_t downScore, int32_t upScore) {
  SetText(_downScore, std::to_string(downScore));
  SetText(_upScore, std::to_string(upScore));
}

void GameUI::ShowMessage(const std::string& text) {
  engine::Text* message = _message.Get();
  if (!message) return;
  message->gameObject().SetActive(true);
  message->text = Lang::Text(text);
}

void GameUI::HideMessage() {
  if (engine::Text* message = _message.Get()) message->gameObject().SetActive(false);
}

// The rules pass their own strings ("胜利", "左边胜利"); the log keeps them,
// the player reads the language table's text. The sides' own wins read as
// every screen names the sides (sides::WinsKey).
void GameUI::End(const std::string& text) {
  engine::Debug::Log(">>>>> end: " + text);
  std::string key = text;
  if (text == "左边胜利" || text == "DOWN WIN") key = sides::WinsKey(game::SIDE::DOWN);
  if (text == "右边胜利" || text == "UP WIN") key = sides::WinsKey(game::SIDE::UP);
  _endKey = key;
  SetText(_endMessage, Lang::Text(key));
}

void GameUI::Relocalize() {
  if (!_endKey.empty()) SetText(_endMessage, Lang::Text(_endKey));
  ShowReplayLine();
}

void GameUI::GameStop() {
  AndroidTool::single()->Ad2Func();
  engine::Time::SetTimeScale(0);
}

void GameUI::GameContinue() { engine::Time::SetTimeScale(1); }

void GameUI::SetSpeed(float speed) { engine::Time::SetTimeScale(speed); }

void GameUI::TogglePause() {
  // Continuing returns to 1x, not to the speed before the pause: 4x, pause, continue gives 1x.
  if (engine::Time::timeScale() == 0) {
    GameContinue();
  } else {
    SetSpeed(0);
  }
}

// Takes the first entry of kSpeeds above the current scale, which relies on that array ascending.
// From 1x it chooses 2x, from a pause 0.5x; at 4x nothing changes.
void GameUI::Faster() {
  const float now = engine::Time::timeScale();
  for (float s : kSpeeds) {
    if (s > now) {
      SetSpeed(s);
      return;
    }
  }
}

// Walks kSpeeds from the top and takes the first entry below the current scale, so 2x gives 1x. At
// 0.5x nothing is lower, and the call ends in a pause.
void GameUI::Slower() {
  const float now = engine::Time::timeScale();
  for (auto it = kSpeeds.rbegin(); it != kSpeeds.rend(); ++it) {
    if (*it < now) {
      SetSpeed(*it);
      return;
    }
  }
  SetSpeed(0);
}

std::string GameUI::SpeedLabel(float timeScale) {
  if (timeScale <= 0) return Lang::Text("Paused");
  if (timeScale == 0.5f) return "0.5x";
  char text[16];
  std::snprintf(text, sizeof text, timeScale == static_cast<int>(timeScale) ? "%.0fx" : "%.2gx", timeScale);
  return text;
}

void GameUI::Update() {
  // Keys come first, so the label and the paused panel below already show a speed chosen in this
  // frame.
  HandleKeys();
  const float scale = engine::Time::timeScale();
  SetText(_speedText, SpeedLabel(scale));
  if (engine::GameObject* panel = _pausedPanel.Get()) {
    if (panel->activeSelf() != (scale == 0)) panel->SetActive(scale == 0);
  }
  engine::Text* debug = _debugText.Get();
  if (debug && debug->gameObject().activeSelf()) {
    if (GameManager* manager = GameManager::Instance()) {
      debug->text = std::to_string(manager->GetFps()) + " steps/s  |  " + manager->DebugGetObjCountString();
    }
  }
}

void GameUI::HandleKeys() {
  using engine::Input;
  using engine::Key;
  engine::GameObject* settings = _settingsPanel.Get();
  if (Input::GetKeyDown(Key::Escape) && settings) {
    // Escape closes the settings, resumes a paused battle, or opens the settings.
    if (settings->activeSelf()) {
      settings->SetActive(false);
    } else if (engine::Time::timeScale() == 0) {
      GameContinue();
    } else {
      settings->SetActive(true);
    }
  } else if (Input::GetKeyDown(Key::Escape)) {
    if (engine::Time::timeScale() == 0) {
      GameContinue();
    } else {
      GameStop();
    }
  }
  if (Input::GetKeyDown(Key::Space)) TogglePause();
  const Key digits[] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4};
  for (size_t i = 0; i < kSpeeds.size(); ++i) {
    if (Input::GetKeyDown(digits[i])) SetSpeed(kSpeeds[i]);
  }
  if (Input::GetKeyDown(Key::Plus)) Faster();
  if (Input::GetKeyDown(Key::Minus)) Slower();
  if (Input::GetKeyDown(Key::F3)) {
    if (engine::Text* debug = _debugText.Get()) debug->gameObject().SetActive(!debug->gameObject().activeSelf());
  }
}

void GameUI::BackToLobby() {
  if (MatchInfo::_gameMode == GAME_MODE::LEVEL) {
    engine::SceneManager::LoadScene("Lobby");
  } else if (MatchInfo::_gameMode == GAME_MODE::CUSTOM) {
    engine::SceneManager::LoadScene("Custom");
  }
}

namespace {

// Where a replay goes back to: the screen it was chosen on, else Home.
std::string ReplayBackScene() {
  const GameManager* manager = GameManager::Instance();
  return manager && !manager->backScene.empty() ? manager->backScene : "Home";
}

}  // namespace

void GameUI::Leave() {
  if (MatchInfo::_gameMode == GAME_MODE::LEVEL || MatchInfo::_gameMode == GAME_MODE::CUSTOM) {
    BackToLobby();
  } else {
    engine::SceneManager::LoadScene(ReplayBackScene());
  }
}

// Adds one to the stored level after a DOWN win in LEVEL mode and otherwise leaves it alone.
// EndAdMovie prices the video reward by the stored level, so that reward belongs before this step:
// afterwards a level 5 win would be priced as level 6.
void GameUI::GoToNextLevelIfWin() {
  GameManager* manager = GameManager::Instance();
  if (!manager || manager->WinSide() != game::SIDE::DOWN || MatchInfo::_gameMode != GAME_MODE::LEVEL) return;
  GameData::SetCurrentLevel(GameData::GetCurrentLevel() + 1);
}

void GameUI::BackToHome() {
  GoToNextLevelIfWin();
  const bool watched = MatchInfo::_gameMode != GAME_MODE::LEVEL && MatchInfo::_gameMode != GAME_MODE::CUSTOM;
  engine::SceneManager::LoadScene(watched ? ReplayBackScene() : "Home");
}

void GameUI::NextLevel() {
  AndroidTool::single()->Ad2Func();
  GoToNextLevelIfWin();
  BackToLobby();
}

void GameUI::RetryLevel() {
  AndroidTool::single()->Ad2Func();
  BackToLobby();
}

void GameUI::PlayAgain() {
  AndroidTool::single()->Ad2Func();
  engine::SceneManager::LoadScene("Game");
}

void GameUI::ViewAdMovie() {
  if (AdMovie()) return;
  IAdsPlatform* ads = NativePlayer::AdsPlatform();
  if (ads != nullptr && ads->IsReady(AdZone::WinReward)) {
    ads->Show(AdZone::WinReward);
    return;
  }
  ShowNoAdsAlertPopup();
}

void GameUI::ShowNoAdsAlertPopup() {
  engine::Debug::LogError("No AD!!");
  if (engine::GameObject* popup = _noAdPopup.Get()) {
    // Above the result popup, which opened after it was built.
    popup->transform().SetAsLastSibling();
    popup->SetActive(true);
  }
}

void GameUI::On_AdsManager_Ads_WatchFinished(Notification* notification) {
  if (!notification) return;
  // Both the result and the zone must match before gems are paid; notifications of other videos
  // stop here.
  if (notification->GetInt("result", -1) != static_cast<int32_t>(EAdsResult::Finished)) return;
  if (notification->GetString("zoneId") != AdZone::WinReward) return;
  EndAdMovie();
}

void GameUI::SetWinPopup(engine::GameObject* popup, IResultView* view) {
  _winPopup = popup;
  _winPopupView = view;
}

IResultView* GameUI::WinPopupView() const { return _winPopup.Get() != nullptr ? _winPopupView : nullptr; }

void GameUI::EndAdMovie() {
  SetAdMovie(true);
  GameManager* manager = GameManager::Instance();
  const game::SIDE winSide = manager ? manager->WinSide() : game::SIDE::NONE;
  GameData::AddGem(GemTable::GetLevelWinAds(winSide, GameData::GetCurrentLevel()));
  if (IResultView* win = WinPopupView()) win->EndAdMovie();
}

void GameUI::SaveBattle() {
  GameManager* manager = GameManager::Instance();
  IResultView* win = WinPopupView();
  // The log keeps the English line; the popup shows the player's language.
  auto report = [&](const std::string& key, const std::string& detail = {}) {
    if (win) win->ShowSaveStatus(Lang::Format(key, {detail}));
    std::string line = key;
    if (const size_t at = line.find("{0}"); at != std::string::npos) line.replace(at, 3, detail);
    engine::Debug::Log(line);
  };
  if (!manager || !manager->outcome() || manager->replay) {
    report("Only a finished battle can be saved");
    return;
  }
  const std::string folder = manager->battleFolder.empty() ? DefaultReplayFolder() : manager->battleFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const BattleRecord& record = manager->recorder().record();
  const std::string name = ReplayFileName(record, now);
  const std::string stem = name.substr(0, name.size() - 4);
  std::filesystem::path target = std::filesystem::path(folder) / name;
  // Two saves in one second (Save pressed twice) keep both files.
  for (int n = 2; std::filesystem::exists(target, ec) && n < 100; ++n) {
    target = std::filesystem::path(folder) / (stem + "-" + std::to_string(n) + ".txt");
  }
  const std::string path = target.string();
  std::string error;
  if (WriteFileAtomically(path, FormatBattle(record), error)) {
    manager->savedBattle = path;
    report("Saved {0}", path);
  } else {
    report("Not saved: {0}", error);
  }
}

// The verdict comes as the log writes it ("in sync", "out of sync at frame
// 100"); the player reads it from the language table.
void GameUI::ShowReplayStatus(const std::string& text) {
  _replayStatus = text;
  ShowReplayLine();
  if (text != "in sync") engine::Debug::LogError("replay " + text);
}

void GameUI::ShowReplayLine() {
  if (_replayStatus.empty()) return;
  constexpr std::string_view kOut = "out of sync at frame ";
  if (_replayStatus == "in sync") {
    SetText(_replayText, Lang::Text("Replay: in sync"));
  } else if (_replayStatus.rfind(kOut, 0) == 0) {
    SetText(_replayText, Lang::Format("Replay: out of sync at frame {0}", {_replayStatus.substr(kOut.size())}));
  } else {
    SetText(_replayText, Lang::Text("Replay") + ": " + _replayStatus);
  }
}

void GameUI::ShowRefusal(const std::string& reason) {
  ShowMessage("Cannot replay this battle");
  if (engine::Text* message = _message.Get()) message->fontSize = _noticeFontSize;
  SetText(_replayText, reason);
}
