// The battle scene run headless from its start to the result popup: the
// same battle as the command line's, gems paid once, the level unlock, pause
// and speed on the time scale only, replays checked against their record,
// and a scene without armies.
#include <gtest/gtest.h>

#include "game/stat.h"
#include "match/star_rating.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "army_text.h"
#include "content/scenes/game_scene.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "content/scenes/widgets.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "game/game_logic.h"
#include "game/stat.h"
#include "game/state_hash.h"
#include "match/battle_file.h"
#include "match/game_manager.h"
#include "match/game_ui.h"
#include "progress/lang.h"
#include "match/gem_table.h"
#include "match/headless_match.h"
#include "match/match_info.h"
#include "match/replay_library.h"
#include "match/win_popup.h"
#include "messaging/android_tool.h"
#include "messaging/ads.h"
#include "messaging/desktop_host.h"
#include "messaging/native_host.h"
#include "simulated_ads.h"
#include "messaging/notification.h"
#include "messaging/notification_center.h"
#include "progress/game_data.h"
#include "progress/initializer.h"
#include "match/value_chart.h"
#include "scene_harness.h"
#include "custom_match.h"
#include "setup/stage_file.h"

namespace {

using game::SIDE;
using game::UID;

// Root of the result popup; the tests append the path of the widget they want.
constexpr const char* kPopup = "Canvas/WinPopup(Clone)";

// Reads an army from the source tree through the command line's own parser, so the scene fights
// with the same units. A file that is missing reaches the parser as empty text.
std::vector<UnitInfo> ArmyFile(const std::string& name) {
  const std::string path = std::string(BS_SOURCE_DIR) + "/data/armies/" + name;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  cli::ProblemList problems;
  std::vector<UnitInfo> out;
  for (const cli::ArmyUnit& u : cli::ParseArmy(path, text.str(), true, problems)) {
    out.emplace_back(u.uid, d2::Vector(u.x, u.y));
  }
  // problems.front() is only evaluated when the expectation fails, so it is never called on an
  // empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  return out;
}

// Returns the army of a shipped level and, through the reference, its nation. The positions are
// passed on unchanged because stage files hold them from the army's own side.
std::vector<UnitInfo> LevelArmy(int level, game::NATION& nation) {
  const auto asset = engine::Resources::LoadBytes("Data/Stage/" + std::to_string(level));
  EXPECT_NE(asset, nullptr);
  const stage::StageData data = stage::LoadStage(asset->bytes);
  nation = static_cast<game::NATION>(data.nation);
  std::vector<UnitInfo> out;
  for (const stage::UnitInfo& u : data.unitInfos) out.emplace_back(static_cast<UID>(u.uid), d2::Vector(u.x, u.y));
  return out;
}

// Fills the static MatchInfo that the scene reads, so it must be called before Start or
// RunReference. Both armies are given from their own side, which is why the quick matches use y =
// -800 for each.
void SetMatch(GAME_MODE mode, const std::vector<UnitInfo>& down, game::NATION downNation,
              const std::vector<UnitInfo>& up, game::NATION upNation) {
  MatchInfo::Down().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, downNation, down);
  MatchInfo::Up().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, upNation, up);
  MatchInfo::Setting(mode, SIDE::DOWN);
}

// Result and final state hash of a battle run without a scene, to compare the scene's outcome
// with.
struct Reference {
  HeadlessResult result;
  uint64_t hash = 0;
};

// Fights the battle now set in MatchInfo without a scene; every mode other than CUSTOM is run as
// LEVEL.
Reference RunReference() {
  bool ok = false;
  Reference ref;
  ref.result = RunHeadlessMatch(MatchInfo::_gameMode == GAME_MODE::CUSTOM ? GAME_MODE::CUSTOM : GAME_MODE::LEVEL,
                                MatchInfo::Down(), MatchInfo::Up(), nullptr, MatchServices{}, HeadlessOptions{}, ok);
  EXPECT_TRUE(ok);
  // StateHash reads the shared game state, so it is taken right after the run and before the scene
  // starts another battle.
  ref.hash = game::StateHash();
  return ref;
}

// A harness whose frames are long enough for the driver's five steps, with
// the tables loaded as a set-up scene would have.
struct BattleHarness {
  SceneHarness h;
  static HarnessOptions Options(double frameSeconds, int width, int height) {
    HarnessOptions options;
    options.frameSeconds = frameSeconds;
    options.width = width;
    options.height = height;
    return options;
  }
  explicit BattleHarness(double frameSeconds = 0.2, int width = 1280, int height = 720)
      : h(Options(frameSeconds, width, height)) {
    EXPECT_TRUE(Initializer::TryInit());
    content::NextGameLaunch() = {};
  }
  ~BattleHarness() {
    content::NextGameLaunch() = {};
    engine::Time::SetTimeScale(1);
  }
  GameManager& Start() {
    h.Load("Game");
    GameManager* manager = GameManager::Instance();
    EXPECT_NE(manager, nullptr);
    return *manager;
  }
  bool RunToEnd(GameManager& manager, int maxFrames = 2000) {
    return h.platform().RunUntil([&] { return manager.outcome().has_value(); }, maxFrames);
  }
  // Past the interstitial and the opener's delay.
  void OpenPopup() { h.RunFor(SimulatedAdsHost::kInterstitialSeconds + 2.0); }
};

