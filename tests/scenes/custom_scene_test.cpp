// The custom battle run headless: both armies placed and removed through
// taps, the centre line and the field's bounds, nation changes that keep the
// armies, undo, keys, the battle button and the CUSTOM match it starts.
#include <gtest/gtest.h>

#include <utility>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "game/unit_limits.h"
#include "match/match_info.h"
#include "scene_harness.h"
#include "setup/custom_manager.h"
#include "setup/custom_ui.h"
#include "setup/flag_control.h"
#include "setup/sample_battle.h"
#include "setup/stage_file.h"
#include "setup/editor_draft.h"
#include "view/res.h"

namespace {

// Makes a plain pair of both coordinates, so one EXPECT_EQ compares a whole position and prints
// both numbers on failure.
std::pair<int, int> Xy(const d2::Vector& v) { return {v._x, v._y}; }

// Path prefix of the unit cards; the slot number is appended straight to it, so slot 0 has its
// button at "Canvas/BottomLeft/Bg/CustomUnit0/Button".
constexpr const char* kCards = "Canvas/BottomLeft/Bg/CustomUnit";

class Custom {
 public:
  Custom() {
    EditorDraft::Pending().reset();
    h.Load("Custom");
    h.Frame();
    // Both halves in view, so that taps reach either army.
    Keys({engine::Key::Tab});
  }
  CustomManager& manager() { return *CustomManager::Instance(); }
  CustomUI& ui() { return *CustomUI::Instance(); }

  void TapField(const glm::vec3& world) {
    h.Tap(glm::vec2(engine::Camera::main()->WorldToScreenPoint(world)));
    h.Frame();
  }
  void RightClick(const glm::vec3& world) {
    h.RightClick(glm::vec2(engine::Camera::main()->WorldToScreenPoint(world)));
  }
  void Keys(std::initializer_list<engine::Key> keys) { h.Keys(keys); }
  game::UID CardUid(int no) { return h.Find(kCards + std::to_string(no) + "/Button")->GetComponent<CustomUnitButton>()->_uid; }
  void Choose(game::UID uid) {
    for (int no = 0; no < CustomUI::COUNT_PER_PAGE; ++no) {
      if (h.Find(kCards + std::to_string(no)) != nullptr && CardUid(no) == uid) {
        h.TapWidget(kCards + std::to_string(no) + "/Button");
        h.Frame();
        ASSERT_EQ(ui().Selected(), uid);
        return;
      }
    }
    FAIL() << "no card of " << game::ToString(uid);
  }
  bool BattleEnabled() { return h.Find("Canvas/BottomRight/Battle")->GetComponent<engine::Button>()->interactable; }

  SceneHarness h;
};

TEST(CustomScene, StartsEmptyOnTheUsSoldiers) {
  Custom c;
  ASSERT_TRUE(c.manager().ready()) << c.h.log().Dump();
  EXPECT_EQ(c.h.Text("Canvas/Top/DownMoney"), "0");
  EXPECT_EQ(c.h.Text("Canvas/Top/UpMoney"), "0");
  EXPECT_EQ(c.ui().shownTier(), game::TIER::S);
  EXPECT_EQ(c.CardUid(0), game::UID::U_Rifle);
  EXPECT_FALSE(c.BattleEnabled());
  EXPECT_NE(c.h.Find("Canvas/BottomRight/Battle/Mask"), nullptr);
  EXPECT_EQ(c.h.Find("Canvas/BackToEditor"), nullptr);
  // Nothing chosen: a tap places nothing.
  c.TapField({0, 0, -10});
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 0);
}

