// The level lobby run headless: deployment through taps on the battlefield,
// the money cap, the lock and its video unlock, nation and tier changes, the
// level switcher and map, undo, presets, keys, and a stage that cannot load.
#include <gtest/gtest.h>

#include "progress/lang.h"

#include <fstream>
#include <sstream>
#include <tuple>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "match/match_info.h"
#include "messaging/desktop_host.h"
#include "simulated_ads.h"
#include "messaging/notification_center.h"
#include "progress/game_data.h"
#include "progress/level_control.h"
#include "scene_harness.h"
#include "setup/lobby_manager.h"
#include "setup/lobby_ui.h"
#include "setup/stage_file.h"
#include "setup/flag_control.h"
#include "setup/unit_button.h"
#include "view/res.h"

namespace {

// The slot number, counted from 0, is appended to this, then the part of the card, as in
// "Unit0/Button".
constexpr const char* kCards = "Canvas/BottomLeft/Bg/Unit";

class Lobby {
 public:
  explicit Lobby(HarnessOptions options = {}) : h(options) {}

  // A second call makes a fresh visit: the placed army is gone but the settings stay, which the
  // preset test relies on. The extra frame lets the screen update before it is read.
  void Open() {
    h.Load("Lobby");
    h.Frame();
  }
  // Looked up on each call because a level change replaces the manager; a reference kept across a
  // reload would dangle.
  LobbyManager& manager() { return *LobbyManager::Instance(); }
  LobbyUI& ui() { return *LobbyUI::Instance(); }

  glm::vec2 ScreenOf(const glm::vec3& world) {
    const engine::Camera* camera = engine::Camera::main();
    return glm::vec2(camera->WorldToScreenPoint(world));
  }
  void TapField(const glm::vec3& world) {
    h.Tap(ScreenOf(world));
    h.Frame();
  }
  // The card of the shown tier that holds uid; -1 when none does.
  int CardOf(game::UID uid) {
    for (int no = 0; no < LobbyUI::COUNT_PER_PAGE; ++no) {
      engine::GameObject* button = h.Find(kCards + std::to_string(no) + "/Button");
      if (button != nullptr && button->GetComponent<UnitButton>()->_uid == uid) return no;
    }
    return -1;
  }
  void Choose(game::UID uid) {
    const int no = CardOf(uid);
    ASSERT_GE(no, 0) << game::ToString(uid);
    h.TapWidget(kCards + std::to_string(no) + "/Button");
    h.Frame();
    ASSERT_EQ(ui().Selected(), uid);
  }
  std::string Money() { return h.Text("Canvas/TopCenter/BgCenter/SalaryCap"); }
  bool BattleEnabled() { return h.Find("Canvas/BottomRight/Battle")->GetComponent<engine::Button>()->interactable; }
  void Keys(std::initializer_list<engine::Key> keys) { h.Keys(keys); }
  void RightClick(const glm::vec3& world) { h.RightClick(ScreenOf(world)); }