TEST(GameScene, LevelBattleEndsAsTheHeadlessRun) {
  BattleHarness b;
  game::NATION upNation{};
  const std::vector<UnitInfo> down = ArmyFile("usa_mixed.txt");
  const std::vector<UnitInfo> up = LevelArmy(5, upNation);
  SetMatch(GAME_MODE::LEVEL, down, game::NATION::USA, up, upNation);
  MatchInfo::_salary = 3960;
  const Reference ref = RunReference();
  ASSERT_TRUE(ref.result.finished);

  engine::Settings::SetInt(GameData::CurrentLevel, 5);
  engine::Settings::SetInt(GameData::LastLevel, 5);
  GameManager& manager = b.Start();
  ASSERT_TRUE(b.RunToEnd(manager));
  const MatchOutcome& o = *manager.outcome();
  EXPECT_EQ(o.winSide, ref.result.winSide);
  EXPECT_EQ(o.frame, ref.result.frame);
  EXPECT_EQ(o.hash, ref.hash);
  EXPECT_EQ(o.seed, ref.result.seed);

  b.OpenPopup();
  ASSERT_NE(b.h.Find(kPopup), nullptr);
  const int32_t gems = GemTable::GetLevelWin(o.winSide, 5);
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/RewardInfo/Gem"), std::to_string(gems));
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/Title"),
            o.winSide == SIDE::DOWN ? "Victory" : o.winSide == SIDE::UP ? "Defeat" : "Draw");
  // The rules' own string stays in the log.
  EXPECT_TRUE(b.h.log().Has(std::string(">>>>> end: ") +
                            (o.winSide == SIDE::DOWN ? "胜利" : o.winSide == SIDE::UP ? "失败" : "DRAW")));
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/Subtitle"),
            std::string("Level 5: ") + (o.winSide == SIDE::DOWN ? "victory" : o.winSide == SIDE::UP ? "defeat" : "draw") +
                " after " + std::to_string((o.frame + 12) / 25) + " s");
  // The chart below tells the same length as the line above it.
  ASSERT_NE(b.h.Find(std::string(kPopup) + "/Chart"), nullptr);
  const std::string caption = b.h.Find(std::string(kPopup) + "/Chart")->GetComponent<ValueChart>()->caption();
  const std::string length = "(army value over " + BattleLength(o.frame) + ")";
  EXPECT_EQ(caption.substr(caption.size() - std::min(caption.size(), length.size())), length) << caption;
  EXPECT_EQ(b.h.SettingInt(GameData::Gem), gems);
  b.h.RunFor(5);
  EXPECT_EQ(b.h.SettingInt(GameData::Gem), gems) << "the popup pays once";

  // The stars of the win are shown and kept under the level's rating key.
  const KindStats mine = manager.stats().Total(SIDE::DOWN);
  int64_t cost = 0;
  for (const UnitInfo& u : down) cost += game::Stat::Get(u.uid)->_coin;
  const int32_t stars = StarRating({o.winSide == SIDE::DOWN, 3960, cost, mine.deployed, mine.deployed - mine.lost});
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/Stars"), GameData::RatingText(stars));
  EXPECT_EQ(b.h.SettingInt(GameData::RatingKey(5)), stars);

  // The statistics count every unit of both armies (and the riflemen that
  // leave destroyed half-tracks) and every loss.
  const BattleStats& stats = manager.stats();
  EXPECT_GE(stats.Total(SIDE::DOWN).deployed, static_cast<int32_t>(down.size()));
  EXPECT_EQ(stats.Total(SIDE::UP).deployed, static_cast<int32_t>(up.size()));
  EXPECT_EQ(stats.Get(SIDE::DOWN, UID::U_Rifle).deployed,
            static_cast<int32_t>(std::count_if(down.begin(), down.end(), [](const UnitInfo& u) {
              return u.uid == UID::U_Rifle;
            })) + stats.Get(SIDE::DOWN, UID::U_HalfTrack).lost * 4);
  EXPECT_EQ(stats.Total(SIDE::DOWN).deployed - stats.Total(SIDE::DOWN).lost, ref.result.downCount);
  EXPECT_EQ(stats.Total(SIDE::UP).deployed - stats.Total(SIDE::UP).lost, ref.result.upCount);
  EXPECT_GT(stats.Total(SIDE::UP).damage, 0);
  EXPECT_LE(stats.Total(SIDE::UP).kills, stats.Total(SIDE::DOWN).lost);
}

TEST(GameScene, EverySpeedFightsTheSameBattle) {
  uint64_t hash = 0;
  int32_t frame = 0;
  // The first speed supplies the hash and frame that the other two are compared with; 0 marks them
  // as not yet set.
  for (float speed : {1.0f, 0.5f, 4.0f}) {
    // Built anew for every speed; its destructor puts the time scale back to 1.
    BattleHarness b;
    SetMatch(GAME_MODE::CUSTOM, ArmyFile("usa_armor.txt"), game::NATION::USA, ArmyFile("ger_infantry.txt"),
             game::NATION::GER);
    engine::Time::SetTimeScale(speed);
    GameManager& manager = b.Start();
    // At half speed the same battle takes twice the frames, so the limit is far above the default.
    ASSERT_TRUE(b.RunToEnd(manager, 20000)) << speed;
    if (hash == 0) {
      hash = manager.outcome()->hash;
      frame = manager.outcome()->frame;
    }
    EXPECT_EQ(manager.outcome()->hash, hash) << speed;
    EXPECT_EQ(manager.outcome()->frame, frame) << speed;
  }
}

// A win over a lone rifleman, or a loss against a tank platoon.
void SetQuickMatch(bool win) {
  if (win) {
    SetMatch(GAME_MODE::LEVEL, Units(UID::U_Sherman, 3, -800), game::NATION::USA, Units(UID::G_Rifle, 1, -800),
             game::NATION::GER);
  } else {
    SetMatch(GAME_MODE::LEVEL, Units(UID::U_Rifle, 1, -800), game::NATION::USA, Units(UID::G_Tiger, 3, -800),
             game::NATION::GER);
  }
}

// A quick campaign battle on `level`, won and played on until its popup is
// open.
bool WinLevelToPopup(BattleHarness& b, int level) {
  SetQuickMatch(true);
  engine::Settings::SetInt(GameData::CurrentLevel, level);
  engine::Settings::SetInt(GameData::LastLevel, level);
  GameManager& manager = b.Start();
  if (!b.RunToEnd(manager)) return false;
  b.OpenPopup();
  return true;
}