TEST(CustomScene, TapsPlaceOnBothSidesAndRemove) {
  Custom c;
  c.Choose(game::UID::U_MG);
  c.TapField({3, 0, -10});
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 1);
  // One army alone is not enough; the button opens only once both sides have a unit.
  EXPECT_FALSE(c.BattleEnabled());
  c.TapField({3, 0, 9});
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 1);
  // Each label adds up its own side only: one U_MG costs 50, so both read 50 and not 100.
  EXPECT_EQ(c.h.Text("Canvas/Top/DownMoney"), "50");
  EXPECT_EQ(c.h.Text("Canvas/Top/UpMoney"), "50");
  EXPECT_TRUE(c.BattleEnabled());
  EXPECT_EQ(c.h.Find("Canvas/BottomRight/Battle/Mask"), nullptr);
  // Each faces the other: DOWN turned as side DOWN, UP as side UP.
  const auto* down = c.manager()._downUnitInfoObj[0].obj.Get();
  const auto* up = c.manager()._upUnitInfoObj[0].obj.Get();
  // A dot product above 0.99 allows a turn of about 8 degrees from the exact direction.
  EXPECT_GT(glm::dot(down->transform().forward(), glm::vec3(0, 0, 1)), 0.99f);
  EXPECT_GT(glm::dot(up->transform().forward(), glm::vec3(0, 0, -1)), 0.99f);
  // The same spots again remove them; the right button does too.
  c.TapField({3, 0, 9});
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 0);
  EXPECT_FALSE(c.BattleEnabled());
  c.RightClick({3, 0, -10});
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 0);
  EXPECT_EQ(c.h.Text("Canvas/Top/DownMoney"), "0");
}

// A side holds at most the unit limit every reader holds; a placement past
// it places nothing.
TEST(CustomScene, ASideStopsAtTheUnitLimit) {
  Custom c;
  c.Choose(game::UID::U_Rifle);
  const int limit = game::MAX_UNITS_PER_SIDE;
  int placed = 0;
  for (int row = 0; row < 40 && placed <= limit; ++row) {
    for (int col = 0; col < 52 && placed <= limit; ++col, ++placed) {
      c.manager().AddUnit({-25.5f + static_cast<float>(col), 0, -0.5f - static_cast<float>(row)});
    }
  }
  ASSERT_EQ(placed, limit + 1);
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), limit);
  c.manager().AddUnit({0, 0, 10});
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 1) << "the other side still takes units";
}

TEST(CustomScene, CentreLineAndBoundsDecideTheSide) {
  struct Row {
    glm::vec3 p;
    int down, up;
  };
  // Both bounds are inclusive and the line z = 0 belongs to DOWN: 0 counts for DOWN, 0.01 for UP,
  // 40 is still inside and 40.01 places nothing. Sideways, 26 is inside and -26.01 is out.
  const Row rows[] = {
      {{0, 0, 0}, 1, 0},      {{0, 0, 0.01f}, 0, 1},  {{0, 0, 40}, 0, 1},    {{0, 0, 40.01f}, 0, 0},
      {{0, 0, -40}, 1, 0},    {{0, 0, -40.01f}, 0, 0}, {{26, 0, 5}, 0, 1},   {{-26.01f, 0, -5}, 0, 0},
  };
  Custom c;
  // Select and AddUnit are called directly, so the exact coordinates of the table reach the
  // manager without a trip through screen pixels.
  c.ui().Select(game::UID::U_Rifle);
  for (const Row& r : rows) {
    // Each row starts from an empty field, so the expected counts belong to that row alone.
    c.manager().ClearAll();
    c.manager().AddUnit(r.p);
    EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), r.down) << r.p.x << "," << r.p.z;
    EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::UP), r.up) << r.p.x << "," << r.p.z;
  }
}

TEST(CustomScene, ATapInOneHalfNeverRemovesAUnitOfTheOther) {
  Custom c;
  c.ui().Select(game::UID::U_Sherman);  // a square 1.7 wide
  c.manager().AddUnit({0, 0, 0.5f});    // reaches below the centre line
  ASSERT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 1);
  c.ui().Select(game::UID::U_Rifle);
  // The Sherman covers z from 0.5 - 0.85 = -0.35 to 1.35, so this point lies inside its square. It
  // is in DOWN's half, though, so a rifleman is placed and the tank stays.
  c.manager().AddUnit({0, 0, -0.2f});
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 1);
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 1);
}

