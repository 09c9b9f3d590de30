/*
 * Covers shells that fly in an arc, from the height formula through launch, warning and landing to
 * splash damage and burst spread. Some tests launch a shell directly with a chosen flight record,
 * while others let a mortar, grenadier or rocket launcher fire by itself and then collect the
 * shells from d2::Physics. Expected frames follow from distance divided by speed and from the
 * attack settings in the stat table, which is edited before StartMatch. The spread test replays
 * the random sequence of the match, so an additional draw anywhere in it shifts the expected
 * points.
 */
#include <gtest/gtest.h>

#include "core/physics.h"
#include "core/pool.h"
#include "game/ballistic_unit.h"
#include "game/multi_ballistic_spawner_unit.h"
#include "sim_fixture.h"

namespace game::testing {
namespace {

TEST(BallisticArc, HeightsAlongTheFlight) {
  struct Row {
    BALLISTIC_ANGLE angle;
    int altitude, cur, m, h;
  };
  // Here m is half the flight distance and cur the distance covered. The rows fit altitude + cur/2
  // - cur*cur/(4m) for QUARTER, cur - cur*cur/(2m) for HALF and 2cur - cur*cur/m for HIGH, so the
  // peaks at cur = m are m/4, m/2 and m above the altitude. Each division truncates on its own,
  // which is why 333 gives 166 - 27.
  const Row rows[] = {
      {BALLISTIC_ANGLE::QUARTER, 0, 1000, 1000, 250},  // 500 - 250
      {BALLISTIC_ANGLE::QUARTER, 0, 2000, 1000, 0},
      {BALLISTIC_ANGLE::QUARTER, 80, 100, 1000, 80 + 50 - 2},
      {BALLISTIC_ANGLE::QUARTER, 0, 333, 1000, 166 - 27},  // 110889 / 4000 truncates
      {BALLISTIC_ANGLE::HALF, 0, 1000, 1000, 500},
      {BALLISTIC_ANGLE::HALF, 50, 2000, 1000, 50},
      {BALLISTIC_ANGLE::HIGH, 0, 1000, 1000, 1000},
      {BALLISTIC_ANGLE::HIGH, 0, 500, 1000, 750},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(BallisticUnit::ArcHeight(r.angle, r.altitude, r.cur, r.m), r.h)
        << static_cast<int>(r.angle) << " " << r.cur;
  }
}

class IndirectFireTest : public SimTest {
 protected:
  BallisticUnit* Launch(int dist, int speed, bool immediate, BALLISTIC_ANGLE angle, int height = 0) {
    BallisticProps* flight = d2::Pool<BallisticProps>::Instance().Acquire();
    flight->Init(UID::MortarShell, Damage::GetDamageObj(*Stat::Get(UID::U_Mortar)), speed, 100, height,
                 d2::Vector(0, dist), immediate, angle);
    BaseUnit* shell = GameLogic::CreateUnit(UID::MortarShell, SIDE::DOWN, flight, d2::Vector(0, 0));
    // EXPECT_NE rather than ASSERT_NE, because a fatal assertion needs a function that returns
    // void.
    EXPECT_NE(shell, nullptr);
    return static_cast<BallisticUnit*>(shell);
  }
  // Returns the shells in the order of the physics list, which the burst test relies on when it
  // matches index k to the k-th shot.
  static std::vector<BallisticUnit*> Shells() {
    std::vector<BallisticUnit*> out;
    for (d2::Unit* body : d2::Physics::_units) {
      auto* unit = static_cast<BaseUnit*>(body);
      // The test depends on the numeric order of UID. RocketProjectile lies inside the range and
      // has to be left out before the static_cast, which does no check at run time.
      if (unit->Uid() >= UID::CannonBallistic && unit->Uid() <= UID::MortarShell &&
          unit->Uid() != UID::RocketProjectile) {
        out.push_back(static_cast<BallisticUnit*>(unit));
      }
    }
    return out;
  }
  // Turns a unit kind into a target that stands still and outlasts ordinary hits. It edits the
  // table, so it has to run before StartMatch and affects every unit of that kind.
  void MakeDummy(UID uid) {
    Props& p = Find(table, uid);
    p._speed = 0;
    p._multiFireSize = 0;
    p._hp = 100000;
  }
};

TEST_F(IndirectFireTest, AQuarterArcFlight) {
  StartMatch();
  BallisticUnit* shell = Launch(2000, 100, false, BALLISTIC_ANGLE::QUARTER);
  // 2000 / 100 gives 20 frames, and the arc peaks halfway, at 1000.
  EXPECT_EQ(shell->_lifeFrame, 20);
  EXPECT_EQ(shell->_m, 1000);
  Run(21);
  const auto moves = views.Of(shell->Id(), "OnMove");
  ASSERT_EQ(moves.size(), 19u) << "moves 19 times, lands on its 20th update";
  // The tenth move has covered 10 * 100 = 1000, so the height is 500 - 250 = 250.
  EXPECT_EQ(moves[9].a, (std::vector<int>{0, 1000, 250}));
  EXPECT_EQ(moves[0].a[2], 100 / 2 - 10000 / 4000);
  EXPECT_EQ(views.Frames(shell->Id(), "OnDie"), (std::vector<int>{20}));
  EXPECT_TRUE(views.Of(shell->Id(), "OnExplode").empty()) << "a shell gets no OnExplode";
}

TEST_F(IndirectFireTest, AHalfArcPeaksAtAQuarterOfTheDistance) {
  StartMatch();
  BallisticUnit* shell = Launch(2000, 100, false, BALLISTIC_ANGLE::HALF, 30);
  Run(21);
  int peak = 0;
  for (const Call& c : views.Of(shell->Id(), "OnMove")) peak = std::max(peak, c.a[2]);
  // The launch height of 30 is added to a rise of 2000 / 4 = 500.
  EXPECT_EQ(peak, 530);
}

TEST_F(IndirectFireTest, TheComingShellIsAnnouncedOnceFiftyFramesBeforeLanding) {
  struct Row {
    int dist;
    bool immediate;
    std::vector<int> frames;  // 0: at creation
  };
  // With speed 100 a distance of 6000 takes 60 frames. Ten updates pass before 50 remain, so the
  // warning comes on update 60 - 50 + 1 = 11; for 5100 the same sum gives 2. Flights of 50 frames
  // or fewer are announced at creation.
  const Row rows[] = {
      {5000, false, {0}},     // exactly 50 frames
      {6000, false, {11}},    // 60: on the update where 50 remain
      {5100, false, {2}},     // 51
      {1000, false, {0}},
      {6000, true, {}},       // immediate and longer than 50: never
      {2000, true, {0}},
  };
  for (const Row& row : rows) {
    StartMatch();
    BallisticUnit* shell = Launch(row.dist, 100, row.immediate, BALLISTIC_ANGLE::QUARTER);
    // Runs past the longest flight of 60 frames, so a second announcement would be seen as well.
    Run(70);
    EXPECT_EQ(views.Frames(shell->Id(), "OnAttack"), row.frames) << row.dist << " " << row.immediate;
    for (const Call& c : views.Of(shell->Id(), "OnAttack")) EXPECT_EQ(c.a, (std::vector<int>{0, 0, 0, 0}));
  }
}

TEST_F(IndirectFireTest, MortarWindsUpAndLobsAHalfArc) {
  MakeDummy(UID::G_MG);
  Props& mortar = Find(table, UID::U_Mortar);
  mortar._attackCoolFrame = 30;
  mortar._attackStartFrame = 8;
  StartMatch();
  Spawn(UID::G_MG, SIDE::UP, 0, 1200);
  BaseUnit* unit = Spawn(UID::U_Mortar, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  RunUntilFrame(30);
  EXPECT_EQ(views.Frames(unit->Id(), "OnAttack"), (std::vector<int>{30}));
  EXPECT_TRUE(Shells().empty()) << "the shell leaves after the wind-up";
  // 30 + 8 = 38: the shell leaves and the mortar turns to COOL in the same frame.
  RunUntilFrame(38);
  ASSERT_EQ(Shells().size(), 1u);
  EXPECT_EQ(Shells()[0]->_angle, BALLISTIC_ANGLE::HALF);
  EXPECT_EQ(views.Frames(unit->Id(), "OnSetState", StateOf(STATE::COOL)), (std::vector<int>{38}));
  RunUntilFrame(61);
  const auto stops = views.Frames(unit->Id(), "OnSetState", StateOf(STATE::STOP));
  ASSERT_GE(stops.size(), 3u);
  // The cooldown includes the wind-up, so it ends at 30 + 30 = 60 and not at 38 + 30 = 68.
  EXPECT_EQ(stops[2], 60) << "cools for _attackCoolFrame from the start of the attack";
}

TEST_F(IndirectFireTest, GrenadierLobsAQuarterArc) {
  MakeDummy(UID::G_MG);
  StartMatch();
  Spawn(UID::G_MG, SIDE::UP, 0, 1200);
  Spawn(UID::U_Grenade, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  RunUntilFrame(35);
  ASSERT_EQ(Shells().size(), 1u);
  EXPECT_EQ(Shells()[0]->Uid(), UID::U_GrenadeShell);
  EXPECT_EQ(Shells()[0]->_angle, BALLISTIC_ANGLE::QUARTER);
}

TEST_F(IndirectFireTest, AnAimPointInsideTheMuzzleLandsAtOnce) {
  MakeDummy(UID::G_MG);
  Props& mortar = Find(table, UID::U_Mortar);
  // The muzzle sits 300 ahead of the mortar and the target only 250, so there is no forward
  // distance left to fly. The shell is marked immediate and lands on the first update after its
  // launch.
  mortar._firePosX = 300;
  mortar._attackStartFrame = 0;
  StartMatch();
  Spawn(UID::G_MG, SIDE::UP, 0, 250);
  Spawn(UID::U_Mortar, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  // The attack starts at 30; the next update launches.
  RunUntilFrame(31);
  ASSERT_EQ(Shells().size(), 1u);
  BallisticUnit* shell = Shells()[0];
  EXPECT_TRUE(shell->_immediate);
  GameLogic::Update();
  EXPECT_EQ(views.Frames(shell->Id(), "OnDie"), (std::vector<int>{32}));
}

TEST_F(IndirectFireTest, SplashHurtsOnlyEnemiesAndAllOfThemAlike) {
  Find(table, UID::U_Mortar)._damage = 30;
  Find(table, UID::G_MG)._speed = 0;
  Find(table, UID::U_MG)._speed = 0;
  StartMatch();
  BaseUnit* nearEnemy = Spawn(UID::G_MG, SIDE::UP, 0, 1000);
  BaseUnit* farEnemy = Spawn(UID::G_MG, SIDE::UP, 90, 1000);
  BaseUnit* outside = Spawn(UID::G_MG, SIDE::UP, 300, 1000);
  BaseUnit* friendly = Spawn(UID::U_MG, SIDE::DOWN, -60, 1000);
  BallisticProps* flight = d2::Pool<BallisticProps>::Instance().Acquire();
  flight->Init(UID::MortarShell, Damage::GetDamageObj(*Stat::Get(UID::U_Mortar)), 100, 120, 0, d2::Vector(0, 1000),
               false, BALLISTIC_ANGLE::HALF);
  BaseUnit* shell = GameLogic::CreateUnit(UID::MortarShell, SIDE::DOWN, flight, d2::Vector(0, 0));
  // Created after the shell and therefore updated after it, which lets it take the hit in the
  // landing frame.
  BaseUnit* late = Spawn(UID::G_MG, SIDE::UP, 0, 1060);
  // The shell lands at 1000 / 100 = 10; one more frame is needed for the units whose update in
  // frame 10 was already over.
  Run(11);
  EXPECT_EQ(views.Frames(shell->Id(), "OnDie"), (std::vector<int>{10}));
  // Units created before the shell take the splash in the next frame, units
  // created after it in the frame it lands.
  for (BaseUnit* hit : {nearEnemy, farEnemy, late}) {
    const auto hits = views.Of(hit->Id(), "OnHit");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].frame, hit == late ? 10 : 11);
    // Offsets of 0, 60 and 90 from the landing point all give the same numbers, so the damage does
    // not fall off with distance.
    EXPECT_EQ(hits[0].a, (std::vector<int>{100, 70, 30, 0}));
  }
  EXPECT_TRUE(views.Of(outside->Id(), "OnHit").empty());
  EXPECT_TRUE(views.Of(friendly->Id(), "OnHit").empty());
}

TEST_F(IndirectFireTest, EveryShellOfABurstDrawsItsOwnSpreadAroundTheSamePoint) {
  // The second pass kills the target right after the first shell: the burst
  // goes on around the point it stood on.
  for (bool killTarget : {false, true}) {
    MakeDummy(UID::G_MG);
    Find(table, UID::G_MG)._type = UNIT_TYPE::A;  // untouchable: the burst outlives no one
    Props& calliope = Find(table, UID::U_Calliope);
    // Accuracy 0 makes each shell take its scattered point instead of the exact one.
    calliope._accuracy = 0;
    calliope._scatter = 100;
    calliope._multiFireSize = 4;
    calliope._multiFireCoolFrame = 3;
    calliope._attackCoolFrame = 20;
    const int seed = 321;
    StartMatch(seed);
    BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 200, 2000);
    BaseUnit* unit = Spawn(UID::U_Calliope, SIDE::DOWN, 0, 0);
    GameLogic::Start();
    RunUntilFrame(20);
    // Copied now, because in the second pass the target is gone by the time the shells are
    // compared.
    const d2::Vector stood = target->_pos;
    Damage killer;
    killer._attackType = ATTACK_TYPE::C;
    // Far above the 100000 hit points set by MakeDummy, so the target dies in frame 21, between
    // the first shot at 20 and the second at 23.
    killer._damages.fill(1000000);  // also through armour A
    if (killTarget) target->EnqueueCommand(DamageUnitCommand::Create(&killer));
    RunUntilFrame(30);
    EXPECT_EQ(d2::Physics::Exist(target->Id()), !killTarget);
    EXPECT_EQ(views.Frames(unit->Id(), "OnAttack"), (std::vector<int>{20, 23, 26, 29})) << killTarget;
    const auto shells = Shells();
    ASSERT_EQ(shells.size(), 4u);
    // Each shell draws accuracy, then x, then y; nothing else draws here.
    for (int k = 0; k < 4; ++k) {
      // Shell k uses draws 3k + 1 to 3k + 3, so for k = 1 x comes from draw 5 and y from draw 6.
      // The remainder of 200 puts each offset between -100 and 99.
      const int dx = -100 + RandAfter(seed, 3 * k + 2) % 200;
      const int dy = -100 + RandAfter(seed, 3 * k + 3) % 200;
      EXPECT_EQ(shells[static_cast<size_t>(k)]->_dest._x, stood._x + dx) << k << " " << killTarget;
      EXPECT_EQ(shells[static_cast<size_t>(k)]->_dest._y, stood._y + dy) << k << " " << killTarget;
      EXPECT_EQ(shells[static_cast<size_t>(k)]->_angle, BALLISTIC_ANGLE::QUARTER);
    }
  }
}

}  // namespace
}  // namespace game::testing