TEST(GameScene, OnlyAWinOfTheNewestLevelUnlocksTheNext) {
  const struct {
    bool win;
    int current;
    int last;
    int lastAfter;
  } rows[] = {
      {true, 3, 3, 4},
      {true, 2, 3, 3},
      {false, 3, 3, 3},
      {true, 40, 40, 40},
  };
  for (const auto& r : rows) {
    BattleHarness b;
    SetQuickMatch(r.win);
    engine::Settings::SetInt(GameData::CurrentLevel, r.current);
    engine::Settings::SetInt(GameData::LastLevel, r.last);
    GameManager& manager = b.Start();
    ASSERT_TRUE(b.RunToEnd(manager));
    EXPECT_EQ(manager.WinSide(), r.win ? SIDE::DOWN : SIDE::UP);
    EXPECT_EQ(b.h.SettingInt(GameData::LastLevel), r.lastAfter) << r.current << "/" << r.last;
    // The end of the battle does not touch the current level; only leaving through the popup does,
    // as the next test shows.
    EXPECT_EQ(b.h.SettingInt(GameData::CurrentLevel), r.current);
  }
}

TEST(GameScene, LeavingAWonLevelMovesTheCurrentLevelOn) {
  for (const char* button : {"Home", "Next", "Lobby"}) {
    BattleHarness b;
    ASSERT_TRUE(WinLevelToPopup(b, 7));
    b.h.TapWidget(std::string(kPopup) + "/Buttons/" + button);
    b.h.Frames(2);
    EXPECT_EQ(b.h.SettingInt(GameData::CurrentLevel), std::string(button) == "Lobby" ? 7 : 8) << button;
    EXPECT_EQ(b.h.activeScene(), std::string(button) == "Home" ? "Home" : "Lobby") << button;
  }
}

// The result popup of every battle of a session, whatever ran between
// them, sits on the battle scene's own canvas, shows, and is the only one:
// none left in the scene kept across loads, none stacked on an older one.
void ExpectOnePopupOnTheBattleCanvas(SceneHarness& h, const std::string& where) {
  std::vector<WinPopup*> popups = engine::GameObject::FindObjectsOfType<WinPopup>(true);
  ASSERT_EQ(popups.size(), 1u) << where;
  engine::GameObject& popup = popups[0]->gameObject();
  EXPECT_TRUE(popup.activeInHierarchy()) << where;
  engine::Transform* parent = popup.transform().parent();
  ASSERT_NE(parent, nullptr) << where;
  EXPECT_EQ(&parent->gameObject(), h.Find("Canvas")) << where;
  EXPECT_EQ(popup.scene().name(), "Game") << where;
  EXPECT_NE(h.Find(kPopup), nullptr) << where;
  EXPECT_EQ(engine::GameObject::FindObjectsOfType<engine::Popup>(true).size(), 1u) << where;
}

// What leads from one battle to the next: the result's buttons, each
// showing an interstitial first, and rewarded videos asked for on the way
// (the win popup's and the gem video), with and without an ad provider.
void PlaySession(size_t count, bool simulateAds) {
  const struct {
    bool win;
    GAME_MODE mode;
    const char* leave;
  } battles[] = {
      {true, GAME_MODE::LEVEL, "Next"},
      {false, GAME_MODE::LEVEL, "Retry"},
      {true, GAME_MODE::CUSTOM, "Again"},
  };
  std::optional<SimulatedAds> ads;
  if (simulateAds) ads.emplace();
  BattleHarness b;
  for (size_t i = 0; i < count; ++i) {
    const std::string where = std::string(simulateAds ? "simulated ads, " : "no ads, ") + std::to_string(count) +
                              " battles, battle " + std::to_string(i + 1);
    SetQuickMatch(battles[i].win);
    MatchInfo::_gameMode = battles[i].mode;
    GameManager& manager = b.Start();
    ASSERT_TRUE(b.RunToEnd(manager)) << where;
    b.OpenPopup();
    ExpectOnePopupOnTheBattleCanvas(b.h, where);
    if (battles[i].mode == GAME_MODE::LEVEL && simulateAds) {
      b.h.TapWidget(std::string(kPopup) + "/AdInfo/AdMovieButton");
      b.h.Frame();
      EXPECT_NE(b.h.Find(DesktopHost::kOverlayName), nullptr) << where;
    }
    // Long after any overlay of the host has come and gone.
    b.h.RunFor(SimulatedAdsHost::kVideoSeconds + 1);
    ExpectOnePopupOnTheBattleCanvas(b.h, where + ", later");
    if (i + 1 == count) break;
    b.h.TapWidget(std::string(kPopup) + "/Buttons/" + battles[i].leave);
    b.h.Frames(2);
    AndroidTool::single()->CallAdEvent(AndroidToolEnum::diamond, AndroidTool::AdCallBack());
    b.h.Frames(2);
    EXPECT_NE(b.h.activeScene(), "Game") << where;
    EXPECT_TRUE(engine::GameObject::FindObjectsOfType<WinPopup>(true).empty()) << where << ": none left over";
  }
}

TEST(GameScene, EveryBattleOfASessionKeepsItsPopup) {
  for (bool simulateAds : {true, false}) {
    for (size_t count : {2u, 3u}) PlaySession(count, simulateAds);
  }
}

// On the desktop, where no interstitial covers the end of the battle.
TEST(GameScene, LeavingBeforeThePopupOpensLeavesNoPopupBehind) {
  BattleHarness b;
  SetQuickMatch(true);
  GameManager& manager = b.Start();
  ASSERT_TRUE(b.RunToEnd(manager));
  b.h.Frame();
  ASSERT_EQ(b.h.Find(kPopup), nullptr) << "still within the opener's delay";
  b.h.TapWidget("Canvas/Overlay/LobbyButton");
  b.h.Frames(2);
  ASSERT_EQ(b.h.activeScene(), "Lobby");
  b.h.RunFor(SimulatedAdsHost::kVideoSeconds + 2);
  EXPECT_TRUE(engine::GameObject::FindObjectsOfType<WinPopup>(true).empty());
  EXPECT_TRUE(engine::GameObject::FindObjectsOfType<engine::Popup>(true).empty());
}