  SceneHarness h;
};

TEST(LobbyScene, StartsOnTheUsSoldiersWithTheStagesArmyAndCap) {
  Lobby l;
  l.Open();
  ASSERT_TRUE(l.manager().ready()) << l.manager().loadError() << l.h.log().Dump();
  EXPECT_EQ(l.manager().MaxMoney(), 400);
  EXPECT_EQ(l.Money(), "400");
  EXPECT_EQ(l.ui().Selected(), game::UID::None);
  EXPECT_EQ(l.ui().shownTier(), game::TIER::S);
  EXPECT_EQ(l.h.Text("Canvas/BottomLeft/Nation/Name"), "USA");
  for (int no = 0; no < LobbyUI::COUNT_PER_PAGE; ++no) {
    const game::UID uid = l.h.Find(kCards + std::to_string(no) + "/Button")->GetComponent<UnitButton>()->_uid;
    EXPECT_EQ(game::ToString(uid).substr(0, 2), "U_") << no;
  }
  EXPECT_EQ(l.h.Text(std::string(kCards) + "0/Name"), "Rifleman");
  EXPECT_FALSE(l.BattleEnabled());
  EXPECT_NE(l.h.Find("Canvas/BottomRight/Battle/Mask"), nullptr);
  EXPECT_EQ(l.h.Find("Canvas/Center/Lock"), nullptr);
  EXPECT_EQ(l.h.Find("Canvas/StageError"), nullptr);
  // The opponent stands mirrored in the top half: six riflemen of level 1.
  EXPECT_EQ(l.manager().GetOpponentUnitInfos().size(), 6u);
  // The opponent's list stands beside its formation in the whole-field view.
  EXPECT_EQ(l.h.Find("Canvas/Enemy"), nullptr);
  l.Keys({engine::Key::Tab});
  EXPECT_EQ(l.h.Text("Canvas/Enemy/Units"), "6 units\n6 x Rifleman");
  l.Keys({engine::Key::Tab});
  EXPECT_EQ(l.h.Find("Canvas/Enemy"), nullptr);
  EXPECT_EQ(l.h.Text("Canvas/LevelStory/Text"), Lang::Get("LEVEL_STORY_1"));
  EXPECT_NE(l.h.Text("Canvas/LevelStory/Text"), "") << "every level has a line of the story";
  // No card chosen: a tap on the field places nothing.
  l.TapField({0, 0, -10});
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
}

TEST(LobbyScene, TapPlacesAndTapAgainRemoves) {
  Lobby l;
  l.Open();
  l.Choose(game::UID::U_MG);
  l.TapField({3, 0, -10});
  ASSERT_EQ(l.manager().GetMyUnitCount(), 1);
  const UnitInfo placed = l.manager().GetMyUnitInfos()[0];
  // Stored positions are in hundredths of a world unit, with the world's z as y: (3, 0, -10)
  // becomes (300, -1000).
  EXPECT_NEAR(placed.pos._x, 300, 2);
  EXPECT_NEAR(placed.pos._y, -1000, 2);
  EXPECT_EQ(l.Money(), "350");
  EXPECT_TRUE(l.BattleEnabled());
  // Taps outside the player's half place nothing.
  l.TapField({3, 0, 10});
  // On the player's side of the middle line, but x = 30 lies beyond the side bound of 26.
  l.TapField({30, 0, -10});
  EXPECT_EQ(l.manager().GetMyUnitCount(), 1);
  // The same spot again hits the figure's pick box and removes it.
  l.TapField({3, 0, -10});
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
  // A removal refunds the whole price: 350 + 50 = 400.
  EXPECT_EQ(l.Money(), "400");
  EXPECT_FALSE(l.BattleEnabled());
}

TEST(LobbyScene, PlacementAreaIncludesItsBounds) {
  struct Row {
    glm::vec3 p;
    bool placed;
  };
  // The area runs from -26 to 26 in x and from -40 to 0 in z, bounds included. Each bound is tried
  // exactly and then 0.01 beyond it.
  const Row rows[] = {
      {{26, 0, -20}, true},    {{-26, 0, -20}, true}, {{0, 0, -40}, true},  {{0, 0, 0}, true},
      {{26.01f, 0, -20}, false}, {{-26.01f, 0, -20}, false}, {{0, 0, -40.01f}, false}, {{0, 0, 0.01f}, false},
  };
  for (const Row& r : rows) {
    Lobby l;
    l.Open();
    l.ui().Select(game::UID::U_Rifle);
    // Called directly instead of through a tap, because the way through screen pixels would blur a
    // difference of 0.01.
    l.manager().AddUnit(r.p);
    EXPECT_EQ(l.manager().GetMyUnitCount(), r.placed ? 1 : 0) << r.p.x << "," << r.p.z;
  }
}

TEST(LobbyScene, OverlappingSquaresRemoveTheFirstPlaced) {
  Lobby l;
  l.Open();
  // Half of 1.7 is 0.85, the reach of the tank's square from its centre. A point 1.0 away is free,
  // while one 0.8 away is a hit.
  l.ui().Select(game::UID::U_Sherman);  // 1.7 wide
  l.manager().AddUnit({0, 0, -10});
  l.ui().Select(game::UID::U_Rifle);
  l.manager().AddUnit({1.0f, 0, -10});  // outside the tank's square at its centre, inside it at 0.8
  ASSERT_EQ(l.manager().GetMyUnitCount(), 2);
  // The point is 0.8 from the tank and 0.2 from the rifleman. The nearer unit stays: the order of
  // placement decides, not the distance.
  l.manager().AddUnit({0.8f, 0, -10});  // in both squares: the tank goes
  ASSERT_EQ(l.manager().GetMyUnitCount(), 1);
  EXPECT_EQ(l.manager().GetMyUnitInfos()[0].uid, game::UID::U_Rifle);
  l.ui().Select(game::UID::None);
  l.manager().AddUnit({1.0f, 0, -10});  // nothing chosen: nothing removed either
  EXPECT_EQ(l.manager().GetMyUnitCount(), 1);
}

TEST(LobbyScene, MoneyCapRefusesWhatIsNotAffordable) {
  Lobby l;
  l.Open();
  l.Choose(game::UID::U_Mortar);  // 80 each, cap 400
  // The mortars stand at x = -20, -12, -4, 4 and 12, far enough apart that no tap hits an earlier
  // one and removes it. Five at 80 use up the 400 exactly.
  for (int i = 0; i < 5; ++i) l.TapField({-20.0f + 8 * i, 0, -20});
  EXPECT_EQ(l.manager().GetMyUnitCount(), 5);
  EXPECT_EQ(l.manager().CurrentMoney(), 0);
  EXPECT_EQ(l.Money(), "0");
  // A free spot, so the refusal can come only from the money.
  l.TapField({0, 0, -35});
  EXPECT_EQ(l.manager().GetMyUnitCount(), 5);
  EXPECT_EQ(l.h.Text("Canvas/Center/PopupMessage"), "Not enough money");
  // Every card now costs more than the money left.
  const int rifle = l.CardOf(game::UID::U_Rifle);
  // This pointer is used again after the removal below, which is fine as long as the lobby is not
  // reloaded in between.
  auto* button = l.h.Find(kCards + std::to_string(rifle) + "/Button")->GetComponent<engine::Button>();
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(l.h.Find(kCards + std::to_string(rifle) + "/Image/Price")->GetComponent<engine::Text>()->color,
            UnitButton::PRICE_DISABLE);
  // The message line goes after two seconds.
  l.h.RunFor(2.2);
  EXPECT_EQ(l.h.Find("Canvas/Center/PopupMessage"), nullptr);
  // Removing one gives its price back and the cards come back.
  l.TapField({-20, 0, -20});
  EXPECT_EQ(l.manager().CurrentMoney(), 80);
  // The cards are read after one more frame, when they have had time to follow the money.
  l.h.Frame();
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(l.h.Find(kCards + std::to_string(rifle) + "/Image/Price")->GetComponent<engine::Text>()->color,
            UnitButton::PRICE_ENABLE);
}

TEST(LobbyScene, CoinVideoRaisesTheCapByTwenty) {
  SimulatedAds ads;
  Lobby l;
  l.Open();
  l.h.TapWidget("Canvas/Bonus/AddCoin");
  l.h.RunFor(SimulatedAdsHost::kVideoSeconds + 0.5);
  EXPECT_EQ(l.manager().MaxMoney(), 420);
  EXPECT_EQ(l.h.Text("Canvas/Bonus/Coin"), "20");
  l.h.TapWidget("Canvas/Bonus/AddCoin");
  l.h.RunFor(SimulatedAdsHost::kVideoSeconds + 0.5);
  EXPECT_EQ(l.manager().MaxMoney(), 440);
  EXPECT_EQ(l.h.Text("Canvas/Bonus/Coin"), "40");
}

TEST(LobbyScene, NationChangeDropsTheArmyAndShowsTheOtherNation) {
  Lobby l;
  l.Open();
  l.Choose(game::UID::U_Rifle);
  l.TapField({0, 0, -10});
  ASSERT_EQ(l.manager().GetMyUnitCount(), 1);
  l.h.TapWidget("Canvas/BottomLeft/Nation/Right");
  l.h.Frame();
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
  EXPECT_EQ(l.h.Text("Canvas/BottomLeft/Nation/Name"), "GER");
  // The choice survives the change of nation although its card is no longer on show, so a test has
  // to choose again before it places units of the new nation.
  EXPECT_EQ(l.ui().Selected(), game::UID::U_Rifle);
  EXPECT_GE(l.CardOf(game::UID::G_Rifle), 0);
  EXPECT_EQ(l.CardOf(game::UID::U_Rifle), -1);
  // Wraps both ways.
  l.h.TapWidget("Canvas/BottomLeft/Nation/Right");
  l.h.Frame();
  EXPECT_EQ(l.h.Text("Canvas/BottomLeft/Nation/Name"), "USA");
  l.h.TapWidget("Canvas/BottomLeft/Nation/Left");
  l.h.Frame();
  EXPECT_EQ(l.h.Text("Canvas/BottomLeft/Nation/Name"), "GER");
}

TEST(LobbyScene, TabsPageTheCardsByTier) {
  struct Row {
    const char* tab;
    game::TIER tier;
    int cards;
  };
  // The lobby opens on the soldiers, so that tab comes last: at the start a tap on it would change
  // nothing.
  const Row rows[] = {{"Armored", game::TIER::V, 7}, {"Epic", game::TIER::E, 3}, {"Soldier", game::TIER::S, 7}};
  Lobby l;
  l.Open();
  for (const Row& r : rows) {
    l.h.TapWidget(std::string("Canvas/BottomLeft/Tabs/") + r.tab);
    l.h.Frame();
    EXPECT_EQ(l.ui().shownTier(), r.tier);
    int shown = 0;
    // Slots beyond the tier's units are hidden and not found, so the hits add up to the number of
    // cards on show.
    for (int no = 0; no < LobbyUI::COUNT_PER_PAGE; ++no) shown += l.h.Find(kCards + std::to_string(no)) ? 1 : 0;
    EXPECT_EQ(shown, r.cards) << r.tab;
  }
}

TEST(LobbyScene, WithoutAnAdProviderNoVideoIsOffered) {
  Lobby l;
  engine::Settings::SetInt(GameData::CurrentLevel, 2);
  l.Open();
  EXPECT_EQ(l.h.Find("Canvas/Bonus"), nullptr) << "no coin video";
  ASSERT_NE(l.h.Find("Canvas/Center/Lock"), nullptr);
  EXPECT_EQ(l.h.Find("Canvas/Center/Lock/Unlock"), nullptr) << "no unlock by video";
  EXPECT_EQ(l.h.Text("Canvas/Center/Lock/Body"), "Win the level before it to unlock it.");
}

TEST(LobbyScene, LockedLevelPlacesNothingUntilTheVideoUnlocksIt) {
  SimulatedAds ads;
  Lobby l;
  engine::Settings::SetInt(GameData::CurrentLevel, 2);
  l.Open();
  ASSERT_NE(l.h.Find("Canvas/Center/Lock"), nullptr);
  ASSERT_NE(l.h.Find("Canvas/TopLeft/LevelControl/Lock"), nullptr);
  l.Choose(game::UID::U_Rifle);
  l.TapField({0, 0, -10});
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
  EXPECT_FALSE(l.BattleEnabled());

  l.h.TapWidget("Canvas/Center/Lock/Unlock");
  EXPECT_TRUE(l.h.log().Has("视频广告UnLockLevel")) << l.h.log().Dump();
  l.h.RunFor(SimulatedAdsHost::kVideoSeconds + 0.5);
  EXPECT_EQ(l.h.SettingInt(GameData::LastLevel), 2);
  EXPECT_TRUE(l.h.log().Has("解锁关卡"));
  EXPECT_EQ(l.h.Find("Canvas/Center/Lock"), nullptr);
  l.TapField({0, 0, -10});
  EXPECT_EQ(l.manager().GetMyUnitCount(), 1);
  l.h.Frame();
  EXPECT_TRUE(l.BattleEnabled());
}

TEST(LobbyScene, LevelArrowsMoveAndReloadTheLobby) {
  Lobby l;
  l.Open();
  EXPECT_EQ(l.h.Text("Canvas/TopLeft/LevelControl/Level"), "Level: 1");
  EXPECT_FALSE(l.h.Find("Canvas/TopLeft/LevelControl/LevelLeft")->GetComponent<engine::Button>()->interactable);
  EXPECT_EQ(l.h.Find("Canvas/TopLeft/LevelControl/Lock"), nullptr);
  // Left on level 1 reloads the same level.
  const int before = l.manager().GetInstanceID();
  l.h.TapWidget("Canvas/TopLeft/LevelControl/LevelLeft");
  l.h.Frame();
  EXPECT_EQ(l.h.SettingInt(GameData::CurrentLevel, 1), 1);
  l.h.TapWidget("Canvas/TopLeft/LevelControl/LevelRight");
  // One frame more than for a plain tap, because the new lobby has to be in place before its texts
  // are read.
  l.h.Frames(2);
  EXPECT_EQ(l.h.SettingInt(GameData::CurrentLevel), 2);
  EXPECT_NE(l.manager().GetInstanceID(), before);
  EXPECT_EQ(l.h.Text("Canvas/TopLeft/LevelControl/Level"), "Level: 2");
  EXPECT_NE(l.h.Find("Canvas/TopLeft/LevelControl/Lock"), nullptr);
  EXPECT_TRUE(l.h.Find("Canvas/TopLeft/LevelControl/LevelLeft")->GetComponent<engine::Button>()->interactable);

  // 40 is the last level, so the right arrow is off there. The level is only visited, not
  // unlocked.
  engine::Settings::SetInt(GameData::CurrentLevel, 40);
  l.Open();
  EXPECT_FALSE(l.h.Find("Canvas/TopLeft/LevelControl/LevelRight")->GetComponent<engine::Button>()->interactable);
}

TEST(LobbyScene, LevelMapChoosesUnlockedLevelsOnly) {
  Lobby l;
  // The last level is the highest one unlocked: levels up to 3 can be chosen and 4 carries a lock.
  // The pin marks the current level, here 2.
  engine::Settings::SetInt(GameData::LastLevel, 3);
  engine::Settings::SetInt(GameData::CurrentLevel, 2);
  l.Open();
  l.h.TapWidget("Canvas/TopLeft/Map");
  l.h.Frame();
  ASSERT_NE(l.h.Find("Canvas/LevelMap"), nullptr);
  EXPECT_NE(l.h.Find("Canvas/LevelMap/Level2/Pin"), nullptr);
  EXPECT_EQ(l.h.Find("Canvas/LevelMap/Level3/Pin"), nullptr);
  EXPECT_EQ(l.h.Find("Canvas/LevelMap/Level3/Lock"), nullptr);
  EXPECT_NE(l.h.Find("Canvas/LevelMap/Level4/Lock"), nullptr);
  // A tap on a locked level leaves the current one as it was, and the map has to stay open for the
  // next tap.
  l.h.TapWidget("Canvas/LevelMap/Level4");
  l.h.Frame();
  EXPECT_EQ(l.h.SettingInt(GameData::CurrentLevel), 2);
  l.h.TapWidget("Canvas/LevelMap/Level3");
  l.h.Frames(2);
  EXPECT_EQ(l.h.SettingInt(GameData::CurrentLevel), 3);
  EXPECT_EQ(l.h.Find("Canvas/LevelMap"), nullptr);  // a fresh lobby
  EXPECT_EQ(l.h.Text("Canvas/TopLeft/LevelControl/Level"), "Level: 3");
  // Escape closes the map before it leaves the screen.
  l.h.TapWidget("Canvas/TopLeft/Map");
  l.h.Frame();
  // Two presses are needed from here: the first one is used up by the map, and the second leaves
  // for the home screen.
  l.Keys({engine::Key::Escape});
  EXPECT_EQ(l.h.Find("Canvas/LevelMap"), nullptr);
  EXPECT_EQ(l.h.activeScene(), "Lobby");
  l.Keys({engine::Key::Escape});
  EXPECT_EQ(l.h.activeScene(), "Home");
}

TEST(LobbyScene, LevelMapShowsEveryLevelsNumberStarsAndLockClearOfTheCloseButton) {
  for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(800, 600), glm::ivec2(720, 1280)}) {
    HarnessOptions options;
    options.width = size.x;
    options.height = size.y;
    Lobby l(options);
    engine::Settings::SetInt(GameData::LastLevel, 12);
    engine::Settings::SetInt(GameData::CurrentLevel, 7);
    GameData::SetRating(3, 2);
    GameData::SetRating(11, 3);
    l.Open();
    l.h.TapWidget("Canvas/TopLeft/Map");
    l.h.Frame();
    const std::string at = std::to_string(size.x) + "x" + std::to_string(size.y);
    const auto rect = [&](const std::string& path) {
      engine::GameObject* object = l.h.Find(path);
      EXPECT_NE(object, nullptr) << path;
      return object ? object->GetComponent<engine::RectTransform>()->GetScreenRect() : engine::Rect{};
    };
    const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
      return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    const engine::Rect panel = rect("Canvas/LevelMap");
    const engine::Rect close = rect("Canvas/LevelMap/Close");
    EXPECT_GE(panel.y, -0.5f) << at;
    EXPECT_LE(panel.y + panel.height, static_cast<float>(size.y) + 0.5f) << at;
    std::vector<engine::Rect> buttons;
    for (int n = 1; n <= 40; ++n) {
      const std::string level = "Canvas/LevelMap/Level" + std::to_string(n);
      const engine::Rect r = rect(level);
      EXPECT_FALSE(overlap(r, close)) << at << " level " << n;
      EXPECT_GE(r.x, panel.x) << at << " level " << n;
      EXPECT_LE(r.x + r.width, panel.x + panel.width) << at << " level " << n;
      EXPECT_GE(r.y, panel.y) << at << " level " << n;
      EXPECT_LE(r.y + r.height, panel.y + panel.height) << at << " level " << n;
      for (const engine::Rect& other : buttons) EXPECT_FALSE(overlap(r, other)) << at << " level " << n;
      buttons.push_back(r);
      EXPECT_EQ(l.h.Text(level + "/Level"), std::to_string(n));
      EXPECT_EQ(l.h.Find(level + "/Lock") != nullptr, n > 12) << at << " level " << n;
      EXPECT_EQ(l.h.Find(level + "/Pin") != nullptr, n == 7) << at << " level " << n;
      if (n <= 12) {
        const std::string stars = n == 3 ? "\u2605\u2605\u2606" : n == 11 ? "\u2605\u2605\u2605" : "\u2606\u2606\u2606";
        EXPECT_EQ(l.h.Text(level + "/Rating/Stars"), stars) << at << " level " << n;
      } else {
        EXPECT_EQ(l.h.Find(level + "/Rating"), nullptr) << at << " level " << n;
      }
    }
    // The levels read in order, ten to a row: each next one right of or below the last.
    for (size_t i = 1; i < buttons.size(); ++i) {
      const bool right = buttons[i].x > buttons[i - 1].x && std::abs(buttons[i].y - buttons[i - 1].y) < 1;
      const bool below = buttons[i].y < buttons[i - 1].y;
      EXPECT_TRUE(right || below) << at << " level " << i + 1;
    }
  }
}