TEST(CustomScene, NationChangeKeepsBothArmiesAndMixesNations) {
  Custom c;
  c.Choose(game::UID::U_Rifle);
  c.TapField({-5, 0, -10});
  c.h.TapWidget("Canvas/BottomLeft/Nation/Right");
  c.h.Frame();
  EXPECT_EQ(c.h.Text("Canvas/BottomLeft/Nation/Name"), "GER");
  // The prefix of the uid's name tells the nation, so the check holds whichever German card comes
  // first.
  EXPECT_EQ(game::ToString(c.CardUid(0)).substr(0, 2), "G_");
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 1);
  c.Choose(c.CardUid(0));
  c.TapField({-5, 0, 10});
  ASSERT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 1);
  EXPECT_EQ(game::ToString(c.manager()._upUnitInfoObj[0].uid).substr(0, 2), "G_");
  // The epic tab lists epic cards, usable without purchase.
  c.h.TapWidget("Canvas/BottomLeft/Tabs/Epic");
  c.h.Frame();
  EXPECT_EQ(c.ui().shownTier(), game::TIER::E);
  EXPECT_EQ(c.h.Find(std::string(kCards) + "0/Lock"), nullptr);
  // CardUid(0) is read again after the tab change, so this chooses an epic unit. It joins the
  // U_Rifle already in the DOWN army.
  c.Choose(c.CardUid(0));
  c.TapField({10, 0, -20});
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 2);
}

TEST(CustomScene, UndoTakesBackPlacementsAndRemovals) {
  Custom c;
  c.Choose(game::UID::U_Rifle);
  c.TapField({-5, 0, -10});
  c.TapField({5, 0, 10});
  c.TapField({-5, 0, -10});  // removes the first
  ASSERT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 0);
  // The history now holds three steps: DOWN placed, UP placed, DOWN removed. They are taken back
  // from the last, so the first undo brings the DOWN unit back, the second removes UP and the
  // third removes DOWN again.
  c.Keys({engine::Key::LeftControl, engine::Key::Z});
  ASSERT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 1);
  // Stored positions are hundredths of a world unit, so x = -5 becomes -500. The tolerance of 2
  // covers the way through screen coordinates.
  EXPECT_NEAR(c.manager()._downUnitInfoObj[0].pos._x, -500, 2);
  c.h.TapWidget("Canvas/BottomRight/Tools/Undo");
  c.h.Frame();
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 0);
  c.h.TapWidget("Canvas/BottomRight/Tools/Undo");
  c.h.Frame();
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 0);
  EXPECT_FALSE(c.manager().CanUndo());
  EXPECT_FALSE(c.manager().Undo());
}

TEST(CustomScene, ClearButtonsEmptyTheirSide) {
  Custom c;
  c.ui().Select(game::UID::U_Rifle);
  c.manager().AddUnit({-5, 0, -10});
  c.manager().AddUnit({5, 0, 10});
  // ClearRight empties UP and ClearLeft empties DOWN; the count of the other side is checked to
  // stay untouched.
  c.h.TapWidget("Canvas/BottomRight/Tools/ClearRight");
  c.h.Frame();
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 0);
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 1);
  c.h.TapWidget("Canvas/BottomRight/Tools/ClearLeft");
  c.h.Frame();
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 0);
  EXPECT_EQ(c.h.Text("Canvas/Top/DownMoney"), "0");
}

TEST(CustomScene, BattleStartsACustomMatchWithEveryUnitWherePlaced) {
  Custom c;
  c.ui().Select(game::UID::U_Rifle);
  c.manager().AddUnit({-2, 0, -10});
  c.ui().Select(game::UID::U_MG);
  c.manager().AddUnit({3, 0, 9});
  c.manager().AddUnit({-4, 0, 20});
  c.h.Frame();
  c.h.TapWidget("Canvas/BottomRight/Battle");
  c.h.Frame();
  EXPECT_EQ(c.h.activeScene(), "Game");
  EXPECT_EQ(MatchInfo::_gameMode, GAME_MODE::CUSTOM);
  EXPECT_EQ(MatchInfo::_mySide, game::SIDE::DOWN);
  // Each side flies the flag of the nation it fields.
  EXPECT_EQ(MatchInfo::Down()._nation, game::NATION::USA);
  EXPECT_EQ(MatchInfo::Up()._nation, game::NATION::USA);

  ASSERT_EQ(MatchInfo::Down()._unitInfos.size(), 1u);
  EXPECT_EQ(Xy(MatchInfo::Down()._unitInfos[0].pos), (std::pair<int, int>(-200, -1000)));
  ASSERT_EQ(MatchInfo::Up()._unitInfos.size(), 2u);
  EXPECT_EQ(MatchInfo::Up()._unitInfos[0].uid, game::UID::U_MG);
  EXPECT_EQ(Xy(MatchInfo::Up()._unitInfos[0].pos), (std::pair<int, int>(-300, -900)));
  EXPECT_EQ(Xy(MatchInfo::Up()._unitInfos[1].pos), (std::pair<int, int>(400, -2000)));
}