// Counts how often the manager runs it. It holds a reference, so the counter must live until the
// task has run.
class CountingTask final : public IGameTask {
 public:
  explicit CountingTask(int& runs) : _runs(runs) {}
  void Do() override { ++_runs; }

 private:
  int& _runs;
};

TEST(GameScene, PauseStopsStepsWhileAQueuedTaskStillRuns) {
  BattleHarness b;
  SetQuickMatch(true);
  GameManager& manager = b.Start();
  b.h.Frames(3);
  GameUI* ui = GameUI::Instance();
  ASSERT_NE(ui, nullptr);
  ui->GameStop();
  b.h.RunFor(SimulatedAdsHost::kInterstitialSeconds + 0.5);
  const int64_t steps = manager.stepCount();
  int runs = 0;
  manager.PostGameTask(std::make_unique<CountingTask>(runs));
  b.h.Frame();
  EXPECT_EQ(runs, 1);
  b.h.Frames(10);
  EXPECT_EQ(manager.stepCount(), steps);
  EXPECT_NE(b.h.Find("Canvas/Overlay/Paused"), nullptr);
  EXPECT_EQ(b.h.Text("Canvas/Overlay/Speed/Label"), "Paused");
  b.h.TapWidget("Canvas/Overlay/Paused/Continue");
  b.h.Frames(2);
  EXPECT_GT(manager.stepCount(), steps);
  EXPECT_EQ(b.h.Find("Canvas/Overlay/Paused"), nullptr);
  EXPECT_EQ(b.h.Text("Canvas/Overlay/Speed/Label"), "1x");
}

TEST(GameScene, SpeedButtonsAndKeysSetTheTimeScale) {
  BattleHarness b;
  SetQuickMatch(true);
  b.Start();
  b.h.TapWidget("Canvas/Overlay/Speed/Quad");
  b.h.Frame();
  EXPECT_EQ(engine::Time::timeScale(), 4.0f);
  EXPECT_EQ(b.h.Text("Canvas/Overlay/Speed/Label"), "4x");
  // The number keys choose a speed: Num1 is half speed. Space then pauses by setting the scale to
  // 0.
  b.h.platform().input().Key(engine::Key::Num1);
  b.h.platform().RunScript(1);
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
  b.h.platform().input().Key(engine::Key::Space);
  b.h.platform().RunScript(1);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  b.h.platform().input().Key(engine::Key::Plus);
  b.h.platform().RunScript(1);
  // Plus ends the pause at 0.5, the speed that was in force before it.
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
}

// A destroyed vehicle swings the camera sideways for a moment; before that
// and once the swings are over the camera sits on the rig's axis at its zoom.
TEST(GameScene, AVehicleDeathShakesTheCameraUntilItSettles) {
  // A frame of 0.04 seconds is a single battle step, so the camera is sampled at every step; at
  // 0.2 seconds much of the short swing would fall between frames.
  BattleHarness b(0.04);
  SetMatch(GAME_MODE::LEVEL, Units(UID::U_Jeep, 1, -800), game::NATION::USA, Units(UID::G_Tiger, 3, -800),
           game::NATION::GER);
  GameManager& manager = b.Start();
  engine::GameObject* camera = b.h.Find("MyCamera/Tilt/Camera");
  ASSERT_NE(camera, nullptr);
  // The distance along the rig's axis at the start; a shake must leave it and the height alone.
  const float zoom = camera->transform().localPosition().z;
  int frames = 0;
  // Runs until the Jeep is counted as lost, with a limit of 3000 frames, or 120 seconds. If the
  // limit is what ended the loop, the ASSERT behind it fails.
  while (manager.stats().Get(SIDE::DOWN, UID::U_Jeep).lost == 0 && frames < 3000) {
    ASSERT_EQ(camera->transform().localPosition(), glm::vec3(0, 0, zoom)) << "no shake before a heavy hit";
    b.h.Frame();
    ++frames;
  }
  ASSERT_EQ(manager.stats().Get(SIDE::DOWN, UID::U_Jeep).lost, 1);
  float widest = 0;
  // Watches ten frames, 0.4 seconds, and keeps the largest sideways offset to either side.
  for (int i = 0; i < 10; ++i) {
    widest = std::max(widest, std::abs(camera->transform().localPosition().x));
    EXPECT_EQ(camera->transform().localPosition().y, 0);
    EXPECT_EQ(camera->transform().localPosition().z, zoom);
    b.h.Frame();
  }
  // The lower limit shows that a shake happened at all, the upper one that it stayed a small one.
  EXPECT_GT(widest, 0.02f);
  EXPECT_LE(widest, 0.1f) << "the tiny preset";
  b.h.RunFor(1);
  // Compared exactly: the camera has to return to its place, or small offsets would add up over
  // many shakes.
  EXPECT_EQ(camera->transform().localPosition(), glm::vec3(0, 0, zoom));
}

TEST(GameScene, EmptyArmiesEndInADrawRightAfterTheCountdown) {
  BattleHarness b;
  SetMatch(GAME_MODE::LEVEL, {}, game::NATION::NONE, {}, game::NATION::NONE);
  GameManager& manager = b.Start();
  ASSERT_TRUE(b.RunToEnd(manager, 100));
  EXPECT_EQ(manager.outcome()->frame, 1);
  EXPECT_EQ(manager.WinSide(), SIDE::NONE);
  EXPECT_EQ(b.h.Text("Canvas/Overlay/EndMessage"), "Draw");
  b.OpenPopup();
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/RewardInfo/Gem"), std::to_string(GemTable::LOSE_GEM));
  EXPECT_EQ(b.h.Text("Canvas/Overlay/Scores/DownScore"), "0");
}