TEST(LobbyScene, BattleHandsBothArmiesToTheMatch) {
  Lobby l;
  l.Open();
  l.Choose(game::UID::U_Rifle);
  // This first army exists to be dropped by the nation change. If any of it survived, the match
  // would get four units instead of two.
  l.TapField({-5, 0, -8});
  l.Choose(game::UID::U_MG);
  l.TapField({5, 0, -12});
  l.h.TapWidget("Canvas/BottomLeft/Nation/Right");  // Germany drops the army
  l.h.Frame();
  l.h.TapWidget("Canvas/BottomLeft/Nation/Left");
  l.h.Frame();
  l.Choose(game::UID::U_Rifle);
  l.TapField({-5, 0, -8});
  l.Choose(game::UID::U_MG);
  l.TapField({5, 0, -12});
  ASSERT_EQ(l.manager().GetMyUnitCount(), 2);
  // A copy, taken while the lobby still exists; its manager is gone once the battle scene has
  // loaded.
  const std::vector<UnitInfo> opponent = l.manager().GetOpponentUnitInfos();
  l.h.TapWidget("Canvas/BottomRight/Battle");
  l.h.Frame();
  EXPECT_EQ(l.h.activeScene(), "Game");
  EXPECT_EQ(MatchInfo::_gameMode, GAME_MODE::LEVEL);
  EXPECT_EQ(MatchInfo::_mySide, game::SIDE::DOWN);
  // The player is the lower side and the stage's army the upper one, each with its own nation.
  EXPECT_EQ(MatchInfo::Down()._nation, game::NATION::USA);
  EXPECT_EQ(MatchInfo::Up()._nation, game::NATION::GER);
  ASSERT_EQ(MatchInfo::Down()._unitInfos.size(), 2u);
  // The units keep the order in which they were placed.
  EXPECT_EQ(MatchInfo::Down()._unitInfos[0].uid, game::UID::U_Rifle);
  EXPECT_EQ(MatchInfo::Down()._unitInfos[1].uid, game::UID::U_MG);
  EXPECT_NEAR(MatchInfo::Down()._unitInfos[1].pos._x, 500, 2);
  ASSERT_EQ(MatchInfo::Up()._unitInfos.size(), opponent.size());
  // Stored, not mirrored: level 1's first rifleman stands at (-450, -1450).
  EXPECT_EQ(MatchInfo::Up()._unitInfos[0].pos._x, -450);
  EXPECT_EQ(MatchInfo::Up()._unitInfos[0].pos._y, -1450);
}