TEST(CustomScene, EscapeGoesHome) {
  Custom c;
  c.Keys({engine::Key::Escape});
  c.h.Frame();
  EXPECT_EQ(c.h.activeScene(), "Home");
}

TEST(CustomScene, AHandedOverArmyStandsAsTheRightArmy) {
  // Must come before the Custom object, whose constructor loads the scene that takes the army
  // over.
  CustomManager::HandOverUpArmy({UnitInfo(game::UID::U_Rifle, d2::Vector(-150, -950))});
  Custom c;
  ASSERT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 1);
  EXPECT_FALSE(CustomManager::HasHandOver());
  // The stored (-150, -950) is divided by 100 and both signs turn for side UP, giving x = 1.5 and
  // z = 9.5. GetUnitInfos below turns it back to the same numbers.
  const glm::vec3 at = c.manager()._upUnitInfoObj[0].obj->transform().position();
  EXPECT_NEAR(at.x, 1.5f, 1e-4f);
  EXPECT_NEAR(at.z, 9.5f, 1e-4f);
  EXPECT_EQ(Xy(CustomManager::GetUnitInfos(c.manager()._upUnitInfoObj, game::SIDE::UP)[0].pos), (std::pair<int, int>(-150, -950)));
  EXPECT_EQ(c.h.Text("Canvas/Top/UpMoney"), "20");
}

TEST(CustomScene, BothArmiesStandAgainAfterLeavingAndClearForgetsThem) {
  Custom c;
  c.Choose(game::UID::U_MG);
  c.TapField({-3, 0, -10});
  c.TapField({3, 0, 12});
  c.TapField({8, 0, 30});
  ASSERT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 1);
  ASSERT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 2);
  const auto positions = [&](game::SIDE side) {
    std::vector<std::pair<int, int>> out;
    const auto& list = side == game::SIDE::DOWN ? c.manager()._downUnitInfoObj : c.manager()._upUnitInfoObj;
    for (const UnitInfoObj& entry : list) out.push_back(Xy(entry.pos));
    return out;
  };
  const auto down = positions(game::SIDE::DOWN);
  const auto up = positions(game::SIDE::UP);
  // To the battle and back, as the result popup's Again does.
  c.Keys({engine::Key::Return});
  ASSERT_EQ(c.h.activeScene(), "Game");
  c.h.Load("Custom");
  c.h.Frames(2);
  EXPECT_EQ(positions(game::SIDE::DOWN), down);
  EXPECT_EQ(positions(game::SIDE::UP), up);
  EXPECT_EQ(c.h.Text("Canvas/Top/UpMoney"), "100");
  EXPECT_FALSE(c.manager().CanUndo());
  // Clearing one side is remembered; clearing both forgets them.
  c.h.TapWidget("Canvas/BottomRight/Tools/ClearRight");
  c.h.Frame();
  c.h.Load("Custom");
  c.h.Frames(2);
  EXPECT_EQ(positions(game::SIDE::DOWN), down);
  EXPECT_TRUE(positions(game::SIDE::UP).empty());
  c.h.TapWidget("Canvas/BottomRight/Tools/Clear");
  c.h.Frame();
  EXPECT_FALSE(engine::Settings::HasKey(CustomManager::LAST_ARMY_KEY));
  c.h.Load("Custom");
  c.h.Frames(2);
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 0);
}