TEST(GameScene, CustomBattlePopupPaysNothing) {
  BattleHarness b;
  SetQuickMatch(true);
  MatchInfo::_gameMode = GAME_MODE::CUSTOM;
  GameManager& manager = b.Start();
  ASSERT_TRUE(b.RunToEnd(manager));
  EXPECT_EQ(b.h.Text("Canvas/Overlay/EndMessage"), "The lower army wins");
  EXPECT_TRUE(b.h.log().Has(">>>>> end: 左边胜利"));
  b.OpenPopup();
  EXPECT_EQ(b.h.Find(std::string(kPopup) + "/RewardInfo"), nullptr);
  EXPECT_EQ(b.h.Find(std::string(kPopup) + "/AdInfo"), nullptr);
  EXPECT_EQ(b.h.SettingInt(GameData::Gem), 0);
}

// Fights one battle without a scene and records it. The order matters: Begin stores the players
// before the run, the hook lets the recorder look at the state after each frame, and End adds the
// last frame and the winner.
BattleRecord RecordBattle() {
  SetMatch(GAME_MODE::LEVEL, ArmyFile("usa_armor.txt"), game::NATION::USA, ArmyFile("ger_infantry.txt"),
           game::NATION::GER);
  BattleRecorder recorder;
  recorder.Begin(GameManager::BuildVersion(), GAME_MODE::LEVEL, 1, MatchInfo::Down(), MatchInfo::Up());
  HeadlessOptions options;
  options.afterFrame = [&](int32_t frame) { recorder.AfterFrame(frame); };
  bool ok = false;
  const HeadlessResult r =
      RunHeadlessMatch(GAME_MODE::LEVEL, MatchInfo::Down(), MatchInfo::Up(), nullptr, MatchServices{}, options, ok);
  recorder.End(r.frame, r.winSide);
  return recorder.record();
}

TEST(GameScene, ReplayShowsWhetherItKeptToItsRecord) {
  for (bool tamper : {false, true}) {
    BattleHarness b;
    auto record = std::make_shared<BattleRecord>(RecordBattle());
    ASSERT_GE(record->hashes.size(), 1u);
    if (tamper) record->hashes[0] ^= 1;
    FillPlayers(*record, MatchInfo::Down(), MatchInfo::Up());
    MatchInfo::Setting(GAME_MODE::REPLAY, SIDE::DOWN);
    content::NextGameLaunch().replay = record;
    GameManager& manager = b.Start();
    ASSERT_TRUE(b.RunToEnd(manager));
    EXPECT_EQ(manager.outcome()->frame, record->endFrame);
    EXPECT_EQ(b.h.Text("Canvas/Overlay/Replay"), tamper ? "Replay: out of sync at frame 100" : "Replay: in sync");
    EXPECT_EQ(b.h.Text("Canvas/Overlay/EndMessage"), record->winner == SIDE::DOWN ? "The lower army wins" : "The upper army wins");
    // The same lines in Korean once the language changes.
    const auto table = engine::Resources::LoadText("Data/lang");
    ASSERT_TRUE(table);
    ASSERT_TRUE(Lang::Init("Korean", table->text()));
    GameUI::Instance()->Relocalize();
    EXPECT_EQ(b.h.Text("Canvas/Overlay/Replay"), tamper ? "리플레이: 100 프레임에서 어긋남" : "리플레이: 기록과 일치");
    EXPECT_EQ(b.h.Text("Canvas/Overlay/EndMessage"), record->winner == SIDE::DOWN ? "아래쪽 부대 승리" : "위쪽 부대 승리");
    ASSERT_TRUE(Lang::Init("English", table->text()));
  }
}

TEST(GameScene, SavesTheFinishedBattleAsABattleFile) {
  BattleHarness b;
  SetQuickMatch(true);
  // Built from the harness's own settings path, so the battle is not written among a player's
  // files.
  content::NextGameLaunch().battleFolder = (b.h.settingsPath() + ".battles");
  GameManager& manager = b.Start();
  ASSERT_TRUE(b.RunToEnd(manager));
  b.OpenPopup();
  b.h.TapWidget(std::string(kPopup) + "/Buttons/Save");
  b.h.Frame();
  ASSERT_FALSE(manager.savedBattle.empty());
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/SaveStatus"), "Saved " + manager.savedBattle);
  std::ifstream in(manager.savedBattle);
  std::stringstream text;
  text << in.rdbuf();
  // Parsed with the running build's version, since a battle file of another game version is
  // refused.
  const BattleRecord saved = ParseBattle(manager.savedBattle, text.str(), GameManager::BuildVersion());
  EXPECT_EQ(saved.endFrame, manager.outcome()->frame);
  EXPECT_EQ(saved.endHash, manager.outcome()->hash);
  // Fights the battle again from the parsed file alone, which shows that everything needed was
  // written.
  EXPECT_TRUE(ReplayBattle(saved, nullptr).inSync);
}

// The Android host: it has an ad provider, and its win video reports on the
// notification bus; nothing here plays one.
struct AndroidHost final : NativeHost {
  AndroidHost() { NativePlayer::SetCurrentActivity(this); }
  ~AndroidHost() override { NativePlayer::SetCurrentActivity(nullptr); }
  void Call(const std::string&, const std::vector<std::string>&) override {}
  bool HasAdProvider() const override { return true; }
};