TEST(LobbyScene, UndoTakesBackPlacementsAndRemovalsLastFirst) {
  Lobby l;
  l.Open();
  l.Choose(game::UID::U_Rifle);
  l.TapField({-6, 0, -10});
  l.TapField({0, 0, -10});
  l.TapField({6, 0, -10});
  ASSERT_EQ(l.manager().GetMyUnitCount(), 3);
  // The history now holds four steps: three placements and this removal. Removals are recorded
  // too, so it takes four undos to get back to an empty field.
  l.TapField({-6, 0, -10});  // removes the first
  ASSERT_EQ(l.manager().GetMyUnitCount(), 2);
  l.Keys({engine::Key::LeftControl, engine::Key::Z});
  ASSERT_EQ(l.manager().GetMyUnitCount(), 3);
  EXPECT_NEAR(l.manager().GetMyUnitInfos()[0].pos._x, -600, 2);  // back in its place in the order
  // The latest step left is the placement at x = 6, so the units at -6 and 0 remain.
  l.h.TapWidget("Canvas/BottomRight/Tools/Undo");
  l.h.Frame();
  ASSERT_EQ(l.manager().GetMyUnitCount(), 2);
  EXPECT_NEAR(l.manager().GetMyUnitInfos()[1].pos._x, 0, 2);
  l.Keys({engine::Key::Z});  // without Ctrl nothing
  EXPECT_EQ(l.manager().GetMyUnitCount(), 2);
  // Two taps without a frame between them must count as two undos.
  l.h.TapWidget("Canvas/BottomRight/Tools/Undo");
  l.h.TapWidget("Canvas/BottomRight/Tools/Undo");
  l.h.Frame();
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
  // An undo adds no step of its own, so after the fourth one the history is empty.
  EXPECT_FALSE(l.manager().CanUndo());
  EXPECT_EQ(l.Money(), "400");
}

TEST(LobbyScene, RightClickRemovesWithoutAChosenCard) {
  Lobby l;
  l.Open();
  l.Choose(game::UID::U_MG);
  l.TapField({2, 0, -15});
  ASSERT_EQ(l.manager().GetMyUnitCount(), 1);
  // The card is let go first, to show that the right button needs no choice where the tap does.
  l.ui().Select(game::UID::None);
  l.TapField({2, 0, -15});  // a tap needs a chosen card, even to remove
  EXPECT_EQ(l.manager().GetMyUnitCount(), 1);
  l.RightClick({2, 0, -15});
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
}

