// The unit catalogue run headless: the first kind's stat lines at start,
// cards and locks, nation changes, purchases with and without enough gems,
// the showcase, keys, and the Korean table.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "game/stat.h"
#include "progress/game_data.h"
#include "progress/stat_ui.h"
#include "progress/unit_viewer.h"
#include "scene_harness.h"

namespace {

class Catalogue {
 public:
  explicit Catalogue(HarnessOptions options = {}) : h(options) {}
  void Open(int gems = 0) {
    engine::Settings::SetInt(GameData::Gem, gems);
    h.Load("Stat");
    h.Frame();
  }
  StatUI& ui() { return *StatUI::Instance(); }
  std::string Card(int i) { return "Canvas/UnitButton" + std::to_string(i); }
  int CardOf(game::UID uid) {
    for (size_t i = 0; i < ui()._uidList.size(); ++i) {
      if (ui()._uidList[i] == uid) return static_cast<int>(i);
    }
    return -1;
  }
  void Choose(game::UID uid) {
    const int i = CardOf(uid);
    ASSERT_GE(i, 0) << game::ToString(uid);
    h.TapWidget(Card(i));
    h.Frame();
  }
  bool BuyShown() { return h.Find("Canvas/UnitStat/Buy") != nullptr; }
  void Key(engine::Key key) { h.Keys({key}); }