TEST(GameScene, TheRewardVideoPaysOnceAndMarksTheButtonDone) {
  AndroidHost host;
  BattleHarness b;
  ASSERT_TRUE(WinLevelToPopup(b, 1));
  EXPECT_EQ(b.h.SettingInt(GameData::Gem), 20);

  // Without an ads platform the button only says that no video is there.
  b.h.TapWidget(std::string(kPopup) + "/AdInfo/AdMovieButton");
  b.h.Frame();
  EXPECT_TRUE(b.h.log().Has("No AD!!"));
  EXPECT_NE(b.h.Find("Canvas/NoAdPopup"), nullptr);
  b.h.TapWidget("Canvas/NoAdPopup/Close");
  b.h.Frame();
  EXPECT_EQ(b.h.Find("Canvas/NoAdPopup"), nullptr);

  NotificationCenter* center = NotificationCenter::Instance();
  ASSERT_NE(center, nullptr);
  const NotificationUserInfo skipped{{"result", static_cast<int32_t>(EAdsResult::Skipped)}, {"zoneId", std::string(AdZone::WinReward)}};
  const NotificationUserInfo lobby{{"result", static_cast<int32_t>(EAdsResult::Finished)}, {"zoneId", std::string(AdZone::LobbyAd)}};
  const NotificationUserInfo watched{{"result", static_cast<int32_t>(EAdsResult::Finished)}, {"zoneId", std::string(AdZone::WinReward)}};
  center->SendNotification(Message::AdsManager_Ads_WatchFinished, skipped);
  center->SendNotification(Message::AdsManager_Ads_WatchFinished, lobby);
  EXPECT_EQ(b.h.SettingInt(GameData::Gem), 20);
  center->SendNotification(Message::AdsManager_Ads_WatchFinished, watched);
  b.h.Frame();
  EXPECT_EQ(b.h.SettingInt(GameData::Gem), 140);
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/RewardInfo/Gem"), "20 + 120");
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/AdInfo/AdMovieButton/Gem"), "Done");
  EXPECT_FALSE(b.h.Find(std::string(kPopup) + "/AdInfo/AdMovieButton")->GetComponent<engine::Button>()->interactable);
  ASSERT_NE(GameUI::Instance(), nullptr);
  EXPECT_TRUE(GameUI::Instance()->AdMovie());
  b.h.log().Clear();
  GameUI::Instance()->ViewAdMovie();
  EXPECT_FALSE(b.h.log().Has("No AD!!"));
}

TEST(GameScene, ARefusedBattleFileShowsWhyAndRunsNoBattle) {
  BattleHarness b;
  SetMatch(GAME_MODE::REPLAY, {}, game::NATION::NONE, {}, game::NATION::NONE);
  // Set after the harness has cleared the launch settings and before the scene reads them.
  content::NextGameLaunch().refusal = "b.txt: battle file of game version '0.0.1', this is version 9";
  GameManager& manager = b.Start();
  b.h.Frames(50);
  EXPECT_FALSE(manager.running());
  // Empty armies alone would still run one step and end in a draw; 0 steps after 50 frames, or 10
  // seconds, shows that no battle was started.
  EXPECT_EQ(manager.stepCount(), 0);
  EXPECT_EQ(b.h.Text("Canvas/Overlay/Message"), "Cannot replay this battle");
  EXPECT_EQ(b.h.Text("Canvas/Overlay/Replay"), "b.txt: battle file of game version '0.0.1', this is version 9");
  EXPECT_FALSE(b.h.log().Has("invalid game type:", true));
  b.h.TapWidget("Canvas/Overlay/LobbyButton");
  b.h.Frames(2);
  EXPECT_EQ(b.h.activeScene(), "Home") << "a replay has no lobby to go back to";
}

TEST(GameScene, TheSimulatedWinVideoPaysOnlyWhenWatchedToTheEnd) {
  SimulatedAds ads;
  BattleHarness b;
  ASSERT_TRUE(WinLevelToPopup(b, 1));
  ASSERT_EQ(b.h.SettingInt(GameData::Gem), 20);
  EXPECT_EQ(b.h.Find(std::string(kPopup) + "/StarGems"), nullptr) << "videos pay here, not stars";
  const std::string overlay = DesktopHost::kOverlayName;
  // Closed early: nothing.
  b.h.TapWidget(std::string(kPopup) + "/AdInfo/AdMovieButton");
  b.h.Frame();
  ASSERT_NE(b.h.Find(overlay), nullptr);
  b.h.TapWidget(overlay + "/Panel/Close");
  b.h.RunFor(SimulatedAdsHost::kVideoSeconds + 1);
  EXPECT_EQ(b.h.SettingInt(GameData::Gem), 20);
  EXPECT_FALSE(GameUI::Instance()->AdMovie());
  // Watched: the reward, once.
  b.h.TapWidget(std::string(kPopup) + "/AdInfo/AdMovieButton");
  b.h.RunFor(SimulatedAdsHost::kVideoSeconds + 1);
  EXPECT_EQ(b.h.SettingInt(GameData::Gem), 140);
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/AdInfo/AdMovieButton/Gem"), "Done");
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/RewardInfo/Gem"), "20 + 120");
}

// Stars of a quick win: the win and the survivors; the money star only
// when the salary is known.
TEST(GameScene, WithoutAnAdProviderStarsPayGemsOnce) {
  BattleHarness b;
  const struct {
    int64_t salary;
    int32_t stars;
    int32_t starGems;
  } wins[] = {
      {0, 2, 2 * GemTable::STAR_GEM},
      {0, 2, 0},
      {1000000, 3, GemTable::STAR_GEM},
      {1000000, 3, 0},
  };
  engine::Settings::SetInt(GameData::CurrentLevel, 4);
  engine::Settings::SetInt(GameData::LastLevel, 4);
  int32_t gems = 0;
  for (const auto& w : wins) {
    SetQuickMatch(true);
    MatchInfo::_salary = w.salary;
    GameManager& manager = b.Start();
    ASSERT_TRUE(b.RunToEnd(manager));
    b.OpenPopup();
    ASSERT_EQ(manager.WinSide(), SIDE::DOWN);
    EXPECT_EQ(b.h.Find(std::string(kPopup) + "/AdInfo"), nullptr) << "no video to offer";
    EXPECT_EQ(b.h.Text(std::string(kPopup) + "/Stars"), GameData::RatingText(w.stars));
    gems += GemTable::GetLevelWin(SIDE::DOWN, 4) + w.starGems;
    EXPECT_EQ(b.h.SettingInt(GameData::Gem), gems) << w.salary;
    EXPECT_EQ(GameData::GetStarsPaid(4), w.stars);
    if (w.starGems > 0) {
      EXPECT_EQ(b.h.Text(std::string(kPopup) + "/StarGems"), "Gems for new stars: +" + std::to_string(w.starGems));
    } else {
      EXPECT_EQ(b.h.Find(std::string(kPopup) + "/StarGems"), nullptr);
    }
    // The tap pays nothing more: no video to watch.
    GameUI::Instance()->ViewAdMovie();
    b.h.RunFor(SimulatedAdsHost::kVideoSeconds + 1);
    EXPECT_EQ(b.h.SettingInt(GameData::Gem), gems);
  }
  MatchInfo::_salary = 0;
}