TEST(LobbyScene, PresetsSaveAndLoadTheArmyPerLevel) {
  Lobby l;
  l.Open();
  EXPECT_FALSE(l.h.Find("Canvas/BottomRight/Tools/Load")->GetComponent<engine::Button>()->interactable);
  l.h.TapWidget("Canvas/BottomLeft/Nation/Right");
  l.h.Frame();
  l.Choose(game::UID::G_Rifle);
  l.TapField({-4, 0, -10});
  l.Choose(game::UID::G_MG);
  l.TapField({4, 0, -6});
  const std::vector<UnitInfo> saved = l.manager().GetMyUnitInfos();
  l.h.TapWidget("Canvas/BottomRight/Tools/Save");
  l.h.Frame();
  EXPECT_EQ(l.h.Text("Canvas/Center/PopupMessage"), "Army saved for this level: 2 units");
  EXPECT_TRUE(engine::Settings::HasKey("LobbyPreset1"));
  // Clear empties the field and the remembered army, not the preset.
  l.h.TapWidget("Canvas/BottomRight/Tools/Clear");
  l.h.Frame();
  EXPECT_FALSE(engine::Settings::HasKey("LobbyLastArmy1"));
  EXPECT_TRUE(engine::Settings::HasKey("LobbyPreset1"));

  l.Open();  // a fresh visit: USA, nothing placed
  ASSERT_EQ(l.manager().GetMyUnitCount(), 0);
  l.h.TapWidget("Canvas/BottomRight/Tools/Load");
  l.h.Frame();
  EXPECT_EQ(l.h.Text("Canvas/BottomLeft/Nation/Name"), "GER");
  const std::vector<UnitInfo> loaded = l.manager().GetMyUnitInfos();
  ASSERT_EQ(loaded.size(), saved.size());
  EXPECT_EQ(l.h.Text("Canvas/Center/PopupMessage"), "Army loaded: 2 units");
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(loaded[i].uid, saved[i].uid);
    EXPECT_EQ(loaded[i].pos._x, saved[i].pos._x);
    EXPECT_EQ(loaded[i].pos._y, saved[i].pos._y);
  }
  // Another level has its own preset.
  engine::Settings::SetInt(GameData::LastLevel, 2);
  engine::Settings::SetInt(GameData::CurrentLevel, 2);
  l.Open();
  EXPECT_FALSE(l.manager().HasPreset());
}

TEST(LobbyScene, UnreadablePresetsPlaceNothing) {
  // Each text breaks the form "nation;unit,x,y" in some way: no units, a missing number, a letter
  // for a number, a trailing semicolon, or a y of 100, which is in the opponent's half.
  const char* bad[] = {"", "x", "0", "2;1,0,-100", "0;1,0,100", "0;37,0,-100", "0;1,0", "0;1,a,-100", "0;1,0,-100;"};
  for (const char* text : bad) {
    Lobby l;
    // Stored before the visit, so that the lobby finds the text when it opens.
    engine::Settings::SetString("LobbyPreset1", text);
    l.Open();
    l.h.TapWidget("Canvas/BottomRight/Tools/Load");
    l.h.Frame();
    // A preset is taken whole or not at all, and the player is told so with the same message as
    // for a level without one.
    EXPECT_EQ(l.manager().GetMyUnitCount(), 0) << text;
    EXPECT_EQ(l.h.Text("Canvas/Center/PopupMessage"), "No saved army for this level") << text;
  }
}

TEST(LobbyScene, NumberKeysChooseCardsAndF1OpensHelp) {
  Lobby l;
  l.Open();
  // The digits count the slots of the shown tab from 1, so 2 is the second soldier.
  l.Keys({engine::Key::Num2});
  EXPECT_EQ(l.ui().Selected(), game::UID::U_SMG);
  l.h.TapWidget("Canvas/BottomLeft/Tabs/Epic");
  l.h.Frame();
  // The epic tab has three cards. A digit beyond them leaves the choice alone instead of clearing
  // it.
  l.Keys({engine::Key::Num7});  // an empty slot on the epic tab
  EXPECT_EQ(l.ui().Selected(), game::UID::U_SMG);
  l.Keys({engine::Key::Num1});  // 360, but only 400 in hand: still affordable
  EXPECT_EQ(l.ui().Selected(), game::UID::U_FireFly);
  l.Keys({engine::Key::F1});
  EXPECT_NE(l.h.Find("Canvas/HelpCanvas"), nullptr);
  // Escape closes the help first and does not leave the lobby in the same press.
  l.Keys({engine::Key::Escape});
  EXPECT_EQ(l.h.Find("Canvas/HelpCanvas"), nullptr);
  EXPECT_EQ(l.h.activeScene(), "Lobby");
}

TEST(LobbyScene, EnterStartsAndEscapeGoesHome) {
  Lobby l;
  l.Open();
  // Return obeys the same condition as the battle button: without a unit on the field there is no
  // battle.
  l.Keys({engine::Key::Return});
  EXPECT_EQ(l.h.activeScene(), "Lobby");  // nothing placed yet
  l.Choose(game::UID::U_Rifle);
  l.TapField({0, 0, -10});
  l.Keys({engine::Key::Return});
  EXPECT_EQ(l.h.activeScene(), "Game");
}

TEST(LobbyScene, BonusTextFollowsTheLobbyAdNotifications) {
  Lobby l;
  l.Open();
  EXPECT_EQ(l.ui().AdMoney->text, "120");  // 30 % of 400
  NotificationCenter* center = NotificationCenter::Instance();
  ASSERT_NE(center, nullptr);
  // A result of 1 does not count as watched; 0 is the success. Both are sent in turn to show that
  // the first leaves the bonus untouched.
  center->SendNotification(Message::AdsManager_Ads_WatchFinished,
                           NotificationUserInfo{{"result", 1}, {"zoneId", std::string("LobbyAd")}});
  EXPECT_FALSE(l.manager().AdMovie());
  center->SendNotification(Message::AdsManager_Ads_WatchFinished,
                           NotificationUserInfo{{"result", 0}, {"zoneId", std::string("LobbyAd")}});
  EXPECT_TRUE(l.manager().AdMovie());
  EXPECT_EQ(l.ui().AdMoney->text, "Done");

  l.ui().ViewAdMovie();  // flag set: nothing
  center->SendNotification(Message::AdsManager_Ads_RequestFinished,
                           NotificationUserInfo{{"state", 0}, {"zoneId", std::string("LobbyAd")}});
  EXPECT_EQ(l.h.Find("Canvas/NoAdPopup"), nullptr);
}

