// Views driven by the real simulation: a battle of mixed armies runs
// headless with the pooled view factory, and after every simulation frame
// each unit's view must stand and face exactly where the unit does.

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "game/game_logic.h"
#include "game/stat.h"
#include "match/headless_match.h"
#include "match/match_info.h"
#include "view/ballistic_controller.h"
#include "view/unit_view_factory.h"
#include "view/util.h"
#include "view/vehicle_turret_controller.h"
#include "view_fixture.h"

namespace {

using game::UID;
using view_testing::ViewTest;

// Remembers every view it hands out, to find the shells among them.
class WatchingFactory final : public game::IUnitViewFactory {
 public:
  // Passes the request on and notes each UnitController once. A pooled view can be handed out
  // again for another unit, and a second entry would have it checked twice per frame. Views of
  // other types are returned without being noted.
  game::IUnitView* OnCreate(UID uid) override {
    game::IUnitView* view = _inner.OnCreate(uid);
    auto* controller = dynamic_cast<UnitController*>(view);
    if (controller != nullptr && !Contains(controller)) _views.push_back(controller);
    return view;
  }
  bool Contains(const UnitController* v) const {
    for (const UnitController* w : _views) {
      if (w == v) return true;
    }
    return false;
  }
  const std::vector<UnitController*>& views() const { return _views; }