// The result popup in screen pixels: its landscape size on a wide window,
// nearly the window's width on an upright one (a phone), where the
// landscape layout alone would leave it a third of the screen with its text
// too small to read; the title's size grows with it.
TEST(GameScene, TheResultPopupFillsAnUprightWindowsWidth) {
  const struct {
    int width, height;
    float minWidth, maxWidth;  // the popup's, pixels
    float minTitle;            // the title's font, pixels
  } rows[] = {
      {1280, 720, 839, 841, 39.5f},
      {800, 600, 524, 526, 24.5f},
      {720, 1280, 0.9f * 720, 720, 32},
      {390, 844, 0.9f * 390, 390, 17},
  };
  for (const auto& r : rows) {
    BattleHarness b(0.2, r.width, r.height);
    SetQuickMatch(true);
    MatchInfo::_gameMode = GAME_MODE::LEVEL;
    GameManager& manager = b.Start();
    ASSERT_TRUE(b.RunToEnd(manager));
    b.OpenPopup();
    engine::GameObject* popup = b.h.Find(kPopup);
    ASSERT_NE(popup, nullptr) << r.width << "x" << r.height;
    const engine::Rect rect = popup->GetComponent<engine::RectTransform>()->GetScreenRect();
    EXPECT_GE(rect.width, r.minWidth) << r.width << "x" << r.height;
    EXPECT_LE(rect.width, r.maxWidth) << r.width << "x" << r.height;
    EXPECT_GE(rect.x, 0) << r.width << "x" << r.height;
    EXPECT_GE(rect.y, 0) << r.width << "x" << r.height;
    EXPECT_LE(rect.y + rect.height, static_cast<float>(r.height)) << r.width << "x" << r.height;
    engine::GameObject* title = b.h.Find(std::string(kPopup) + "/Title");
    ASSERT_NE(title, nullptr);
    const float scale = engine::Canvas::Of(*title)->scaleFactor();
    EXPECT_GE(title->GetComponent<engine::Text>()->fontSize * scale, r.minTitle) << r.width << "x" << r.height;
    // The buttons stay inside it.
    engine::GameObject* next = b.h.Find(std::string(kPopup) + "/Buttons/Next");
    ASSERT_NE(next, nullptr);
    const engine::Rect button = next->GetComponent<engine::RectTransform>()->GetScreenRect();
    EXPECT_GE(button.x, rect.x);
    EXPECT_LE(button.x + button.width, rect.x + rect.width);
    EXPECT_LE(button.y + button.height, rect.y + rect.height);
  }
}

// The battle names the controls of the input in use: keys and mouse until
// the player touches the screen, the fingers' gestures after, the keys
// again after a key or a mouse move; a touch in the lobby carries over.
TEST(GameScene, TheHintsNameTheControlsOfTheInputInUse) {
  BattleHarness b;
  SetQuickMatch(true);
  MatchInfo::_gameMode = GAME_MODE::LEVEL;
  b.Start();
  b.h.Frames(2);
  const std::string keys = "Canvas/Overlay/KeyHints/Hint";
  const std::string fingers = "Canvas/Overlay/KeyHints/TouchHint";
  const auto shown = [&](const std::string& path) { return b.h.Find(path) != nullptr; };
  EXPECT_TRUE(shown(keys));
  EXPECT_FALSE(shown(fingers));
  b.h.Tap({640, 360});
  b.h.Frames(2);
  EXPECT_FALSE(shown(keys));
  ASSERT_TRUE(shown(fingers));
  EXPECT_NE(b.h.Text(fingers).find("Pinch"), std::string::npos) << b.h.Text(fingers);
  b.h.Keys({engine::Key::H});
  b.h.Frames(2);
  EXPECT_TRUE(shown(keys));
  EXPECT_FALSE(shown(fingers));
  b.h.Tap({640, 360});
  b.h.Frames(2);
  EXPECT_TRUE(shown(fingers));
  engine::PlatformEvent move;
  move.type = engine::PlatformEvent::Type::MouseMove;
  move.position = {300, 200};
  engine::Input::QueueEvent(move);
  b.h.Frames(2);
  EXPECT_TRUE(shown(keys)) << "a mouse moved with no finger down";
  // A touch before the battle (the lobby's taps) holds into it.
  b.h.Tap({640, 360});
  b.h.Frames(1);
  b.Start();
  b.h.Frames(2);
  EXPECT_FALSE(shown(keys));
  EXPECT_TRUE(shown(fingers));
}