TEST(LobbyScene, NoVideoPopupOnARequestThatIsNotReady) {
  Lobby l;
  l.Open();
  // The request has to come first, because it is what makes the lobby listen for the answer sent
  // below.
  l.ui().ViewAdMovie();
  NotificationCenter* center = NotificationCenter::Instance();
  center->SendNotification(Message::AdsManager_Ads_RequestFinished,
                           NotificationUserInfo{{"state", 1}, {"zoneId", std::string("LobbyAd")}});
  EXPECT_NE(l.h.Find("Canvas/NoAdPopup"), nullptr);
  EXPECT_TRUE(l.h.log().Has(engine::LogLevel::Error, "No AD!!"));
  l.h.TapWidget("Canvas/NoAdPopup/Close");
  l.h.Frame();
  EXPECT_EQ(l.h.Find("Canvas/NoAdPopup"), nullptr);
  // Unregistered after the first answer.
  center->SendNotification(Message::AdsManager_Ads_RequestFinished,
                           NotificationUserInfo{{"state", 1}, {"zoneId", std::string("LobbyAd")}});
  EXPECT_EQ(l.h.Find("Canvas/NoAdPopup"), nullptr);
}

std::string FrozenAssetFile(const std::string& path) {
  std::ifstream in(std::string(BS_FROZEN_ASSET_DIR) + "/" + path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(LobbyScene, LargeCapsShowGroupedAndTheBonusAtThirtyPercent) {
  TempDir assets;
  assets.Write("Data/balance.bytes", FrozenAssetFile("Data/balance.bytes"));
  assets.Write("Data/lang.txt", FrozenAssetFile("Data/lang.txt"));
  // One rifleman far back: a stage needs an opponent.
  assets.Write("Data/Stage/1.bytes", std::string("\x01\0\0\0\x02\0\0\0\xdc\x05\0\0\x01\0\0\0"
                                                 "\x08\0\0\0\0\0\0\0\x60\xf0\xff\xff", 28));
  HarnessOptions options;
  options.assetRoot = assets.str();
  Lobby l(options);
  l.Open();
  ASSERT_TRUE(l.manager().ready()) << l.manager().loadError();
  EXPECT_EQ(l.Money(), "1,500");
  EXPECT_EQ(l.ui().AdMoney->text, "450");
  l.Keys({engine::Key::Tab});
  EXPECT_EQ(l.h.Text("Canvas/Enemy/Units"), "1 unit\n1 x Rifleman");
  l.Keys({engine::Key::Tab});
  // 300 left: the priest (300) can be chosen with a yellow price; 20 less
  // and it turns grey.
  l.ui().Select(game::UID::U_Sherman);  // 280
  for (float x : {-15.0f, -5.0f, 5.0f, 15.0f}) l.manager().AddUnit({x, 0, -10});
  l.ui().Select(game::UID::U_Mortar);  // 80
  l.manager().AddUnit({0, 0, -20});
  ASSERT_EQ(l.manager().CurrentMoney(), 300);
  l.h.TapWidget("Canvas/BottomLeft/Tabs/Armored");
  l.h.Frame();
  const int priest = l.CardOf(game::UID::U_Priest);
  ASSERT_GE(priest, 0);
  const std::string card = kCards + std::to_string(priest);
  auto* button = l.h.Find(card + "/Button")->GetComponent<engine::Button>();
  auto* price = l.h.Find(card + "/Image/Price")->GetComponent<engine::Text>();
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(price->text, "300");
  EXPECT_EQ(price->color, UnitButton::PRICE_ENABLE);
  l.ui().Select(game::UID::U_Rifle);
  l.manager().AddUnit({0, 0, -30});
  l.h.Frame();
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(price->color, UnitButton::PRICE_DISABLE);
  // One coin reward: 20 more, the priest is back.
  l.manager().SucceedAddCoin();
  EXPECT_EQ(l.manager().MaxMoney(), 1520);
  l.h.Frame();
  EXPECT_TRUE(button->interactable);
}

// Builds a stage for level 1 with a German army. The bytes come from StageData itself, so the
// tests do not repeat the file's layout. Positions are in stored units, hundredths of a world
// unit.
std::string StageBytes(int32_t salary, const std::vector<std::tuple<game::UID, int32_t, int32_t>>& units) {
  stage::StageData data;
  data.no = 1;
  data.nation = static_cast<int32_t>(game::NATION::GER);
  data.salary = salary;
  for (const auto& [uid, x, y] : units) data.unitInfos.emplace_back(static_cast<int32_t>(uid), x, y);
  const std::vector<uint8_t> bytes = data.ToBytes();
  return std::string(bytes.begin(), bytes.end());
}

TEST(LobbyScene, EnemyPanelListsTheArmyByKind) {
  using game::UID;
  TempDir assets;
  assets.Write("Data/balance.bytes", FrozenAssetFile("Data/balance.bytes"));
  assets.Write("Data/lang.txt", FrozenAssetFile("Data/lang.txt"));
  assets.Write("Data/Stage/1.bytes",
               StageBytes(500, {{UID::G_Rifle, 0, -1000}, {UID::G_MG, 100, -1000}, {UID::G_MG, 200, -1000},
                                {UID::G_Tiger, 300, -1500}, {UID::G_SMG, 0, -500}, {UID::G_AT, 0, -600},
                                {UID::G_Sniper, 0, -700}, {UID::G_MG, 400, -1000}}));
  HarnessOptions options;
  options.assetRoot = assets.str();
  Lobby l(options);
  l.Open();
  ASSERT_TRUE(l.manager().ready()) << l.manager().loadError();
  l.Keys({engine::Key::Tab});
  EXPECT_EQ(l.h.Text("Canvas/Enemy/Units"),
            "8 units\n3 x MG42 Gunner\n1 x Rifleman\n1 x Tiger I\n1 x MP40 Trooper\n+2 more");
  // The opponent stands mirrored: the tiger at (-3, 15) facing down the field.
  EXPECT_EQ(l.manager().GetOpponentUnitInfos()[3].pos._x, 300);
  bool found = false;
  engine::GameObject::ForEachObject(false, [&](engine::GameObject& object) {
    if (object.name() == "G_Tiger(Clone)") {
      found = true;
      EXPECT_EQ(object.transform().position(), glm::vec3(-3, 0, 15));
      EXPECT_NEAR((object.transform().rotation() * glm::vec3(0, 0, 1)).z, -1.0f, 1e-5f);
    }
    return true;
  });
  EXPECT_TRUE(found);
}

TEST(LobbyScene, StageThatFailsItsCheckSaysSoAndOffersTheWayHome) {
  const std::pair<const char*, std::string> stages[] = {
      {"truncated", std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8)},
      {"unknown unit", std::string("\x01\0\0\0\x02\0\0\0\x90\x01\0\0\x01\0\0\0\x25\0\0\0\0\0\0\0\x0c\xfe\xff\xff", 28)},
      {"missing", ""},
  };
  for (const auto& [what, bytes] : stages) {
    TempDir assets;
    assets.Write("Data/balance.bytes", FrozenAssetFile("Data/balance.bytes"));
    assets.Write("Data/lang.txt", FrozenAssetFile("Data/lang.txt"));
    if (!bytes.empty()) assets.Write("Data/Stage/1.bytes", bytes);
    HarnessOptions options;
    options.assetRoot = assets.str();
    Lobby l(options);
    l.Open();
    EXPECT_FALSE(l.manager().ready()) << what;
    ASSERT_NE(l.h.Find("Canvas/StageError"), nullptr) << what;
    EXPECT_NE(l.h.Text("Canvas/StageError/Text").find("Level cannot be loaded (1)"), std::string::npos)
        << l.h.Text("Canvas/StageError/Text");
    EXPECT_EQ(l.h.Find("Canvas/Center/Lock"), nullptr);
    EXPECT_EQ(l.h.Find("Canvas/Enemy"), nullptr);
    l.ui().Select(game::UID::U_Rifle);
    l.TapField({0, 0, -10});
    EXPECT_EQ(l.manager().GetMyUnitCount(), 0) << what;
    l.Keys({engine::Key::Return});
    EXPECT_EQ(l.h.activeScene(), "Lobby");
    EXPECT_FALSE(engine::Settings::HasKey(GameData::LastLevel)) << what;
    EXPECT_FALSE(engine::Settings::HasKey(GameData::CurrentLevel)) << what;
    l.h.TapWidget("Canvas/StageError/Home");
    l.h.Frame();
    EXPECT_EQ(l.h.activeScene(), "Home") << what;
  }
}

TEST(LobbyScene, TheLastArmyOfALevelStandsAgainAfterLeavingAndRetrying) {
  Lobby l;
  l.Open();
  l.h.TapWidget("Canvas/BottomLeft/Nation/Right");  // GER
  l.h.Frame();
  l.Choose(game::UID::G_Rifle);
  l.TapField({-4, 0, -10});
  l.TapField({6, 0, -30});
  l.Choose(game::UID::G_MG);
  l.TapField({4, 0, -6});
  const std::vector<UnitInfo> placed = l.manager().GetMyUnitInfos();
  ASSERT_EQ(placed.size(), 3u);
  const auto same = [&](const std::string& when) {
    ASSERT_TRUE(l.manager().ready()) << when;
    EXPECT_EQ(l.h.Text("Canvas/BottomLeft/Nation/Name"), "GER") << when;
    const std::vector<UnitInfo> now = l.manager().GetMyUnitInfos();
    ASSERT_EQ(now.size(), placed.size()) << when;
    for (size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].uid, placed[i].uid) << when << " " << i;
      EXPECT_EQ(now[i].pos._x, placed[i].pos._x) << when << " " << i;
      EXPECT_EQ(now[i].pos._y, placed[i].pos._y) << when << " " << i;
    }
    EXPECT_FALSE(l.manager().CanUndo()) << when;
  };
  // Home and back.
  l.Keys({engine::Key::Escape});
  ASSERT_EQ(l.h.activeScene(), "Home");
  l.Open();
  same("after Home");
  // The battle and back (as the result popup's Retry does).
  l.Keys({engine::Key::Return});
  ASSERT_EQ(l.h.activeScene(), "Game");
  l.Open();
  same("after the battle");
  // Another level keeps its own, empty here.
  engine::Settings::SetInt(GameData::LastLevel, 2);
  engine::Settings::SetInt(GameData::CurrentLevel, 2);
  l.Open();
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
  engine::Settings::SetInt(GameData::CurrentLevel, 1);
  l.Open();
  same("back on level 1");
  // A removal is remembered at once; Clear forgets the army.
  l.ui().Select(game::UID::None);
  l.RightClick({4, 0, -6});
  l.Open();
  EXPECT_EQ(l.manager().GetMyUnitCount(), 2);
  l.h.TapWidget("Canvas/BottomRight/Tools/Clear");
  l.h.Frame();
  l.Open();
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
  EXPECT_FALSE(engine::Settings::HasKey("LobbyLastArmy1"));
}

