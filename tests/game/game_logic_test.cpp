/*
 * Drives the static GameLogic through whole matches and checks its frame counter, unit ids,
 * creation queue, side lists and death messages. GameLogic, d2::Physics and the object pools are
 * global state, so each test calls StartMatch before it spawns anything, and changes to the stat
 * table come before that call. Units then enter through Spawn, CreateUnit or a queued request, act
 * during the updates, and leave their calls in views, where the tests read back what happened and
 * in which frame.
 */
#include "game/game_logic.h"

#include <gtest/gtest.h>

#include "core/physics.h"
#include "core/pool.h"
#include "game/projectile_unit.h"
#include "game/soldier_grenade_unit.h"
#include "sim_fixture.h"

namespace game::testing {
namespace {

class GameLogicTest : public SimTest {};

TEST_F(GameLogicTest, FramesCountFromOneAndAlternateParity) {
  StartMatch();
  // Frame 0 is the state before any update; the counter has already moved to 1 when the first
  // Update returns.
  EXPECT_EQ(GameLogic::Frame(), 0);
  EXPECT_FALSE(GameLogic::OddFrame());
  GameLogic::Update();
  EXPECT_EQ(GameLogic::Frame(), 1);
  EXPECT_TRUE(GameLogic::OddFrame());
  EXPECT_FALSE(GameLogic::EvenFrame());
  GameLogic::Update();
  EXPECT_EQ(GameLogic::Frame(), 2);
  EXPECT_TRUE(GameLogic::EvenFrame());
}

TEST_F(GameLogicTest, IdsStartAtOneAndWrapAfterTheLargest) {
  StartMatch();
  EXPECT_EQ(GameLogic::GetNextUnitId(), 1);
  EXPECT_EQ(GameLogic::GetNextUnitId(), 2);
  // _unitId holds the last id handed out, so this leaves room for one more before the 32-bit
  // limit. The next step goes to 1, which skips 0 and the negative numbers and avoids signed
  // overflow.
  GameLogic::_unitId = 2147483646;
  EXPECT_EQ(GameLogic::GetNextUnitId(), 2147483647);
  EXPECT_EQ(GameLogic::GetNextUnitId(), 1);
}

TEST_F(GameLogicTest, RequestsAreCreatedAfterTheFrameAndActFromTheNext) {
  StartMatch();
  d2::Vector pos(100, -300);
  GameLogic::EnqueueCreateUnit(UID::U_MG, SIDE::DOWN, Stat::Get(UID::U_MG), pos);
  pos.Set(999, 999);  // the request holds its own copy
  EXPECT_EQ(GameLogic::GetCreateUnitReqsCount(), 1);
  EXPECT_EQ(GameLogic::GetUnitCount(SIDE::DOWN), 0);
  EXPECT_TRUE(d2::Physics::_units.empty());

  GameLogic::Update();
  EXPECT_EQ(GameLogic::GetCreateUnitReqsCount(), 0);
  ASSERT_EQ(GameLogic::GetUnitCount(SIDE::DOWN), 1);
  BaseUnit* unit = GameLogic::GetUnitList(SIDE::DOWN)[0];
  EXPECT_EQ(unit->_pos._x, 100);
  EXPECT_EQ(unit->_pos._y, -300);
  // The unit is built within frame 1 but gets no update in it, which is why its first OnStop below
  // carries frame 2.
  EXPECT_EQ(views.Of(unit->Id(), "OnInit")[0].frame, 1);
  // Created in STOP (no OnStart), it reports OnStop from its first update on.
  Run(2);
  EXPECT_EQ(views.Frames(unit->Id(), "OnStop"), (std::vector<int>{2, 3}));
}

TEST_F(GameLogicTest, CreateUnitRefusesWhatItCannotBuild) {
  StartMatch();
  const d2::Vector pos(0, 0);
  EXPECT_EQ(GameLogic::CreateUnit(UID::None, SIDE::DOWN, Stat::Get(UID::U_MG), pos), nullptr);
  EXPECT_EQ(GameLogic::CreateUnit(UID::Obstacle, SIDE::DOWN, Stat::Get(UID::U_MG), pos), nullptr);
  EXPECT_EQ(GameLogic::CreateUnit(UID::U_MG, SIDE::DOWN, nullptr, pos), nullptr);
  EXPECT_EQ(GameLogic::CreateUnit(UID::U_MG, static_cast<SIDE>(5), Stat::Get(UID::U_MG), pos), nullptr);
  // A projectile kind needs the flight record a firing unit hands it; the
  // plain table record would leave it without a destination.
  EXPECT_EQ(GameLogic::CreateUnit(UID::GunProjectile, SIDE::DOWN, Stat::Get(UID::GunProjectile), pos), nullptr);
  EXPECT_EQ(GameLogic::CreateUnit(UID::MortarShell, SIDE::DOWN, Stat::Get(UID::MortarShell), pos), nullptr);
  EXPECT_TRUE(d2::Physics::_units.empty());
  // The checks have to come before an id is drawn: six refusals in a row leave the counter where
  // the match began.
  EXPECT_EQ(GameLogic::_unitId, 0) << "no id is spent on a refused unit";
}

TEST_F(GameLogicTest, ProjectilesNeverEnterTheSideLists) {
  StartMatch();
  Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
  // The flight record comes from the pool and is filled before CreateUnit, since the unit takes
  // its destination from it.
  ProjectileProps* flight = d2::Pool<ProjectileProps>::Instance().Acquire();
  flight->Init(UID::GunProjectile, nullptr, 100, nullptr, d2::Vector(0, 500), 0, false);
  BaseUnit* p = GameLogic::CreateUnit(UID::GunProjectile, SIDE::DOWN, flight, d2::Vector(0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GameLogic::GetUnitCount(SIDE::DOWN), 1);
  // A projectile is a body in _units, hence the size of 2, yet Exist does not report its id. Code
  // that looks up targets by id therefore does not find shots in flight.
  EXPECT_FALSE(d2::Physics::Exist(p->Id()));
  EXPECT_EQ(d2::Physics::_units.size(), 2u);
}

TEST_F(GameLogicTest, OnDieForAnUnknownIdRemovesNothing) {
  StartMatch();
  Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
  Spawn(UID::G_MG, SIDE::UP, 0, 500);
  // The payload of ON_DIE is the unit id followed by its side.
  const int32_t payload[2] = {77, static_cast<int32_t>(SIDE::DOWN)};
  GameLogic::SendMessage(MESSAGE_TYPE::ON_DIE, payload);
  // Id 1 is the DOWN unit spawned first. Paired with UP it must match nothing, because the search
  // covers only the list of the side named in the message.
  const int32_t wrongSide[2] = {1, static_cast<int32_t>(SIDE::UP)};
  GameLogic::SendMessage(MESSAGE_TYPE::ON_DIE, wrongSide);
  EXPECT_EQ(GameLogic::GetUnitCount(SIDE::DOWN), 1);
  EXPECT_EQ(GameLogic::GetUnitCount(SIDE::UP), 1);
}

// Samples the size of the dead unit's side list while ON_DIE is being delivered, which shows
// whether the list was already shortened when other receivers hear of the death.
class ListWatcher final : public IReceiver {
 public:
  void OnMessage(MESSAGE_TYPE, std::span<const int32_t> obj) override {
    dead.push_back(obj[0]);
    countAtMessage.push_back(GameLogic::GetUnitCount(static_cast<SIDE>(obj[1])));
  }
  std::vector<int> dead;
  std::vector<int> countAtMessage;
};

TEST_F(GameLogicTest, ADeadUnitLeavesItsListAtOnceAndIsNeverChosenAgain) {
  Find(table, UID::G_MG)._speed = 0;
  Find(table, UID::U_MG)._maxRange = 100;  // keeps walking towards its target
  StartMatch();
  BaseUnit* x = Spawn(UID::G_MG, SIDE::UP, 0, 0);
  BaseUnit* z = Spawn(UID::G_MG, SIDE::UP, 0, 2000);
  // The gap to x is 500 and to z 2500, so y picks x first; with a range of 100 it stays out of
  // reach and keeps its target until x dies. Spawning x before y matters too, since units update
  // in creation order.
  BaseUnit* y = Spawn(UID::U_MG, SIDE::DOWN, 0, -500);
  ListWatcher watcher;
  GameLogic::AddReceiver(MESSAGE_TYPE::ON_DIE, &watcher);
  GameLogic::Start();
  Run(1);
  ASSERT_EQ(y->_targetId, x->Id());

  Props lethal = MakeProps(UID::U_MG);
  lethal._damage = 1000;
  Damage killer;
  killer.Set(lethal);
  x->EnqueueCommand(DamageUnitCommand::Create(&killer));
  Run(1);
  // x died in its own update, before y's in the same frame: y, finding its
  // target gone, retargets to z.
  EXPECT_EQ(y->_targetId, z->Id());
  EXPECT_EQ(watcher.dead, (std::vector<int>{x->Id()}));
  // Two UP units were alive, so a count of 1 means x had left the list before the watcher was
  // called.
  EXPECT_EQ(watcher.countAtMessage, (std::vector<int>{1})) << "the side list is told first";
  EXPECT_EQ(GameLogic::GetUnitList(SIDE::UP), (std::vector<BaseUnit*>{z}));
}

TEST_F(GameLogicTest, StartTellsTheUpListFirst) {
  StartMatch();
  BaseUnit* d1 = Spawn(UID::U_MG, SIDE::DOWN, 0, -1000);
  BaseUnit* u1 = Spawn(UID::G_MG, SIDE::UP, 0, 1000);
  BaseUnit* d2 = Spawn(UID::U_MG, SIDE::DOWN, 500, -1000);
  BaseUnit* u2 = Spawn(UID::G_MG, SIDE::UP, 500, 1000);
  // Drops the calls made while spawning, so that only those caused by Start are compared.
  views.calls.clear();
  GameLogic::Start();
  std::vector<int> order;
  // The units were spawned alternately by side, so the expected order can only come from walking
  // the UP list and then the DOWN list, each in creation order.
  for (const Call& c : views.calls) {
    if (c.op == "OnSetState" && c.a[0] == StateOf(STATE::MOVE)) order.push_back(c.id);
  }
  EXPECT_EQ(order, (std::vector<int>{u1->Id(), u2->Id(), d1->Id(), d2->Id()}));
}

TEST_F(GameLogicTest, ANewMatchFreesEveryObjectOfTheLastOne) {
  StartMatch();
  for (int i = 0; i < 5; ++i) {
    Spawn(UID::U_Rifle, SIDE::DOWN, i * 100, -500);
    Spawn(UID::G_Rifle, SIDE::UP, i * 100, 500);
  }
  GameLogic::Start();
  Run(200);
  // Proves that the match really used the pool; without it the zero counts after Init would also
  // hold if nothing had been created.
  EXPECT_GT(d2::Pool<SoldierGrenadeUnit>::Instance().OwnedCount(), 0u);
  // Init empties the pools, so unit pointers kept from the previous match must not be used after
  // this call.
  GameLogic::Init(&views, 1);
  EXPECT_EQ(d2::Pool<SoldierGrenadeUnit>::Instance().OwnedCount(), 0u);
  EXPECT_EQ(d2::Pool<ProjectileUnit>::Instance().OwnedCount(), 0u);
  EXPECT_EQ(d2::Pool<DamageUnitCommand>::Instance().OwnedCount(), 0u);
  EXPECT_EQ(GameLogic::GetUnitCount(SIDE::UP), 0);
  EXPECT_TRUE(d2::Physics::_units.empty());
}

}  // namespace
}  // namespace game::testing