// The flag, its name and the cards show one nation, index 0 USA or 1 GER.
void ExpectCardsOf(Custom& c, int index, const std::string& when) {
  const std::string prefix = index == 1 ? "G_" : "U_";
  const auto* flag = c.h.Find("Canvas/BottomLeft/FlagControl")->GetComponent<FlagControl>();
  EXPECT_EQ(flag->Selected(), index) << when;
  const auto* image = c.h.Find("Canvas/BottomLeft/FlagControl")->GetComponent<engine::Image>();
  EXPECT_EQ(image->sprite, Res::GetSprite(index == 1 ? "GER_DOWN" : "USA_DOWN")) << when;
  EXPECT_EQ(c.h.Text("Canvas/BottomLeft/Nation/Name"), index == 1 ? "GER" : "USA") << when;
  ASSERT_FALSE(c.ui()._uidList.empty()) << when;
  for (game::UID uid : c.ui()._uidList) EXPECT_EQ(game::ToString(uid).substr(0, 2), prefix) << when;
  for (int no = 0; no < CustomUI::COUNT_PER_PAGE; ++no) {
    if (c.h.Find(kCards + std::to_string(no)) == nullptr) continue;
    EXPECT_EQ(game::ToString(c.CardUid(no)).substr(0, 2), prefix) << when << " " << no;
  }
}

TEST(CustomScene, ArmiesOfTwoNationsStandAgainAndTheFlagAgreesWithTheCards) {
  Custom c;
  ExpectCardsOf(c, 0, "at first");
  c.h.TapWidget("Canvas/BottomLeft/Nation/Right");
  c.h.Frame();
  ExpectCardsOf(c, 1, "after choosing GER");
  c.Choose(game::UID::G_Rifle);
  c.TapField({-3, 0, -10});
  c.TapField({3, 0, -12});
  c.h.TapWidget("Canvas/BottomLeft/Nation/Left");
  c.h.Frame();
  ExpectCardsOf(c, 0, "back on the USA");
  c.Choose(game::UID::U_MG);
  c.TapField({0, 0, 12});
  const auto armies = [&](const std::string& when) {
    ASSERT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 2) << when;
    ASSERT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 1) << when;
    for (const UnitInfoObj& entry : c.manager()._downUnitInfoObj) EXPECT_EQ(entry.uid, game::UID::G_Rifle) << when;
    EXPECT_EQ(c.manager()._upUnitInfoObj[0].uid, game::UID::U_MG) << when;
    EXPECT_EQ(CustomManager::NationOf(c.manager()._downUnitInfoObj), game::NATION::GER) << when;
    EXPECT_EQ(CustomManager::NationOf(c.manager()._upUnitInfoObj), game::NATION::USA) << when;
  };
  armies("placed");
  // To the battle and back: both armies stand, each with its own nation,
  // and the screen opens on the US cards under the US flag.
  c.Keys({engine::Key::Return});
  ASSERT_EQ(c.h.activeScene(), "Game");
  EXPECT_EQ(MatchInfo::Down()._nation, game::NATION::GER);
  EXPECT_EQ(MatchInfo::Up()._nation, game::NATION::USA);
  c.h.Load("Custom");
  c.h.Frames(2);
  armies("after the battle");
  ExpectCardsOf(c, 0, "after the battle");
  // Choosing GER again changes the cards, never the armies.
  c.h.TapWidget("Canvas/BottomLeft/Nation/Right");
  c.h.Frame();
  ExpectCardsOf(c, 1, "GER after the battle");
  armies("GER after the battle");
  // Home and back.
  c.Keys({engine::Key::Escape});
  ASSERT_EQ(c.h.activeScene(), "Home");
  c.h.Load("Custom");
  c.h.Frames(2);
  armies("after Home");
  ExpectCardsOf(c, 0, "after Home");
}