// The flag, the nation the screen and its manager hold, the cards and the
// army that stands all say the same nation.
void ExpectNationAgrees(Lobby& l, int index, const std::string& when) {
  const std::string prefix = index == 1 ? "G_" : "U_";
  const auto* flag = l.h.Find("Canvas/BottomLeft/FlagControl")->GetComponent<FlagControl>();
  EXPECT_EQ(flag->Selected(), index) << when;
  EXPECT_EQ(l.ui().NationIndex(), index) << when;
  EXPECT_EQ(l.manager().nationIndex(), index) << when;
  const auto* image = l.h.Find("Canvas/BottomLeft/FlagControl")->GetComponent<engine::Image>();
  EXPECT_EQ(image->sprite, Res::GetSprite(index == 1 ? "GER_DOWN" : "USA_DOWN")) << when;
  EXPECT_EQ(l.h.Text("Canvas/BottomLeft/Nation/Name"), index == 1 ? "GER" : "USA") << when;
  ASSERT_FALSE(l.ui()._uidList.empty()) << when;
  for (game::UID uid : l.ui()._uidList) EXPECT_EQ(game::ToString(uid).substr(0, 2), prefix) << when;
  int shown = 0;
  for (int no = 0; no < LobbyUI::COUNT_PER_PAGE; ++no) {
    engine::GameObject* button = l.h.Find(kCards + std::to_string(no) + "/Button");
    if (button == nullptr) continue;
    ++shown;
    EXPECT_EQ(game::ToString(button->GetComponent<UnitButton>()->_uid).substr(0, 2), prefix) << when << " " << no;
  }
  EXPECT_GT(shown, 0) << when;
  for (const UnitInfo& unit : l.manager().GetMyUnitInfos()) {
    EXPECT_EQ(game::ToString(unit.uid).substr(0, 2), prefix) << when;
  }
}

TEST(LobbyScene, ARememberedGermanArmyStandsUnderTheGermanFlagWithGermanCards) {
  Lobby l;
  l.Open();
  ExpectNationAgrees(l, 0, "at first");
  l.h.TapWidget("Canvas/BottomLeft/Nation/Right");
  l.h.Frame();
  ExpectNationAgrees(l, 1, "after choosing GER");
  l.Choose(game::UID::G_Rifle);
  l.TapField({-4, 0, -10});
  l.TapField({4, 0, -12});
  ASSERT_EQ(l.manager().GetMyUnitCount(), 2);
  EXPECT_EQ(engine::Settings::GetString("LobbyLastArmy1").substr(0, 2), "1|");
  // Home and back: the army stands again under its own flag.
  l.Keys({engine::Key::Escape});
  ASSERT_EQ(l.h.activeScene(), "Home");
  l.Open();
  ASSERT_EQ(l.manager().GetMyUnitCount(), 2);
  ExpectNationAgrees(l, 1, "after Home");
  l.h.Frames(3);
  ExpectNationAgrees(l, 1, "some frames later");
  // A further placement is remembered as German, and the battle fields GER.
  l.Choose(game::UID::G_MG);
  l.TapField({0, 0, -20});
  ASSERT_EQ(l.manager().GetMyUnitCount(), 3);
  EXPECT_EQ(engine::Settings::GetString("LobbyLastArmy1").substr(0, 2), "1|");
  l.Keys({engine::Key::Return});
  ASSERT_EQ(l.h.activeScene(), "Game");
  EXPECT_EQ(MatchInfo::Down()._nation, game::NATION::GER);
  // Back from the battle, then back to the USA: the army goes, and the
  // empty field is no longer remembered.
  l.Open();
  ExpectNationAgrees(l, 1, "after the battle");
  l.h.TapWidget("Canvas/BottomLeft/Nation/Left");
  l.h.Frame();
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
  ExpectNationAgrees(l, 0, "back to the USA");
  EXPECT_FALSE(engine::Settings::HasKey("LobbyLastArmy1"));
  l.Open();
  ExpectNationAgrees(l, 0, "reopened on the USA");
}