 private:
  PooledViewFactory _inner;
  std::vector<UnitController*> _views;
};

// Places the units in rows of nine, 500 apart, from x = -2000 to 2000. The tenth unit (i = 9)
// starts the second row at x = -2000, y = -1400.
std::vector<UnitInfo> Army(std::initializer_list<UID> kinds) {
  std::vector<UnitInfo> units;
  int i = 0;
  for (UID uid : kinds) {
    const int x = -2000 + (i % 9) * 500;
    const int y = -800 - (i / 9) * 600;
    units.emplace_back(uid, d2::Vector(x, y));
    ++i;
  }
  return units;
}

// Whether two rotations face the same way, to float precision.
bool SameFacing(const glm::quat& a, const glm::quat& b) {
  // Compares where the forward axis ends up, not the quaternion components, because q and -q are
  // the same rotation. A roll about that axis would go unnoticed.
  return glm::length(a * glm::vec3(0, 0, 1) - b * glm::vec3(0, 0, 1)) < 1e-5f;
}

class BattleViewsTest : public ViewTest {
 protected:
  BattleViewsTest() {
    const auto balance = engine::Resources::LoadBytes("Data/balance");
    // The && keeps a missing file from being dereferenced. This is an EXPECT because the fatal
    // ASSERT macros return from the function, which a constructor does not allow.
    EXPECT_TRUE(balance != nullptr && game::Stat::LoadData(std::span<const uint8_t>(balance->bytes)));
  }
};

// A unit pushed by another after its own update this frame reports its new
// place at its next update, so its view may show the place it had when the
// frame began, for that one frame; never longer, and never anywhere else.
TEST_F(BattleViewsTest, EveryViewStandsAndFacesWhereItsUnitDoes) {
  PlayerInfo down;
  down.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA,
            Army({UID::U_Rifle, UID::U_SMG, UID::U_MG, UID::U_Sniper, UID::U_AT, UID::U_Bar, UID::U_Mortar,
                  UID::U_Jeep, UID::U_HalfTrack, UID::U_Sherman, UID::U_GreyHound, UID::U_Priest, UID::U_Calliope,
                  UID::U_GMC, UID::U_Rifle, UID::U_Rifle}));
  PlayerInfo up;
  up.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER,
          Army({UID::G_Rifle, UID::G_SMG, UID::G_MG, UID::G_Sniper, UID::G_AT, UID::G_StG44, UID::G_Pak40,
                UID::G_Hanomag, UID::G_Puma, UID::G_Tiger, UID::G_StugIII, UID::G_Wespe, UID::G_Sig33,
                UID::G_Rifle, UID::G_Rifle, UID::G_Sdkfz222}));
  MatchInfo::Setting(GAME_MODE::CUSTOM, game::SIDE::DOWN, 1);
  WatchingFactory factory;
  int checked = 0, turrets = 0, shellFrames = 0, mismatches = 0, lagging = 0;
  struct Seen {
    d2::Vector pos;
    bool lagged = false;
  };
  std::map<int, Seen> seen;
  HeadlessOptions options;
  // An upper limit of 750 simulation frames, in case the battle does not end sooner.
  options.maxFrames = 25 * 30;
  options.afterFrame = [&](int32_t frame) {
    for (game::SIDE side : {game::SIDE::UP, game::SIDE::DOWN}) {
      for (const game::BaseUnit* unit : game::GameLogic::GetUnitList(side)) {
        auto* view = dynamic_cast<UnitController*>(unit->View());
        // A failure here returns from the lambda only: the rest of this frame goes unchecked, but
        // the match runs on.
        ASSERT_NE(view, nullptr) << game::ToString(unit->Uid());
        // The simulation is flat, so its y becomes the view's z and the height is 0. Both sides
        // come from the same conversion, which is why exact comparison works.
        const glm::vec3 want(Util::ToFloat(unit->_pos._x), 0.0f, Util::ToFloat(unit->_pos._y));
        const glm::vec3 at = view->transform().position();
        Seen& last = seen[unit->Id()];
        const glm::vec3 before(Util::ToFloat(last.pos._x), 0.0f, Util::ToFloat(last.pos._y));
        // A lag is accepted only if the view stands exactly where the unit was a frame ago and did
        // not lag then. If a unit goes from 0 to 10 to 20, a view at 0 passes in the first frame,
        // but one at 10 in the next is a mismatch.
        const bool lags = at != want && at == before && !last.lagged && checked > 0;
        const bool placed = at == want || lags;
        lagging += lags ? 1 : 0;
        // Stored only after the comparison, which needs the position from the previous frame.
        last.pos = unit->_pos;
        last.lagged = lags;
        const bool facing = SameFacing(view->transform().rotation(), Util::ToQuaternion(unit->_rotation));
        if (!placed || !facing) {
          // Every mismatch is counted for the check at the end, but only the first five are
          // printed in detail.
          if (++mismatches <= 5) {
            ADD_FAILURE() << "frame " << frame << " " << game::ToString(unit->Uid()) << " id " << unit->Id()
                          << " view at (" << at.x << ", " << at.z << ") unit at (" << want.x << ", " << want.z
                          << ") facing ok " << facing;
          }
        }
        if (auto* turret = dynamic_cast<VehicleTurretController*>(view)) {
          EXPECT_TRUE(SameFacing(turret->_turret->rotation(), Util::ToQuaternion(unit->_turretRotation)))
              << "frame " << frame << " " << game::ToString(unit->Uid());
          ++turrets;
        }
        ++checked;
      }
    }
    for (UnitController* view : factory.views()) {
      auto* shell = dynamic_cast<BallisticController*>(view);
      // The factory remembers views for the whole match, so those that are not shells, are back in
      // the pool or have no unit are passed over.
      if (shell == nullptr || !shell->gameObject().activeSelf() || shell->_unit == nullptr) continue;
      const game::BaseUnit* unit = shell->_unit;
      const glm::vec3 at = shell->transform().position();
      // A dead shell is shown at the fixed burst height above its landing point, and it does not
      // count as a shell in flight.
      if (unit->State() == game::STATE::DEAD) {
        EXPECT_EQ(at, Util::ToVector3(unit->_pos, BallisticController::EXPLODE_ALT)) << "burst where it landed";
        continue;
      }
      EXPECT_EQ(at.x, Util::ToFloat(unit->_pos._x)) << "frame " << frame;
      EXPECT_EQ(at.z, Util::ToFloat(unit->_pos._y)) << "frame " << frame;
      // The simulation gives no height to compare with, so the arc only has to stay above the
      // ground.
      EXPECT_GE(at.y, 0.0f);
      ++shellFrames;
    }
  };
  bool ok = false;
  const HeadlessResult result = RunHeadlessMatch(GAME_MODE::CUSTOM, down, up, &factory, MatchServices{}, options, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(mismatches, 0);
  // An empty battle would have no mismatches either, so these minimums prove that units, turrets
  // and shells were really compared.
  EXPECT_GT(checked, 1000);
  EXPECT_GT(turrets, 100);
  EXPECT_GT(shellFrames, 20) << "shells flew and were followed";
  // Fewer than one check in twenty may lag: with 1001 checks, at most 50.
  EXPECT_LT(lagging * 20, checked) << "lagging views are the exception";
  EXPECT_GT(result.frame, 100);
}

}  // namespace