TEST(CustomScene, TabsNumberKeysAndUndoFollowTheStripAndTheArmies) {
  Custom c;
  const auto tab = [&](const char* name) {
    return c.h.Find(std::string("Canvas/BottomLeft/Tabs/") + name)->GetComponent<engine::Image>()->color;
  };
  const engine::Color shown = tab("Soldier");
  const engine::Color hidden = tab("Armored");
  EXPECT_NE(shown, hidden);
  EXPECT_EQ(tab("Epic"), hidden);
  c.h.TapWidget("Canvas/BottomLeft/Tabs/Armored");
  c.h.Frame();
  EXPECT_EQ(c.ui().shownTier(), game::TIER::V);
  EXPECT_EQ(tab("Armored"), shown);
  EXPECT_EQ(tab("Soldier"), hidden);
  EXPECT_EQ(tab("Epic"), hidden);
  // The number keys choose the card of their slot on the shown tab.
  c.Keys({engine::Key::Num2});
  EXPECT_EQ(c.ui().Selected(), c.CardUid(1));
  c.Keys({engine::Key::Num1});
  EXPECT_EQ(c.ui().Selected(), c.CardUid(0));
  EXPECT_NE(c.ui().Selected(), game::UID::None);
  // Undo works while there is a step to take back.
  const auto undoable = [&] { return c.h.Find("Canvas/BottomRight/Tools/Undo")->GetComponent<engine::Button>()->interactable; };
  EXPECT_FALSE(undoable());
  c.TapField({0, 0, -10});
  c.h.Frame();
  EXPECT_TRUE(undoable());
  c.Keys({engine::Key::LeftControl, engine::Key::Z});
  c.h.Frame();
  EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 0);
  EXPECT_FALSE(undoable());
}

TEST(CustomScene, RememberedArmiesThatNoLongerReadAreDropped) {
  for (const char* value : {"4,100,-500", "4,100,-500|4,100,-500", "4,100,500|", "4,100,-500|99,0,500", "x|y"}) {
    Custom c;
    engine::Settings::SetString(CustomManager::LAST_ARMY_KEY, value);
    c.h.Load("Custom");
    c.h.Frames(2);
    EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::DOWN), 0) << value;
    EXPECT_EQ(c.manager().GetUnitCount(game::SIDE::UP), 0) << value;
    EXPECT_FALSE(engine::Settings::HasKey(CustomManager::LAST_ARMY_KEY)) << value;
    EXPECT_TRUE(c.h.log().Has(engine::LogLevel::Warning, ">>>>> remembered custom armies dropped: ", true)) << value;
  }
}

TEST(CustomScene, EachSideTakesTheNationMostOfItsUnitsBelongTo) {
  Custom c;
  using game::UID;
  const struct {
    std::vector<UID> kinds;
    game::NATION nation;
  } cases[] = {
      {{}, game::NATION::NONE},
      {{UID::G_Rifle}, game::NATION::GER},
      {{UID::U_Rifle, UID::G_Rifle, UID::G_MG}, game::NATION::GER},
      {{UID::U_Rifle, UID::G_Rifle}, game::NATION::USA},
      {{UID::G_Tiger, UID::U_Rifle}, game::NATION::GER},
      {{UID::U_Sherman, UID::U_Rifle, UID::G_Rifle}, game::NATION::USA},
  };
  for (const auto& k : cases) {
    std::vector<UnitInfoObj> list;
    for (UID uid : k.kinds) list.emplace_back(uid, d2::Vector(0, -100), nullptr);
    EXPECT_EQ(CustomManager::NationOf(list), k.nation) << k.kinds.size();
  }
}

TEST(SampleBattle, TheBattleSceneOnItsOwnShowsARealBattle) {
  SceneHarness h;
  ASSERT_TRUE(setup::PrepareSampleBattle()) << h.log().Dump();
  EXPECT_EQ(MatchInfo::_gameMode, GAME_MODE::CUSTOM);
  EXPECT_EQ(MatchInfo::Down()._nation, game::NATION::USA);
  EXPECT_EQ(MatchInfo::Down()._unitInfos.size(), 7u);
  // The opponent is the shipped first level's.
  EXPECT_EQ(MatchInfo::Up()._unitInfos.size(), 6u);
  EXPECT_EQ(MatchInfo::Up()._nation, game::NATION::GER);
  for (const UnitInfo& unit : MatchInfo::Down()._unitInfos) {
    EXPECT_TRUE(stage::IsDeployable(static_cast<int32_t>(unit.uid)));
    EXPECT_LE(unit.pos._y, 0);
  }
  h.Load("Game");
  h.RunFor(4);
  EXPECT_EQ(h.Text("Canvas/Overlay/Scores/DownScore"), "7");
  EXPECT_EQ(h.Text("Canvas/Overlay/Scores/UpScore"), "6");
}

}  // namespace