TEST(LobbyScene, TheShownTiersTabIsHighlighted) {
  Lobby l;
  l.Open();
  const auto tab = [&](const char* name) {
    return l.h.Find(std::string("Canvas/BottomLeft/Tabs/") + name)->GetComponent<engine::Image>()->color;
  };
  const engine::Color shown = tab("Soldier");
  const engine::Color hidden = tab("Armored");
  EXPECT_NE(shown, hidden);
  EXPECT_EQ(tab("Epic"), hidden);
  for (const char* name : {"Epic", "Armored", "Soldier"}) {
    l.h.TapWidget(std::string("Canvas/BottomLeft/Tabs/") + name);
    l.h.Frame();
    for (const char* other : {"Soldier", "Armored", "Epic"}) {
      EXPECT_EQ(tab(other), std::string(other) == name ? shown : hidden) << name << " shown, " << other;
    }
  }
}

TEST(LobbyScene, ALockedLevelKeepsItsRememberedArmyUntilItIsUnlocked) {
  Lobby l;
  engine::Settings::SetInt(GameData::CurrentLevel, 2);
  engine::Settings::SetString("LobbyLastArmy2", "0|1,100,-500;1,300,-500");
  l.Open();
  EXPECT_EQ(l.manager().GetMyUnitCount(), 0);
  l.h.TapWidget("Canvas/BottomRight/Tools/Clear");
  l.h.Frames(2);
  EXPECT_TRUE(engine::Settings::HasKey("LobbyLastArmy2"));
  GameData::SetLastLevel(2);
  l.ui().SetLockUI();
  l.h.Frames(2);
  EXPECT_EQ(l.manager().GetMyUnitCount(), 2);
}

TEST(LobbyScene, ARememberedArmyThatNoLongerLoadsIsDroppedWithALogLine) {
  const struct {
    const char* value;
    const char* reason;
  } cases[] = {
      {"0|1,100,-500;4,9999,-500", "stands off its half"},
      {"0|1,100,-500;41,0,-500", "cannot be deployed"},
      {"0|1,100", "does not read"},
      {"7|1,100,-500", "its nation does not read"},
      {"garbage", "its nation does not read"},
      // Level 1's cap is 400: twenty-one riflemen no longer fit.
      {"0|1,0,-100;1,0,-200;1,0,-300;1,0,-400;1,0,-500;1,0,-600;1,0,-700;1,0,-800;1,0,-900;1,0,-1000;1,0,-1100;"
       "1,0,-1200;1,0,-1300;1,0,-1400;1,0,-1500;1,0,-1600;1,0,-1700;1,0,-1800;1,0,-1900;1,0,-2000;1,0,-2100",
       "more than the level's 400"},
  };
  for (const auto& c : cases) {
    Lobby l;
    engine::Settings::SetString("LobbyLastArmy1", c.value);
    l.Open();
    ASSERT_TRUE(l.manager().ready());
    EXPECT_EQ(l.manager().GetMyUnitCount(), 0) << c.value;
    EXPECT_FALSE(engine::Settings::HasKey("LobbyLastArmy1")) << c.value;
    EXPECT_TRUE(l.h.log().Has(engine::LogLevel::Warning, ">>>>> remembered army of level 1 dropped: ", true)) << c.value;
    EXPECT_TRUE(l.h.log().Has(c.reason, true)) << c.value << "\n" << l.h.log().Dump();
  }
  // A sound one stands.
  Lobby l;
  engine::Settings::SetString("LobbyLastArmy1", "0|1,100,-500;4,-2600,-4000");
  l.Open();
  EXPECT_EQ(l.manager().GetMyUnitCount(), 2);
}

TEST(PlayLoop, HomeThroughAWonFirstLevelBackHome) {
  HarnessOptions options;
  options.frameSeconds = 0.2;  // long enough for the battle's five steps a frame
  Lobby l(options);
  l.h.Load("Home");
  EXPECT_EQ(l.h.Text("Canvas/Gem/Text"), "0");
  l.h.TapWidget("Canvas/Menu/Level");
  l.h.Frames(2);
  ASSERT_EQ(l.h.activeScene(), "Lobby");
  ASSERT_TRUE(l.manager().ready());

  // Four machine guns and a line of riflemen against six riflemen: 300 of 400.
  l.Choose(game::UID::U_MG);
  for (float x : {-6.0f, -2.0f, 2.0f, 6.0f}) l.TapField({x, 0, -12});
  l.Choose(game::UID::U_Rifle);
  for (float x : {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f}) l.TapField({x, 0, -16});
  ASSERT_EQ(l.manager().GetMyUnitCount(), 9);
  EXPECT_EQ(l.Money(), "100");
  l.h.TapWidget("Canvas/BottomRight/Battle");
  l.h.Frame();
  ASSERT_EQ(l.h.activeScene(), "Game");

  GameManager* game = GameManager::Instance();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(l.h.platform().RunUntil([&] { return game->outcome().has_value(); }, 3000));
  EXPECT_EQ(game->WinSide(), game::SIDE::DOWN);
  EXPECT_EQ(l.h.SettingInt(GameData::LastLevel), 2);
  l.h.RunFor(SimulatedAdsHost::kInterstitialSeconds + 2.0);
  const std::string popup = "Canvas/WinPopup(Clone)/Buttons/Home";
  ASSERT_NE(l.h.Find(popup), nullptr) << l.h.log().Dump();
  l.h.TapWidget(popup);
  l.h.Frames(2);
  ASSERT_EQ(l.h.activeScene(), "Home");
  EXPECT_GT(GameData::GetGem(), 0);
  EXPECT_EQ(l.h.Text("Canvas/Gem/Text"), GameData::GetGemStr());
  EXPECT_EQ(l.h.SettingInt(GameData::LastLevel), 2);
  EXPECT_EQ(l.h.SettingInt(GameData::CurrentLevel), 2);
  EXPECT_EQ(l.h.Text("Canvas/Menu/LevelText"), "Level: 2");

  // The next visit plays level 2, unlocked.
  l.h.TapWidget("Canvas/Menu/Level");
  l.h.Frames(2);
  ASSERT_EQ(l.h.activeScene(), "Lobby");
  EXPECT_EQ(l.h.Text("Canvas/TopLeft/LevelControl/Level"), "Level: 2");
  EXPECT_EQ(l.h.Find("Canvas/Center/Lock"), nullptr);
}

}  // namespace