  SceneHarness h;
};

TEST(StatScene, OpensOnTheFirstUsKindWithItsTwelveLines) {
  Catalogue c;
  c.Open(1234567);
  EXPECT_EQ(c.h.Text("Canvas/Gem/Text"), "1,234,567");
  ASSERT_FALSE(c.ui()._uidList.empty());
  EXPECT_EQ(c.ui()._uidList[0], game::UID::U_Rifle);
  EXPECT_EQ(c.ui()._selected, 0);
  EXPECT_EQ(c.h.Text("Canvas/UnitStat/Title"), "Rifleman");
  EXPECT_NE(c.h.Text("Canvas/UnitStat/Content"), "");
  const char* labels[] = {"Type",           "Attack type", "HP",          "Damage to infantry",
                          "Damage to light armor", "Damage to heavy armor", "Speed", "Max range",
                          "Reload time",    "Blast radius", "Cost",       "Accuracy"};
  // labels is indexed by the scene's own line count, so it needs an entry for each line; a
  // thirteenth line would read past its end.
  for (int i = 0; i < StatUI::STAT_DISPLAY_COUNT; ++i) {
    EXPECT_EQ(c.h.Text("Canvas/UnitStat/Key" + std::to_string(i)), labels[i]) << i;
  }
  EXPECT_EQ(c.h.Text("Canvas/UnitStat/Val0"), "Infantry");
  EXPECT_EQ(c.h.Text("Canvas/UnitStat/Val8"), "1.52 sec");
  EXPECT_EQ(c.h.Text("Canvas/UnitStat/Val9"), "0.00");
  EXPECT_EQ(c.h.Text("Canvas/UnitStat/Val10"), "20");
  EXPECT_EQ(c.h.Text("Canvas/UnitStat/Val11"), "55 %");
  // A plain kind: no buy button, no lock; card 0 keeps the unselected frame.
  EXPECT_FALSE(c.BuyShown());
  EXPECT_EQ(c.h.Find(c.Card(0) + "/Lock"), nullptr);
  EXPECT_EQ(c.h.Find(c.Card(0))->GetComponent<engine::Image>()->color, StatUnitButton::UNSELECTED_COLOR);
  // Only the cards of the nation's kinds show.
  const int count = static_cast<int>(c.ui()._uidList.size());
  // Cards beyond the list must be inactive: with 9 kinds, card 8 is found and card 9 is not.
  EXPECT_NE(c.h.Find(c.Card(count - 1)), nullptr);
  EXPECT_EQ(c.h.Find(c.Card(count)), nullptr);
}

TEST(StatScene, EveryKindsLinesFollowTheirBalanceRecord) {
  Catalogue c;
  c.Open();
  const std::regex twoDecimals(R"(\d+\.\d\d)");
  // The first pass checks the nation shown at start, and the tap at the end of the pass brings up
  // the other one.
  for (int nation = 0; nation < 2; ++nation) {
    for (game::UID uid : c.ui()._uidList) {
      const game::Props* props = game::Stat::Get(uid);
      ASSERT_NE(props, nullptr);
      const auto lines = StatDisplay::Get(uid);
      EXPECT_EQ(lines[7].val, std::to_string(props->_maxRange / 100)) << game::ToString(uid);
      // Cuts the four characters of " sec" before matching the number: "1.52 sec" has eight, so
      // the first four, "1.52", are left.
      EXPECT_TRUE(std::regex_match(lines[8].val.substr(0, lines[8].val.size() - 4), twoDecimals)) << lines[8].val;
      EXPECT_EQ(lines[8].val.substr(lines[8].val.size() - 4), " sec");
      EXPECT_TRUE(std::regex_match(lines[9].val, twoDecimals)) << lines[9].val;
      // The lock shows exactly on epic kinds, none bought yet.
      const bool locked = c.h.Find(c.Card(c.CardOf(uid)) + "/Lock") != nullptr;
      EXPECT_EQ(locked, props->_tier == game::TIER::E) << game::ToString(uid);
    }
    c.h.TapWidget("Canvas/Nation/Right");
    c.h.Frame();
  }
}

TEST(StatScene, NationChangeShowsTheOtherNationsFirstKind) {
  Catalogue c;
  c.Open();
  // Card 0 is the Rifle, so this moves the selection off 0, and the _selected check after the
  // nation change proves a reset.
  c.Choose(game::UID::U_Sherman);
  EXPECT_EQ(c.h.Find(c.Card(c.CardOf(game::UID::U_Sherman)))->GetComponent<engine::Image>()->color,
            StatUnitButton::SELECTED_COLOR);
  c.h.TapWidget("Canvas/Nation/Right");
  c.h.Frame();
  EXPECT_EQ(c.h.Text("Canvas/Nation/Name"), "GER");
  EXPECT_EQ(c.ui()._uidList[0], game::UID::G_Rifle);
  EXPECT_EQ(c.ui()._selected, 0);
  for (game::UID uid : c.ui()._uidList) EXPECT_EQ(game::ToString(uid).substr(0, 2), "G_");
  // Tab also changes the nation; with two of them it leads from GER back to USA.
  c.Key(engine::Key::Tab);
  EXPECT_EQ(c.h.Text("Canvas/Nation/Name"), "USA");
}

struct PurchaseRow {
  int gems;
  bool bought;
  const char* message;  // what the code passes and the log records
  const char* shown;    // what an English player reads
};

class StatPurchase : public ::testing::TestWithParam<PurchaseRow> {};

TEST_P(StatPurchase, NeverTakesTheBalanceBelowZero) {
  const PurchaseRow row = GetParam();
  Catalogue c;
  c.Open();
  const int cost = game::Stat::Get(game::UID::U_FireFly)->_gem;
  engine::Settings::SetInt(GameData::Gem, cost + row.gems);
  c.ui().UpdateGem();
  c.Choose(game::UID::U_FireFly);
  ASSERT_TRUE(c.BuyShown());
  EXPECT_EQ(c.h.Text("Canvas/UnitStat/Buy/Text"), std::to_string(cost));
  c.h.TapWidget("Canvas/UnitStat/Buy");
  c.h.Frame();
  EXPECT_EQ(c.h.Text("Canvas/PopupMessage"), row.shown);
  EXPECT_TRUE(c.h.log().Has(engine::LogLevel::Log, row.message)) << c.h.log().Dump();
  EXPECT_EQ(GameData::CheckUnitPurchased(game::UID::U_FireFly), row.bought);
  EXPECT_EQ(c.h.SettingInt(GameData::Gem), row.bought ? row.gems : cost + row.gems);
  EXPECT_EQ(c.h.Text("Canvas/Gem/Text"), GameData::FormatGrouped(row.bought ? row.gems : cost + row.gems));
  const std::string card = c.Card(c.CardOf(game::UID::U_FireFly));
  EXPECT_EQ(c.h.Find(card + "/Lock") == nullptr, row.bought);
  EXPECT_EQ(c.BuyShown(), !row.bought);
  // Reopened, the catalogue remembers.
  c.h.Load("Stat");
  c.h.Frame();
  c.Choose(game::UID::U_FireFly);
  EXPECT_EQ(c.h.Find(card + "/Lock") == nullptr, row.bought);
  EXPECT_EQ(c.BuyShown(), !row.bought);
}

INSTANTIATE_TEST_SUITE_P(Gems, StatPurchase,
                         ::testing::Values(PurchaseRow{0, true, StatUI::PURCHASED, "Purchased"},
                                           PurchaseRow{5, true, StatUI::PURCHASED, "Purchased"},
                                           PurchaseRow{-1, false, StatUI::NOT_ENOUGH_GEMS, "Not enough gems"}));

TEST(StatScene, ABoughtKindIsNotBoughtAgain) {
  Catalogue c;
  // Recorded before Open, so the scene loads with the unit already owned.
  GameData::AddUnitPurchased(game::UID::U_Pershing);
  c.Open(100000);
  c.Choose(game::UID::U_Pershing);
  EXPECT_FALSE(c.BuyShown());
  // Called directly because the button is hidden and TapWidget would throw; Buy itself must refuse
  // an owned unit and leave the gems alone.
  c.ui().Buy();
  EXPECT_EQ(c.h.SettingInt(GameData::Gem), 100000);
}

TEST(StatScene, ShowcaseTurnsAnEpicKind) {
  Catalogue c;
  c.Open();
  const auto* viewer = engine::GameObject::Find("UnitViewer")->GetComponent<UnitViewer>();
  // Fatal on None, because the next line dereferences the balance record of the shown kind.
  ASSERT_NE(viewer->shown(), game::UID::None);
  EXPECT_EQ(game::Stat::Get(viewer->shown())->_tier, game::TIER::E);
  EXPECT_EQ(engine::GameObject::Find("UnitViewer")->transform().childCount(), 1);
  const float before = viewer->yaw();
  c.h.Frames(10);
  // Ten frames turn the model ten degrees, one per frame. Adding 360 before fmod handles the wrap:
  // from 355 to 5 the difference is -350, which becomes 10.
  EXPECT_NEAR(std::fmod(viewer->yaw() - before + 360.0f, 360.0f), 10.0f, 1e-3f);
}

TEST(StatScene, ShowcaseShowsAnEpicKindOfThePagesNation) {
  Catalogue c;
  c.Open();
  const auto* viewer = engine::GameObject::Find("UnitViewer")->GetComponent<UnitViewer>();
  for (int round = 0; round < 4; ++round) {
    const game::NATION page = c.ui().nation() == 1 ? game::NATION::GER : game::NATION::USA;
    ASSERT_NE(viewer->shown(), game::UID::None) << round;
    EXPECT_EQ(game::NationOf(viewer->shown()), page) << round << " " << game::ToString(viewer->shown());
    EXPECT_EQ(game::Stat::Get(viewer->shown())->_tier, game::TIER::E);
    EXPECT_EQ(engine::GameObject::Find("UnitViewer")->transform().childCount(), 1) << round;
    const int before = c.ui().nation();
    c.ui().StepNation(false);
    c.h.Frames(2);
    ASSERT_NE(c.ui().nation(), before);
  }
}

TEST(StatScene, EscapeGoesHome) {
  Catalogue c;
  c.Open();
  c.Key(engine::Key::Right);
  EXPECT_EQ(c.ui()._selected, 1);
  c.Key(engine::Key::Escape);
  // One more frame after the key's own two, so the change of scene can finish before the active
  // name is read.
  c.h.Frame();
  EXPECT_EQ(c.h.activeScene(), "Home");
}

TEST(StatScene, KoreanDeviceGetsKoreanLabels) {
  HarnessOptions options;
  // Set before the Catalogue is built, since the harness applies the language in its constructor,
  // ahead of any scene load.
  options.language = engine::SystemLanguage::Korean;
  Catalogue c(options);
  c.Open();
  EXPECT_EQ(c.h.Text("Canvas/UnitStat/Key0"), "유형");
  EXPECT_EQ(c.h.Text("Canvas/UnitStat/Title"), "소총병");
}

}  // namespace
