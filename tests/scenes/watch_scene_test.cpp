// Watching the battle: a click on a unit selects it and the panel tells its
// kind, nation, hit points, kills and state; F follows it with the camera
// until it dies or the player pans; H shows health bars, an option kept in
// the settings; the view button says what the camera is doing; and none of
// it changes the battle.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera_toggle.h"
#include "camera/my_camera.h"
#include "content/scenes/game_scene.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input_types.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "game/state_hash.h"
#include "match/game_manager.h"
#include "match/game_ui.h"
#include "match/headless_match.h"
#include "match/match_info.h"
#include "match/unit_panel.h"
#include "match/unit_watch.h"
#include "match/value_chart.h"
#include "progress/initializer.h"
#include "progress/lang.h"
#include "scene_harness.h"
#include "custom_match.h"

namespace {

using game::SIDE;
using game::UID;

struct Watching {
  SceneHarness h;
  Watching() {
    EXPECT_TRUE(Initializer::TryInit());
    content::NextGameLaunch() = {};
  }
  ~Watching() {
    content::NextGameLaunch() = {};
    engine::Time::SetTimeScale(1);
  }
  GameManager& Start() {
    h.Load("Game");
    GameManager* manager = GameManager::Instance();
    EXPECT_NE(manager, nullptr);
    // Past the countdown, then held still so that units stay where they are
    // clicked.
    h.RunFor(3.5);
    GameUI::Instance()->SetSpeed(0);
    h.Frame();
    return *manager;
  }
  UnitPanel& Panel() { return *h.Find("Canvas/Overlay")->GetComponent<UnitPanel>(); }
  MyCamera& Rig() { return *h.Find("MyCamera")->GetComponent<MyCamera>(); }
  glm::vec2 ScreenOf(const WatchedUnit& u) {
    const glm::vec3 s =
        Rig().camera()->WorldToScreenPoint({static_cast<float>(u.x) / 100, 0.5f, static_cast<float>(u.y) / 100});
    return {s.x, s.y};
  }
  const WatchedUnit& FirstLiving(GameManager& manager, SIDE side) {
    for (const WatchedUnit& u : manager.watch().Units()) {
      if (u.alive && u.side == side) return u;
    }
    ADD_FAILURE() << "no living unit";
    return manager.watch().Units().front();
  }
  void Key(engine::Key key) {
    h.platform().input().Key(key);
    h.platform().RunScript();
  }
};

std::string KindName(UID uid) { return Lang::Get("UNIT_" + game::ToString(uid)); }

TEST(WatchScene, AClickSelectsAUnitAndThePanelSaysHowItFares) {
  Watching w;
  SetCustomMatch(Units(UID::U_Rifle, 5, -2500), Units(UID::G_Tiger, 1, -1500));
  GameManager& manager = w.Start();
  const WatchedUnit& rifle = w.FirstLiving(manager, SIDE::DOWN);
  EXPECT_EQ(w.h.Find("Canvas/Overlay/UnitPanel"), nullptr) << "no panel before a click";

  w.h.Tap(w.ScreenOf(rifle));
  ASSERT_EQ(w.Panel().selected(), rifle.id);
  ASSERT_NE(w.h.Find("Canvas/Overlay/UnitPanel"), nullptr);
  EXPECT_EQ(w.h.Text("Canvas/Overlay/UnitPanel/Title"), KindName(UID::U_Rifle) + " - USA");
  const std::string details = w.h.Text("Canvas/Overlay/UnitPanel/Details");
  EXPECT_NE(details.find("HP " + std::to_string(rifle.curHp) + " / " + std::to_string(rifle.hp)), std::string::npos)
      << details;
  EXPECT_NE(details.find("Kills 0"), std::string::npos) << details;

  const WatchedUnit& tiger = w.FirstLiving(manager, SIDE::UP);
  ASSERT_TRUE(tiger.alive);
  w.h.Tap(w.ScreenOf(tiger));
  EXPECT_EQ(w.Panel().selected(), tiger.id);
  EXPECT_EQ(w.h.Text("Canvas/Overlay/UnitPanel/Title"), KindName(UID::G_Tiger) + " - Germany");

  // A click on empty ground, far from every unit, clears the selection.
  const glm::vec3 corner = w.Rig().camera()->WorldToScreenPoint({25, 0, 39});
  w.h.Tap({corner.x, corner.y});
  EXPECT_FALSE(w.Panel().selected().has_value());
  EXPECT_EQ(w.h.Find("Canvas/Overlay/UnitPanel"), nullptr);
}

// The panel makes its lines again only when what they tell changes; a new
// language is such a change, even while the battle stands still.
TEST(WatchScene, ThePanelFollowsALanguageSwitchWhileTheBattleStandsStill) {
  Watching w;
  SetCustomMatch(Units(UID::U_Rifle, 5, -2500), Units(UID::G_Rifle, 5, -2500));
  GameManager& manager = w.Start();
  w.h.Tap(w.ScreenOf(w.FirstLiving(manager, SIDE::DOWN)));
  ASSERT_EQ(w.h.Text("Canvas/Overlay/UnitPanel/Follow"), "Follow (F)");
  GameUI::Instance()->SetSpeed(0);
  const auto table = engine::Resources::LoadText("Data/lang");
  ASSERT_TRUE(table);
  ASSERT_TRUE(Lang::Init("Korean", table->text()));
  w.h.Frame();
  EXPECT_EQ(w.h.Text("Canvas/Overlay/UnitPanel/Follow"), "\xEB\x94\xB0\xEB\x9D\xBC\xEA\xB0\x80\xEA\xB8\xB0 (F)");
  EXPECT_EQ(w.h.Text("Canvas/Overlay/HealthBars/Text"), Lang::Text("Health bars: off (H)"));
  ASSERT_TRUE(Lang::Init("English", table->text()));
  w.h.Frame();
  EXPECT_EQ(w.h.Text("Canvas/Overlay/UnitPanel/Follow"), "Follow (F)");
}

TEST(WatchScene, FollowKeepsTheCameraOnTheUnitUntilThePlayerPans) {
  Watching w;
  SetCustomMatch(Units(UID::U_Rifle, 5, -2500), Units(UID::G_Rifle, 5, -2500));
  GameManager& manager = w.Start();
  const int32_t id = w.FirstLiving(manager, SIDE::DOWN).id;
  w.h.Tap(w.ScreenOf(*manager.watch().Find(id)));
  ASSERT_EQ(w.Panel().selected(), id);
  EXPECT_EQ(w.h.Text("Canvas/Overlay/UnitPanel/Follow"), "Follow (F)");

  w.Key(engine::Key::F);
  ASSERT_TRUE(w.Panel().following());
  EXPECT_EQ(w.h.Text("Canvas/Overlay/UnitPanel/Follow"), "Release (F)");
  GameUI::Instance()->SetSpeed(1);
  w.h.RunFor(1.0);
  const WatchedUnit& u = *manager.watch().Find(id);
  ASSERT_TRUE(u.alive);
  const glm::vec3 rig = w.Rig().transform().position();
  EXPECT_NEAR(rig.x, static_cast<float>(u.x) / 100, 0.6f);
  EXPECT_NEAR(rig.z, static_cast<float>(u.y) / 100, 0.6f);
  EXPECT_EQ(w.h.Text("Canvas/Overlay/View/State"), "Following " + KindName(UID::U_Rifle));

  // A drag pans, and lets go of the unit.
  GameUI::Instance()->SetSpeed(0);
  w.h.platform().input().Drag({300, 300}, {420, 300}, 6);
  w.h.platform().RunScript();
  w.h.Frame();
  EXPECT_FALSE(w.Panel().following());
  EXPECT_EQ(w.Panel().selected(), id) << "the selection stays";
  EXPECT_EQ(w.h.Text("Canvas/Overlay/View/State"), "Free view");
}

TEST(WatchScene, AFollowedUnitThatDiesLetsTheCameraGo) {
  Watching w;
  SetCustomMatch(Units(UID::U_Rifle, 1, -500), Units(UID::G_Tiger, 2, -500));
  GameManager& manager = w.Start();
  const int32_t id = w.FirstLiving(manager, SIDE::DOWN).id;
  ASSERT_TRUE(w.Panel().Select(id));
  w.Panel().ToggleFollow();
  ASSERT_TRUE(w.Panel().following());
  GameUI::Instance()->SetSpeed(4);
  ASSERT_TRUE(w.h.platform().RunUntil([&] { return !manager.watch().Find(id)->alive; }, 3000));
  w.h.Frame();
  EXPECT_FALSE(w.Panel().following());
  EXPECT_NE(w.h.Text("Canvas/Overlay/UnitPanel/Details").find(Lang::Text("WATCH_DEAD")), std::string::npos);
  w.Panel().ToggleFollow();
  EXPECT_FALSE(w.Panel().following()) << "a dead unit cannot be followed";
}

TEST(WatchScene, HealthBarsAreAnOptionOffAtFirstAndKept) {
  {
    Watching w;
    SetCustomMatch(Units(UID::U_Rifle, 4, -2500), Units(UID::G_Rifle, 3, -2500));
    GameManager& manager = w.Start();
    EXPECT_FALSE(w.Panel().healthBars());
    EXPECT_EQ(w.Panel().barsShown(), 0);
    EXPECT_EQ(w.h.Text("Canvas/Overlay/HealthBars"), "Health bars: off (H)");
    ASSERT_TRUE(w.Panel().Select(w.FirstLiving(manager, SIDE::UP).id));
    w.h.Frame();
    EXPECT_EQ(w.Panel().barsShown(), 1) << "the selected unit carries its bar";

    w.Key(engine::Key::H);
    EXPECT_TRUE(w.Panel().healthBars());
    EXPECT_EQ(w.Panel().barsShown(), 7);
    EXPECT_EQ(w.h.Text("Canvas/Overlay/HealthBars"), "Health bars: on (H)");
    EXPECT_EQ(w.h.SettingInt(UnitPanel::HEALTH_BARS_KEY), 1);

    w.h.Load("Game");
    w.h.Frames(2);
    EXPECT_TRUE(w.h.Find("Canvas/Overlay")->GetComponent<UnitPanel>()->healthBars()) << "kept for the next battle";
    w.h.TapWidget("Canvas/Overlay/HealthBars");
    EXPECT_FALSE(w.h.Find("Canvas/Overlay")->GetComponent<UnitPanel>()->healthBars());
    EXPECT_EQ(w.h.SettingInt(UnitPanel::HEALTH_BARS_KEY, -1), 0);
  }
}

TEST(WatchScene, TheViewLabelSaysWhatTheCameraIsDoing) {
  Watching w;
  SetCustomMatch(Units(UID::U_Rifle, 2, -2500), Units(UID::G_Rifle, 2, -2500));
  w.Start();
  EXPECT_NE(w.h.Find("Canvas/Overlay/View/Text0"), nullptr);
  EXPECT_EQ(w.h.Find("Canvas/Overlay/View/State"), nullptr);

  w.Key(engine::Key::D);  // keyboard pan
  w.h.platform().input().Drag({300, 300}, {360, 340}, 4);
  w.h.platform().RunScript();
  w.h.Frame();
  EXPECT_EQ(w.h.Find("Canvas/Overlay/View/Text0"), nullptr) << "no stale viewpoint label";
  EXPECT_EQ(w.h.Text("Canvas/Overlay/View/State"), "Free view");

  w.h.Find("Canvas/Overlay/View")->GetComponent<CameraToggle>()->Toggle();
  w.h.Frame();
  EXPECT_NE(w.h.Find("Canvas/Overlay/View/Text1"), nullptr);
  EXPECT_EQ(w.h.Find("Canvas/Overlay/View/State"), nullptr);
}

TEST(WatchScene, WatchingLeavesTheBattleAsItIs) {
  Watching w;
  SetCustomMatch(Units(UID::U_Rifle, 5, -2500), Units(UID::G_MG, 3, -2500));
  bool ok = false;
  const HeadlessResult reference =
      RunHeadlessMatch(GAME_MODE::CUSTOM, MatchInfo::Down(), MatchInfo::Up(), nullptr, MatchServices{}, {}, ok);
  ASSERT_TRUE(ok);
  const uint64_t hash = game::StateHash();

  GameManager& manager = w.Start();
  w.h.Tap(w.ScreenOf(w.FirstLiving(manager, SIDE::DOWN)));
  w.Key(engine::Key::F);
  w.Key(engine::Key::H);
  GameUI::Instance()->SetSpeed(4);
  ASSERT_TRUE(w.h.platform().RunUntil([&] { return manager.outcome().has_value(); }, 6000));
  EXPECT_EQ(manager.outcome()->frame, reference.frame);
  EXPECT_EQ(manager.outcome()->winSide, reference.winSide);
  EXPECT_EQ(manager.outcome()->hash, hash);

  // The result popup's chart: the battle's army values and their lead changes.
  w.h.RunFor(3);
  engine::GameObject* chart = w.h.Find("Canvas/WinPopup(Clone)/Chart");
  ASSERT_NE(chart, nullptr);
  const ValueChart* drawn = chart->GetComponent<ValueChart>();
  const std::vector<ValueSample>& series = manager.watch().Series();
  ASSERT_FALSE(series.empty());
  EXPECT_EQ(series.back().frame, manager.outcome()->frame);
  EXPECT_EQ(drawn->marks(), static_cast<int>(LeadChangeFrames(series).size()));
  EXPECT_FALSE(drawn->caption().empty());
}

}  // namespace