// The overlay's boxes stay on screen and apart at every window shape, and
// an upright window lays them out for its width, so the key hints are
// read at the size of a wide window's rather than shrunk to its width.
TEST(GameScene, TheOverlayFitsEveryWindowShape) {
  const struct {
    int width, height;
    float minHintPixels;
  } shapes[] = {{1280, 720, 14}, {800, 600, 9}, {720, 1280, 14}, {390, 844, 8}};
  for (const auto& shape : shapes) {
    const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    BattleHarness b(0.2, shape.width, shape.height);
    SetQuickMatch(true);
    MatchInfo::_gameMode = GAME_MODE::LEVEL;
    b.Start();
    b.h.Frames(2);
    // The unit panel shows only while a unit is chosen: its place is
    // checked hidden.
    const auto find = [](const std::string& name) -> engine::GameObject* {
      for (engine::RectTransform* r : engine::GameObject::FindObjectsOfType<engine::RectTransform>(true)) {
        const engine::Transform* parent = r->transform().parent();
        if (r->gameObject().name() == name && parent && parent->gameObject().name() == "Overlay") return &r->gameObject();
      }
      return nullptr;
    };
    const std::vector<std::string> boxes = {"PauseButton", "LobbyButton", "Speed",      "Scores",
                                            "UnitPanel",   "View",        "HealthBars", "KeyHints"};
    std::vector<engine::Rect> rects;
    for (const std::string& box : boxes) {
      engine::GameObject* object = find(box);
      ASSERT_NE(object, nullptr) << where << ": " << box;
      const engine::Rect r = object->GetComponent<engine::RectTransform>()->GetScreenRect();
      EXPECT_GE(r.x, 0) << where << ": " << box;
      EXPECT_GE(r.y, 0) << where << ": " << box;
      EXPECT_LE(r.x + r.width, static_cast<float>(shape.width) + 0.5f) << where << ": " << box;
      EXPECT_LE(r.y + r.height, static_cast<float>(shape.height) + 0.5f) << where << ": " << box;
      rects.push_back(r);
    }
    for (size_t i = 0; i < rects.size(); ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const engine::Rect& p = rects[i];
        const engine::Rect& q = rects[j];
        const bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y || q.y + q.height <= p.y;
        EXPECT_TRUE(apart) << where << ": " << boxes[i] << " and " << boxes[j] << " overlap";
      }
    }
    engine::GameObject* hint = b.h.Find("Canvas/Overlay/KeyHints/Hint");
    ASSERT_NE(hint, nullptr) << where;
    const float scale = engine::Canvas::Of(*hint)->scaleFactor();
    EXPECT_GE(hint->GetComponent<engine::Text>()->fontSize * scale, shape.minHintPixels) << where;
  }
}

TEST(GameScene, ResultButtonsFitTheMode) {
  const struct {
    GAME_MODE mode;
    std::vector<std::string> shown;
  } rows[] = {
      {GAME_MODE::LEVEL, {"Lobby", "Home", "Retry", "Next", "Save"}},
      {GAME_MODE::CUSTOM, {"Again", "Edit", "Home", "Save"}},
  };
  const std::vector<std::string> all = {"Again", "Edit", "Lobby", "Home", "Retry", "Next", "Save"};
  for (const auto& r : rows) {
    BattleHarness b;
    SetQuickMatch(true);
    MatchInfo::_gameMode = r.mode;
    GameManager& manager = b.Start();
    ASSERT_TRUE(b.RunToEnd(manager));
    b.OpenPopup();
    float lastX = -1e9f;
    float sumX = 0;
    for (const std::string& name : all) {
      engine::GameObject* button = b.h.Find(std::string(kPopup) + "/Buttons/" + name);
      const bool expected = std::find(r.shown.begin(), r.shown.end(), name) != r.shown.end();
      EXPECT_EQ(button != nullptr, expected) << name;
      if (!button) continue;
      const float x = button->GetComponent<engine::RectTransform>()->anchoredPosition.x;
      EXPECT_GT(x, lastX) << name << ": in the template's order, left to right";
      lastX = x;
      sumX += x;
    }
    EXPECT_NEAR(sumX, 0, 0.01f) << "centred on the row";
  }
  EXPECT_EQ(WinPopup::ButtonsFor(GAME_MODE::REPLAY), (std::vector<std::string>{"Home", "Save"}));
  // A lost or drawn level offers no next level: Retry plays it again.
  EXPECT_EQ(WinPopup::ButtonsFor(GAME_MODE::LEVEL, false),
            (std::vector<std::string>{"Lobby", "Home", "Retry", "Save"}));
  EXPECT_EQ(WinPopup::ButtonsFor(GAME_MODE::CUSTOM, false), (std::vector<std::string>{"Again", "Edit", "Home", "Save"}));
}

TEST(GameScene, ACustomBattleCanBeFoughtAgainOrItsArmiesEdited) {
  BattleHarness b;
  SetMatch(GAME_MODE::CUSTOM, ArmyFile("usa_armor.txt"), game::NATION::USA, ArmyFile("ger_infantry.txt"),
           game::NATION::GER);
  GameManager* manager = &b.Start();
  ASSERT_TRUE(b.RunToEnd(*manager));
  const uint64_t hash = manager->outcome()->hash;
  const int32_t frame = manager->outcome()->frame;
  b.OpenPopup();
  // The title names the winner; the line under it adds only the length.
  const SIDE winner = manager->outcome()->winSide;
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/Title"),
            winner == SIDE::DOWN ? "The lower army wins" : winner == SIDE::UP ? "The upper army wins" : "Draw");
  const std::string seconds = std::to_string((frame + 12) / 25);
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/Subtitle"), "After " + seconds + " s");
  {
    const auto table = engine::Resources::LoadText("Data/lang");
    ASSERT_TRUE(table);
    ASSERT_TRUE(Lang::Init("Korean", table->text()));
    EXPECT_EQ(WinPopup::ResultLine(), seconds + "초 만에");
    ASSERT_TRUE(Lang::Init("English", table->text()));
  }
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/Buttons/Again"), "Again");
  EXPECT_EQ(b.h.Text(std::string(kPopup) + "/Buttons/Edit"), "Edit armies");
  b.h.TapWidget(std::string(kPopup) + "/Buttons/Again");
  b.h.Frames(2);
  ASSERT_EQ(b.h.activeScene(), "Game");
  manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_FALSE(manager->outcome().has_value()) << "a new match";
  ASSERT_TRUE(b.RunToEnd(*manager, 20000));
  EXPECT_EQ(manager->outcome()->hash, hash) << "the same armies, the same battle";
  EXPECT_EQ(manager->outcome()->frame, frame);
  b.OpenPopup();
  ExpectOnePopupOnTheBattleCanvas(b.h, "after Again");
  b.h.TapWidget(std::string(kPopup) + "/Buttons/Edit");
  b.h.Frames(2);
  EXPECT_EQ(b.h.activeScene(), "Custom");
  EXPECT_EQ(b.h.SettingInt(GameData::Gem), 0);
}

}  // namespace
